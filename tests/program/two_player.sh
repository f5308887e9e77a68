#!/bin/sh
# two_player.sh -- a click on "Two Player Game" and "Same keyboard" lit with the arrow keys
# and taken with Return open a handicap choice on each board, and
# each player's drop key closes their own choice and not the other's: in the first round
# the left player closes first, in the next round the right player, each time while the
# other choice stays open (the eight-second close would end both at once: each key comes
# the moment the choices are seen, and a failure names that race). Between the
# rounds the left player drops pairs until a board fills, the winner's sweep shows the
# round time, and the next round opens with the choices again; both boards are then on
# screen, and closing the window during the game ends the program with status 0.
#   two_player.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# Columns 0 and 1 of rows 3 and 4, where the winner's sweep writes the round time; the
# pairs of this test fall in the middle columns and never reach them.
TIME_RECTS="14 66 30 40"

# round_over: the round time of the winner's sweep shows on either board.
round_over() {
    check_not_fatal
    # shellcheck disable=SC2046
    ro_seen=$(probe $(shift_rects 76 96 $TIME_RECTS) $(shift_rects 416 96 $TIME_RECTS))
    [ "$(colour_distance "$(echo "$ro_seen" | head -n 1)" "$LEFT_TIME")" -gt 12 ] ||
        [ "$(colour_distance "$(echo "$ro_seen" | tail -n 1)" "$RIGHT_TIME")" -gt 12 ]
}

choose_entry 2
choose_same_keyboard

# First round: the left player's key closes the left choice while the right one stays open.
wait_for_choices
close_choice x left
still_open right "the left key closed the right choice as well"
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
still_open left "the right key closed the left choice as well"
close_choice x left

shot 0 60 640 420
board_shown 76 "$SET" 0 || fail "the left board is not on screen"
board_shown 416 "$SET" 5 || fail "the right board is not on screen"

close_and_expect_exit
echo "PASS"
