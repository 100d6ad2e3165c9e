#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (no tests, no benchmark), and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)" --target quellmark game_data scenario_lint
exec build/game/quellmark
