#!/bin/sh
# tutorial.sh -- a click on "Tutorial Mode" starts the tutorial's board in the middle of the
# screen, and the first speech bubble appears above the character, left of the board, its
# text typed out while the test looks; its pause dialog offers "Skip Tutorial", and a
# click on it brings the main menu back; closing the window ends the program with status 0.
#   tutorial.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# ink FILE: the number of dark pixels of a picture.
ink() {
    convert "$1" -colorspace Gray -threshold 50% -negate -format '%[fx:int(w*h*mean)]' info:
}

# typed: the frame rectangle where the first messages' text goes (their boxes end 25
# rows above row 208 and at column 236, and reach higher and further left), after a new
# shot; the strip at the box's right end, where the short lines leave the box white, is
# in $T/white.png.
typed() {
    shot 150 108 232 180
    recrop 200 108 232 180 "$T/white.png"
}

choose_entry 0
i=0
until typed && [ "$(mean_level "$T/white.png")" -gt 200 ] && [ "$(ink "$T/crop.png")" -gt 0 ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || fail "no speech bubble with text appeared"
done
FIRST=$(ink "$T/crop.png")
keep_shot bubble
i=0
until typed && [ "$(ink "$T/crop.png")" -gt "$FIRST" ]; do
    i=$((i + 1))
    [ "$i" -lt 50 ] || fail "the bubble's text was not typed out: $FIRST dark pixels stayed"
done
echo "the bubble held $FIRST dark pixels, then $(ink "$T/crop.png")"

SCREEN=$T/bubble.png
[ "$(art_set)" = 13 ] || fail "the tutorial does not show its own pictures"
board_shown 248 13 0 || fail "the tutorial's board is not in the middle of the screen"
recrop 238 108 246 180 "$T/right.png"
picture_crop 2301 238 108 246 180 "$T/want.png"
[ "$(difference "$T/right.png" "$T/want.png")" -lt 24 ] || fail "the bubble reaches past column 236"
recrop 172 208 236 272 "$T/portrait.png"
picture_crop 2301 172 208 236 272 "$T/want.png"
[ "$(difference "$T/portrait.png" "$T/want.png")" -gt 24 ] || fail "no character below the bubble"

unset SCREEN
# Escape opens the pause dialog, whose second item reads "Skip Tutorial" here: its text
# reaches past where "Resume" ends (column 430), over the level's smooth sky, which the
# box leaves without a line.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
# The speech bubble may cover the box's top edge on the left, so the edge is looked for
# on the right, as a line much darker than the bright sky just above it.
pause_box_shown() {
    shot 0 60 640 420 &&
        [ "$(row_brightest 300 540 120)" -lt $(($(row_brightest 300 540 116) / 2)) ] &&
        [ "$(row_brightest 300 540 124)" -gt 60 ]
}
wait_until 60 pause_box_shown || fail "the pause dialog did not open"
TAIL=$(screen_spread 440 242 470 256)
echo "past the end of \"Resume\": brightness spread $TAIL"
[ "$TAIL" -gt 12 ] || fail "the pause dialog does not offer \"Skip Tutorial\""

# A click on it ends the tutorial: the dialog closes, the screen fades and the menu opens.
point_at 410 250
xdotool click 1
wait_for_menu
echo "\"Skip Tutorial\" brought the menu back"

close_and_expect_exit
echo "PASS"
