#!/usr/bin/env bash
# Frames are the same bytes whichever of pixman's code paths composes them: the screenshots
# of scenes that scale, turn, fade and type text, once with its SIMD paths and once with
# only its plain C path.
set -euo pipefail
build=$1
src=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {  # NAME OUTDIR [ENV...]
  local name=$1 out=$2
  shift 2
  local game
  game=$(mktemp -d "$tmp/game-XXXXXX")
  mkdir -p "$out"
  for sub in CG Sound; do ln -s "$build/game/$sub" "$game/$sub"; done
  mkdir -p "$game/Scenario"
  "$build/tools/qmtool" pack-scenario "$src/playtests/$name.scenario.txt" "$game/Scenario/prolog0.tis"
  env "$@" "$build/tools/qmtool" playtest "$game" "$src/playtests/$name.pt" --shots "$out" > /dev/null 2>&1
}
for name in story_screen escape_corridor escape_keys; do
  run "$name" "$tmp/simd/$name" PIXMAN_DISABLE=
  run "$name" "$tmp/plain/$name" PIXMAN_DISABLE="fast mmx sse2 ssse3 avx2"
done
shots=0
for png in "$tmp"/simd/*/*.png; do
  other="$tmp/plain/${png#"$tmp"/simd/}"
  cmp -s "$png" "$other" || { echo "differs with pixman's plain path: ${png#"$tmp"/simd/}"; exit 1; }
  shots=$((shots + 1))
done
[ "$shots" -gt 0 ] || { echo "no screenshots were taken"; exit 1; }
echo "$shots screenshots identical on pixman's SIMD and plain paths"
