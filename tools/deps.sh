#!/usr/bin/env bash
# Installs the Debian packages that are missing: what building and playing the game needs, with
# --web also what building its browser version needs, or with --dev all of that and what its
# tests (the browser's too), package checks, fuzzing and benchmark need.
# Usage: tools/deps.sh [--dev | --web]
set -euo pipefail
player=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libpixman-1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho librsvg2-bin
)
web=(
  emscripten libstb-dev vorbis-tools python3
)
dev=(
  libgtest-dev googletest
  xvfb xauth x11-utils x11-apps xdotool openbox libx11-dev libxext-dev libxtst-dev
  desktop-file-utils appstream lintian dpkg-dev man-db
  clang-14 libclang-rt-14-dev python3
  chromium chromium-driver python3-selenium python3-numpy python3-pil
)
packages=("${player[@]}")
case "${1:-}" in
  --dev) packages+=("${web[@]}" "${dev[@]}") ;;
  --web) packages+=("${web[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--dev | --web]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
