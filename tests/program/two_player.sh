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
# What every set's pictures show there, worked out before the game starts: looking them
# up later costs no time while a choice runs.
# shellcheck disable=SC2086
HANDICAP_TABLE=$(set_means 4 $CHOICE_RECTS)
# shellcheck disable=SC2086
LEFT_TABLE=$(set_means 0 $CHOICE_RECTS)
# shellcheck disable=SC2086
RIGHT_TABLE=$(set_means 5 $CHOICE_RECTS)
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

# choices_showing: both boards show one picture, not black: the choices are fading in
# (nothing else shows the same picture on both boards).
choices_showing() {
    read_choices
    [ "$(colour_distance "$LEFT_SEEN" "$RIGHT_SEEN")" -le 2 ] &&
        [ "$(colour_distance "$LEFT_SEEN" "$(echo "$LEFT_SEEN" | sed 's/[0-9][0-9]*/0/g')")" -gt 3 ]
}

# of_set TABLE: the colours of set SET in a set_means table, one "R G B" line each.
of_set() {
    echo "$1" | awk -v s="$SET" '$1 == s { $1 = ""; print }' | xargs -n 3
}

# open_on SIDE: the board of SIDE (left or right) shows a set's handicap picture at full
# brightness. SET is that set; OPEN, LEFT_BOARD and RIGHT_BOARD are what its handicap and
# board pictures show in CHOICE_RECTS.
open_on() {
    read_choices
    if [ "$1" = left ]; then oo_seen=$LEFT_SEEN; else oo_seen=$RIGHT_SEEN; fi
    oo_found=$(nearest_set "$HANDICAP_TABLE" "$oo_seen")
    [ "${oo_found#* }" -lt 8 ] || return 1
    SET=${oo_found% *}
    OPEN=$(of_set "$HANDICAP_TABLE")
    LEFT_BOARD=$(of_set "$LEFT_TABLE")
    RIGHT_BOARD=$(of_set "$RIGHT_TABLE")
}

# board_colours NUMBER RECTS...: picture_means of board picture NUMBER of the set (the
# right board's 1005 falls back to 1000 when the set has none).
board_colours() {
    bc_file=$(ls FizzbaneResources/PICT_$((1000 + 100 * SET + $1)).* 2>/dev/null ||
        ls FizzbaneResources/PICT_$((1000 + 100 * SET)).*)
    shift
    picture_means "$bc_file" "$@"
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

# close_first KEY SIDE OTHER: when a round's choices appear, the player of SIDE presses
# their drop key at once (the game reads it as the choices finish fading in) and holds it
# until their choice closes. In that same look at the screen the OTHER choice must still
# be open, so the key closed it, not the eight seconds, which end both choices together.
close_first() {
    wait_until 180 choices_showing || fail "the handicap choices did not appear"
    SET=""
    cf_pressed=$(now_ms)
    xdotool keydown "$1"
    wait_until 60 closed_beside_open "$2" "$3"
    cf_done=$?
    xdotool keyup "$1"
    [ "$cf_done" = 0 ] || fail "the $2 drop key ($1) did not close the $2 choice while the $3 one was open"
    echo "handicap choices in picture set $SET; the $2 one closed $(($(now_ms) - cf_pressed)) ms after its key, the $3 one still open"
}

# closed_beside_open SIDE OTHER: one look shows OTHER's choice open at full brightness and
# SIDE's closed. Fails the test when both are closed: the key closed both, or the time ran
# out.
closed_beside_open() {
    if open_on "$2"; then
        if [ "$1" = left ]; then closed "$LEFT_SEEN" "$LEFT_BOARD"; else closed "$RIGHT_SEEN" "$RIGHT_BOARD"; fi
        return
    fi
    [ -n "${SET:-}" ] || return 1
    if [ "$2" = left ]; then cbo_other=$LEFT_SEEN cbo_board=$LEFT_BOARD; else cbo_other=$RIGHT_SEEN cbo_board=$RIGHT_BOARD; fi
    closed "$cbo_other" "$cbo_board" && fail "the $1 choice did not close before the $2 one: the $1 key closed both, or the eight seconds ran out"
    return 1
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
close_first x left right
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
close_first Down right left
close_choice x left

shot 0 60 640 420
board_shown 76 "$SET" 0 || fail "the left board is not on screen"
board_shown 416 "$SET" 5 || fail "the right board is not on screen"

close_and_expect_exit
echo "PASS"
