#!/usr/bin/env bash
# Without a display the game says so and runs on without a visible window.
set -uo pipefail
game=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "$game" 2> "$err" &
pid=$!
sleep 1.5
kill -0 "$pid" 2>/dev/null || { echo "the game stopped"; cat "$err"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null
grep -q "no display" "$err" || { echo "no message about the display"; cat "$err"; exit 1; }
echo "told: $(grep 'no display' "$err")"
