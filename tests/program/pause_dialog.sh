#!/bin/sh
# pause_dialog.sh -- in a one-player game, Escape held freezes the game; once it is let
# go the pause dialog's box appears with both boards hidden around it; "Music" silences
# the music in the disk-driver recording from then on; "Resume" goes back to the game;
# "End Game" ends it through the game-over picture to the main menu.
#   pause_dialog.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
RECORDING=$TEST_HOME/audio.raw
SECOND=176400 # bytes of one second of the recording: 44100 frames of two 16-bit samples
reach_menu SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING"
choose_entry 1
wait_for_game 0
# A second of the game's music before the pause.
PLAYING=$(file_size "$RECORDING")
wait_for_recording "$RECORDING" $((PLAYING + SECOND))

# Escape held: the game stands still, and no dialog opens until the key is let go.
xdotool keydown Escape
sleep 1
shot 0 60 640 420
dialog_shown 120 && fail "the dialog opened while Escape was still held"
xdotool keyup Escape
wait_for_dialog 120
keep_shot paused
for left in 76 416; do
    recrop "$left" 96 $((left + 144)) 118 "$T/strip.png"
    picture_crop 1001 "$left" 96 $((left + 144)) 118 "$T/want.png"
    [ "$(difference "$T/strip.png" "$T/want.png")" -lt 24 ] || fail "the board at $left is not hidden"
done

# The music plays through the game; "Music" switches it off, "Resume" closes the dialog.
MUSIC_ON=$(silent_share "$RECORDING" "$PLAYING" "$SECOND")
point_at 230 250
sleep 0.3
xdotool click 1
sleep 0.3
point_at 400 250
sleep 0.3
xdotool click 1
wait_for_dialog 120 gone
RESUMED=$(file_size "$RECORDING")
wait_for_recording "$RECORDING" $((RESUMED + 4 * SECOND))
MUSIC_OFF=$(silent_share "$RECORDING" $((RESUMED + SECOND)) $((3 * SECOND)))
echo "silent 50 ms windows: $MUSIC_ON% while playing, $MUSIC_OFF% after the music was switched off"
[ "$MUSIC_ON" -lt 10 ] || fail "the music was not heard during play"
# The music leaves no 50 ms silent; without it, both boards' landings and vaporizes
# still sound, about half of the time when the computer plays fast.
[ "$MUSIC_OFF" -gt 30 ] || fail "the music is still heard after it was switched off"

# "End Game": the game-over picture (shown 30 rows higher), then the menu.
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
wait_for_dialog 120
point_at 400 280
sleep 0.3
xdotool click 1
wait_for_game_over
wait_for_menu
close_and_expect_exit
echo "PASS"
