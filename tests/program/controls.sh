#!/bin/sh
# controls.sh -- "Controls" in the menu opens the key bindings; the left player's Left key
# rebound there to J moves the left pair with J in the next game, and A no longer does.
#   controls.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 5
wait_for_dialog 108

# The name of the key bound to "1P Left", above its dots: white while the binding waits,
# white-blue pulsing while it is selected for a new key.
name_blueness() {
    shot 255 229 276 242
    convert "$T/crop.png" -format '%[fx:int(255*(maxima.b-maxima.r))]' info:
}
name_selected() { [ "$(name_blueness)" -gt 30 ]; }
name_white() { [ "$(name_blueness)" -lt 15 ]; }

# A click on "1P Left" selects it; the next key pressed becomes its key, and the name is
# white again. Each step is tried again if the dialog has not taken it.
point_at 200 240
i=0
until name_selected; do
    xdotool click 1
    sleep 0.5
    i=$((i + 1))
    [ "$i" -lt 20 ] || fail "a click never selected the binding"
done
i=0
until name_white; do
    xdotool key j
    sleep 0.5
    i=$((i + 1))
    [ "$i" -lt 20 ] || fail "the selected binding never took a key"
done

# "OK" closes the bindings and the menu comes back.
point_at 220 350
xdotool click 1
wait_for_menu

# A held alone, then J: the pair stays, then goes to the wall.
start_and_steer 1 a 1
WITH_A=$(SCREEN=$T/moved.png pair_column 76 "$PLAY_SET" 0)
START=$(SCREEN=$T/start.png pair_column 76 "$PLAY_SET" 0)
hold_key j 1
shot 0 60 640 420
WITH_J=$(SCREEN=$T/screen.png pair_column 76 "$PLAY_SET" 0)
echo "the left pair stood in column $START, after A in column $WITH_A, after J in column $WITH_J"
[ "$START" -ge 2 ] || fail "the pair did not start in the middle"
[ "$WITH_A" = "$START" ] || fail "A still moves the pair"
[ "$WITH_J" = 0 ] || fail "J did not move the pair to the wall"
close_and_expect_exit
echo "PASS"
