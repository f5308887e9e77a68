#!/bin/sh
# prefs_layout.sh -- a run from a preferences file the test writes (music and sound off,
# windowed, 4:3): the window opens smaller than the screen, the menu and a game show
# their pictures whole; nothing reaches the audio device; closing the window saves the file again, 727
# bytes with the same switches.
#   prefs_layout.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
write_prefs music=0 sound=0 fullscreen=0 widescreen=0
WIDE=0
RECORDING=$TEST_HOME/audio.raw
reach_menu SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING"

window_geometry "$WINDOW"
echo "window: $WIN_W x $WIN_H on a 1280 x 1024 screen"
[ "$WIN_W" -lt 1280 ] && [ "$WIN_H" -lt 1024 ] || fail "the window fills the screen: not windowed"
# The top rows of picture 302, which widescreen never shows.
TOP_RECTS="20 10 40 30  300 10 40 30  580 10 40 30"
# shellcheck disable=SC2086
wait_until 30 shows "$(picture_means FizzbaneResources/PICT_302.png $TOP_RECTS)" 24 $TOP_RECTS ||
    fail "the menu is not in the 4:3 layout"

# A game in the same layout: the play screen with the top rows of its background, which
# widescreen cuts off.
start_and_steer 1 d 0.3
# shellcheck disable=SC2086
wait_until 30 shows "$(picture_means FizzbaneResources/PICT_$((1001 + 100 * PLAY_SET)).* $TOP_RECTS)" 24 $TOP_RECTS ||
    fail "the play screen is not in the 4:3 layout"

close_and_expect_exit
SIZE=$(wc -c <"$(prefs_file)")
echo "saved preferences: $SIZE bytes"
[ "$SIZE" = 727 ] || fail "the saved file is $SIZE bytes"
for key in MusicOn SoundOn Fullscreen Widescreen CrispUpscaling; do
    [ "$(saved_value $key)" = 0 ] || fail "$key was saved as $(saved_value $key)"
done
LEVEL=$(audio_level "$RECORDING")
echo "recorded audio level: $LEVEL thousandths of full scale"
[ "$LEVEL" -le 1 ] || fail "music or sound reached the device with both switched off"
echo "PASS"
