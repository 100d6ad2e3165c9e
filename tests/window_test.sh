#!/usr/bin/env bash
# The game in a real X window under Xvfb: an 800 x 600 client area, its title, no OpenGL
# library in the process, and Escape ending it with status 0 within a second.
set -uo pipefail
game=$1
for tool in Xvfb xwininfo xdotool; do
  command -v "$tool" >/dev/null || { echo "window test needs $tool"; exit 1; }
done
# Xvfb picks a free display itself and tells us which, so parallel runs never share one.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
game_pid=""
trap 'kill $game_pid $xvfb 2>/dev/null; wait 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 10 number < "$fifo" || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$number"
export XDG_CONFIG_HOME=$(mktemp -d)  # the player's settings stay the player's
QUELLMARK_NO_DIALOGS=1 "$game" &
game_pid=$!
id=""
for _ in $(seq 100); do
  id=$(xdotool search --name '^Quellmark-Trial ver 0.91$' 2>/dev/null | head -n1)
  [ -n "$id" ] && break
  sleep 0.1
done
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
