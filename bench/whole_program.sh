#!/bin/sh
# whole_program.sh -- measures the real game under Xvfb with a window manager, and a bare SDL2
# loop presenting a 640x480 streaming texture at 60 Hz as the floor, interleaved in the same
# run: processor time in a one-player game (20 s), with the pause dialog open over it (10 s)
# and idle in the menu (10 s), resident memory after start-up and at its peak, the time from
# process start to the first picture, and the time from a quit request (SIGTERM or the
# window's close button) to the end of the process.
# Both full screen on a 1280x1024 screen, then on a 640x480 screen, which shows the same
# pixels as a 640x480 window (the game opens full screen on its first run).
#   bench/whole_program.sh [BUILD-FOLDER] [ROUNDS] [SCREENS]
#     (default: build, 3 rounds, screens "1280x1024 640x480")
# Prints one line per run, then the median of each figure. Machines shared with other work give
# noisy figures: compare the game with the bare loop of the same run.
set -u
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd) || exit 2
ROUNDS=${2:-3}
if [ -z "${SCREEN_NAME:-}" ]; then
    for screen in ${3:-1280x1024 640x480}; do
        echo "=== screen $screen"
        XVFB_SCREEN=${screen}x24 SCREEN_NAME=$screen sh "$0" "$BUILD" "$ROUNDS" || exit 1
    done
    exit 0
fi
. "$ROOT/tests/program/common.inc"
under_xvfb "$0" "$BUILD" "$ROUNDS"

# Xvfb has no sound card: the disk driver mixes and paces as a device would, into nothing.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-disk}" SDL_DISKAUDIOFILE="${SDL_DISKAUDIOFILE:-/dev/null}"
GAME=$BUILD/fizzbane
POLLER=$BUILD/bench/fizz_firstpicture
BARE=$BUILD/bench/fizz_bareloop
for f in "$GAME" "$POLLER" "$BARE" "$BUILD/tests/xclose"; do
    [ -x "$f" ] || { echo "whole_program: $f is missing; build first" >&2; exit 2; }
done
cd "$BUILD" || exit 2
RESULTS=$(mktemp)
TICKS=$(getconf CLK_TCK)
start_wm

now_ns() { date +%s%N; }

# report_value REPORT KEY [SECONDS]: waits for KEY in the poller's report, prints its value.
report_value() {
    i=0
    while [ "$i" -lt $((${3:-30} * 20)) ]; do
        v=$(sed -n "s/^$2 //p" "$1" 2>/dev/null)
        if [ -n "$v" ]; then echo "$v"; return 0; fi
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# launch REPORT PROGRAM...: starts PROGRAM under the first-picture poller, in a process group
# of its own; sets PID (the program) and RUN (the poller).
launch() {
    report=$1
    shift
    GAME_ERR=$report.stderr
    setsid "$POLLER" "$report" "$@" >/dev/null 2>"$GAME_ERR" &
    RUN=$!
    GAME_PID=$RUN
    trap 'stop_everything' EXIT
    PID=$(report_value "$report" pid) || fail "the poller did not start $*"
}

# cpu_percent PID SECONDS: the process's processor time over SECONDS, in % of one core.
cpu_percent() {
    before=$(cpu_jiffies "$1")
    sleep "$2"
    after=$(cpu_jiffies "$1")
    awk -v d=$((after - before)) -v t="$TICKS" -v s="$2" 'BEGIN { printf "%.1f\n", 100 * d / (t * s) }'
}

# memory_mib PID FIELD: VmRSS (now) or VmHWM (peak) of the process, in MiB.
memory_mib() {
    awk -v f="$2:" '$1 == f { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"
}

# quit_seconds REPORT HOW: asks the program to quit (term: SIGTERM; close: the window's
# close button) and prints the seconds until it ended.
quit_seconds() {
    asked=$(now_ns)
    if [ "$2" = term ]; then kill -TERM "$PID"; else "$BUILD/tests/xclose" "$WINDOW"; fi
    ended=$(report_value "$1" ended_ns 20) || { echo "-"; return; }
    awk -v a="$asked" -v e="$ended" 'BEGIN { printf "%.3f\n", (e - a) / 1e9 }'
}

# steer: places the falling pairs across the six columns in turn with player 0's keys
# (a left, d right, x drop), as a player would,
# so that the game goes on for the whole measurement; runs until killed.
steer() {
    column=0
    while :; do
        hold_key a 0.6
        i=0
        while [ "$i" -lt "$column" ]; do xdotool key d; sleep 0.12; i=$((i + 1)); done
        hold_key x 1.0
        column=$(((column + 1) % 6))
    done
}

# start_to_menu: starts the game from a fresh home and waits for its menu (the top of
# picture 302 on screen); sets T, PID, RUN and WINDOW.
start_to_menu() {
    fresh_home
    T=$TEST_HOME
    # shellcheck disable=SC2086
    LOGO_COLOURS=$(picture_means FizzbaneResources/PICT_302.png $LOGO_RECTS)
    # shellcheck disable=SC2086
    MENU_RECTS=$(shift_rects 0 70 $LOGO_RECTS)
    launch "$T/report" "$GAME"
    WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 60) || fail "no game window"
    # shellcheck disable=SC2086
    wait_until 60 shows "$LOGO_COLOURS" 24 $MENU_RECTS || fail "the menu did not appear"
}

