#!/bin/sh
# setup.sh -- installs what is missing, builds, generates the resources, then plays or tests.
#   ./setup.sh play   build everything and start the game
#   ./setup.sh test   build everything and run the whole test suite (also under ASan and UBSan)
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)

PACKAGES="g++ cmake make pkg-config libsdl2-dev libxmp-dev libstb-dev fonts-dejavu-core \
googletest libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick openbox \
libenet-dev"

install_missing() {
    missing=""
    for p in $PACKAGES; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    [ -z "$missing" ] && return 0
    echo "setup: installing$missing"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO=sudo
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
}

JOBS=$(nproc 2>/dev/null || echo 2)

build() {
    cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$ROOT/build" -j "$JOBS"
}

build_sanitized() {
    cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFIZZ_SANITIZE=ON \
        -DFIZZ_BENCH=OFF -DFIZZ_RESOURCES=OFF >/dev/null
    cmake --build "$ROOT/build-asan" -j "$JOBS" --target fizz_tests
}

case "${1:-}" in
play)
    install_missing
    build
    cd "$ROOT/build"
    exec ./fizzbane
    ;;
test)
    install_missing
    build
    ctest --test-dir "$ROOT/build" --output-on-failure -j "$JOBS"
    build_sanitized
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir "$ROOT/build-asan" --output-on-failure -j "$JOBS" -L unit
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
