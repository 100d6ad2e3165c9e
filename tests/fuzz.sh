#!/usr/bin/env bash
# Fuzzing with libFuzzer: builds the targets with clang into build-fuzz/ and runs each one,
# seeded with the game's own files.
#   tests/fuzz.sh SECONDS      a campaign of SECONDS per target
#   tests/fuzz.sh --runs N     N runs per target (what ./test.sh does)
# A crash leaves its input as build-fuzz/crashes/TARGET/crash-*; make it a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time=60)
case "${1:-}" in
  --runs) limit=(-runs="${2:?runs}") ;;
  "") ;;
  *) limit=(-max_total_time="$1") ;;
esac
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DQM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_scenario fuzz_picture fuzz_savefile > /dev/null
game=build/game
seeds=build-fuzz/seeds
rm -rf "$seeds"
mkdir -p "$seeds/scenario" "$seeds/picture" "$seeds/savefile"
# Scenario seeds: our own scenarios as the engine holds them (code page 932, CR LF).
for txt in assets/scenario/*.txt tests/playtests/*.scenario.txt; do
  [ -e "$txt" ] || continue
  build/tools/qmtool pack-scenario "$txt" "$seeds/tmp.tis" 2>/dev/null || continue
  python3 - "$seeds/tmp.tis" "$seeds/scenario/$(basename "$txt" .txt)" <<'PY'
import sys
stored = open(sys.argv[1], 'rb').read()
plain = bytes((0xFE - b) & 0xFF for b in stored.split(b'\xff')[0])
open(sys.argv[2], 'wb').write(plain)
PY
done
rm -f "$seeds/tmp.tis"
# Picture seeds: a few of the shipped pictures, the small ones.
for tis in "$game"/CG/cursor.tis "$game"/CG/click.tis "$game"/CG/white.tis "$game"/CG/slg2-3.tis; do
  [ -e "$tis" ] && cp "$tis" "$seeds/picture/"
done
# Save seeds: the plain text of the saves our playtests wrote.
for sav in build/playtest-games/*/Data.sav; do
  [ -e "$sav" ] || continue
  python3 -c 'import sys; s = open(sys.argv[1], "rb").read(); open(sys.argv[2], "wb").write(bytes((b - 0x6B - i) & 0xFF for i, b in enumerate(s)))' \
    "$sav" "$seeds/savefile/$(basename "$(dirname "$sav")")"
done
# And the galleries they kept, as they are (the same target reads its bytes as one).
for gallery in build/playtest-games/*/Gallery.dat; do
  [ -e "$gallery" ] && cp "$gallery" "$seeds/savefile/gallery-$(basename "$(dirname "$gallery")")"
done
status=0
for target in fuzz_scenario fuzz_picture fuzz_savefile; do
  [ -x "build-fuzz/fuzz/$target" ] || continue
  kind=${target#fuzz_}
  corpus="build-fuzz/corpus/$kind"
  crashes="build-fuzz/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  work=$(mktemp -d)
  echo "fuzzing $kind (${limit[*]})"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/build-fuzz/fuzz/$target" \
        -artifact_prefix="$OLDPWD/$crashes/" -max_len=65536 -timeout=20 "${limit[@]}" \
        "$OLDPWD/$corpus" "$OLDPWD/$seeds/$kind" > "$OLDPWD/build-fuzz/$target.log" 2>&1); then
    echo "FAILED: $target (see build-fuzz/$target.log and $crashes)"
    tail -n 30 "build-fuzz/$target.log"
    status=1
  else
    grep -E "^#[0-9]+.*(DONE|pulse)" "build-fuzz/$target.log" | tail -n 1
  fi
  rm -rf "$work"
done
exit $status
