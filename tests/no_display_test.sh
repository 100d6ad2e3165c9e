#!/usr/bin/env bash
# The game never runs unseen: without a display, or with one that does not answer, it says
# why and exits with status 1 at once instead of playing music from an invisible process.
set -uo pipefail
game=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
# A display number nobody serves.
dead=":$(( 9000 + $$ % 900 ))"
while [ -e "/tmp/.X11-unix/X${dead#:}" ]; do dead=":$(( ${dead#:} + 1 ))"; done
fail=0
check() {  # NAME EXPECTED-TEXT ENV...
  local name=$1 want=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY "$@" QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy timeout 10 "$game" 2> "$err"
  local status=$?
  if [ "$status" != 1 ]; then echo "$name: exit status $status, not 1"; cat "$err"; fail=1; return; fi
  if ! grep -q "$want" "$err"; then echo "$name: not told ($want)"; cat "$err"; fail=1; return; fi
  echo "$name: $(grep 'quellmark:' "$err")"
}
check "no display" "cannot open a window: no display"
check "dead display" "cannot open a window: the display does not answer" DISPLAY="$dead"
exit $fail
