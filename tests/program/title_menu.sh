#!/bin/sh
# title_menu.sh -- the program from its start to the menu and out, in the layout the
# first-run settings give (full screen, widescreen): the title appears, the menu
# follows, the entry under the pointer glows, a click on "Quit" ends the program with
# status 0, the music reached the audio device, and the preferences file was saved.
#   title_menu.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
begin_test "$0" "$@"
RECORDING=$TEST_HOME/audio.raw
TITLE_REQUIRED=1
reach_menu SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING"

# The pointer away from every entry, then on "Quit": its text brightens. The glow takes
# 32 frames; the test waits for the level to settle, then for the glow.
quit_level() {
    probe 225 377 40 28 | awk '{ printf "%d\n", ($1 + $2 + $3) / 3 }'
}
quit_settled() {
    check_not_fatal
    settled_before=$(quit_level)
    sleep 0.2
    RESTING=$(quit_level)
    [ "$RESTING" = "$settled_before" ]
}
quit_glows() {
    check_not_fatal
    GLOWING=$(quit_level)
    [ $((GLOWING * 10)) -gt $((RESTING * 18)) ]
}
point_at 100 300
wait_until 30 quit_settled || fail "the menu never settled with the pointer away from the entries"
point_at 240 391
wait_until 30 quit_glows
echo "Quit: $RESTING at rest, $GLOWING under the pointer"
[ $((GLOWING * 10)) -gt $((RESTING * 18)) ] || fail "Quit does not glow under the pointer"

xdotool click 1
wait_for_exit "$GAME_PID" 60 || fail "the program did not end after Quit"
[ "$EXIT_STATUS" = 0 ] || fail "exit status $EXIT_STATUS after Quit"

LEVEL=$(audio_level "$RECORDING")
echo "recorded audio level: $LEVEL thousandths of full scale"
[ "$LEVEL" -gt 10 ] || fail "the recorded audio is silent"

# Quitting saved the first-run settings: 727 bytes, beginning with 7 and "MusicOn".
FILE=$(prefs_file)
[ -f "$FILE" ] || fail "no preferences file after Quit"
SIZE=$(wc -c <"$FILE")
HEAD=$(head -c 8 "$FILE" | od -An -c | tr -s ' ')
echo "saved preferences: $SIZE bytes, beginning$HEAD"
[ "$SIZE" = 727 ] || fail "the preferences file is $SIZE bytes"
[ "$HEAD" = " \\a M u s i c O n" ] || fail "the file does not begin with 7 and MusicOn"
for pair in MusicOn=1 SoundOn=1 Fullscreen=1 Widescreen=1 CrispUpscaling=0; do
    [ "$(saved_value "${pair%=*}")" = "${pair#*=}" ] || fail "${pair%=*} was not saved as ${pair#*=}"
done
echo "PASS"
