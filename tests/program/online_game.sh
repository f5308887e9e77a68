#!/bin/sh
# online_game.sh -- two games on one screen, each with a home of its own, play each other
# online through the dialogs: one chooses "Two Player Game" and "Host an online game" and
# listens; the other chooses "Join an online game", tries a port where no game answers and
# gives up on it, then types the host's address, which it remembers in its own file. Both show the two boards with the handicap choices; each
# player's drop key, sent to their own window, closes their own board's choice on both
# screens, and each player's left or right key moves their own board's pair on both
# screens. Closing the host's window ends the game on the other with the message, then its
# menu; both programs end with status 0.
#   online_game.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
# Room for two windows of 640 x 360 side by side, each showing the frame pixel for pixel.
XVFB_SCREEN=1400x800x24
begin_test "$0" "$@"

# Each game: its home (preferences and remembered address), its standard error, its
# process and its window. look_at NAME makes it the one the helpers look at; use_game NAME
# also gives its window the keyboard.
start_player() {
    sp_home=$TEST_HOME/$1
    mkdir -p "$sp_home/.local/share"
    XDG_DATA_HOME=$sp_home/.local/share write_prefs fullscreen=0
    # As in most homes, no router answers the host: it says to forward the port by hand
    # and hosts all the same. (Its URL is on this machine, where nothing listens.)
    XDG_DATA_HOME=$sp_home/.local/share choose_router "${2:-off}"
    setsid env "$GAME_ENV" HOME="$sp_home" XDG_DATA_HOME="$sp_home/.local/share" \
        SDL_AUDIODRIVER=dummy "$GAME" 2>"$sp_home/stderr" &
    eval "${1}_PID=$!"
}
look_at() {
    eval "GAME_PID=\$${1}_PID WINDOW=\${${1}_WINDOW:-}"
    GAME_ERR=$TEST_HOME/$1/stderr
    XDG_DATA_HOME=$TEST_HOME/$1/.local/share
}
use_game() {
    look_at "$1"
    [ -z "$WINDOW" ] || xdotool windowactivate --sync "$WINDOW" 2>/dev/null
}

