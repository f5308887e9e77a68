#!/bin/sh
# credits.sh -- a click on "Credits" shows the credits picture with yellow lines scrolling
# up over its band (they move between two screenshots), a click brings the menu back, and
# closing the window ends the program with status 0.
#   credits.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# yellow_share FILE OUT: marks the yellow text pixels of FILE in OUT (white) and prints
# their share of the picture in thousandths.
yellow_share() {
    convert "$1" -fx '(r > 0.45 && g > 0.45 && b < 0.3) ? 1 : 0' "$2"
    convert "$2" -format '%[fx:int(1000*mean)]' info:
}

choose_entry 6
# The picture beside the band stays still while the credits run.
BESIDE_RECTS="400 90 24 24  560 90 24 24  420 170 24 24  580 170 24 24"
# shellcheck disable=SC2086
BESIDE_COLOURS=$(picture_means FizzbaneResources/PICT_301.* $BESIDE_RECTS)
# shellcheck disable=SC2086
wait_until 60 shows "$BESIDE_COLOURS" 24 $BESIDE_RECTS || fail "the credits picture did not appear"

# The lines rise into the band from below; once they are there, the band twice, a
# second and a half apart: 30 rows of scrolling.
i=0
until shot 100 100 340 380 && FIRST=$(yellow_share "$T/crop.png" "$T/yellow1.png") && [ "$FIRST" -gt 5 ]; do
    i=$((i + 1))
    [ "$i" -lt 100 ] || fail "no yellow lines came into the band"
done
sleep 1.5
shot 100 100 340 380
SECOND=$(yellow_share "$T/crop.png" "$T/yellow2.png")
MOVED=$(convert "$T/yellow1.png" "$T/yellow2.png" -compose difference -composite \
    -format '%[fx:int(1000*mean)]' info:)
echo "yellow text: $FIRST and $SECOND thousandths of the band; $MOVED thousandths changed"
[ "$SECOND" -gt 5 ] || fail "the yellow lines left the band"
[ "$MOVED" -gt 5 ] || fail "the yellow lines did not move"

# A click ends the credits; the menu opens again.
xdotool click 1
# shellcheck disable=SC2086
wait_until 60 shows "$LOGO_COLOURS" 24 $MENU_RECTS || fail "the menu did not come back after the credits"

close_and_expect_exit
echo "PASS"
