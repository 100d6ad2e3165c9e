#!/usr/bin/env bash
# Installs what is missing, builds the game and its data (no tests, no benchmark), and starts it.
# With --web: builds the browser version into build-web/site/ instead and serves it on
# http://localhost:8080/ (Ctrl+C stops the server; the site is static files any web host serves).
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
  --web)
    tools/deps.sh --web
    tools/build_web.sh
    echo "Open http://localhost:8080/ in a browser (Ctrl+C stops the server)."
    exec python3 -m http.server 8080 --bind 127.0.0.1 --directory build-web/site
    ;;
  "") ;;
  *) echo "usage: $0 [--web]" >&2; exit 2 ;;
esac
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)" --target quellmark game_data scenario_lint
exec build/game/quellmark
