# xvfb.sh -- sourced by scripts that need a real X display: starts Xvfb on a display of its
# own (it picks a free one and tells us which), optionally with a window manager, and stops
# them when the script exits. Usage: . tests/xvfb.sh [SCREEN] [wm] (give SCREEN when the
# sourcing script has arguments of its own: they would be taken for it)
xvfb_screen=${1:-1024x768x24}
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 "$xvfb_screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
xvfb_wm_pid=""
xvfb_stop() {
  [ -n "$xvfb_wm_pid" ] && kill "$xvfb_wm_pid" 2>/dev/null
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  true
}
trap 'xvfb_stop' EXIT
if ! read -r -t 10 xvfb_number < "$fifo"; then
  rm -f "$fifo"
  echo "Xvfb did not start" >&2
  exit 1
fi
rm -f "$fifo"
export DISPLAY=":$xvfb_number"
# Without a window manager X keeps a window at the size it was made with.
if [ "${2:-}" = wm ]; then
  openbox >/dev/null 2>&1 &
  xvfb_wm_pid=$!
  sleep 0.5
fi
# Waits up to ten seconds for the game's window; prints its id (nothing when none came).
xvfb_game_window() {
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --name '^Quellmark-Trial ver 0.91$' 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
