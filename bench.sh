#!/usr/bin/env bash
# Builds the game and measures it: one line per figure on standard output, all of them in
# build/bench.json. In process (bench/bench.cpp): frame cost of the heaviest screens against
# their pure pixel cost and one memcpy of a frame, heap allocations per frame, presenting
# fullscreen at 1920 x 1080, the story, the corridor and the key ring composed at the window's
# resolution (1600 x 1200 and a 2560 x 1440 fullscreen), label search, pace. On the real game in
# a real window under Xvfb: start-up to the first title frame against a bare SDL program's, idle
# cost at a click wait, peak memory through the title and a story page (also in fullscreen on a
# 2560 x 1440 desktop), and the time from a click to the first changed pixel
# (bench/latency.sh, seen through X from outside the game). The browser build: the size of its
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

# What the benchmark says besides its figures; shown when it fails.
err=$(mktemp)
if ! build/bench/qmbench build/game 2> "$err" | grep -v "^File\|^$" | tee "$out"; then
  cat "$err" >&2
  echo "bench: the in-process measurements failed" >&2
  exit 1
fi

# A real X display of our own for the rest.
. tests/xvfb.sh
trap 'rm -rf "$out" "$err" "$settings" "${play:-}"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; xvfb_stop' EXIT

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
[ -n "$id" ] || { echo "bench: the game's window did not come up" >&2; exit 1; }
# The screen, to tell where the story stands: the title, typing, or still at its click wait,
# where only the click icon moves.
shot() { xwd -silent -root > "$play/$1.xwd"; }
changed() { python3 tests/xwd_shot.py "$play/$1.xwd" diff "$play/$2.xwd"; }
at_click_wait() {
  local n x0 y0 x1 y1 title
  read -r n x0 y0 x1 y1 <<< "$(changed "$1" "$2")"
  read -r title _ <<< "$(changed title "$2")"
  # The story's page covers a quarter of the screen's pixels at least; the icon is 64 x 64 at most.
  [ "$title" -gt 120000 ] && [ $(( (x1 - x0) * (y1 - y0) )) -le 4096 ]
}
sleep 1
shot title
xdotool mousemove --window "$id" 296 554; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
xdotool mousemove --window "$id" 400 200
waiting=""
for _ in $(seq 30); do
  sleep 1
  shot a; sleep 0.5; shot b
  if at_click_wait a b; then waiting=1; break; fi
done
[ -n "$waiting" ] || { echo "bench: the story did not reach its first click wait in 30 s" >&2; exit 1; }
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
c0=$(cpu); t0=$(date +%s%N)
sleep 5
c1=$(cpu); t1=$(date +%s%N)
# Still at the same wait: nothing but the icon moved while it was measured.
shot c
at_click_wait a c || { echo "bench: the story left its click wait while idle was measured" >&2; exit 1; }
python3 -c "print('idle_cpu_xvfb %.3f %%' % (($c1 - $c0) / $ticks / (($t1 - $t0) / 1e9) * 100))" | tee -a "$out"
awk '/VmHWM/ {printf "peak_memory %.3f MiB\n", $2 / 1024}' "/proc/$game_pid/status" | tee -a "$out"
kill "$game_pid"
game_pid=""

# The same game in fullscreen on a 2560 x 1440 desktop (a 1920 x 1440 view between bars):
# peak memory through the title and the first story page.
xvfb_stop
. tests/xvfb.sh 2560x1440x24 wm
trap 'rm -rf "$out" "$err" "$settings" "${play:-}"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; xvfb_stop' EXIT
mkdir -p "$settings/quellmark"
printf 'fullscreen = 1\n' > "$settings/quellmark/settings.ini"
rm -f "$play/Data.sav"
QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "$play/quellmark" > /dev/null 2>&1 &
game_pid=$!
id=$(xvfb_game_window)
sleep 1.5
# はじめから at (296, 554) in the game's pixels: (320 + 296 x 2.4, 554 x 2.4) on the screen.
xdotool mousemove 1030 1330; sleep 0.3
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
sleep 6
awk '/VmHWM/ {printf "peak_memory_1440p_fullscreen %.3f MiB\n", $2 / 1024}' "/proc/$game_pid/status" | tee -a "$out"
kill "$game_pid"
game_pid=""
rm -f "$settings/quellmark/settings.ini"

# From a click to the screen, seen through X: at a click wait and on the title's buttons.
xvfb_stop
. tests/xvfb.sh
trap 'rm -rf "$out" "$err" "$settings" "${play:-}"; [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null; xvfb_stop' EXIT
bench/latency.sh "$PWD/build/game/quellmark" "$PWD/build/tools/qmtool" "$PWD/build/bench/click_probe" 24 | tee -a "$out"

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
