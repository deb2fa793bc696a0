#!/usr/bin/env bash
# The whole test suite built with the address, leak and undefined-behaviour sanitizers (clang,
# -O1, no benchmarks) in its own build folder, and run; then the libFuzzer targets of the same
# build, seeded with the shipped content and a saved store, each for a bounded time.
#   LANERUSH_FUZZ_SECONDS (default 30) sets each fuzz target's run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${LANERUSH_SANITIZE_BUILD_DIR:-build-sanitize}"
FUZZ_SECONDS="${LANERUSH_FUZZ_SECONDS:-30}"
JOBS="$(nproc)"

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DCMAKE_C_FLAGS="-O1 -gline-tables-only" \
  -DLANERUSH_SANITIZE=ON -DLANERUSH_FUZZ=ON -DLANERUSH_BENCH=OFF -DLANERUSH_PCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Without a display the window tests skip here: they run in the main job, and Mesa's own
# allocations are not this code's to check.
# Two kinds run in the main job only: the 20-race sim, past its per-test time limit when every
# access is checked (the soak covers long runs); and the count of allocations over a whole race,
# since instrumented routine frames are larger and fall in a size class the shipped build has
# already filled by the photo finish.
(cd "$BUILD_DIR" && env -u DISPLAY ctest --output-on-failure -j"$JOBS" --timeout 600 \
  -E 'SimTest.TheBotCompletesTwentyLevelsTheSameWayTwice|SteadyRace.TheWholeRaceToThePhotoFinish')

# Seeds: every shipped content file for the loader; a store the game wrote for the store; the
# small shipped fonts, sounds and pictures for the media decoders, each behind the byte that
# picks its decoder.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$corpus/content" "$corpus/store" "$corpus/data" "$corpus/media"
find content -name '*.json' -size -64k -exec cp --backup=numbered {} "$corpus/content/" \;
"$BUILD_DIR/lanerush" sim --races 2 --data-dir "$corpus/data" >/dev/null
cp "$corpus/data/store.sqlite" "$corpus/store/"
seed_media() {
    local kind=$1
    shift
    for file in "$@"; do
        [ "$(stat -c %s "$file")" -le 262144 ] || continue
        { printf "\\$(printf %o "$kind")"; cat "$file"; } >"$corpus/media/$kind-$(basename "$file")"
    done
}
seed_media 0 content/Fonts/*.ttf
seed_media 1 content/Audio/Clips/*.ogg
seed_media 2 content/Sprites/*.png
"$BUILD_DIR/fuzz/content_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus/content" 2>&1 | tail -n 12
"$BUILD_DIR/fuzz/store_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus/store" 2>&1 | tail -n 12
"$BUILD_DIR/fuzz/media_fuzz" -max_total_time="$FUZZ_SECONDS" -max_len=262144 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus/media" 2>&1 | tail -n 12
