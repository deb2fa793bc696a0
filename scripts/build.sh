#!/usr/bin/env bash
# Configures and builds Lane Rush into build/ (or $LANERUSH_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${LANERUSH_BUILD_DIR:-build}"
# Line tables only: backtraces keep file and line, and a fresh build costs about a quarter
# less compile time than full debug information (the code generated is the same).
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
