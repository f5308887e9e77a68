#!/bin/sh
# setup.sh -- installs what is missing, builds, generates the resources, then plays or tests.
#   ./setup.sh play   build everything and start the game
#   ./setup.sh test   build everything and run the whole test suite (also under ASan and UBSan)
set -eu
cd "$(dirname "$0")"
ROOT=$(pwd)

# libminiupnpc-dev and libnatpmp-dev let the host ask the home router to open its port.
# desktop-file-utils, appstream and man-db check the installed desktop entry, AppStream
# file and man page; dpkg-dev and file let cpack find the Debian package's dependencies.
PACKAGES="g++ cmake make pkg-config libsdl2-dev libx11-dev libxmp-dev libstb-dev libjpeg62-turbo-dev libpng-dev fonts-dejavu-core \
googletest libgtest-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick openbox \
libenet-dev libminiupnpc-dev libnatpmp-dev desktop-file-utils appstream man-db dpkg-dev file"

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

# The game, its tests and tools again under ASan and UBSan. The resources are not generated
# again: the resource tests and the program tests use those of build/.
build_sanitized() {
    cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DFIZZ_SANITIZE=ON \
        -DFIZZ_BENCH=OFF -DFIZZ_RESOURCES=OFF -DFIZZ_RESOURCES_FROM="$ROOT/build" >/dev/null
    # fizzgen is left out of a build without resources; the soak's fixture runs it.
    cmake --build "$ROOT/build-asan" -j "$JOBS" --target all fizzgen
}

# groups BUILD: the build's test groups (CTest labels), each with its number of tests,
# and the program tests by name.
groups() {
    ctest --test-dir "$1" --print-labels | sed -n 's/^  *//p' | while read -r label; do
        count=$(ctest --test-dir "$1" -N -L "^$label\$" | sed -n 's/^Total Tests: //p')
        if [ "$label" = program ]; then
            names=$(ctest --test-dir "$1" -N -L '^program$' | sed -n 's/.*Test *#[0-9]*: program\.//p' | tr '\n' ' ')
            printf '%s (%s: %s) ' "$label" "$count" "${names% }"
        else
            # Under the sanitizers a GoogleTest binary runs whole in shards, one test each.
            shards=$(ctest --test-dir "$1" -N -L "^$label\$" | grep -c "$label\.shard_" || true)
            if [ "$shards" -gt 0 ]; then
                [ "$count" -gt "$shards" ] && printf '%s (%s + %s shards) ' "$label" $((count - shards)) "$shards" ||
                    printf '%s (%s shards) ' "$label" "$shards"
            else
                printf '%s (%s) ' "$label" "$count"
            fi
        fi
    done
    unlabelled=$(ctest --test-dir "$1" -N -LE '.' | sed -n 's/^Total Tests: //p')
    [ "${unlabelled:-0}" = 0 ] || printf 'unlabelled (%s) ' "$unlabelled"
}

# run_tests BUILD NAME: every test of a build, after saying which groups run. When some
# fail, their reasons are repeated last, where a CI log cut to its end still shows them.
run_tests() {
    RAN="$2: $(groups "$1")"
    echo "setup: $RAN"
    status=0
    ctest --test-dir "$1" --output-on-failure -j "$JOBS" || status=$?
    [ "$status" = 0 ] || failure_reasons "$1"
    return "$status"
}

# failure_reasons BUILD: for every test of the last run that failed, its name and the
# lines of its output that say why (a program test's "FAIL:", a unit test's failure).
failure_reasons() {
    [ -f "$1/Testing/Temporary/LastTestsFailed.log" ] || return 0
    echo "setup: why the tests failed:"
    sed 's/^[0-9]*://' "$1/Testing/Temporary/LastTestsFailed.log" | while read -r name; do
        echo "  $name:"
        awk -v name="$name" '
            $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == name { inside = 1; next }
            inside && /^<end of output>/ { exit }
            inside && /FAIL|Failure|Expected|Which is|Value of|Actual|runtime error|ERROR|Timeout|terminate/ {
                if (++shown <= 8) print "    " substr($0, 1, 200)
            }' "$1/Testing/Temporary/LastTest.log"
    done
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
    run_tests "$ROOT/build" "plain build"
    PLAIN=$RAN
    build_sanitized
    export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    run_tests "$ROOT/build-asan" "ASan and UBSan build"
    echo "setup: every test passed"
    echo "setup:   $PLAIN"
    echo "setup:   $RAN"
    ;;
*)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
