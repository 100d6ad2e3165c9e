#!/usr/bin/env bash
# The files that make the game a desktop program: the desktop entry and the AppStream
# metadata pass their validators, the manual page formats without warnings, and each icon
# drawn from the SVG has the size its folder names.
set -uo pipefail
dist=$1   # the source's dist/
built=$2  # the build's dist/
status=0
desktop-file-validate "$dist"/*.desktop || status=1
appstreamcli validate --no-net "$dist"/*.metainfo.xml || status=1
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$dist/quellmark.6" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "manual page: $warnings"; status=1; }
# The entry and the metadata name each other and the icon that is installed.
id=$(basename "$dist"/*.desktop .desktop)
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$dist/$id.metainfo.xml" \
  || { echo "the metadata does not launch $id.desktop"; status=1; }
grep -q "^Icon=quellmark$" "$dist/$id.desktop" || { echo "the entry names another icon"; status=1; }
for size in 48 64 128 256; do
  png=$built/icons/${size}x${size}/quellmark.png
  got=$(od -An -tu1 -j16 -N8 "$png" 2>/dev/null | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$got" = "${size}x${size}" ] || { echo "$png is ${got:-missing}"; status=1; }
done
[ "$status" = 0 ] && echo "desktop entry, metadata, manual page and icons are valid"
exit $status
