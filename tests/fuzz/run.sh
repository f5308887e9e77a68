#!/bin/sh
# run.sh -- builds the fuzz targets with clang's libFuzzer (ASan and UBSan on) into build-fuzz/
# and fuzzes them one after another, each for SECONDS (default 300). Not part of CI: the
# suite only replays the corpora.
#   tests/fuzz/run.sh [SECONDS [NAME...]]     NAME: wav, font, mod, message, ... (default: all)
# New inputs go to build-fuzz/corpus/NAME; tests/fuzz/corpus/NAME holds the seeds and
# tests/fuzz/NAME.dict, when there is one, the format's tokens. To keep
# what a run found: build-fuzz/tests/fuzz/NAME_fuzz -merge=1 tests/fuzz/corpus/NAME build-fuzz/corpus/NAME
set -eu
cd "$(dirname "$0")/../.."
root=$(pwd)
out=build-fuzz
seconds=${1:-300}
[ $# -gt 0 ] && shift
names=${*:-$(cd tests/fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}

# libFuzzer ships with clang's runtime package, which the game's own set-up does not need.
for p in clang-14 libclang-rt-14-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && continue
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    ${sudo:-} apt-get update && DEBIAN_FRONTEND=noninteractive ${sudo:-} apt-get install -y --no-install-recommends "$p"
done

CC=clang-14 CXX=clang++-14 cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZ_SANITIZE=ON \
    -DFIZZ_FUZZ=ON -DFIZZ_BENCH=OFF -DFIZZ_RESOURCES=OFF >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target fuzz_targets

# Longest input per target: room for a real font picture or a small module.
max_len() {
    case "$1" in
    font) echo 16384 ;;
    mod) echo 8192 ;;
    message) echo 128 ;;
    *) echo 4096 ;;
    esac
}

status=0
for name in $names; do
    mkdir -p "$out/corpus/$name"
    echo "fuzz: $name for $seconds s"
    # 100 MB is more than any one block a picture or module up to the size limits needs
    # (a 4096 by 4096 surface is 64 MB), so a larger block is reported as a fault.
    dict=""
    [ -f "tests/fuzz/$name.dict" ] && dict="-dict=tests/fuzz/$name.dict"
    if ! "$out/tests/fuzz/${name}_fuzz" $dict -max_total_time="$seconds" -max_len="$(max_len "$name")" \
        -malloc_limit_mb=100 -timeout=30 -print_final_stats=1 -artifact_prefix="$out/$name-" \
        "$out/corpus/$name" "$root/tests/fuzz/corpus/$name" 2>"$out/$name.log"; then
        status=1
        tail -n 40 "$out/$name.log"
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$out/$name.log" || true
done
exit $status
