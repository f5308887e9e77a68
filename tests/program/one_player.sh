#!/bin/sh
# one_player.sh -- a click on "One Player Game" starts level 1 against the computer: both
# boards appear in the first level's pictures, the left key held moves the player's pair
# to the left wall, and closing the window ends the program with status 0.
#   one_player.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
start_and_steer 1 a 1 0
[ "$(art_set)" = 0 ] || fail "level 1 does not show the first picture set"
board_shown 76 0 0 || fail "the player's board is not on screen"
board_shown 416 0 5 || fail "the computer's board is not on screen"
BEFORE=$(pair_column 76 0 0)
AFTER=$(SCREEN=$T/moved.png pair_column 76 0 0)
echo "the left pair stood in column $BEFORE, after the left key in column $AFTER"
[ "$BEFORE" -ge 2 ] && [ "$AFTER" = 0 ] || fail "the left key did not move the pair to the wall"

close_and_expect_exit
echo "PASS"
