#!/usr/bin/env bash
# The game as a player gets it from `cmake --install`: started through a link from another
# folder under Xvfb, it finds its data in share/quellmark, saves into $XDG_DATA_HOME/quellmark
# and writes nothing under the prefix. A lone copy of the program without its data says so
# and exits with 1.
set -uo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "installed-game test needs $tool"; exit 1; }
done
tmp=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  declare -F xvfb_stop >/dev/null && xvfb_stop
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "$*"; [ -f "$tmp/out" ] && cat "$tmp/out"; exit 1; }

stage=$tmp/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr > /dev/null || fail "cmake --install failed"
program=$stage/usr/bin/quellmark
[ -x "$program" ] || fail "no usr/bin/quellmark"
for sub in CG Scenario Sound; do
  [ -d "$stage/usr/share/quellmark/$sub" ] || fail "no usr/share/quellmark/$sub"
done
[ ! -e "$stage/usr/share/quellmark/Data.sav" ] || fail "a save file was installed"
snapshot() { (cd "$stage" && find . -printf '%p %s %m %T@\n' | sort); }
before=$(snapshot)

# A lone copy: nothing to play.
mkdir "$tmp/lone"
cp "$program" "$tmp/lone/"
(cd / && "$tmp/lone/quellmark" > "$tmp/out" 2>&1)
status=$?
[ "$status" = 1 ] || fail "a program without its data exited with $status"
grep -q "Scenario" "$tmp/out" || fail "no message about the missing data"
rm "$tmp/out"

. "$here/xvfb.sh" 1024x768x24
trap cleanup EXIT  # xvfb.sh set its own
mkdir -p "$tmp/home" "$tmp/elsewhere" "$tmp/runtime" "$tmp/links"
chmod 700 "$tmp/runtime"
# Started through a link elsewhere, as from a folder on the PATH: the data is found from
# where the program really is.
ln -s "$program" "$tmp/links/quellmark"
saves=$tmp/xdg-data/quellmark
(cd "$tmp/elsewhere" && exec env HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg-data" \
  XDG_CONFIG_HOME="$tmp/xdg-config" XDG_CACHE_HOME="$tmp/xdg-cache" XDG_STATE_HOME="$tmp/xdg-state" \
  XDG_RUNTIME_DIR="$tmp/runtime" QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy "$tmp/links/quellmark") > "$tmp/out" 2>&1 &
game_pid=$!
id=$(xvfb_game_window)
[ -n "$id" ] || fail "the installed game opened no window"
click() {
  xdotool mousemove --window "$id" "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
  sleep "$3"
}
# New game from the title, a click into the story, the message window's save button, the
# first slot. Each round starts wherever the last one left off, so a slow machine retries.
sleep 1
for _ in $(seq 6); do
  click 296 554 1.5
  click 400 300 0.7
  click 624 590 1
  click 160 200 0.7
  [ -f "$saves/Data.sav" ] && break
done
[ -f "$saves/Data.sav" ] || fail "no Data.sav in \$XDG_DATA_HOME/quellmark"
xdotool key --window "$id" Escape
for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.05
done
wait "$game_pid"
status=$?
game_pid=""
[ "$status" = 0 ] || fail "the game exited with $status"

[ "$(stat -c %s "$saves/Data.sav")" = 896 ] || fail "Data.sav is not 896 bytes"
[ "$(stat -c %a "$saves")" = 700 ] || fail "the save folder is not private: $(stat -c %a "$saves")"
[ "$(snapshot)" = "$before" ] || { diff <(echo "$before") <(snapshot); fail "the game changed files under the prefix"; }
[ -z "$(ls -A "$tmp/elsewhere")" ] || fail "the game wrote into its working directory: $(ls -A "$tmp/elsewhere")"
others=$(find "$tmp" -iname 'Data.sav*' ! -path "$saves/Data.sav")
[ -z "$others" ] || fail "save files outside the player's folder: $others"
echo "installed game saved into \$XDG_DATA_HOME/quellmark and left the prefix untouched"
