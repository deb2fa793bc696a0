#!/usr/bin/env bash
# The web build's tests: builds build-web/ (scripts/web.sh) and checks that the simulation under
# node is the desktop one, byte for byte, for the same seed and taps.
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE="${LANERUSH_BUILD_DIR:-build}/lanerush"
WEB="${LANERUSH_WEB_BUILD_DIR:-$PWD/build-web}"

bash scripts/web.sh >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Runs `sim ARGS` on both builds, each with a fresh data folder, and compares what they print.
same_sim() {
    local name=$1
    shift
    mkdir -p "$scratch/$name/native" "$scratch/$name/web"
    "$NATIVE" sim "$@" --data-dir "$scratch/$name/native" >"$scratch/$name/native.out"
    node "$WEB/lanerush.js" sim "$@" --data-dir "$scratch/$name/web" >"$scratch/$name/web.out"
    if [ ! -s "$scratch/$name/native.out" ]; then
        echo "FAIL web sim $name: the desktop build printed nothing"
        failures=$((failures + 1))
    elif cmp -s "$scratch/$name/native.out" "$scratch/$name/web.out"; then
        echo "ok   web sim $name: $(wc -l <"$scratch/$name/native.out") races the same"
    else
        echo "FAIL web sim $name: node and desktop differ"
        diff "$scratch/$name/native.out" "$scratch/$name/web.out" | head -5
        failures=$((failures + 1))
    fi
}

same_sim autoplay --races 20 --json
# Taps that steer into obstacles and shoves: crashes and retries as well as finishes.
seq 40 37 2400 >"$scratch/taps.txt"
same_sim taps --races 6 --json --seed 1234 --taps "$scratch/taps.txt"
same_sim text --races 3 --seed 99

[ "$failures" -eq 0 ]
