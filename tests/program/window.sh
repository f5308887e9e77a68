#!/bin/sh
# window.sh -- the real program opens its titled window, presents frames without spinning
# a core, and ends with status 0 when the window is closed; through the window surface
# (chosen where OpenGL draws in software, as here) and through SDL's OpenGL renderer.
#   window.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
TICKS=$(getconf CLK_TCK)

# run_once WAY [VAR=VALUE...]
run_once() {
    way=$1
    shift
    start_game SDL_AUDIODRIVER=dummy "$@"
    PID=$GAME_PID
    WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 60) || fail "no window titled as the game ($way)"

    # Frames keep coming at the display rate, not as fast as the machine allows.
    sleep 1
    BEFORE=$(cpu_jiffies "$PID")
    sleep 3
    AFTER=$(cpu_jiffies "$PID")
    USED=$((AFTER - BEFORE))
    echo "$way: cpu over 3 s: $USED of $((3 * TICKS)) clock ticks"
    [ "$USED" -lt $((3 * TICKS * 80 / 100)) ] || fail "the main loop spins a core ($USED ticks in 3 s, $way)"

    "$BUILD/tests/xclose" "$WINDOW"
    wait_for_exit "$PID" 60 || fail "the program did not end after its window closed ($way)"
    [ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS ($way)"
}

run_once "window surface"
run_once "OpenGL renderer" SDL_RENDER_DRIVER=opengl
echo "PASS"
