#!/usr/bin/env bash
# The desktop package: builds the .deb from build/ and checks what a Debian 12 machine gets from
# it: the files in their standard places, valid desktop and AppStream metadata, icons of the size
# their folder names, dependencies that Debian's archive alone satisfies, and a program that
# finds its own content wherever the tree is moved, never the source tree's.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${LANERUSH_BUILD_DIR:-build}"
APP_ID=org.lanerush.LaneRush

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
check() {  # check NAME COMMAND...: runs the command, reports, counts failures
    local name=$1
    shift
    if "$@" >"$scratch/check.log" 2>&1; then
        echo "ok   package: $name"
    else
        echo "FAIL package: $name"
        sed 's/^/       /' "$scratch/check.log" | head -20
        failures=$((failures + 1))
    fi
}

rm -f "$BUILD"/lanerush_*.deb
(cd "$BUILD" && cpack -G DEB) >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; exit 1; }
deb=$(ls "$BUILD"/lanerush_*_*.deb)
dpkg-deb -x "$deb" "$scratch/root"
root="$scratch/root"

has_files() {
    local missing=0
    for f in usr/bin/lanerush usr/share/lanerush/content/scenes/Game.json \
        usr/share/applications/$APP_ID.desktop usr/share/metainfo/$APP_ID.metainfo.xml; do
        [ -e "$root/$f" ] || { echo "missing $f"; missing=1; }
    done
    return $missing
}
check "files in their standard places" has_files

icons_sized() {
    local found
    found=$(find "$root/usr/share/icons/hicolor" -name lanerush.png | wc -l)
    [ "$found" -ge 4 ] || { echo "only $found icon sizes"; return 1; }
    python3 - "$root/usr/share/icons/hicolor" <<'PY'
import pathlib, struct, sys
bad = 0
for png in sorted(pathlib.Path(sys.argv[1]).glob("*/apps/lanerush.png")):
    data = png.read_bytes()
    width, height = struct.unpack(">II", data[16:24])
    expected = png.parts[-3]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or "%dx%d" % (width, height) != expected:
        print("%s: %dx%d" % (png, width, height)); bad = 1
sys.exit(bad)
PY
}
check "hicolor icons, each the size its folder names" icons_sized
check "desktop entry valid" desktop-file-validate "$root/usr/share/applications/$APP_ID.desktop"
check "AppStream metadata valid" appstreamcli validate --no-net "$root/usr/share/metainfo/$APP_ID.metainfo.xml"

# Against an empty package database, apt must find every dependency, down to libc, in the
# archive: what `apt-get install ./lanerush_*.deb` on a fresh Debian 12 needs.
: >"$scratch/empty-status"
fresh_install() {
    apt-get install -s -o Dir::State::status="$scratch/empty-status" "$(realpath "$deb")" >"$scratch/apt.log" 2>&1 ||
        { cat "$scratch/apt.log"; return 1; }
    grep -q "^Inst lanerush " "$scratch/apt.log" || { cat "$scratch/apt.log"; return 1; }
}
check "dependencies all from Debian's archive ($(dpkg-deb -f "$deb" Depends | tr -d '\n'))" fresh_install

"$BUILD/lanerush" track 4 --json >"$scratch/track.expected"
same_track() {
    "$1/usr/bin/lanerush" track 4 --json --data-dir "$scratch/data" >"$scratch/track.out" && cmp "$scratch/track.expected" "$scratch/track.out"
}
check "installed program reads its own content" same_track "$root"
mv "$root" "$scratch/moved"
root="$scratch/moved"
check "moved install still finds its content" same_track "$root"

exec_line() {
    local command
    command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$APP_ID.desktop")
    PATH="$root/usr/bin:$PATH" sh -c "$command --help" >/dev/null
}
check "the desktop entry's command starts the installed program" exec_line

rm -rf "$root/usr/share/lanerush"
no_source_fallback() {
    if "$root/usr/bin/lanerush" track 4 --data-dir "$scratch/data" 2>"$scratch/err"; then
        echo "ran without its installed content"; return 1
    fi
    grep -q "$root/usr/share/lanerush/content" "$scratch/err" || { cat "$scratch/err"; return 1; }
}
check "without its content it says so instead of reading the source tree" no_source_fallback

[ "$failures" -eq 0 ]
