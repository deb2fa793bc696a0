#!/usr/bin/env bash
# Makes the README's pictures with `lanerush play --screenshot` (a display is started when
# there is none). Seeded runs, so the same build gives the same pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${LANERUSH_BUILD_DIR:-build}/lanerush"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shot() {  # shot NAME FRAME ARGS...
  local name=$1 frame=$2
  shift 2
  bash scripts/test_window.sh "$bin" play --seed 1 --frames "$frame" --screenshot "docs/$name.png" "$@"
}
# The start screen after its fade from black; the photo finish with the player at the line.
mkdir -p docs
shot start 25 --autoplay --data-dir "$work/start"
shot race 460 --autoplay --data-dir "$work/race"
shot photo-finish 600 --autoplay --data-dir "$work/finish"
# A player past the tutorial who taps nothing runs into the first obstacle in a later level.
"$bin" sim --autoplay --races 2 --seed 1 --data-dir "$work/crash" >/dev/null
printf '# no taps\n' >"$work/none.txt"
shot game-over 492 --taps "$work/none.txt" --start-level 3 --data-dir "$work/crash"
