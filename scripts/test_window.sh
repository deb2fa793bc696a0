#!/usr/bin/env bash
# Runs a command with a display: the caller's, or else a private Xvfb started here and stopped
# when the command ends. Drawing uses Mesa's software GL, so results do not depend on a GPU.
set -euo pipefail
export LIBGL_ALWAYS_SOFTWARE=1
if [ -n "${DISPLAY:-}" ] || ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
# Xvfb takes the first free display number and writes it to -displayfd. The read
# waits for that, however long a busy machine takes, or ends when Xvfb does.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
number=""
read -r number <"$fifo" || true
if [ -z "$number" ]; then
  echo "test_window.sh: Xvfb did not start; window tests will skip" >&2
  "$@"
  exit $?
fi
export DISPLAY=":$number"
"$@"
