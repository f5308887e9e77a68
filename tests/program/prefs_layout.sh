#!/bin/sh
# prefs_layout.sh -- a run from a preferences file the test writes (music and sound off,
# windowed, 4:3): the window opens smaller than the screen, the menu shows picture 302
# whole, "One Player Game" puts both boards on screen in that layout and the left key
# moves the pair; nothing reaches the audio device; closing the window saves the file
# again, 727 bytes with the same switches.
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
picture_crop 302 0 0 640 60 "$T/top.png"
shot 0 0 640 60
[ "$(difference "$T/crop.png" "$T/top.png")" -lt 24 ] || fail "the menu is not in the 4:3 layout"

start_and_steer 1 a 1
board_shown 76 0 0 || fail "the player's board is not on screen"
board_shown 416 0 5 || fail "the computer's board is not on screen"
BEFORE=$(pair_column 76 0 0)
AFTER=$(SCREEN=$T/moved.png pair_column 76 0 0)
echo "the left pair stood in column $BEFORE, after the left key in column $AFTER"
[ "$BEFORE" -ge 2 ] && [ "$AFTER" = 0 ] || fail "the left key did not move the pair to the wall"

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
