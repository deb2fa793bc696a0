#!/usr/bin/env bash
# The web build's tests: builds build-web/ (scripts/web.sh), checks that the simulation under
# node is the desktop one, byte for byte, for the same seed and taps, that the page's download
# fits its budget, and drives the page in headless Chromium (tests/web/page_test.py).
set -euo pipefail
cd "$(dirname "$0")/.."
NATIVE="${LANERUSH_BUILD_DIR:-build}/lanerush"
WEB="${LANERUSH_WEB_BUILD_DIR:-$PWD/build-web}"

mkdir -p "$WEB"
if ! LANERUSH_WEB_TEST_PAGES=ON bash scripts/web.sh >"$WEB/web-build.log" 2>&1; then
    tail -30 "$WEB/web-build.log"
    echo "FAIL web build (the whole log: $WEB/web-build.log)"
    exit 1
fi

browser_packages=(chromium chromium-driver python3-selenium)
missing=()
for pkg in "${browser_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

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

# Everything a player downloads, as a server would send it gzip-compressed (the build's own
# gzip copies are what is sent, not more files).
budget=$((6 * 1024 * 1024))
download=$(python3 - "$WEB/page" <<'PY'
import gzip, os, sys
print(sum(len(gzip.compress(open(os.path.join(sys.argv[1], f), "rb").read(), 9))
          for f in sorted(os.listdir(sys.argv[1])) if not f.endswith(".gz")))
PY
)
if [ "$download" -gt 0 ] && [ "$download" -le "$budget" ]; then
    echo "ok   web page download: $download bytes gzip (budget $budget)"
else
    echo "FAIL web page download: $download bytes gzip (budget $budget)"
    failures=$((failures + 1))
fi

/usr/bin/python3 tests/web/page_test.py "$WEB/page" "$WEB/page-portal" || failures=$((failures + 1))

[ "$failures" -eq 0 ]
