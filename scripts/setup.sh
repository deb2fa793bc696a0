#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lane Rush needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  libglfw3-dev libepoxy-dev libopenal-dev libbullet-dev libsqlite3-dev
  libvorbis-dev libfreetype-dev zlib1g-dev
  nlohmann-json3-dev libglm-dev libstb-dev fonts-dejavu-core
  libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev valgrind  # valgrind: the benchmarks' callgrind markers
  xvfb xauth libgl1-mesa-dri tesseract-ocr xdotool
  desktop-file-utils appstream
  file dpkg-dev  # the .deb's library dependencies (CPack runs dpkg-shlibdeps)
  vorbis-tools sqlite3 python3-fonttools fonts-wqy-microhei
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