# Both games (and the window manager) go when the test ends, however it ends.
stop_everything() {
    for sp_pid in ${host_PID:-} ${joiner_PID:-}; do
        kill -9 "-$sp_pid" 2>/dev/null
        kill -9 "$sp_pid" 2>/dev/null
    done
    [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
    return 0
}

# window_of PID: the game window of that process, once it exists.
window_of() {
    wo_id=$(xdotool search --all --pid "$1" --name '^Fizzbane \(source port v3\.0\.0\)$' 2>/dev/null | head -n 1)
    [ -n "$wo_id" ] && echo "$wo_id"
}

hosting() {
    check_not_fatal
    PORT=$(udp_port "$host_PID")
}

# The menu, in the windowed widescreen layout, for each game side by side.
T=$TEST_HOME
LOGO_COLOURS=$(picture_means FizzbaneResources/PICT_302.png $LOGO_RECTS)
# shellcheck disable=SC2086
MENU_RECTS=$(shift_rects 0 70 $LOGO_RECTS)
start_wm
stop_on_exit
column=0
for name in host joiner; do
    start_player "$name" "$([ "$name" = host ] && echo http://127.0.0.1:1/rootDesc.xml)"
    use_game "$name"
    wait_until 120 window_of "$GAME_PID" >/dev/null || fail "no window for the $name"
    eval "${name}_WINDOW=$(window_of "$GAME_PID")"
    use_game "$name"
    # Side by side and apart, as the screen is read where each window shows.
    xdotool windowsize --sync "$WINDOW" 640 360
    xdotool windowmove --sync "$WINDOW" "$column" 0
    column=700
    wait_for_menu
    window_geometry "$WINDOW"
    echo "the $name's window: $WIN_W x $WIN_H at $WIN_X, $WIN_Y"
done

# The host: "Two Player Game", then "Host an online game".
use_game host
choose_entry 2
choose_way 1
wait_until 60 hosting || fail "the host does not listen"
echo "the host listens on port $PORT"

# The joiner: "Join an online game", then the address. Keys typed while
# one dialog closes and the next opens are lost, so the entry is cleared and the address
# typed again until the joiner has remembered it, which happens on Return. The game takes
# one key press and one typed character a frame: the keys go slowly enough that each is
# taken before the next comes.
use_game joiner
choose_entry 2
choose_way 2
REMEMBERED=$XDG_DATA_HOME/Fizzbane/FizzbaneAddress.txt
remembered() {
    check_not_fatal
    [ "$(cat "$REMEMBERED" 2>/dev/null)" = "$ADDRESS" ]
}
# enter_address: types ADDRESS and Return until the joiner has remembered it.
enter_address() {
    tries=0
    until remembered; do
        tries=$((tries + 1))
        [ "$tries" -le 10 ] || fail "the join entry never took $ADDRESS"
        xdotool key --delay 60 --repeat 24 BackSpace
        xdotool type --delay 60 "$ADDRESS"
        xdotool key Return
        RETURN_AT=$(now_ms)
        wait_until 4 remembered && break
    done
}
joiner_connecting() {
    check_not_fatal
    udp_port "$joiner_PID" >/dev/null
}
joiner_gave_up() {
    ! joiner_connecting
}

# First a port where no game answers: the joiner tries, and after ten seconds of silence
# gives up and closes its connection, leaving the entry open to try again.
ADDRESS=127.0.0.1:1
enter_address
NO_ANSWER=$(now_ms)
# (It gives up after ten seconds of silence: a failure says how long after Return it looked.)
joiner_connecting ||
    fail "the joiner was not connecting to $ADDRESS $(($(now_ms) - RETURN_AT)) ms after Return"
wait_until 60 joiner_gave_up || fail "the joiner never gave up on a port where no game answers"
echo "the joiner gave up on $ADDRESS after $(($(now_ms) - NO_ANSWER)) ms"
ADDRESS=127.0.0.1:$PORT
enter_address
echo "the joiner typed $ADDRESS (attempts: $tries) and remembered it"

# Both screens: the two-player game with its handicap choice open on both boards. The
# choices close by themselves after eight seconds, so the host's window has the keyboard
# before its screen is looked at, and its key comes the moment the choices are seen there.
look_at joiner
wait_for_choices
JOINER_SEEN=$CHOICES_SEEN
use_game host
wait_for_choices
[ "$JOINER_SEEN" -lt "$CHOICES_SEEN" ] && CHOICES_SEEN=$JOINER_SEEN

# Each drop key, sent to its own player's window, closes that player's board's choice on
# both screens, and not the other board's.
close_choice x left
still_open right "the host's key closed the joiner's choice"
use_game joiner
wait_until 30 left_closed || fail "the host's choice did not close on the joiner's screen"
still_open right "the host's key closed the joiner's choice there"
close_choice x right
use_game host
wait_until 30 right_closed || fail "the joiner's choice did not close on the host's screen"

# The host's left key takes the left board's pair to column 0, the joiner's right key the
# right board's to column 5, as both screens show.
board_set_colours() {
    bsc_file=$(ls FizzbaneResources/PICT_$((1000 + 100 * SET + $1)).* 2>/dev/null ||
        ls FizzbaneResources/PICT_$((1000 + 100 * SET)).*)
    # shellcheck disable=SC2086
    COLUMNS_BOARD=$(picture_means "$bsc_file" $COLUMN_RECTS)
}
steer() { # GAME KEY BOARD-LEFT BOARD-PICTURE COLUMN OTHER-GAME
    use_game "$1"
    board_set_colours "$4"
    xdotool keydown "$2"
    wait_until 30 pair_seen_in "$3" "$5"
    st_seen=$?
    # Still held (the other window is only looked at): on the other screen too.
    if [ "$st_seen" = 0 ]; then
        look_at "$6"
        wait_until 30 pair_seen_in "$3" "$5"
        st_seen=$(($? + 2))
        look_at "$1"
    fi
    xdotool keyup "$2"
    [ "$st_seen" != 1 ] || fail "the $1's $2 key did not take its pair to column $5"
    [ "$st_seen" != 3 ] || fail "the $1's move did not show on the $6's screen"
    echo "the $1's $2 key moved its own board's pair to column $5 on both screens"
}
steer host a 76 0 0 joiner
steer joiner d 416 5 5 host

# The host's window closes: its program ends; the joiner's screen shows why in a band
# across the middle (dark, with white text), then its menu.
use_game host
close_and_expect_exit
use_game joiner
notice_shown() {
    check_not_fatal
    ns_band=$(probe 0 205 640 10 0 265 640 10 | awk '{ s += $1 + $2 + $3 } END { printf "%d\n", s / NR / 3 }')
    ns_text=$(probe 100 228 440 24 | awk '{ printf "%d\n", ($1 + $2 + $3) / 3 }')
    [ "$ns_band" -lt 40 ] && [ "$ns_text" -gt "$((ns_band + 10))" ]
}
wait_until 60 notice_shown || fail "the joiner did not show that the other player left"
grep -q "Online game over" "$GAME_ERR" || fail "the joiner's game did not end"
grep "Online game over" "$GAME_ERR" "$TEST_HOME/host/stderr"
wait_for_menu
close_and_expect_exit
SIZE=$(wc -c <"$(prefs_file)")
[ "$SIZE" = 727 ] || fail "the joiner's preferences file is $SIZE bytes"
echo "PASS"
