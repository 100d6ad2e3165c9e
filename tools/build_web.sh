#!/usr/bin/env bash
# Builds the browser version into build-web/site/: the native tools make the game data first
# (build/game), then emscripten compiles the game over platform/web/ and packs the site.
# Usage: tools/build_web.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
fi
cmake --build build -j "$(nproc)" --target game_data
emcmake cmake -S platform/web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(nproc)"
echo "The site is in build-web/site/ ($(du -sh build-web/site | cut -f1))"
