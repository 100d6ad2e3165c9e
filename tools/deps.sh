#!/usr/bin/env bash
# Installs the Debian packages the game, its build and its tests need, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev libpixman-1-dev
  fonts-ipafont-gothic fonts-ipafont-mincho librsvg2-bin
  libgtest-dev googletest
  xvfb xauth x11-utils x11-apps xdotool openbox
  desktop-file-utils appstream lintian dpkg-dev man-db
  clang-14 libclang-rt-14-dev python3
)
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
