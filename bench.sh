#!/usr/bin/env bash
# Builds the game and measures it: one line per figure on standard output, all of them in
# build/bench.json. In process (bench/bench.cpp): frame cost of the heaviest screens against
# their pure pixel cost and one memcpy of a frame, heap allocations per frame, presenting
# fullscreen at 1920 x 1080, label search, pace. On the real game in a real window under
# Xvfb: start-up to the first title frame against a bare SDL program's, idle cost at a click
# wait and peak memory through the title and a story page. The browser build: the size of its
# site and the time from opening the page to its first title frame in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)" > /dev/null
out=$(mktemp)
# The game runs with settings of its own: the player's window size or fullscreen must not
# change the figures, and the benchmark must not change the player's settings.
settings=$(mktemp -d)
export XDG_CONFIG_HOME="$settings"

build/bench/qmbench build/game 2>/dev/null | grep -v "^File\|^$" | tee "$out"

# A real X display of our own for the rest.
. tests/xvfb.sh
trap 'rm -rf "$out" "$settings"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; xvfb_stop' EXIT

# Start-up against the yardstick of a bare SDL program showing one picture, in the same run.
build/bench/qmbench --startup "$PWD/build/game/quellmark" | grep -v "^File\|^$" | tee -a "$out"
build/bench/qmbench --startup "$PWD/build/bench/bare_window" startup_bare_sdl | tee -a "$out"
python3 - "$out" <<'PY' | tee -a "$out"
import sys
f = {l.split()[0]: float(l.split()[1]) for l in open(sys.argv[1]) if len(l.split()) == 3}
print("startup_per_bare_sdl %.3f x" % (f["startup_first_frame"] / f["startup_bare_sdl"]))
PY

# The story waiting at its first click: start a new game and let the first page type out.
play=$(mktemp -d)
for sub in CG Sound Scenario; do ln -s "$PWD/build/game/$sub" "$play/$sub"; done
cp build/game/quellmark "$play/"  # a copy: the game plays in its own folder, with its own save
QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "$play/quellmark" > /dev/null 2>&1 &
game_pid=$!
id=$(xvfb_game_window)
sleep 1
xdotool mousemove --window "$id" 296 554; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
xdotool mousemove --window "$id" 400 200
sleep 8
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
c0=$(cpu); t0=$(date +%s%N)
sleep 5
c1=$(cpu); t1=$(date +%s%N)
python3 -c "print('idle_cpu_xvfb %.3f %%' % (($c1 - $c0) / $ticks / (($t1 - $t0) / 1e9) * 100))" | tee -a "$out"
awk '/VmHWM/ {printf "peak_memory %.3f MiB\n", $2 / 1024}' "/proc/$game_pid/status" | tee -a "$out"
kill "$game_pid"
game_pid=""
rm -rf "$play"

# The browser build: the whole site's size, and its start from this machine.
tools/build_web.sh > /dev/null
du -sb build-web/site | awk '{printf "web_site_size %.3f MiB\n", $1 / 1048576}' | tee -a "$out"
/usr/bin/python3 bench/web_startup.py build-web/site 5 | tee -a "$out"

# The figures as JSON.
python3 - "$out" build/bench.json <<'PY'
import json, sys
figures = {}
for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) == 3:
        figures[parts[0]] = {"value": float(parts[1]), "unit": parts[2]}
json.dump(figures, open(sys.argv[2], "w"), indent=2, sort_keys=True)
PY
echo "written build/bench.json"
