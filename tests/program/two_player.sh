#!/bin/sh
# two_player.sh -- a click on "Two Player Game" starts a game whose two boards appear
# on screen, both players close their handicap choice with their keys, and closing the
# window during the game ends the program with status 0.
#   two_player.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 2
sleep 2

# Each player closes the handicap choice with the drop key.
xdotool keydown x keydown Down
sleep 0.3
xdotool keyup x keyup Down
sleep 1
shot 0 60 640 420
SET=$(art_set)
echo "picture set $SET"
board_shown 76 "$SET" 0 || fail "the left board is not on screen"
board_shown 416 "$SET" 5 || fail "the right board is not on screen"

close_and_expect_exit
echo "PASS"
