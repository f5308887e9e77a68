#!/bin/sh
# highscores.sh -- a click on "High Scores" shows the table over a level's play-screen
# background until a key is pressed, then the best combo is replayed under its "BEST
# COMBO" title on the tutorial level's board in the middle of the screen, and the menu
# comes back by itself; closing the window ends the program with status 0.
#   highscores.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy

# table_gone: the table's play-screen background no longer shows (the replay's, of set
# 13, is another: the table's set is one of the ladder's).
table_gone() { ! { play_screen_shown && [ "$PLAY_SET" = "$TABLE_SET" ]; }; }

# replay_shown: the tutorial level's play screen (set 13), and white writing where
# "BEST COMBO" stands above the board (the picture has none there). It looks at a few
# small rectangles, quick enough to catch the replay on a busy machine.
TITLE_STRIP="225 72 48 14  273 72 48 14  321 72 48 14  369 72 46 14"
# shellcheck disable=SC2086
NO_TITLE=$(picture_means FizzbaneResources/PICT_2301.* $TITLE_STRIP)
replay_shown() {
    # shellcheck disable=SC2086
    play_screen_shown && [ "$PLAY_SET" = 13 ] &&
        rs_title=$(most_different "$(probe $TITLE_STRIP)" "$NO_TITLE") &&
        echo "title strip: $rs_title" >&2 && [ "${rs_title#* }" -gt 6 ]
}

choose_entry 4
wait_for_play_screen
TABLE_SET=$PLAY_SET
echo "the table over the background of picture set $TABLE_SET"
# The table stays until a key is held: the blinds close once one is.
xdotool keydown space
wait_until 30 table_gone || fail "the table stayed up with a key held"
xdotool keyup space
TABLE_GONE=$(now_ms)

# The replay lasts a few seconds and the menu follows by itself: looks come quickly, and
# a menu found first means the replay came and went between two of them.
replay_or_menu() {
    REPLAY_SEEN=0
    replay_shown && REPLAY_SEEN=1 && return 0
    # shellcheck disable=SC2086
    shows "$LOGO_COLOURS" 24 $MENU_RECTS
}
wait_until 60 replay_or_menu || fail "neither the best combo's replay nor the menu appeared"
[ "$REPLAY_SEEN" = 1 ] ||
    fail "the menu came back $(($(now_ms) - TABLE_GONE)) ms after the table closed, and no look caught the best combo's replay"
wait_for_menu
close_and_expect_exit
echo "PASS"
