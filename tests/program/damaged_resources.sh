#!/bin/sh
# damaged_resources.sh -- a damaged shared picture ends the real program at load time with
# a message naming the file and the size it needs, instead of letting the blitters read
# outside the picture or the game show half a picture: a candy sheet too small, and a
# play-screen background cut to half its length or with noise over its middle (the JPEG
# decoder pads what is missing with grey and only warns). The fatal-error box blocks until
# the test kills the program.
#   damaged_resources.sh FIZZBANE BUILD-FOLDER
. "$(dirname "$0")/common.inc"
under_xvfb "$0" "$@"
GAME=$1
BUILD=$2
fresh_home

# with_damaged FILE: a resource folder of links to the build's resources, FILE (a name in
# it) a copy to damage; WORK is the folder to start the game in.
with_damaged() {
    WORK=$(mktemp -d)
    mkdir -p "$WORK/FizzbaneResources" || fail "no scratch folder"
    for f in "$BUILD"/FizzbaneResources/*; do
        ln -s "$f" "$WORK/FizzbaneResources/$(basename "$f")"
    done
    DAMAGED=$WORK/FizzbaneResources/$1
    rm "$DAMAGED"
    cp "$BUILD/FizzbaneResources/$1" "$DAMAGED"
}

# expect_fatal WHAT MESSAGE: starts the game in WORK and waits for MESSAGE as its fatal
# error, then stops it.
expect_fatal() {
    cd "$WORK" || fail "no scratch folder"
    start_logged_game SDL_AUDIODRIVER=dummy
    i=0
    until grep -qF "$2" "$GAME_ERR"; do
        kill -0 "$GAME_PID" 2>/dev/null || grep -qF "$2" "$GAME_ERR" ||
            fail "$1: the program ended without the message: $(cat "$GAME_ERR")"
        i=$((i + 1))
        [ "$i" -lt 300 ] || fail "$1: no fatal message after 30 s: $(cat "$GAME_ERR")"
        sleep 0.1
    done
    grep -q "Sorry, a critical error has occurred" "$GAME_ERR" || fail "$1: the message is not the fatal-error text"
    stop_everything
    wait "$GAME_PID" 2>/dev/null
    echo "$1: $2"
}

with_damaged PICT_200.png
convert -size 100x100 xc:red "$DAMAGED"
expect_fatal "a candy sheet too small" \
    "LoadEverything: FizzbaneResources/PICT_200.png is 100 by 100 pixels, needs at least 672 by 264"

BACKGROUND_DAMAGED="LoadEverything: FizzbaneResources/PICT_1001.jpg is 0 by 0 pixels, needs at least 640 by 480"
with_damaged PICT_1001.jpg
SIZE=$(stat -c %s "$DAMAGED")
truncate -s $((SIZE / 2)) "$DAMAGED"
expect_fatal "a background cut to half its length" "$BACKGROUND_DAMAGED"

with_damaged PICT_1001.jpg
# The middle third of the file overwritten with noise, the same on every run.
LC_ALL=C awk -v n=$((SIZE / 3)) 'BEGIN { srand(29); for (i = 0; i < n; i++) printf "%c", 1 + int(rand() * 255) }' |
    dd of="$DAMAGED" bs=1 seek=$((SIZE / 3)) conv=notrunc 2>/dev/null
expect_fatal "a background with noise over its middle" "$BACKGROUND_DAMAGED"
echo "PASS"
