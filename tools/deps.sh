#!/usr/bin/env bash
# Installs the Debian packages that are missing: what building and playing the game needs, or
# with --dev also what its tests, package checks, fuzzing and benchmark need.
# Usage: tools/deps.sh [--dev]
set -euo pipefail
player=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libpixman-1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho librsvg2-bin
)
dev=(
  libgtest-dev googletest
  xvfb xauth x11-utils x11-apps xdotool openbox libx11-dev libxext-dev libxtst-dev
  desktop-file-utils appstream lintian dpkg-dev man-db
  clang-14 libclang-rt-14-dev python3
)
packages=("${player[@]}")
case "${1:-}" in
  --dev) packages+=("${dev[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--dev]" >&2; exit 2 ;;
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
