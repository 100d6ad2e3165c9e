#!/usr/bin/env bash
# Builds the Debian package from a finished build, checks what it holds and what it depends
# on, and runs lintian on it: errors fail, warnings are shown.
set -uo pipefail
build=$(cd "$1" && pwd)
deb=$build/quellmark_0.9.1_amd64.deb
rm -f "$deb"
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log"; echo "cpack failed"; exit 1; }
[ -f "$deb" ] || { echo "cpack made no $(basename "$deb")"; ls "$build"/*.deb; exit 1; }
status=0
files=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for want in /usr/games/quellmark \
    /usr/share/quellmark/Scenario/prolog0.tis \
    /usr/share/applications/org.quellmark.Quellmark.desktop \
    /usr/share/metainfo/org.quellmark.Quellmark.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/quellmark.svg \
    /usr/share/icons/hicolor/{48x48,64x64,128x128,256x256}/apps/quellmark.png \
    /usr/share/man/man6/quellmark.6.gz \
    /usr/share/doc/quellmark/copyright /usr/share/doc/quellmark/changelog.gz; do
  grep -qxF "$want" <<<"$files" || { echo "missing: $want"; status=1; }
done
# Every picture and sound the build made, and nothing outside the game's own places.
for sub in CG Sound; do
  built=$(ls "$build/game/$sub" | wc -l)
  packed=$(grep -c "^/usr/share/quellmark/$sub/." <<<"$files")
  [ "$built" = "$packed" ] || { echo "$sub: $packed files packed, $built built"; status=1; }
done
stray=$(grep -v -E '^/usr/(games|share/(quellmark|applications|metainfo|icons/hicolor|man/man6|doc/quellmark))?(/|$)' <<<"$files" \
  | grep -v -E '^/(usr/|usr/share/|usr/share/icons/|usr/share/man/|usr/share/doc/)?$')
[ -z "$stray" ] || { echo "unexpected: $stray"; status=1; }
grep -qi 'Data\.sav' <<<"$files" && { echo "a save file is packed"; status=1; }
depends=$(dpkg-deb -f "$deb" Depends)
for want in libc6 libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 \
    fonts-ipafont-gothic fonts-ipafont-mincho; do
  grep -q "\b$want\b" <<<"$depends" || { echo "Depends lacks $want: $depends"; status=1; }
done
# Unpacked, the program in /usr/games still finds its data in /usr/share/quellmark.
root=$(mktemp -d)
dpkg-deb -x "$deb" "$root"
err=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$root/home" XDG_DATA_HOME="$root/data" \
  QUELLMARK_NO_DIALOGS=1 SDL_AUDIODRIVER=dummy timeout 3 "$root/usr/games/quellmark" 2>&1 >/dev/null)
grep -q "game data is missing" <<<"$err" && { echo "the packaged program does not find its data: $err"; status=1; }
rm -rf "$root"
echo "$files" > "$build/deb-files.txt"
# lintian's exit status counts warnings too; only errors fail here.
lintian --allow-root --fail-on error --display-info "$deb" > "$build/lintian.txt" 2>&1 || status=1
cat "$build/lintian.txt"
[ "$status" = 0 ] && echo "$(basename "$deb"): $(wc -l <<<"$files") entries, lintian without errors"
exit $status
