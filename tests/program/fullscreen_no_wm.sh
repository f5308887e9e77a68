#!/bin/sh
# fullscreen_no_wm.sh -- on an X server without a window manager (kiosks, bare X sessions,
# some launchers) the first-run settings' full screen still covers the display, from the
# title's first frame on: every look, from before the window appears until the title stands
# whole and centred, finds the bars above and below its place black (a first picture drawn
# before the window covered the display would land at the top left, at the wrong size), and
# the title is then found whole and centred on the screen.
#   fullscreen_no_wm.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
title_and_menu_colours
# The frame rows above and below the widescreen band lie in the bars.
BAR_RECTS="0 0 640 56  0 424 640 56"
BLACK_BARS="0 0 0
0 0 0"

# Frame pixels are mapped onto the whole 1280 x 1024 screen, not onto the window: what the
# window reports about its own place does not count, only where the picture is seen.
WINDOW=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

# look: one look at the bars and the title's places; fails the test when the bars show
# anything, or when the menu is found before the title stood whole; succeeds once the
# title stands whole. LOOKS and LIT count the looks and those that saw some of the picture
# (the black screen before it and the fade-in's first frames count as much as the whole
# title).
LOOKS=0
LIT=0
look() {
    check_not_fatal
    # shellcheck disable=SC2086
    seen=$(probe $BAR_RECTS $TITLE_RECTS)
    bars=$(echo "$seen" | head -n 2)
    title=$(echo "$seen" | tail -n +3)
    LOOKS=$((LOOKS + 1))
    [ "$(colour_distance "$bars" "$BLACK_BARS")" -lt 4 ] ||
        fail "look $LOOKS found the picture outside its place: bars (R G B above, below) $(echo "$bars" | tr '\n' ' ')"
    [ "$(echo "$title" | awk '{ s += $1 + $2 + $3 } END { print s }')" -eq 0 ] || LIT=$((LIT + 1))
    [ "$(colour_distance "$title" "$TITLE_COLOURS")" -lt 24 ] && return 0
    # The title stands two and a half seconds, the menu after it for good: a menu found
    # first means the title came and went between two looks, or never stood whole here.
    # shellcheck disable=SC2086
    ! shows "$LOGO_COLOURS" 24 $MENU_RECTS ||
        fail "the menu came $(($(now_ms) - STARTED)) ms after the game started, and no look before it found the title whole in the middle of the screen (it stands two and a half seconds)"
    return 1
}

start_logged_game SDL_AUDIODRIVER=dummy
STARTED=$(now_ms)
wait_until 120 look ||
    fail "neither the title nor the menu was shown whole in the middle of the screen: $(probe $TITLE_RECTS | tr '\n' ' ')"
echo "title found whole and centred after $LOOKS looks, $LIT of them at some of the picture; the bars black in every one"
GAME_WINDOW=$(wait_for_window '^Fizzbane \(source port v3\.0\.0\)$' 60) || fail "no window titled as the game"
WINDOW=$GAME_WINDOW
close_and_expect_exit
echo "PASS"
