#!/usr/bin/env bash
# The game data is made deterministically from its sources, and the picture scramble is its
# own inverse: rebuilding every picture and sound gives the same bytes as the build did.
set -euo pipefail
src=$1
build=$2
qmtool="$build/tools/qmtool"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for svg in "$src"/assets/pictures/*.svg; do
  name=$(basename "$svg" .svg)
  rsvg-convert --format=png -o "$tmp/$name.png" "$svg"
  "$qmtool" pack-image "$tmp/$name.png" "$tmp/$name.tis"
  cmp -s "$tmp/$name.tis" "$build/game/CG/$name.tis" || { echo "picture $name differs between builds"; status=1; }
  "$qmtool" pack-image "$tmp/$name.tis" "$tmp/$name.back.png"
  cmp -s "$tmp/$name.back.png" "$tmp/$name.png" || { echo "pack-image is not its own inverse on $name"; status=1; }
done
for recipe in "$src"/assets/sounds/*.txt; do
  name=$(basename "$recipe" .txt)
  "$qmtool" synth "$recipe" "$tmp/$name.wav"
  cmp -s "$tmp/$name.wav" "$build/game/Sound/$name.wav" || { echo "sound $name differs between builds"; status=1; }
done
[ $status = 0 ] && echo "pictures and sounds rebuild byte for byte"
exit $status
