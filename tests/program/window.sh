#!/bin/sh
# window.sh -- the real program opens its titled window, presents frames without spinning
# a core, and ends with status 0 when the window is closed.
#   window.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"

start_game SDL_AUDIODRIVER=dummy
PID=$GAME_PID
WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 60) || fail "no window titled as the game"

# Frames keep coming at the display rate, not as fast as the machine allows.
sleep 1
BEFORE=$(cpu_jiffies "$PID")
sleep 3
AFTER=$(cpu_jiffies "$PID")
TICKS=$(getconf CLK_TCK)
USED=$((AFTER - BEFORE))
echo "cpu over 3 s: $USED of $((3 * TICKS)) clock ticks"
[ "$USED" -lt $((3 * TICKS * 80 / 100)) ] || fail "the main loop spins a core ($USED ticks in 3 s)"

"$BUILD/tests/xclose" "$WINDOW"
wait_for_exit "$PID" 60 || fail "the program did not end after its window closed"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS"
echo "PASS"
