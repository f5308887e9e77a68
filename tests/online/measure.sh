#!/bin/sh
# measure.sh -- the online measurements, run by hand (not a test: it takes most of an hour).
# Through the loopback relay, for each condition: (a) direct, (b) 40 +- 15 ms each way and
# 1 % of the datagrams lost, (c) 120 +- 40 ms each way and 3 % lost:
#  - the game's own online code (onlineplay, keys pressed at random), TICKS ticks (10 020, a
#    whole number of hash checks, unless given): the input delay chosen at the handshake
#    and its range, the longest stall, the stalls over a frame and over 100 ms (a minute),
#    the hashes compared, whether the games fell out of step, and the game's time against
#    the wall clock's;
#  - the match runner (one round of levels 12 and 12, seed 3: 12 334 ticks, each a round
#    trip): the longest wait and stall beyond the round trip, stalls over 100 ms per minute,
#    the hashes compared, and whether both sides' round lines equal a local run's.
#   tests/online/measure.sh BUILD [TICKS] [game|runner]... [a|b|c]...
set -u
BUILD=$(cd "$1" && pwd)
shift
TICKS=10020
case ${1:-} in [0-9]*) TICKS=$1; shift ;; esac
KINDS="" CONDITIONS=""
for w in "$@"; do
    case $w in
    game | runner) KINDS="$KINDS $w" ;;
    a | b | c) CONDITIONS="$CONDITIONS $w" ;;
    *) echo "usage: measure.sh BUILD [TICKS] [game|runner]... [a|b|c]..." >&2; exit 2 ;;
    esac
done
KINDS=${KINDS:-game runner}
CONDITIONS=${CONDITIONS:-a b c}
WORK=$(mktemp -d)
PIDS=""
trap 'for p in $PIDS; do kill "$p" 2>/dev/null; done; rm -rf "$WORK"' EXIT
cd "$BUILD" || exit 1

relay_args() {
    case $1 in
    a) echo "" ;;
    b) echo "--latency 40 15 --drop 0.01 --seed 11" ;;
    c) echo "--latency 120 40 --drop 0.03 --seed 12" ;;
    esac
}

# wait_for FILE REGEX: the first matching line, once there (a minute at most).
wait_for() {
    i=0
    while [ $i -lt 600 ]; do
        line=$(grep -m 1 -E "$2" "$1" 2>/dev/null) && { echo "$line"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# through COND NAME PORT: starts the relay in front of PORT for the condition (none for a)
# and sets TARGET to the port to join.
through() {
    TARGET=$3
    [ "$1" = a ] && return 0
    # shellcheck disable=SC2046
    tests/udprelay "$3" --life 7200 $(relay_args "$1") >"$WORK/$2.relay" 2>"$WORK/$2.relay.err" &
    RELAY_PID=$!
    PIDS="$PIDS $RELAY_PID"
    TARGET=$(wait_for "$WORK/$2.relay" '^relay on port' | awk '{print $4}')
}

stop_relay() {
    [ "$1" = a ] && return 0
    kill "$RELAY_PID" 2>/dev/null
    wait "$RELAY_PID" 2>/dev/null
    cat "$WORK/$2.relay.err"
}

# The figures of one side's "Online game over" line.
game_side() {
    sed -n 's/^Online game over: input delay \([0-9]*\) to \([0-9]*\) ticks, longest stall \([0-9]*\) ms, \([0-9]*\) stalls over a frame, \([0-9]*\) over 100 ms, round trip \([0-9]*\) ms, \([0-9]*\) hashes compared\(.*\), \([0-9]*\) ticks in.*/\1 \2 \3 \5 \6 \7 \9 \4 \8/p' "$1"
}

game() {
    name=game.$1
    tests/onlineplay --host 0 "$TICKS" 7 >"$WORK/$name.host" 2>"$WORK/$name.host.err" &
    host=$!
    PIDS="$PIDS $host"
    port=$(wait_for "$WORK/$name.host" '^hosting on port' | awk '{print $4}')
    through "$1" "$name" "$port"
    tests/onlineplay --join "127.0.0.1:$TARGET" "$TICKS" 7 >"$WORK/$name.join" 2>"$WORK/$name.join.err"
    wait "$host"
    stop_relay "$1" "$name"
    sed -n 's/^handshake: /  handshake: /p' "$WORK/$name.host.err"
    for side in host join; do
        set -- $(game_side "$WORK/$name.$side.err")
        [ $# -ge 8 ] || { echo "  $side: no figures"; tail -n 3 "$WORK/$name.$side.err"; continue; }
        pace=$(sed -n 's/^onlineplay: .*time \([0-9.]*\) %.*/\1/p' "$WORK/$name.$side")
        per_minute=$(awk -v n="$4" -v t="$7" 'BEGIN { printf "%.2f", n / (t / 3600) }')
        echo "  $side: input delay $1 to $2 ticks, longest stall $3 ms, stalls over a frame $8," \
            "over 100 ms $4 ($per_minute a minute), round trip $5 ms, hashes compared $6, ticks $7, pace $pace %${9:+, OUT OF STEP}"
    done
}

runner() {
    name=runner.$1
    fizzrunner=opponent/runner/fizzrunner
    "$fizzrunner" 12 12 1 3 | grep '^round' >"$WORK/$name.want"
    "$fizzrunner" 12 12 1 3 --host 0 >"$WORK/$name.host" 2>"$WORK/$name.host.err" &
    host=$!
    PIDS="$PIDS $host"
    port=$(wait_for "$WORK/$name.host" '^hosting on port' | awk '{print $4}')
    through "$1" "$name" "$port"
    "$fizzrunner" --join "127.0.0.1:$TARGET" >"$WORK/$name.join" 2>"$WORK/$name.join.err"
    wait "$host"
    stop_relay "$1" "$name"
    for side in host join; do
        same=equal
        grep '^round' "$WORK/$name.$side" | cmp -s - "$WORK/$name.want" || same=DIFFERENT
        sed -n 's/^  online: /  /p' "$WORK/$name.$side"
        seconds=$(sed -n 's/.*speed: .*(\([0-9.]*\) s for.*/\1/p' "$WORK/$name.$side")
        stalls=$(sed -n 's/.* \([0-9]*\) stalls over 100 ms.*/\1/p' "$WORK/$name.$side")
        awk -v n="${stalls:-0}" -v s="${seconds:-0}" 'BEGIN { if (s > 0) printf "  %.1f s of wall time, %.2f stalls over 100 ms a minute of it\n", s, n * 60 / s }'
        echo "  $side: round lines $same to the local run's"
        cat "$WORK/$name.$side.err"
    done
}

for c in $CONDITIONS; do
    for k in $KINDS; do
        echo "== ($c) $k: $(relay_args "$c" | sed 's/^$/direct/')"
        "$k" "$c"
    done
done
