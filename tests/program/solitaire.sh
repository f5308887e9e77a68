#!/bin/sh
# solitaire.sh -- a click on "Solitaire Fizzbane" starts a game on one board in the middle
# of the screen (no board on the right), the right key held moves the pair to the right
# wall, and closing the window ends the program with status 0.
#   solitaire.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
start_and_steer 3 d 1.2 5
[ "$(art_set)" = 0 ] || fail "solitaire does not start in the first picture set"
board_shown 248 0 0 || fail "the board is not in the middle of the screen"
board_shown 416 0 5 && fail "a second board is on screen"
BEFORE=$(pair_column 248 0 0)
AFTER=$(SCREEN=$T/moved.png pair_column 248 0 0)
echo "the pair stood in column $BEFORE, after the right key in column $AFTER"
[ "$BEFORE" -le 3 ] && [ "$AFTER" = 5 ] || fail "the right key did not move the pair to the wall"

close_and_expect_exit
echo "PASS"
