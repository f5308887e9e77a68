#!/bin/sh
# highscores.sh -- a click on "High Scores" shows the table over a level's play-screen
# background until a key is pressed, then the best combo is replayed under its "BEST
# COMBO" title on the tutorial level's board in the middle of the screen, and the menu
# comes back by itself; closing the window ends the program with status 0.
#   highscores.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

not_play_screen() { ! play_screen_shown; }

# replay_shown: the tutorial level's pictures (set 13) with its board in the middle, and
# white writing where "BEST COMBO" stands above the board (the picture has none there).
replay_shown() {
    shot 0 60 640 420 && [ "$(art_set 2>/dev/null)" = 13 ] && board_shown 248 13 0 2>/dev/null &&
        recrop 225 72 415 86 "$T/title.png" && picture_crop 2301 225 72 415 86 "$T/no-title.png" &&
        [ "$(difference "$T/title.png" "$T/no-title.png")" -gt 24 ]
}

choose_entry 4
wait_for_play_screen
TABLE_SET=$PLAY_SET
echo "the table over the background of picture set $TABLE_SET"
# The table stays until a key is held: the blinds close once one is.
xdotool keydown space
wait_until 30 not_play_screen || fail "the table stayed up with a key held"
xdotool keyup space

wait_until 60 replay_shown || fail "the best combo's replay did not appear"
wait_for_menu
close_and_expect_exit
echo "PASS"
