#!/usr/bin/env bash
# The game in a real X window under Xvfb: an 800 x 600 client area, its title, no OpenGL
# library in the process, and Escape ending it with status 0 within a second.
set -uo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "window test needs $tool"; exit 1; }
done
. "$here/xvfb.sh" 1024x768x24
tmp=$(mktemp -d)
game_pid=""
trap '[ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; xvfb_stop; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp  # the player's settings stay the player's
QUELLMARK_NO_DIALOGS=1 "$game" &
game_pid=$!
id=$(xvfb_game_window)
[ -n "$id" ] || { echo "no window titled 'Quellmark-Trial ver 0.91'"; exit 1; }
info=$(xwininfo -id "$id")
width=$(awk '/Width:/ {print $2}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
[ "$width" = 800 ] && [ "$height" = 600 ] || { echo "client area is ${width}x${height}"; exit 1; }
sleep 0.5
# Frames are composed on the CPU and shown through the window's own pixels: no OpenGL driver
# (nor Mesa's LLVM) is ever loaded.
gl=$(grep -E 'libGL|libEGL|libLLVM|_dri\.so|libgallium' "/proc/$game_pid/maps" | awk '{print $6}' | sort -u || true)
[ -z "$gl" ] || { echo "OpenGL libraries loaded: $gl"; exit 1; }
xdotool windowfocus --sync "$id" 2>/dev/null || true
start=$(date +%s%N)
xdotool key --window "$id" Escape
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.01
done
if kill -0 "$game_pid" 2>/dev/null; then echo "Escape did not end the game"; exit 1; fi
wait "$game_pid"
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" = 0 ] || { echo "exit status $status"; exit 1; }
[ "$elapsed" -le 1000 ] || { echo "took ${elapsed} ms to close"; exit 1; }
echo "window 800x600, titled, closed by Escape in ${elapsed} ms"
