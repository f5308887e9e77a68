#!/bin/sh
# tutorial.sh -- a click on "Tutorial Mode" starts the tutorial's board in the middle of the
# screen, and the first speech bubble appears above the character, left of the board, its
# text typed out while the test looks; its pause dialog offers "Skip Tutorial", and a
# click on it brings the main menu back; closing the window ends the program with status 0.
#   tutorial.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# The frame rectangle where the first messages' text goes (their boxes end 25 rows above
# row 208 and at column 236, and reach higher and further left), and the strip at the
# box's right end, where the short lines leave the box white.
TEXT_RECT="150 108 82 72"
WHITE_RECT="200 108 32 72"

# text_level: the mean brightness where the text goes, by a quick look: it falls as the
# text is typed out in black on the white box.
text_level() {
    # shellcheck disable=SC2086
    probe $TEXT_RECT | awk '{ printf "%d\n", ($1 + $2 + $3) / 3 }'
}

# bubble_up: the box stands white (the level's pink sky behind it is bright, but not in
# every channel) and some text is in it; FIRST_LEVEL is that look's.
bubble_up() {
    check_not_fatal
    # shellcheck disable=SC2086
    probe $WHITE_RECT | awk '{ exit !($1 > 240 && $2 > 240 && $3 > 240) }' &&
        FIRST_LEVEL=$(text_level) && [ "$FIRST_LEVEL" -lt 254 ]
}

# typed_on: more text than at the first look.
typed_on() {
    check_not_fatal
    LATER_LEVEL=$(text_level)
    [ "$LATER_LEVEL" -lt $((FIRST_LEVEL - 1)) ]
}

# The text is typed out a character every two ticks, a message in a few seconds: the
# looks are quick, and a failure says how long they looked.
choose_entry 0
wait_until 60 bubble_up || fail "no speech bubble with text appeared"
BUBBLE_SEEN=$(now_ms)
wait_until 20 typed_on ||
    fail "the bubble's text did not grow in the $(($(now_ms) - BUBBLE_SEEN)) ms after it was first seen: typed out before the first look, or not typed"
echo "the text's rectangle at brightness $FIRST_LEVEL, then $LATER_LEVEL $(($(now_ms) - BUBBLE_SEEN)) ms later"
shot 0 60 640 420
keep_shot bubble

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
