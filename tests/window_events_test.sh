#!/usr/bin/env bash
# Real X input and window events under Xvfb with a window manager: Alt+Enter switches the
# screen and never advances the story, whichever key is let go first; the black bars beside a
# resized window's picture are black again as soon as it comes back from being minimised.
set -uo pipefail
game=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xwininfo xdotool xwd openbox; do
  command -v "$tool" >/dev/null || { echo "window events test needs $tool"; exit 1; }
done
. "$here/xvfb.sh" 1024x768x24 wm
tmp=$(mktemp -d)
game_pid=""
cleanup() { [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null; xvfb_stop; rm -rf "$tmp"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy
fail() { echo "$*"; [ -n "${SHOTS:-}" ] && cp "$tmp"/*.png "$SHOTS"/ 2>/dev/null; exit 1; }
size() { xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
origin() { xwininfo -id "$id" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x, y}'; }
shot() { xwd -silent -root > "$tmp/$1.xwd"; python3 "$here/xwd_shot.py" "$tmp/$1.xwd" png "$tmp/$1.png"; }
differ() { python3 "$here/xwd_shot.py" "$tmp/$1.xwd" diff "$tmp/$2.xwd" "$3" "$4" "$5" "$6" | cut -d' ' -f1; }
notblack() { python3 "$here/xwd_shot.py" "$tmp/$1.xwd" black "$2" "$3" "$4" "$5"; }

cp -r "$(dirname "$game")" "$tmp/game"
"$tmp/game/$(basename "$game")" 2>"$tmp/err" &
game_pid=$!
id=$(xvfb_game_window)
[ -n "$id" ] || fail "no window"
sleep 1
xdotool windowfocus --sync "$id" 2>/dev/null || true
[ "$(size)" = 800x600 ] || fail "first window is $(size)"
read -r ox oy < <(origin)
# はじめから, then the first page types to its click wait.
xdotool mousemove $((ox + 296)) $((oy + 554)); sleep 0.3
xdotool click 1; sleep 4
xdotool mousemove $((ox + 400)) $((oy + 200)); sleep 0.5
shot waiting
# The message window; the click icon alone may change there while nothing advances.
box="$((ox + 20)) $((oy + 420)) $((ox + 780)) $((oy + 580))"
icon=1100
# Alt+Enter twice (to fullscreen and back), Alt let go before Enter each time.
for _ in 1 2; do
  xdotool keydown alt keydown Return; sleep 0.3
  xdotool keyup alt; sleep 0.3
  xdotool keyup Return; sleep 1
done
[ "$(size)" = 800x600 ] || fail "Alt+Enter twice left the window at $(size)"
read -r ox oy < <(origin)
box="$((ox + 20)) $((oy + 420)) $((ox + 780)) $((oy + 580))"
shot after_alt
changed=$(differ waiting after_alt $box)
[ "$changed" -le "$icon" ] || fail "Alt+Enter advanced the story: $changed pixels of the message window changed"
# A plain Enter does advance.
xdotool key Return; sleep 1.5
shot after_enter
changed=$(differ waiting after_enter $box)
[ "$changed" -gt "$icon" ] || fail "Enter did not advance the story ($changed pixels changed)"

# Bars: resized to 1000 x 600 (100-pixel bars), minimised, restored.
xdotool windowsize --sync "$id" 1000 600; sleep 1
[ "$(size)" = 1000x600 ] || fail "resize: window is $(size)"
for round in 1 2 3; do
  xdotool windowminimize --sync "$id"; sleep 0.5
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowmap --sync "$id"; sleep 0.4
  read -r ox oy < <(origin)
  shot restored$round
  left=$(notblack restored$round $ox $oy $((ox + 100)) $((oy + 600)))
  right=$(notblack restored$round $((ox + 900)) $oy $((ox + 1000)) $((oy + 600)))
  [ "$left" = 0 ] && [ "$right" = 0 ] || fail "after restore $round the bars hold old pixels ($left left, $right right)"
done
xdotool key --window "$id" Escape
for _ in $(seq 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.05; done
wait "$game_pid"; status=$?; game_pid=""
[ "$status" = 0 ] || fail "exit status $status"
echo "Alt+Enter never advanced the story; the bars were black after each restore"
