#!/bin/sh
# Contact sheet of the game's pictures: every picture tiled with its name and
# pixel size underneath, for a quick look at the whole set.
#
#   assets/contact_sheet.sh OUT.png            render assets/pictures/*.svg
#   assets/contact_sheet.sh OUT.png DIR        use DIR instead: a game folder
#                                              (DIR/CG/*.tis), a folder of .tis
#                                              files, or a folder of .png files
#
# Needs rsvg-convert (librsvg2-bin) for SVGs and montage (ImageMagick).
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUT.png [GAME_OR_PNG_DIR]" >&2
    exit 2
fi
out=$1
src=${2:-}

if ! command -v montage >/dev/null 2>&1; then
    echo "$0: montage not found; install ImageMagick (apt-get install -y imagemagick)" >&2
    exit 1
fi

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# A .tis picture is a PNG whose first 1075 bytes are bit-inverted; the same
# transform turns it back (qmtool pack-image is its own inverse).
qmtool=${QMTOOL:-$here/../build/tools/qmtool}
untis() {
    "$qmtool" pack-image "$1" "$2"
}

found=0
if [ -z "$src" ]; then
    command -v rsvg-convert >/dev/null 2>&1 || { echo "$0: rsvg-convert not found (librsvg2-bin)" >&2; exit 1; }
    for svg in "$here"/pictures/*.svg; do
        [ -e "$svg" ] || continue
        name=$(basename "$svg" .svg)
        rsvg-convert --format=png -o "$work/$name.png" "$svg"
        found=$((found + 1))
    done
else
    [ -d "$src" ] || { echo "$0: $src is not a directory" >&2; exit 2; }
    [ -d "$src/CG" ] && src=$src/CG
    for f in "$src"/*.tis "$src"/*.png; do
        [ -e "$f" ] || continue
        case $f in
            *.tis) untis "$f" "$work/$(basename "$f" .tis).png" ;;
            *.png) cp "$f" "$work/" ;;
        esac
        found=$((found + 1))
    done
fi

if [ "$found" -eq 0 ]; then
    echo "$0: no pictures found" >&2
    exit 1
fi

# Labels hold Japanese names, so hand montage a font that has them.
font=$(fc-match -f '%{file}' 'IPAGothic' 2>/dev/null || true)
set -- -label '%t\n%wx%h' -pointsize 12 -fill '#e8e8e8' \
    -background '#3a3a3a' -geometry '240x180>+10+10' -tile 6x
[ -n "$font" ] && set -- "$@" -font "$font"

# The glob comes back sorted, so the sheet is stable from run to run.
# (Files go on the command line: the stock ImageMagick policy refuses @lists.)
montage "$@" "$work"/*.png "$out"
echo "$out: $found pictures"
