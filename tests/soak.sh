#!/bin/sh
# soak.sh -- the long sanitizer soak for a release check: the match runner, built with ASan and
# UBSan into build-soak/, plays thousands of computer rounds drawn with the generated pictures,
# over chosen skill pairings and seeds. The first sanitizer report ends the soak and fails it.
#   tests/soak.sh [ROUNDS]    rounds per pairing and seed (default 25: 2000 rounds in all)
set -eu
cd "$(dirname "$0")/.."
out=build-soak
rounds=${1:-25}

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFIZZ_SANITIZE=ON -DFIZZ_BENCH=OFF >/dev/null
cmake --build "$out" -j "$(nproc 2>/dev/null || echo 2)" --target fizzrunner resources

# Equal skills at both ends and the middle, the ladder's ends against each other, and
# neighbours and wide gaps from either side.
pairings="1-1 6-6 12-12 1-12 12-1 2-11 11-2 3-9 9-3 4-7 7-4 5-6 8-10 10-8 11-12 12-11"
seeds="1 7 42 1999 65521"

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
total=0
runs=0
start=$(date +%s)
for pairing in $pairings; do
    left=${pairing%-*}
    right=${pairing#*-}
    for seed in $seeds; do
        log="$out/soak-$pairing-$seed.log"
        if ! (cd "$out" && ./fizzrunner "$left" "$right" "$rounds" "$seed") >"$log" 2>&1 ||
            grep -qE "Sanitizer|runtime error" "$log"; then
            echo "soak: FAULT at levels $left against $right, seed $seed (after $total rounds):" >&2
            tail -n 40 "$log" >&2
            exit 1
        fi
        grep -q "^pictures: from FizzbaneResources/" "$log" || {
            echo "soak: the runner found no pictures in $out/FizzbaneResources" >&2
            exit 1
        }
        played=$(sed -n 's/^summary: \([0-9]*\) rounds.*/\1/p' "$log")
        total=$((total + played))
        runs=$((runs + 1))
    done
    echo "soak: $pairing done, $total rounds so far"
done
echo "soak: $total rounds in $runs runs, no sanitizer report ($(($(date +%s) - start)) s)"
