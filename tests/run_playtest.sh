#!/usr/bin/env bash
# Runs one playtest script against the built game, in a folder of its own that links the
# built pictures, sounds and story. When the script has a scenario of its own
# (NAME.scenario.txt beside NAME.pt), that scenario replaces the shipped one; a NAME.settings.ini
# is its settings file at the start. Screenshots go to build/shots/NAME/.
set -euo pipefail
build=$1
script=$2
name=$(basename "$script" .pt)
dir=$(dirname "$script")
# Every playtest plays in a folder of its own, so none sees another's save file.
game="$build/playtest-games/$name"
rm -rf "$game"
mkdir -p "$game"
for sub in CG Sound; do ln -s "$build/game/$sub" "$game/$sub"; done
if [ -f "$dir/$name.scenario.txt" ]; then
  mkdir -p "$game/Scenario"
  "$build/tools/qmtool" pack-scenario "$dir/$name.scenario.txt" "$game/Scenario/prolog0.tis"
else
  ln -s "$build/game/Scenario" "$game/Scenario"
fi
# The runner keeps the run's settings (auto-advance, fullscreen) in the game's folder itself;
# a NAME.settings.ini beside the script is the settings file the run starts with.
if [ -f "$dir/$name.settings.ini" ]; then
  mkdir -p "$game/config/quellmark"
  cp "$dir/$name.settings.ini" "$game/config/quellmark/settings.ini"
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
