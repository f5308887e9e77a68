#!/bin/sh
# controls.sh -- "Controls" in the menu opens the key bindings; the left player's Left key
# rebound there to J moves the left pair with J in the next game, and A no longer does.
#   controls.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 5
wait_for_dialog 108

# The name of the key bound to "1P Left", above its dots: white while the
# binding waits, pulsing while it is selected for a new key.
name_shot() {
    shot 255 229 276 242
    cp "$T/crop.png" "$T/$1.png"
}
# name_state: "selected" (the name pulses), "changed" (steady, and no longer the name
# shown at first) or "same".
name_state() {
    name_shot n1
    sleep 0.25
    name_shot n2
    if [ "$(difference "$T/n1.png" "$T/n2.png")" -gt 8 ]; then
        echo selected
    elif [ "$(difference "$T/n2.png" "$T/name-before.png")" -gt 8 ]; then
        echo changed
    else
        echo same
    fi
}

name_shot name-before
# A click on "1P Left" selects it; the next key pressed becomes its key. Each step waits
# to see what the dialog has taken before the next.
point_at 200 240
i=0
while :; do
    state=$(name_state)
    [ "$state" = changed ] && break
    if [ "$state" = selected ]; then xdotool key j; else xdotool click 1; fi
    i=$((i + 1))
    [ "$i" -lt 30 ] || fail "the binding never showed a new key (last seen: $state)"
done

# "OK" closes the bindings and the menu comes back.
point_at 220 350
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
