#!/usr/bin/env bash
# Runs one playtest script against the built game. When the script has a scenario of its own
# (NAME.scenario.txt beside NAME.pt), it plays in a copy of the game folder holding that
# scenario instead of the shipped one. Screenshots go to build/shots/NAME/.
set -euo pipefail
build=$1
script=$2
name=$(basename "$script" .pt)
dir=$(dirname "$script")
game="$build/game"
if [ -f "$dir/$name.scenario.txt" ]; then
  game="$build/playtest-games/$name"
  rm -rf "$game"
  mkdir -p "$game/Scenario"
  for sub in CG Sound; do ln -s "$build/game/$sub" "$game/$sub"; done
  "$build/tools/qmtool" pack-scenario "$dir/$name.scenario.txt" "$game/Scenario/prolog0.tis"
fi
shots="$build/shots/$name"
rm -rf "$shots"
mkdir -p "$shots"
"$build/tools/qmtool" playtest "$game" "$script" --shots "$shots" --trace "$shots/trace.jsonl"
# Every screenshot is a whole 800 x 600 picture.
for png in "$shots"/*.png; do
  [ -e "$png" ] || continue
  size=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ')
  if [ "$size" != " 0 0 3 32 0 0 2 88" ]; then
    echo "$png is not 800 x 600" >&2
    exit 1
  fi
done
