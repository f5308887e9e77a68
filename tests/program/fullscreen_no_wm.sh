#!/bin/sh
# fullscreen_no_wm.sh -- on an X server without a window manager (kiosks, bare X sessions,
# some launchers) the first-run settings' full screen still covers the display: the title
# is found whole and centred on the screen, the bars above and below it black.
#   fullscreen_no_wm.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
TITLE_COLOURS=$(picture_means FizzbaneResources/PICT_300.* $TITLE_RECTS)
start_logged_game SDL_AUDIODRIVER=dummy
GAME_WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 120) || fail "no window titled as the game"

# Frame pixels are mapped onto the whole 1280 x 1024 screen, not onto the window: what the
# window reports about its own place does not count, only where the picture is seen.
WINDOW=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
# shellcheck disable=SC2086
wait_until 120 shows "$TITLE_COLOURS" 24 $TITLE_RECTS ||
    fail "the title was never shown whole in the middle of the screen: $(probe $TITLE_RECTS | tr '\n' ' ')"
# The frame rows above and below the widescreen band lie in the bars.
BARS=$(probe 0 0 640 56 0 424 640 56 | tr '\n' ' ')
echo "title found whole and centred; bars (R G B above, below): $BARS"
[ "$(colour_distance "$BARS" "0 0 0 0 0 0")" -lt 4 ] || fail "the bars around the title are not black: $BARS"

WINDOW=$GAME_WINDOW
close_and_expect_exit
echo "PASS"
