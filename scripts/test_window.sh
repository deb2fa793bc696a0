#!/usr/bin/env bash
# Runs a command with a display: the caller's, or else a private Xvfb started here and stopped
# when the command ends. Drawing uses Mesa's software GL, so results do not depend on a GPU.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
# The first free display number from 90 up; Xvfb's -displayfd tells us which it took.
fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fd_file"' EXIT
for _ in $(seq 1 100); do
  [ -s "$fd_file" ] && break
  sleep 0.1
done
if [ ! -s "$fd_file" ]; then
  echo "test_window.sh: Xvfb did not start; window tests will skip" >&2
  "$@"
  exit $?
fi
export DISPLAY=":$(head -n1 "$fd_file")"
"$@"
