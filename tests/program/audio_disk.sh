#!/bin/sh
# audio_disk.sh -- music played through the audio front end under Xvfb reaches SDL's disk
# audio driver as non-silent 16-bit stereo at 44100 Hz. Arguments: fizzbane binary, build folder.
set -eu
probe="$2/tests/audio_probe"
recording=$(mktemp /tmp/fizzdisk.XXXXXX)
trap 'rm -f "$recording"' EXIT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$recording" xvfb-run -a "$probe" play 2
"$probe" check "$recording"
