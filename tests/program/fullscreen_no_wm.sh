#!/bin/sh
# fullscreen_no_wm.sh -- on an X server without a window manager (kiosks, bare X sessions,
# some launchers) the first-run settings' full screen still covers the display: the title
# is found whole and centred on the screen, the bars above and below it black.
#   fullscreen_no_wm.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
title_and_menu_colours
start_logged_game SDL_AUDIODRIVER=dummy
STARTED=$(now_ms)
GAME_WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 120) || fail "no window titled as the game"

# Frame pixels are mapped onto the whole 1280 x 1024 screen, not onto the window: what the
# window reports about its own place does not count, only where the picture is seen.
WINDOW=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
# The title stands two and a half seconds, the menu after it for good: a menu found
# first means the title came and went between two looks, or never stood whole here.
# shellcheck disable=SC2086
wait_until 120 title_or_menu ||
    fail "neither the title nor the menu was shown whole in the middle of the screen: $(probe $TITLE_RECTS | tr '\n' ' ')"
title_shown ||
    fail "the menu came $(($(now_ms) - STARTED)) ms after the game started, and no look before it found the title whole in the middle of the screen (it stands two and a half seconds)"
# The frame rows above and below the widescreen band lie in the bars.
BARS=$(probe 0 0 640 56 0 424 640 56 | tr '\n' ' ')
echo "title found whole and centred; bars (R G B above, below): $BARS"
[ "$(colour_distance "$BARS" "0 0 0 0 0 0")" -lt 4 ] || fail "the bars around the title are not black: $BARS"

WINDOW=$GAME_WINDOW
close_and_expect_exit
echo "PASS"
