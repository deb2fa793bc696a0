#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ $# -eq 0 ]; then
  set -- play
fi
exec "${LANERUSH_BUILD_DIR:-build}/lanerush" "$@"
