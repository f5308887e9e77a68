#!/bin/sh
# two_player.sh -- a click on "Two Player Game" opens a handicap choice on each board, and
# each player's drop key closes their own choice and not the other's: in the first round
# the left player closes first, in the next round the right player, each time while the
# other choice stays open (the eight-second close would end both at once). Between the
# rounds the left player drops pairs until a board fills, the winner's sweep shows the
# round time, and the next round opens with the choices again; both boards are then on
# screen, and closing the window during the game ends the program with status 0.
#   two_player.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# Places on a board (relative to its top-left corner) where the handicap picture (1004)
# differs from the board pictures (1000 left, 1005 right) and nothing covers them while
# the choice is open: "EASY", "HARD", "choose a handicap" and the corners of rows 1 and 8.
# Row 5 holds the choices themselves.
CHOICE_RECTS="22 75 28 10  94 75 28 10  30 141 84 10  4 4 20 20  120 4 20 20  4 170 20 20  120 170 20 20"
# Columns 0 and 1 of rows 3 and 4, where the winner's sweep writes the round time; the
# pairs of this test fall in the middle columns and never reach them.
TIME_RECTS="14 66 30 40"
# shellcheck disable=SC2086
HANDICAP_TABLE=$(set_means 4 $CHOICE_RECTS)
# shellcheck disable=SC2086
LEFT_RECTS=$(shift_rects 76 96 $CHOICE_RECTS)
# shellcheck disable=SC2086
RIGHT_RECTS=$(shift_rects 416 96 $CHOICE_RECTS)
COUNT=$(echo "$CHOICE_RECTS" | awk '{ print NF / 4 }')

# read_choices: one look at both boards; sets LEFT_SEEN and RIGHT_SEEN to their colours.
read_choices() {
    check_not_fatal
    # shellcheck disable=SC2086
    rc_all=$(probe $LEFT_RECTS $RIGHT_RECTS)
    LEFT_SEEN=$(echo "$rc_all" | head -n "$COUNT")
    RIGHT_SEEN=$(echo "$rc_all" | tail -n "$COUNT")
}

# both_open: both boards show the same set's handicap picture at full brightness; SET is
# that set and OPEN the picture's colours.
both_open() {
    read_choices
    bo_found=$(nearest_set "$HANDICAP_TABLE" "$LEFT_SEEN")
    SET=${bo_found% *}
    [ "${bo_found#* }" -lt 8 ] || return 1
    OPEN=$(echo "$HANDICAP_TABLE" | awk -v s="$SET" '$1 == s { $1 = ""; print }' | xargs -n 3)
    [ "$(colour_distance "$RIGHT_SEEN" "$OPEN")" -lt 8 ]
}

# board_colours NUMBER RECTS...: picture_means of board picture NUMBER of the set (the
# right board's 1005 falls back to 1000 when the set has none).
board_colours() {
    bc_file=$(ls FizzbaneResources/PICT_$((1000 + 100 * SET + $1)).* 2>/dev/null ||
        ls FizzbaneResources/PICT_$((1000 + 100 * SET)).*)
    shift
    picture_means "$bc_file" "$@"
}

# wait_for_choices: waits until a round opens with both handicap choices, and notes the
# colours their boards will show once closed.
wait_for_choices() {
    wait_until 120 both_open || fail "the handicap choices did not open on both boards"
    # shellcheck disable=SC2086
    LEFT_BOARD=$(board_colours 0 $CHOICE_RECTS)
    # shellcheck disable=SC2086
    RIGHT_BOARD=$(board_colours 5 $CHOICE_RECTS)
    echo "handicap choices open in picture set $SET"
}

# closed SEEN BOARD: whether colours seen on a board lie nearer to its board picture's
# colours BOARD than to the handicap picture's.
closed() {
    [ "$(colour_distance "$1" "$2")" -lt "$(colour_distance "$1" "$OPEN")" ]
}
left_closed() {
    read_choices
    closed "$LEFT_SEEN" "$LEFT_BOARD"
}
right_closed() {
    read_choices
    closed "$RIGHT_SEEN" "$RIGHT_BOARD"
}

# close_choice KEY SIDE: holds a player's drop key until their choice closes (a busy
# machine may take a while to see it), and reports how long that took.
close_choice() {
    cc_pressed=$(now_ms)
    xdotool keydown "$1"
    wait_until 30 "$2_closed"
    cc_done=$?
    xdotool keyup "$1"
    [ "$cc_done" = 0 ] || fail "the $2 drop key ($1) did not close the $2 choice"
    echo "the $2 choice closed $(($(now_ms) - cc_pressed)) ms after its key"
}

# round_over: the round time of the winner's sweep shows on either board.
round_over() {
    check_not_fatal
    # shellcheck disable=SC2046
    ro_seen=$(probe $(shift_rects 76 96 $TIME_RECTS) $(shift_rects 416 96 $TIME_RECTS))
    [ "$(colour_distance "$(echo "$ro_seen" | head -n 1)" "$LEFT_TIME")" -gt 12 ] ||
        [ "$(colour_distance "$(echo "$ro_seen" | tail -n 1)" "$RIGHT_TIME")" -gt 12 ]
}

choose_entry 2

# First round: the left player's key closes the left choice while the right one stays open.
wait_for_choices
close_choice x left
closed "$RIGHT_SEEN" "$RIGHT_BOARD" && fail "the left key closed the right choice as well"
close_choice Down right

# The left player drops every pair at once (a press starts the fast drop of one pair, the
# release ends it) until a board is full and the winner's sweep shows the round time.
# shellcheck disable=SC2086
LEFT_TIME=$(board_colours 0 $TIME_RECTS)
# shellcheck disable=SC2086
RIGHT_TIME=$(board_colours 5 $TIME_RECTS)
DEADLINE=$(($(now_ms) + 180000))
until round_over; do
    [ "$(now_ms)" -lt "$DEADLINE" ] || fail "no round end after three minutes of dropped pairs"
    xdotool keydown x
    sleep 0.3
    xdotool keyup x
done
echo "the first round ended"

# Next round: the right player's key closes the right choice while the left one stays open.
wait_for_choices
close_choice Down right
closed "$LEFT_SEEN" "$LEFT_BOARD" && fail "the right key closed the left choice as well"
close_choice x left

shot 0 60 640 420
board_shown 76 "$SET" 0 || fail "the left board is not on screen"
board_shown 416 "$SET" 5 || fail "the right board is not on screen"

close_and_expect_exit
echo "PASS"
