#!/usr/bin/env bash
# Makes the seed corpus the fuzz targets start from (fuzz/corpus/TARGET/, kept in the
# repository, with fuzz/savefile.dict, the words of a save line) out of real inputs: the saves the playtests write, the shipped story, pictures
# and sounds, and settings files as the game writes them and as players edit them.
#   fuzz/make_corpus.sh [BUILD]     BUILD: a normal build with the game built (default build)
# Run it again when the shipped data changes; the files it makes are the same every time.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
game=$build/game
[ -d "$game/Scenario" ] && [ -x "$build/tools/qmtool" ] || { echo "build the game first ($build)" >&2; exit 2; }
# The playtests that save, for their Data.sav.
ctest --test-dir "$build" -R '^playtest\.(story_save_load|story_save_points|story_save_points_late|flow_round_trip|clock_wrap)$' > /dev/null
out=fuzz/corpus
rm -rf "$out"
mkdir -p "$out"/{scenario,picture,savefile,settings,sound}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Scenarios: the shipped story and the playtests' own, as the engine holds them (code page
# 932, CR LF, unscrambled).
for txt in assets/scenario/*.txt tests/playtests/*.scenario.txt; do
  "$build/tools/qmtool" pack-scenario "$txt" "$tmp/s.tis" 2>/dev/null || continue
  python3 - "$tmp/s.tis" "$out/scenario/$(basename "$txt" .txt)" <<'PY'
import sys
stored = open(sys.argv[1], 'rb').read()
open(sys.argv[2], 'wb').write(bytes((0xFE - b) & 0xFF for b in stored.split(b'\xff')[0]))
PY
done

# Pictures: the shipped ones small enough to mutate quickly, as stored, and the broken ones
# that once hung the reader.
python3 - "$game/CG" "$out/picture" <<'PY'
import glob, hashlib, os, shutil, sys
src, out = sys.argv[1:3]
for path in sorted(glob.glob(os.path.join(src, '*.tis'))):
    if os.path.getsize(path) > 40 * 1024:
        continue
    name = os.path.basename(path)
    if not name.isascii():  # file names in the repository stay ASCII
        name = 'cg-' + hashlib.md5(name.encode()).hexdigest()[:8] + '.tis'
    shutil.copy(path, os.path.join(out, name))
PY
cp tests/data/picture-*.tis "$out/picture/"

# Save files, as plain text (the target scrambles them): the playtests' saves, then one save
# at each label of the shipped story, then the odd shapes a file can take.
python3 - "$build" "$out/savefile" assets/scenario/prolog0.txt <<'PY'
import glob, os, re, sys
build, out, story = sys.argv[1:4]
DATE = b'2026/01/02 03:04'

def unscramble(b):
    return bytes((x - 0x6B - i) & 0xFF for i, x in enumerate(b))

def save(header, slots):
    data = bytearray(896)
    data[0:len(header)] = header
    for k, line in enumerate(slots):
        data[128 + 256 * k:128 + 256 * k + len(line)] = line
    return bytes(data)

reset = b'0,' * 52
for sav in sorted(glob.glob(os.path.join(build, 'playtest-games', '*', 'Data.sav'))):
    plain = re.sub(rb'\d{4}/\d\d/\d\d \d\d:\d\d', DATE, unscramble(open(sav, 'rb').read()))
    open(os.path.join(out, 'playtest-' + os.path.basename(os.path.dirname(sav))), 'wb').write(plain)

labels = [m.group(1) for m in re.finditer(r'^\*([^|\r\n]+)', open(story, encoding='utf-8').read(), re.M)]
layouts = [b'0', b'1,0,200,0', b'2,0,67,0,2,333,0', b'3,0,67,0,3,333,0,4,800,0']
for i, label in enumerate(labels):
    line = b'1,0,%s,%d,%s,%d,%s,%d,%d,%d,%d,%d,%d,%d,%d,' % (
        label.encode('cp932'), 1 + i % 14, layouts[i % 4], i % 3, DATE, i % 5, i % 2, 0, 0, 0, 0, 0, 1)
    slots = [reset] * 3
    slots[i % 3] = line
    header = b'%d,' % (i % 2) + b'%d,%d,%d,' % (i % 2, 0, i % 3 == 0) + b'0,' * 22
    open(os.path.join(out, 'label-%02d' % i), 'wb').write(save(header, slots))

full = b'1,0,ch5,49,10,' + b''.join(b'%d,%d,%d,' % (c, c * 60, c % 3) for c in range(10)) + b'2,' + DATE + b',3,1,1,1,1,1,1,1,'
odd = {
    'reset': save(reset, [reset] * 3),
    'endings': save(b'1,1,1,1,' + b'1,' * 22, [reset] * 3),
    'ten-layers': save(reset, [full, reset, reset]),
    'twelve-layers': save(reset, [reset, b'1,0,ch2,3,12,' + b'12,0,0,' * 12 + b'1,' + DATE + b',0,0,0,0,0,0,0,0,', reset]),
    'short-line': save(reset, [b'1,0,lamp,1', reset, reset]),
    'no-label': save(reset, [b'1,0,,1,0,0,' + DATE + b',0,0,0,0,0,0,0,0,', reset, reset]),
    'unknown-label': save(reset, [reset, reset, b'1,0,nowhere,2,0,1,' + DATE + b',0,0,0,0,0,0,0,0,']),
    'big-numbers': save(b'2147483647,' * 10, [b'1,2147483647,keys,-2147483648,2147483647,' + b'12,2147483647,-2147483648,' * 3
                                             + b'95,' + DATE + b',-1,-1,-1,-1,-1,-1,-1,-1,', reset, reset]),
    'all-slots': save(reset, [full, full.replace(b'ch5', b'keys'), full.replace(b'ch5', b'endB')]),
    'short-file': save(reset, [full, reset, reset])[:700],
}
for name, data in odd.items():
    open(os.path.join(out, name), 'wb').write(data)

# The words a save line is made of, for the fuzzer to put in: the story's labels and the
# numbers at the edges of a field.
words = [label.encode('cp932') for label in labels] + [b'2147483647', b'-2147483648', b'4294967295', b'-1', b'1,0,']
with open(os.path.join(os.path.dirname(out), '..', 'savefile.dict'), 'w') as d:
    d.write('# Made by fuzz/make_corpus.sh: the shipped story\'s labels and numbers at the edges of a field.\n')
    for w in words:
        d.write('"' + ''.join(chr(c) if 32 <= c < 127 and c not in b'"\\' else '\\x%02X' % c for c in w) + '"\n')
PY

# Settings: as the game writes them and as a player might leave them.
s=$out/settings
printf 'fullscreen = 1\nwindow_width = 1600\nwindow_height = 1200\nauto = 1\n' > "$s/game"
printf 'auto = 0\n' > "$s/auto-off"
printf 'fullscreen = 0\n' > "$s/windowed"
printf '# mine\nfullscreen = 1\nauto = 1\nodd line\nauto = 5\nwidth=1600' > "$s/edited"
printf 'auto = 1\r\nfullscreen = 1\r\nwindow_width = 2400\r\nwindow_height = 1800\r\n' > "$s/crlf"
printf '\xef\xbb\xbfauto = 1\n' > "$s/bom"
printf '; comment\n\n   \t\nauto=1\n  fullscreen=  1  \n' > "$s/spaces"
printf 'auto = 1\nauto = 0\nauto = 1\n' > "$s/twins"
printf 'window_width = -800\nwindow_height = 99999999999\nfullscreen = 1x\n' > "$s/bad-numbers"
printf 'auto = 1 = 2\n= 1\nauto\n' > "$s/garbled"
printf 'window_width = 400\nwindow_height = 300\n' > "$s/small-window"
printf 'auto = 1\nfullscreen = 1\nvolume = 3\nx.y-z = 4\n' > "$s/unknown-keys"
printf 'fullscreen = 1\rauto = 1\r' > "$s/cr-only"
: > "$s/empty"

# Sounds: the start of each shipped sound as a whole small WAV, and a few other shapes of
# WAV made from the same samples (8-bit, stereo, another rate).
python3 - "$game/Sound" "$out/sound" <<'PY'
import glob, os, sys, wave
src, out = sys.argv[1:3]
for path in sorted(glob.glob(os.path.join(src, '*.wav'))):
    name = os.path.basename(path)
    with wave.open(path) as w:
        params = w.getparams()
        frames = w.readframes(min(w.getnframes(), 1500))
    with wave.open(os.path.join(out, name), 'wb') as o:
        o.setparams(params)
        o.writeframes(frames)
with wave.open(os.path.join(src, 'click.wav')) as w:
    rate, frames = w.getframerate(), w.readframes(1500)
samples = [int.from_bytes(frames[i:i + 2], 'little', signed=True) for i in range(0, len(frames), 2)]
shapes = {
    'u8-mono.wav': (1, 1, rate, bytes((s >> 8) + 128 for s in samples)),
    's16-stereo.wav': (2, 2, rate, b''.join(s.to_bytes(2, 'little', signed=True) * 2 for s in samples)),
    's16-22050.wav': (1, 2, 22050, b''.join(s.to_bytes(2, 'little', signed=True) for s in samples[::2])),
    'empty.wav': (1, 2, rate, b''),
}
for name, (channels, width, r, data) in shapes.items():
    with wave.open(os.path.join(out, name), 'wb') as o:
        o.setnchannels(channels)
        o.setsampwidth(width)
        o.setframerate(r)
        o.writeframes(data)
PY

for d in "$out"/*/; do echo "$(basename "$d"): $(ls "$d" | wc -l) files, $(du -sk "$d" | cut -f1) KiB"; done
