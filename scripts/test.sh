#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd "${LANERUSH_BUILD_DIR:-build}" && bash "$OLDPWD/scripts/test_window.sh" ctest --output-on-failure -j"$(nproc)" --timeout 300)
bash scripts/test_lint.sh
bash scripts/test_package.sh
bash scripts/test_soak.sh
bash scripts/test_sanitize.sh
bash scripts/test_web.sh
