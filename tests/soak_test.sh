#!/usr/bin/env bash
# 100,000 frames of random clicks over the shipped story: no crash, no sanitizer report,
# no memory growth (the runner checks resident memory after warm-up against the end).
set -euo pipefail
qmtool=$1
game=$2
frames=${3:-100000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The save file is the player's: wander in a copy of the game folder.
mkdir -p "$tmp/game"
for sub in CG Sound Scenario; do ln -s "$(cd "$game" && pwd)/$sub" "$tmp/game/$sub"; done
printf 'frames 2\nstory\nwander %s seed 7\n' "$frames" > "$tmp/soak.pt"
start=$(date +%s)
"$qmtool" playtest "$tmp/game" "$tmp/soak.pt" 2> "$tmp/err" || { tail -n 20 "$tmp/err"; exit 1; }
grep wander: "$tmp/err"
echo "soak of $frames frames took $(( $(date +%s) - start )) s"
