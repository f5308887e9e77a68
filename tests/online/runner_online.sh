#!/bin/sh
# runner_online.sh -- two match runners on 127.0.0.1, one hosting and one joining: their round
# lines equal each other and a local run's, directly and through a relay that delays, reorders
# and drops datagrams; a relay cut mid-match ends both with the lost-connection message; a
# different protocol version is refused on both sides, and the host goes on waiting. Then the
# game's own online code (onlineplay), directly and through a relay as slow and lossy as a
# long line (120 +- 40 ms each way, 3 % lost): both sides step every tick and their hashes
# agree.
#   runner_online.sh FIZZRUNNER UDPRELAY ONLINEPLAY [direct|relay|cut|version|game_direct|game_relay]...
set -u
RUNNER=$1
RELAY=$2
ONLINEPLAY=$3
shift 3
WORK=$(mktemp -d)
PIDS=""
cleanup() {
    for p in $PIDS; do kill "$p" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/*; do echo "--- $f" >&2; tail -n 5 "$f" >&2; done
    exit 1
}

# wait_for_line FILE REGEX SECONDS: prints the first matching line once the file has one.
wait_for_line() {
    i=0
    while [ "$i" -lt $(($3 * 10)) ]; do
        line=$(grep -m 1 -E "$2" "$1" 2>/dev/null)
        if [ -n "$line" ]; then
            echo "$line"
            return 0
        fi
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# finish PID SECONDS: waits for a process (killing it past the limit) and sets STATUS. Call it
# directly, not inside $(...): only this shell can wait for its children.
finish() {
    (sleep "$2"; kill -9 "$1" 2>/dev/null) >/dev/null 2>&1 &
    dog=$!
    wait "$1"
    STATUS=$?
    kill "$dog" 2>/dev/null
}

# host NAME ARGS...: starts a hosting runner on any free port; PORT holds the port.
host() {
    name=$1
    shift
    "$RUNNER" "$@" --host 0 >"$WORK/$name.host" 2>"$WORK/$name.host.err" &
    HOST_PID=$!
    PIDS="$PIDS $HOST_PID"
    PORT=$(wait_for_line "$WORK/$name.host" '^hosting on port' 30 | awk '{print $4}')
    [ -n "$PORT" ] || fail "$name: the host never listened"
}

# relay NAME ARGS...: starts the relay in front of PORT; RELAY_PORT holds its own port.
relay() {
    name=$1
    shift
    "$RELAY" "$PORT" "$@" >"$WORK/$name.relay" 2>"$WORK/$name.relay.err" &
    RELAY_PID=$!
    PIDS="$PIDS $RELAY_PID"
    RELAY_PORT=$(wait_for_line "$WORK/$name.relay" '^relay on port' 30 | awk '{print $4}')
    [ -n "$RELAY_PORT" ] || fail "$name: the relay never listened"
}

join() {
    "$RUNNER" --join "127.0.0.1:$2" >"$WORK/$1.join" 2>"$WORK/$1.join.err" &
    JOIN_PID=$!
    PIDS="$PIDS $JOIN_PID"
}

# match NAME VIA LEFT RIGHT ROUNDS SEED [RELAY ARGS...]: a whole match; the round lines of
# host and joiner must equal a local run's.
match() {
    name=$1 via=$2 left=$3 right=$4 rounds=$5 seed=$6
    shift 6
    "$RUNNER" "$left" "$right" "$rounds" "$seed" >"$WORK/$name.local" || fail "$name: local run"
    host "$name" "$left" "$right" "$rounds" "$seed"
    target=$PORT
    if [ "$via" = relay ]; then
        relay "$name" "$@"
        target=$RELAY_PORT
    fi
    join "$name" "$target"
    finish "$HOST_PID" 240
    [ "$STATUS" = 0 ] || fail "$name: the host did not finish the match (status $STATUS)"
    finish "$JOIN_PID" 30
    [ "$STATUS" = 0 ] || fail "$name: the joiner did not finish the match (status $STATUS)"
    grep '^round' "$WORK/$name.local" >"$WORK/$name.want"
    [ "$(wc -l <"$WORK/$name.want")" -eq "$rounds" ] || fail "$name: the local run has no round lines"
    grep '^round' "$WORK/$name.host" | cmp -s - "$WORK/$name.want" || fail "$name: the host's rounds differ"
    grep '^round' "$WORK/$name.join" | cmp -s - "$WORK/$name.want" || fail "$name: the joiner's rounds differ"
    grep 'online:' "$WORK/$name.host" "$WORK/$name.join"
    if [ "$via" = relay ]; then
        kill -TERM "$RELAY_PID"
        wait "$RELAY_PID" 2>/dev/null
        cat "$WORK/$name.relay.err"
    fi
    echo "$name: $rounds rounds equal"
}

cut() {
    host cut 12 12 200 3
    relay cut --cut-after 1500
    join cut "$RELAY_PORT"
    finish "$HOST_PID" 60
    hs=$STATUS
    finish "$JOIN_PID" 60
    js=$STATUS
    for side in host join; do
        grep -q -E "connection to the other player was lost|not answered for 10 seconds" "$WORK/cut.$side.err" ||
            fail "cut: the $side does not say the connection was lost"
    done
    [ "$hs" = 3 ] && [ "$js" = 3 ] || fail "cut: statuses $hs and $js, not 3 and 3"
    # Cut mid-round: the first round was under way and had not ended.
    grep -q '^round' "$WORK/cut.host" && fail "cut: a round ended before the cut"
    grep 'online:' "$WORK/cut.host" "$WORK/cut.join"
    echo "cut: both ended with the message"
}

version() {
    "$RUNNER" 1 1 1 --host 0 --protocol-version 99 >"$WORK/version.host" 2>"$WORK/version.host.err" &
    HOST_PID=$!
    PIDS="$PIDS $HOST_PID"
    PORT=$(wait_for_line "$WORK/version.host" '^hosting on port' 30 | awk '{print $4}')
    [ -n "$PORT" ] || fail "version: no host"
    join version "$PORT"
    finish "$JOIN_PID" 30
    [ "$STATUS" = 1 ] || fail "version: the joiner's status is $STATUS, not 1"
    grep -q "network version 99 and this one version 2" "$WORK/version.join.err" || fail "version: the joiner's message"
    # The host turns that joiner away and goes on waiting for the next.
    wait_for_line "$WORK/version.host.err" "turned a joiner away: .*network version 2 and this one version 99" 10 ||
        fail "version: the host's message"
    kill -0 "$HOST_PID" 2>/dev/null || fail "version: the host stopped hosting"
    kill "$HOST_PID"
    echo "version: refused on both sides, the host still waiting"
}

# play NAME VIA TICKS [RELAY ARGS...]: the game's online code on both sides for TICKS ticks
# with keys pressed at random; both end whole, having stepped every tick, compared every
# hash (but perhaps the last) and never fallen out of step.
play() {
    name=$1 via=$2 ticks=$3
    shift 3
    "$ONLINEPLAY" --host 0 "$ticks" 5 >"$WORK/$name.host" 2>"$WORK/$name.host.err" &
    HOST_PID=$!
    PIDS="$PIDS $HOST_PID"
    PORT=$(wait_for_line "$WORK/$name.host" '^hosting on port' 60 | awk '{print $4}')
    [ -n "$PORT" ] || fail "$name: the host never listened"
    target=$PORT
    if [ "$via" = relay ]; then
        relay "$name" "$@"
        target=$RELAY_PORT
    fi
    "$ONLINEPLAY" --join "127.0.0.1:$target" "$ticks" 5 >"$WORK/$name.join" 2>"$WORK/$name.join.err" &
    JOIN_PID=$!
    PIDS="$PIDS $JOIN_PID"
    finish "$JOIN_PID" 200
    [ "$STATUS" = 0 ] || fail "$name: the joiner did not play to the end (status $STATUS)"
    finish "$HOST_PID" 30
    [ "$STATUS" = 0 ] || fail "$name: the host did not play to the end (status $STATUS)"
    for side in host join; do
        line=$(grep '^Online game over' "$WORK/$name.$side.err") || fail "$name: the $side gave no figures"
        echo "$name $side: $line"
        case $line in *"out of step"*) fail "$name: the $side fell out of step" ;; esac
        case $line in *", $ticks ticks in "*) ;; *) fail "$name: the $side did not step $ticks ticks" ;; esac
        hashes=$(echo "$line" | sed -n 's/.* \([0-9]*\) hashes compared.*/\1/p')
        [ "${hashes:-0}" -ge $((ticks / HASH_INTERVAL - 1)) ] || fail "$name: the $side compared $hashes hashes"
    done
    grep '^handshake' "$WORK/$name.host.err"
    if [ "$via" = relay ]; then
        kill -TERM "$RELAY_PID"
        wait "$RELAY_PID" 2>/dev/null
        cat "$WORK/$name.relay.err"
    fi
    echo "$name: $ticks ticks in step"
}
HASH_INTERVAL=60

for what in "$@"; do
    case $what in
    direct)
        match direct-a direct 12 1 2 5
        match direct-b direct 4 7 2 21
        ;;
    relay) match relay relay 12 1 1 10 --latency 3 2 --delay 0.1 20 --drop 0.03 --seed 4 ;;
    cut) cut ;;
    version) version ;;
    game_direct) play game-direct direct 300 ;;
    game_relay) play game-relay relay 600 --latency 120 40 --drop 0.03 --seed 6 ;;
    *) fail "unknown part $what" ;;
    esac
done
echo PASS
