#!/bin/sh
# game_end.sh -- a one-player game to its end, lost by dropping every pair down the middle
# over a table whose entries all have -1 points: the continue offer appears; "Yes",
# clicked the moment its countdown shows (it runs out in ten seconds, busy machine or
# not), starts level 1 again with the score the round began with; lost again, the offer
# left alone runs out, the name entry asks for a name and takes the typed one with Return,
# the game-over picture and the menu follow; closing the window saves the table with the
# name on top.
# (Lost with no pops, both scores are 0 and the score check cannot tell them apart; the
# unit tests check the score with pops.)
#   game_end.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"

write_low_table

# drop_until_offer: drops pair after pair with the drop key, looking between them, until
# the continue offer shows its countdown; OFFER_OPENED is the time (now_ms) of that look.
drop_until_offer() {
    i=0
    until offer_shown; do
        name_entry_shown && offer_ran_out
        for press in 1 2 3; do
            xdotool keydown x
            sleep 0.15
            xdotool keyup x
        done
        i=$((i + 1))
        [ "$i" -lt 100 ] || fail "the board filled up without a continue offer"
    done
    OFFER_OPENED=$(now_ms)
    OFFER_LAST_SEEN=$OFFER_OPENED
}

# take_offer H V: the continue offer runs out ten seconds after it opens, however busy
# the machine: clicks frame point H, V the moment its countdown shows, and again at every
# look that still finds it, until the box closes. The pointer rests there from the start.
take_offer() {
    point_at "$1" "$2"
    TAKE_CLICKS=0
    while :; do
        if offer_shown; then
            OFFER_LAST_SEEN=$(now_ms)
            xdotool click 1
            TAKE_CLICKS=$((TAKE_CLICKS + 1))
        elif name_entry_shown; then
            offer_ran_out
        elif ! box_at_120; then
            break
        fi
        [ $(($(now_ms) - OFFER_OPENED)) -lt 60000 ] || fail "the continue offer stood for a minute"
    done
    echo "the continue offer closed after $TAKE_CLICKS click(s), $(($(now_ms) - OFFER_OPENED)) ms after its countdown was first seen"
}

# offer_ran_out: the failure when the name entry shows where the continued round should.
offer_ran_out() {
    fail "the offer ran out before a click was taken, $(((OFFER_LAST_SEEN - OFFER_OPENED + 500) / 1000)) s after it opened (its countdown last seen then)"
}

# round_or_entry: whether the round that "Yes" starts has come (a new pair in the left
# board's top rows, no box over the boards); fails naming the race when the name entry
# came instead.
round_or_entry() {
    name_entry_shown && offer_ran_out
    ! box_at_120 && pair_in_view 76
}

# digit_shown: whether the continue offer's countdown digit shows, by a quick look down
# the middle of the box, where every digit has a stroke: green, yellow or red at full
# strength with hardly any blue (each second starts white and takes its colour within a
# quarter of a second). Nothing else a dialog draws there is that colour.
digit_shown() {
    check_not_fatal
    probe 317 262 6 6 317 270 6 6 317 278 6 6 317 286 6 6 317 294 6 6 317 302 6 6 317 310 6 6 |
        awk '{ m = $1 > $2 ? $1 : $2; if (m > 170 && $3 < m - 120) found = 1 }
             END { exit !found }'
}

# offer_shown: whether the continue offer stands open with its countdown.
offer_shown() {
    box_at_120 && digit_shown
}

# The score box under the left board.
score_shot() {
    recrop 76 388 220 418 "$T/$1.png"
}

# score_box_in NAME: takes screenshots until the score box has come in (it is dark while
# the round's screen fades in), kept as NAME.
score_box_in() {
    i=0
    until shot 0 60 640 420 && score_shot "$1" && [ "$(mean_level "$T/$1.png")" -gt 40 ]; do
        i=$((i + 1))
        [ "$i" -lt 60 ] || fail "the score box never came in"
    done
}

reach_menu SDL_AUDIODRIVER=dummy
# shellcheck disable=SC2086
TOP_ROWS_BOARD=$(picture_means FizzbaneResources/PICT_1000.* $TOP_ROWS_RECTS)
choose_entry 1
wait_for_game 0
score_box_in score-start
drop_until_offer
score_shot score-lost
echo "score box after the loss: $(difference "$T/score-lost.png" "$T/score-start.png") away from the start's"

# "Yes": the same level from the start, with the round's starting score.
take_offer 240 290
wait_until 60 round_or_entry || fail "no new round after \"Yes\" closed the continue offer"
score_box_in score-continued
[ "$(difference "$T/score-continued.png" "$T/score-start.png")" -lt 24 ] ||
    fail "the continued round does not show the score the round began with"

# Lost again, the offer is left alone: after ten seconds the name entry opens in its
# place.
drop_until_offer
wait_until 60 name_entry_shown || fail "no name entry after the continue offer was left to run out"
echo "the offer left alone gave way to the name entry $(($(now_ms) - OFFER_OPENED)) ms after its countdown was first seen"
xdotool type --delay 100 "Ada"
xdotool key Return
wait_for_game_over
wait_for_menu
close_and_expect_exit
NAME=$(saved_name)
echo "the table's first entry after the game: $NAME"
[ "$NAME" = Ada ] || fail "the typed name is not at the top of the saved table"
echo "PASS"
