#!/bin/sh
# dialog_settings.sh -- music and sound switched off in the pause dialog and widescreen in
# the video dialog are kept: quitting leaves a 727-byte preferences file holding them, and
# the next run starts in the 4:3 layout with nothing reaching the audio device.
#   dialog_settings.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
reach_menu SDL_AUDIODRIVER=dummy
choose_entry 1
wait_for_game 0

# click_item H V: points at a dialog item, lets the dialog see the pointer rest, clicks.
click_item() {
    point_at "$1" "$2"
    sleep 0.3
    xdotool click 1
    sleep 0.3
}

# text_spread: the brightness spread at screen resolution where "Crisp upscaling" reaches
# past the end of "Video" (frame columns 270 to 310, rows 302 to 316), in the last shot.
text_spread() { screen_spread 270 302 310 316; }
video_dialog_shown() { shot 0 60 640 420 && [ "$(text_spread)" -gt $((PAUSE_SPREAD + 10)) ]; }

open_pause_dialog
PAUSE_SPREAD=$(text_spread)
click_item 230 250 # Music
click_item 230 280 # Sound
click_item 230 310 # Video: the pause dialog closes and the video dialog opens
wait_until 60 video_dialog_shown || fail "the video dialog did not open"
click_item 230 280 # Widescreen, applied at once: the frame is shown whole, 4:3
WIDE=0
wait_for_dialog 120
# OK leads back to the pause dialog, which a closed window ends at once.
click_item 230 340

close_and_expect_exit
SIZE=$(wc -c <"$(prefs_file)")
echo "saved preferences: $SIZE bytes; music $(saved_value MusicOn), sound $(saved_value SoundOn), widescreen $(saved_value Widescreen)"
[ "$SIZE" = 727 ] || fail "the saved file is $SIZE bytes"
for key in MusicOn SoundOn Widescreen; do
    [ "$(saved_value $key)" = 0 ] || fail "$key was saved as $(saved_value $key)"
done

# The next run: the menu in the 4:3 layout (the top rows of picture 302, which widescreen
# never shows), and two seconds of silence from the audio device.
RECORDING=$TEST_HOME/audio.raw
TITLE_REQUIRED="" reach_menu SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING"
TOP_RECTS="20 10 40 30  300 10 40 30  580 10 40 30"
# shellcheck disable=SC2086
wait_until 30 shows "$(picture_means FizzbaneResources/PICT_302.png $TOP_RECTS)" 24 $TOP_RECTS ||
    fail "the next run's menu is not in the 4:3 layout"
wait_for_recording "$RECORDING" $((2 * 176400))
LEVEL=$(audio_level "$RECORDING")
echo "the next run's audio level: $LEVEL thousandths of full scale"
[ "$LEVEL" -le 1 ] || fail "music or sound reached the device in the next run"
close_and_expect_exit
echo "PASS"
