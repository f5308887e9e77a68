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
# pulsing between white-blue and blue while it is selected for a new key. The glyphs are
# thin and the box behind them is tinted by the level, so the name is read at screen
# resolution, where its strokes stand nearly opaque: white text then leaves the brightest
# blue and red close, selected text never does in its blue half.
name_blueness() {
    set -- "$(screen_point 255 229 "$WIDE")" "$(screen_point 276 242 "$WIDE")"
    import -window root -crop "$((${2% *} - ${1% *}))x$((${2#* } - ${1#* }))+${1% *}+${1#* }" \
        +repage "$T/name.png"
    convert "$T/name.png" -format '%[fx:int(255*(maxima.b-maxima.r))]' info:
}
name_selected() { [ "$(name_blueness)" -gt 45 ]; }
# name_taken: not blue in six looks over at least a second, more than a pulse.
name_taken() {
    nt_start=$(now_ms)
    nt_looks=0
    while [ "$nt_looks" -lt 6 ] || [ $(($(now_ms) - nt_start)) -lt 1000 ]; do
        name_selected && return 1
        nt_looks=$((nt_looks + 1))
    done
    return 0
}

# A click on "1P Left" selects it; the next key pressed becomes its key, and the name is
# white again. Each step waits for the dialog to show it, and is tried again only after a
# long wait: a second click on a selected binding would deselect it.
point_at 200 240
i=0
xdotool click 1
until wait_until 15 name_selected; do
    i=$((i + 1))
    [ "$i" -lt 4 ] || fail "a click never selected the binding"
    xdotool click 1
done
i=0
xdotool key j
until wait_until 15 name_taken; do
    i=$((i + 1))
    [ "$i" -lt 4 ] || fail "the selected binding never took a key"
    xdotool key j
done

# "OK" closes the bindings and the menu comes back.
point_at 220 350
xdotool click 1
wait_for_menu

# A held alone, then J held until the pair is seen at the wall (half a minute at most: a
# busy machine is slow to show it, and an unbound J never gets it there). The screenshots
# are compared afterwards, so the pair is still high up when J is pressed.
start_and_steer 1 a 1
J_MOVED=no
xdotool keydown j
wait_until 30 pair_seen_in 76 0 && J_MOVED=yes
xdotool keyup j
WITH_A=$(SCREEN=$T/moved.png pair_column 76 "$PLAY_SET" 0)
START=$(SCREEN=$T/start.png pair_column 76 "$PLAY_SET" 0)
echo "the left pair stood in column $START, after A in column $WITH_A; J took it to the wall: $J_MOVED"
[ "$START" -ge 2 ] || fail "the pair did not start in the middle"
[ "$WITH_A" = "$START" ] || fail "A still moves the pair"
[ "$J_MOVED" = yes ] || fail "J did not move the pair to the wall"
close_and_expect_exit
# Kept for the next run: the left player's Left key is the first of the saved bindings,
# the key code of J (106) in its lowest byte.
[ "$(saved_value KeyBindings)" = 106 ] || fail "the new binding was not saved: $(saved_value KeyBindings)"
echo "PASS"
