#!/bin/sh
# controls.sh -- "Controls" in the menu opens the key bindings over a level's screen;
# the left player's Left key rebound to J there moves the pair with J in the next game,
# and A no longer does.
#   controls.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 5
wait_for_dialog 108

# "1P Left", then the new key, then "OK".
point_at 200 240
sleep 0.3
xdotool click 1
sleep 0.3
xdotool key j
sleep 0.3
point_at 220 350
sleep 0.3
xdotool click 1
wait_for_menu

choose_entry 1
wait_for_game 0
keep_shot start
hold_key a 1
shot 0 60 640 420
keep_shot with-a
hold_key j 1
shot 0 60 640 420
keep_shot with-j
START=$(SCREEN=$T/start.png pair_column 76 0 0)
WITH_A=$(SCREEN=$T/with-a.png pair_column 76 0 0)
WITH_J=$(SCREEN=$T/with-j.png pair_column 76 0 0)
echo "the left pair stood in column $START, after A in column $WITH_A, after J in column $WITH_J"
[ "$START" -ge 2 ] || fail "the pair did not start in the middle"
[ "$WITH_A" = "$START" ] || fail "A still moves the pair"
[ "$WITH_J" = 0 ] || fail "J did not move the pair to the wall"
close_and_expect_exit
echo "PASS"
