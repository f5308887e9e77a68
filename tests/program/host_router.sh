#!/bin/sh
# host_router.sh -- "Host an online game" asks the router, a fake UPnP router on
# 127.0.0.1 named in the router file, to forward the UDP port the game listens on to this
# machine (that port both ways, UDP, the address it reached the router from, a lease of
# an hour); Escape gives hosting up and the mapping is removed; hosting again maps the
# port again, and closing the window removes it before the program ends with status 0.
#   host_router.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"

ROUTER_LOG=$TEST_HOME/router.log
"$BUILD/tests/fakeigd" "$TEST_HOME/router.url" "$ROUTER_LOG" &
STOP_ALSO=$!
stop_on_exit
wait_until 30 test -s "$TEST_HOME/router.url" || fail "the fake router did not start"
choose_router "$(cat "$TEST_HOME/router.url")"

# count ACTION: how many requests of ACTION for the port the router has taken.
# logged ACTION COUNT: whether that is COUNT or more; asked_while_running ACTION COUNT:
# the same, failing when the game has ended.
count() {
    grep -c "^$1 .*NewExternalPort=$PORT " "$ROUTER_LOG"
}
logged() {
    [ "$(count "$1")" -ge "$2" ]
}
asked_while_running() {
    check_not_fatal
    logged "$@"
}
hosting() {
    check_not_fatal
    PORT=$(udp_port "$GAME_PID")
}
# host: "Two Player Game", then "Host an online game"; the port it listens on. The pointer
# moves off the menu's entries, so the menu shows them at rest next time.
host() {
    choose_entry 2
    point_at 20 20
    choose_way 1
    wait_until 60 hosting || fail "the game does not listen"
}

reach_menu SDL_AUDIODRIVER=dummy
host
echo "the host listens on UDP port $PORT"
wait_until 30 asked_while_running AddPortMapping 1 || fail "the router was not asked for port $PORT: $(cat "$ROUTER_LOG")"
ASKED=$(grep "^AddPortMapping " "$ROUTER_LOG")
for arg in NewExternalPort=$PORT NewInternalPort=$PORT NewProtocol=UDP NewInternalClient=127.0.0.1 \
    NewLeaseDuration=3600; do
    echo "$ASKED" | grep -q " $arg\( \|$\)" || fail "the mapping asked lacks $arg: $ASKED"
done
echo "asked: $ASKED"

# Escape gives up hosting: the mapping goes, and the menu comes back. The box takes no
# key while it opens, and the router may answer before it stands open: Escape is pressed
# again until the mapping is removed (at the menu it does nothing).
tries=0
until asked_while_running DeletePortMapping 1; do
    tries=$((tries + 1))
    [ "$tries" -le 10 ] || fail "Escape did not remove the mapping: $(cat "$ROUTER_LOG")"
    xdotool key Escape
    wait_until 3 asked_while_running DeletePortMapping 1 && break
done
echo "Escape removed the mapping of port $PORT"
wait_for_menu

# Hosting again maps its port again (the same one, unless another program took it
# meanwhile); the window closed removes it before the game ends.
FIRST_PORT=$PORT
ADDS=$(($(count AddPortMapping) + 1))
REMOVALS=$(($(count DeletePortMapping) + 1))
host
[ "$PORT" = "$FIRST_PORT" ] || ADDS=1 REMOVALS=1
wait_until 30 asked_while_running AddPortMapping "$ADDS" || fail "hosting again did not ask the router for port $PORT"
close_and_expect_exit
# The game has ended: it removed the mapping before it went, or never will.
wait_until 5 logged DeletePortMapping "$REMOVALS" || fail "closing the window did not remove the mapping: $(cat "$ROUTER_LOG")"
echo "closing the window removed the mapping of port $PORT"
[ "$(grep -c "^AddPortMapping " "$ROUTER_LOG")" = 2 ] || fail "other mappings were asked: $(cat "$ROUTER_LOG")"
echo "PASS"
