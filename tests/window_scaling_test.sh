#!/usr/bin/env bash
# The window at any size: on a 2560 x 1440 desktop it opens at twice 800 x 600; F11 and
# Alt+Enter fill the screen with the picture kept 4:3 between black bars, and come back; a
# resized window scales the picture; a click at the scaled place of a title button presses
# it; fullscreen and the window's size are remembered for the next run.
set -uo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo xdotool xwd openbox; do
  command -v "$tool" >/dev/null || { echo "window scaling test needs $tool"; exit 1; }
done
. "$here/xvfb.sh" 2560x1440x24 wm
tmp=$(mktemp -d)
shots=${SHOTS:-$tmp}
game_pid=""
cleanup() { [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; xvfb_stop; rm -rf "$tmp"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
fail() { echo "$*"; exit 1; }
start() {
  "$game" 2>"$tmp/err" &
  game_pid=$!
  id=$(xvfb_game_window)
  [ -n "$id" ] || fail "no window"
  sleep 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
}
size() { xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
shot() { xwd -silent -root > "$tmp/$1.xwd"; python3 "$here/xwd_shot.py" "$tmp/$1.xwd" png "$shots/$1.png"; }
mean() { python3 "$here/xwd_shot.py" "$tmp/$1.xwd" mean "$2" "$3" "$4" "$5"; }
pixel() { python3 "$here/xwd_shot.py" "$tmp/$1.xwd" pixel "$2" "$3"; }
origin() { xwininfo -id "$id" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
quit() {
  xdotool key --window "$id" Escape
  for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
  wait "$game_pid"; local status=$?; game_pid=""
  [ "$status" = 0 ] || fail "exit status $status"
}

start
[ "$(size)" = 1600x1200 ] || fail "first window is $(size), not 1600x1200 (twice the screen on 2560x1440)"
read -r ox oy < <(origin)
shot title2x
# つづきから at (520, 554) in the game's pixels is at twice that in the window.
xdotool mousemove $((ox + 1040)) $((oy + 1108)); sleep 0.3
xdotool click 1; sleep 0.8
shot list2x
before=$(mean title2x $((ox + 200)) $((oy + 200)) $((ox + 1400)) $((oy + 1000)))
after=$(mean list2x $((ox + 200)) $((oy + 200)) $((ox + 1400)) $((oy + 1000)))
python3 -c "import sys; sys.exit(abs($before - $after) < 10)" || fail "the scaled click did not open the slot list ($before -> $after)"

xdotool key --window "$id" F11; sleep 1
[ "$(size)" = 2560x1440 ] || fail "F11: window is $(size)"
shot fullscreen
# 1920 x 1440 of picture in the middle, black bars of 320 at both sides.
[ "$(pixel fullscreen 100 720)" = 000000 ] || fail "left bar is $(pixel fullscreen 100 720)"
[ "$(pixel fullscreen 2460 720)" = 000000 ] || fail "right bar is $(pixel fullscreen 2460 720)"
inside=$(mean fullscreen 400 100 2160 1340)
python3 -c "import sys; sys.exit($inside < 20)" || fail "the picture is missing in fullscreen"
xdotool key --window "$id" alt+Return; sleep 1
[ "$(size)" = 1600x1200 ] || fail "Alt+Enter did not leave fullscreen: $(size)"

xdotool windowsize --sync "$id" 1000 600; sleep 1
[ "$(size)" = 1000x600 ] || fail "resize: window is $(size)"
read -r ox oy < <(origin)
shot resized
[ "$(pixel resized $((ox + 50)) $((oy + 300)))" = 000000 ] || fail "no bar left of the resized picture"
# Back to the title from the list (戻る at 636, 64), at scale 1 with a 100-pixel bar.
xdotool mousemove $((ox + 100 + 636)) $((oy + 64)); sleep 0.3
xdotool click 1; sleep 0.8
shot title1x
back=$(mean title1x $((ox + 150)) $((oy + 100)) $((ox + 850)) $((oy + 500)))
list=$(mean resized $((ox + 150)) $((oy + 100)) $((ox + 850)) $((oy + 500)))
python3 -c "import sys; sys.exit(abs($back - $list) < 10)" || fail "the click beside a bar did not press 戻る ($list -> $back)"
quit

# The next run opens as the last one was left.
grep -q '^window_width *= *1000' "$tmp/config/quellmark/settings.ini" || fail "size not kept: $(cat "$tmp/config/quellmark/settings.ini")"
start
[ "$(size)" = 1000x600 ] || fail "second run opens at $(size), not 1000x600"
xdotool key --window "$id" F11; sleep 1
quit
start
[ "$(size)" = 2560x1440 ] || fail "fullscreen not kept: $(size)"
quit
echo "2x window on 2560x1440, scaled click, F11 and Alt+Enter, resize with bars, settings kept"
