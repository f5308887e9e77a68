#!/bin/sh
# audio_disk.sh -- music played through the audio front end, as the game plays it, reaches
# SDL's disk audio driver as non-silent 16-bit stereo at 44100 Hz. Until the title screen
# plays music, the probe program stands in for the game.
#   audio_disk.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
under_xvfb "$0" "$@"
PROBE=$2/tests/audio_probe
[ -x "$PROBE" ] || fail "no audio probe in $2/tests"
fresh_home
RECORDING=$(mktemp)
trap 'rm -f "$RECORDING"' EXIT

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$RECORDING" "$PROBE" play 2 &
wait_for_exit $! 30 || fail "the probe did not finish playing"
[ "$EXIT_STATUS" = 0 ] || fail "the probe ended with status $EXIT_STATUS"
"$PROBE" check "$RECORDING" || fail "the recording is not the music at 44100 Hz"
echo "PASS"
