#!/usr/bin/env bash
# A long session's live heap: autoplay races (300 unless LANERUSH_SOAK_RACES says otherwise)
# must leave it flat; bench/soak_bench prints the figure and fails on growth.
set -euo pipefail
cd "$(dirname "$0")/.."
"${LANERUSH_BUILD_DIR:-build}/bench/soak_bench" --races="${LANERUSH_SOAK_RACES:-300}"
