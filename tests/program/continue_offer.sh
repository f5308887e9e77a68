#!/bin/sh
# continue_offer.sh -- a one-player game lost by dropping every pair down the middle: the
# continue offer appears; "Yes" starts level 1 again with the score the round began with;
# lost again, the offer left alone runs out into the game-over picture, then the menu.
#   continue_offer.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"

# drop_until_offer: drops pair after pair with the drop key, as fast as they come, until
# the continue offer's box stands open.
drop_until_offer() {
    i=0
    until shot 0 60 640 420 && dialog_shown 120; do
        xdotool keydown x
        sleep 0.2
        xdotool keyup x
        i=$((i + 1))
        [ "$i" -lt 150 ] || fail "the board filled up without a continue offer"
    done
}

# The score box under the left board.
score_shot() {
    recrop 76 388 220 418 "$T/$1.png"
}

reach_menu SDL_AUDIODRIVER=dummy
choose_entry 1
wait_for_game 0
score_shot score-start
drop_until_offer
keep_shot offer
score_shot score-lost
echo "score box after the loss: $(difference "$T/score-lost.png" "$T/score-start.png") away from the start's"

# "Yes": the same level from the start, with the round's starting score.
point_at 240 290
sleep 0.3
xdotool click 1
wait_for_dialog 120 gone
wait_for_game 0
score_shot score-continued
[ "$(difference "$T/score-continued.png" "$T/score-start.png")" -lt 24 ] ||
    fail "the continued round does not show the score the round began with"

# Lost again, the offer is left alone: after ten seconds the game is over.
drop_until_offer
wait_for_game_over
wait_for_menu
close_and_expect_exit
echo "PASS"
