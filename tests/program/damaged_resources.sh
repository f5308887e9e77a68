#!/bin/sh
# damaged_resources.sh -- a resource folder whose candy sheet is too small ends the real
# program at load time with a message naming the file and the size it needs, instead of
# letting the blitters read outside the picture. The fatal-error box blocks until the
# test kills the program.
#   damaged_resources.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
under_xvfb "$0" "$@"
GAME=$1
BUILD=$2
fresh_home
WORK=$TEST_HOME/work
mkdir -p "$WORK/FizzbaneResources" || fail "no scratch folder"
for f in "$BUILD"/FizzbaneResources/*; do
    ln -s "$f" "$WORK/FizzbaneResources/$(basename "$f")"
done
rm "$WORK/FizzbaneResources/PICT_200.png"
convert -size 100x100 xc:red "$WORK/FizzbaneResources/PICT_200.png"
cd "$WORK" || fail "no scratch folder"

start_logged_game SDL_AUDIODRIVER=dummy
EXPECTED="LoadEverything: FizzbaneResources/PICT_200.png is 100 by 100 pixels, needs at least 672 by 264"
i=0
until grep -qF "$EXPECTED" "$GAME_ERR"; do
    kill -0 "$GAME_PID" 2>/dev/null || grep -qF "$EXPECTED" "$GAME_ERR" ||
        fail "the program ended without the message: $(cat "$GAME_ERR")"
    i=$((i + 1))
    [ "$i" -lt 300 ] || fail "no fatal message after 30 s: $(cat "$GAME_ERR")"
    sleep 0.1
done
grep -q "Sorry, a critical error has occurred" "$GAME_ERR" || fail "the message is not the fatal-error text"
echo "PASS"
