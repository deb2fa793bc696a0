#!/usr/bin/env bash
# The code's habits, checked: every C++ file as clang-format writes it (.clang-format), and
# clang-tidy's bugprone and performance checks (.clang-tidy) clean over src/, compiled as the
# build compiles it (build/compile_commands.json); and no text file left with a merge's
# conflict markers.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${LANERUSH_BUILD_DIR:-build}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

mapfile -t files < <(find src tests bench fuzz -name '*.cpp' -o -name '*.h' | sort)
if clang-format-14 --dry-run --Werror "${files[@]}" >"$scratch/format.log" 2>&1; then
    echo "ok   lint: ${#files[@]} files formatted as .clang-format says"
else
    echo "FAIL lint: files that clang-format would change (clang-format-14 -i FILE mends them):"
    grep -- '-Wclang-format-violations' "$scratch/format.log" | cut -d: -f1 | sort -u | sed 's/^/       /' | head -30
    failures=$((failures + 1))
fi

if run-clang-tidy-14 -p "$BUILD" -j"$(nproc)" -quiet "$PWD/src/" >"$scratch/tidy.log" 2>&1; then
    echo "ok   lint: clang-tidy finds nothing in src/"
else
    echo "FAIL lint: clang-tidy:"
    sed 's/\x1b\[[0-9;]*m//g' "$scratch/tidy.log" | grep -E '(error|warning): ' | sort -u | head -30
    failures=$((failures + 1))
fi
# A merge's markers compile nowhere but in prose, shell and JSON they pass silently.
if markers=$(grep -rInE '^(<{7}|>{7})( |$)' --exclude-dir=.git --exclude-dir='build*' --exclude-dir=node_modules \
    src tests bench fuzz scripts cmake content docs tools packaging README.md CMakeLists.txt 2>/dev/null); then
    echo "FAIL lint: merge conflict markers:"
    echo "$markers" | head -30 | sed 's/^/       /'
    failures=$((failures + 1))
else
    echo "ok   lint: no merge conflict markers"
fi
[ "$failures" -eq 0 ]