# record NAME VALUE...: one figure of one run.
record() { echo "$*" >>"$RESULTS"; }

# The game in full screen: first picture, the menu (memory, idle), a one-player game
# (processor time, peak memory), quit by HOW from the game.
measure_game() {
    start_to_menu
    first=$(report_value "$T/report" first_picture_ms) || fail "the game showed no picture"
    firstcpu=$(report_value "$T/report" first_picture_cpu_ms)
    point_at 100 300
    sleep 1
    started=$(memory_mib "$PID" VmRSS)
    menu=$(cpu_percent "$PID" 10)
    choose_entry 1 # "One Player Game"
    wait_for_play_screen
    steer >/dev/null 2>&1 &
    STEER=$!
    game=$(cpu_percent "$PID" 20)
    kill "$STEER"
    wait "$STEER" 2>/dev/null
    xdotool keyup a d x
    # The pause dialog open over the game (its corner colours and texts change every frame).
    open_pause_dialog
    point_at 100 300
    paused=$(cpu_percent "$PID" 10)
    hold_key Escape 0.1
    wait_for_dialog 120 gone
    peak=$(memory_mib "$PID" VmHWM)
    quit=$(quit_seconds "$T/report" "$1")
    wait "$RUN" 2>/dev/null
    echo "fizzbane $SCREEN_NAME: first picture $first ms ($firstcpu ms of processor time), menu $menu %, game $game %, pause dialog $paused %, rss after start-up $started MiB, peak $peak MiB, quit from the game ($1) $quit s"
    record game_first_ms "$first"
    record game_first_cpu_ms "$firstcpu"
    record game_menu_cpu "$menu"
    record game_cpu "$game"
    record game_pause_dialog_cpu "$paused"
    record game_rss_started "$started"
    record game_rss_peak "$peak"
    record "game_quit_from_game_$1" "$quit"
}

# The game's quit from the menu, by HOW.
measure_menu_quit() {
    start_to_menu
    sleep 1
    quit=$(quit_seconds "$T/report" "$1")
    wait "$RUN" 2>/dev/null
    echo "fizzbane $SCREEN_NAME: quit from the menu ($1) $quit s"
    record "game_quit_from_menu_$1" "$quit"
}

# The bare loop, full screen: first picture, processor time, memory, quit by SIGTERM.
measure_bare() {
    T=$(mktemp -d)
    launch "$T/report" "$BARE"
    first=$(report_value "$T/report" first_picture_ms) || fail "the bare loop showed no picture"
    firstcpu=$(report_value "$T/report" first_picture_cpu_ms)
    sleep 2
    started=$(memory_mib "$PID" VmRSS)
    cpu=$(cpu_percent "$PID" 20)
    peak=$(memory_mib "$PID" VmHWM)
    quit=$(quit_seconds "$T/report" term)
    wait "$RUN" 2>/dev/null
    echo "bare loop $SCREEN_NAME: first picture $first ms ($firstcpu ms of processor time), cpu $cpu %, rss $started MiB, peak $peak MiB, quit $quit s"
    record bare_first_ms "$first"
    record bare_first_cpu_ms "$firstcpu"
    record bare_cpu "$cpu"
    record bare_rss_peak "$peak"
    record bare_quit "$quit"
    rm -rf "$T"
}

round=1
while [ "$round" -le "$ROUNDS" ]; do
    how=term
    [ $((round % 2)) -eq 0 ] && how=close
    echo "round $round of $ROUNDS"
    measure_game "$how"
    measure_bare
    measure_menu_quit "$how"
    round=$((round + 1))
done

echo "medians over $ROUNDS rounds, screen $SCREEN_NAME:"
sort -k1,1 -k2,2g "$RESULTS" | awk '
    { v[$1, ++n[$1]] = $2 }
    END {
        for (k in n) {
            c = n[k]
            m = c % 2 ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2
            printf "  %-28s %s  (of %d)\n", k, m, c
        }
    }' | sort
rm -f "$RESULTS"
