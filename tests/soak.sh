#!/bin/sh
# soak.sh -- the long sanitizer soak for a release check: the match runner under ASan and UBSan
# plays thousands of computer rounds drawn with the generated pictures, over chosen skill
# pairings and seeds, two runs at a time. It shares the suite's sanitizer build (build-asan/,
# configured as setup.sh configures it) and its soak pictures (build-asan/soak/). The first
# sanitizer report ends the soak and fails it.
#   tests/soak.sh [ROUNDS]    rounds per pairing and seed (default 25: 2000 rounds in all)
set -eu
cd "$(dirname "$0")/.."
out=build-asan
rounds=${1:-25}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Debug -DFIZZ_SANITIZE=ON -DFIZZ_BENCH=OFF \
    -DFIZZ_RESOURCES=OFF >/dev/null
cmake --build "$out" -j "$jobs" --target fizzrunner fizzgen
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
pictures="$out/soak/FizzbaneResources"
[ -f "$pictures/PICT_250.png" ] ||
    "$out/resgen/fizzgen" "$pictures" "$out/soak/review" candies characters fonts levels

# Equal skills at both ends and the middle, the ladder's ends against each other, and
# neighbours and wide gaps from either side.
pairings="1-1 6-6 12-12 1-12 12-1 2-11 11-2 3-9 9-3 4-7 7-4 5-6 8-10 10-8 11-12 12-11"
seeds="1 7 42 1999 65521"

# One pairing over every seed; its log names the first fault.
soak_pairing() {
    left=${1%-*}
    right=${1#*-}
    for seed in $seeds; do
        log="$out/soak/run-$1-$seed.log"
        if ! (cd "$out/soak" && ../opponent/runner/fizzrunner "$left" "$right" "$rounds" "$seed") \
            >"$log" 2>&1 || grep -qE "Sanitizer|runtime error" "$log" ||
            ! grep -q "^pictures: from FizzbaneResources/" "$log"; then
            echo "soak: FAULT at levels $left against $right, seed $seed:" >&2
            tail -n 40 "$log" >&2
            return 1
        fi
    done
}

rm -f "$out"/soak/run-*.log
start=$(date +%s)
set -- $pairings
while [ $# -gt 0 ]; do
    batch=""
    i=0
    while [ $# -gt 0 ] && [ $i -lt "$jobs" ]; do
        soak_pairing "$1" &
        batch="$batch $!"
        shift
        i=$((i + 1))
    done
    for pid in $batch; do wait "$pid" || { echo "soak: failed" >&2; exit 1; }; done
done
total=$(cat "$out"/soak/run-*.log | sed -n 's/^summary: \([0-9]*\) rounds.*/\1/p' | awk '{n += $1} END {print n + 0}')
runs=$(ls "$out"/soak/run-*.log | wc -l)
echo "soak: $total rounds in $runs runs, no sanitizer report ($(($(date +%s) - start)) s)"
