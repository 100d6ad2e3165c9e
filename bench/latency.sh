#!/usr/bin/env bash
# From a click to the screen, seen through X from outside the game (bench/click_probe): at a
# click wait of the story and on the title's buttons, ROUNDS times each. Needs a running X
# display (DISPLAY). Prints the median and the 95th percentile of each, in milliseconds.
#   bench/latency.sh GAME_BINARY QMTOOL PROBE [ROUNDS]
set -euo pipefail
game=$1 qmtool=$2 probe=$3 rounds=${4:-24}
here=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
game_pid=""
cleanup() { [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
export QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data"
gamedir=$(dirname "$game")

start() {  # FOLDER: the game in a folder of its own
  "$1/$(basename "$game")" >/dev/null 2>&1 &
  game_pid=$!
  id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name '^Quellmark-Trial ver 0.91$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "latency: no window" >&2; exit 1; }
  sleep 1.5
}
stop() { kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null || true; game_pid=""; }

# The title: つづきから opens the record list, 戻る closes it; the watched box is the button.
mkdir -p "$tmp/title"
for sub in CG Sound Scenario; do ln -s "$(cd "$gamedir" && pwd)/$sub" "$tmp/title/$sub"; done
cp "$game" "$tmp/title/"
start "$tmp/title"
: > "$tmp/title.ms"
for _ in $(seq "$rounds"); do
  "$probe" "$id" 520 554 408 522 632 586 >> "$tmp/title.ms" || true
  "$probe" "$id" 636 64 520 40 752 88 >> "$tmp/title.ms" || true
done
stop

# A click wait: pages of three characters each, the next page starting on the click; the
# watched box is the first two characters, which go as the page turns.
mkdir -p "$tmp/wait/Scenario"
for sub in CG Sound; do ln -s "$(cd "$gamedir" && pwd)/$sub" "$tmp/wait/$sub"; done
cp "$game" "$tmp/wait/"
python3 -c "
import sys
print('; pages that wait for a click and turn on it')
for i in range(int(sys.argv[1]) + 4): print('あいう[l][ct]')
" "$rounds" > "$tmp/wait.txt"
"$qmtool" pack-scenario "$tmp/wait.txt" "$tmp/wait/Scenario/prolog0.tis"
start "$tmp/wait"
xdotool mousemove --window "$id" 296 554 click 1
sleep 2
: > "$tmp/wait.ms"
for _ in $(seq "$rounds"); do
  "$probe" "$id" 400 200 50 440 98 472 >> "$tmp/wait.ms" || true
done
stop

python3 - "$tmp/wait.ms" "$tmp/title.ms" <<'PY'
import sys
for name, path in (("click_wait", sys.argv[1]), ("click_title", sys.argv[2])):
    values = sorted(float(v) for v in open(path).read().split() if v != "timeout")
    misses = sum(1 for v in open(path).read().split() if v == "timeout")
    if not values or misses:
        sys.exit("latency: %s: %d clicks showed nothing within a second" % (name, misses))
    median = values[len(values) // 2] if len(values) % 2 else (values[len(values) // 2 - 1] + values[len(values) // 2]) / 2
    p95 = values[min(len(values) - 1, int(round(0.95 * (len(values) - 1))))]
    print("latency_%s_median %.2f ms" % (name, median))
    print("latency_%s_p95 %.2f ms" % (name, p95))
    print("latency_%s_clicks %d n" % (name, len(values)))
PY
