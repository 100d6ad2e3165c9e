#!/usr/bin/env bash
# The playtest runner's own contract: exit 0 when every command holds, 1 naming the failed
# line, 2 for a script it cannot read; a trace line per frame; shots only where asked.
set -uo pipefail
qmtool=$1
game=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

printf 'clock 5000\nframes 3   # title\nshot a\nexpect mode 101\nexpect not mode 111\nkey ESCAPE\nexpect mode 7\n' > "$tmp/ok.pt"
"$qmtool" playtest "$game" "$tmp/ok.pt" --trace "$tmp/ok.jsonl" --shots "$tmp" || fail "good script"
[ "$(wc -l < "$tmp/ok.jsonl")" = 3 ] || fail "one trace line per frame"
grep -q '"frame":2,"time":5033,' "$tmp/ok.jsonl" || fail "virtual clock: frame 2 at 5000 + floor(2000/60)"
[ -s "$tmp/a.png" ] || fail "shot written"

printf 'frames 2\nexpect mode 111\nframes 1\n' > "$tmp/bad.pt"
"$qmtool" playtest "$game" "$tmp/bad.pt" 2> "$tmp/err"
[ $? = 1 ] || fail "failed expectation exits 1"
grep -q 'bad.pt:2:' "$tmp/err" || fail "names the failed line"

printf 'frames 1\nuntil mode 111 max 5\n' > "$tmp/until.pt"
"$qmtool" playtest "$game" "$tmp/until.pt" 2> "$tmp/err"
[ $? = 1 ] || fail "until gives up after max frames"

printf 'frames 1\njump 3\n' > "$tmp/unknown.pt"
"$qmtool" playtest "$game" "$tmp/unknown.pt" 2> "$tmp/err"
[ $? = 2 ] || fail "unknown command exits 2"
grep -q 'unknown.pt:2:' "$tmp/err" || fail "names the unreadable line"
"$qmtool" playtest "$game" "$tmp/missing.pt" 2>/dev/null
[ $? = 2 ] || fail "missing script exits 2"

printf 'frames 1\nexpect text "x"\nexpect not playing 3\nexpect music -1\nexpect not box "none"\nexpect not var e.1 5\nexpect title-state 0\n' > "$tmp/conds.pt"
"$qmtool" playtest "$game" "$tmp/conds.pt" 2> "$tmp/err"
[ $? = 1 ] && grep -q 'conds.pt:2:' "$tmp/err" || fail "every condition parses; text fails on an empty page"
# repeat N COMMAND runs the command N times; include FILE reads FILE beside the including
# script, and a failure names the file and line it comes from.
printf 'frames 1\nrepeat 3 frames 2  # six frames\nrepeat 2 click 10 20\n' > "$tmp/repeat.pt"
"$qmtool" playtest "$game" "$tmp/repeat.pt" --trace "$tmp/repeat.jsonl" || fail "repeat"
[ "$(wc -l < "$tmp/repeat.jsonl")" = 11 ] || fail "repeat runs the command N times"
mkdir -p "$tmp/parts"
printf 'frames 1\ninclude parts/a.inc\nframes 1\n' > "$tmp/main.pt"
printf 'frames 2\n\ninclude "b.inc"\n' > "$tmp/parts/a.inc"
printf 'expect mode 101\nexpect mode 111\n' > "$tmp/parts/b.inc"
(cd / && "$qmtool" playtest "$game" "$tmp/main.pt" --trace "$tmp/main.jsonl") 2> "$tmp/err"
[ $? = 1 ] || fail "a failure in an included script exits 1"
grep -q 'parts/b.inc:2: expectation' "$tmp/err" || fail "names the included file and line: $(cat "$tmp/err")"
[ "$(wc -l < "$tmp/main.jsonl")" = 3 ] || fail "included commands run in place"
# Scripts that cannot be read: exit 2 naming the line, before any frame runs.
while IFS='|' read -r script where; do
  printf "$script" > "$tmp/parts/bad.inc"
  printf 'frames 1\ninclude parts/bad.inc\n' > "$tmp/outer.pt"
  "$qmtool" playtest "$game" "$tmp/outer.pt" 2> "$tmp/err"
  [ $? = 2 ] || fail "'$script' exits 2"
  grep -q "$where" "$tmp/err" || fail "'$script' names $where: $(cat "$tmp/err")"
done <<'CASES'
frames 1\nrepeat 0 frames 1\n|bad.inc:2: 'repeat' needs a count
repeat 2 clock 5\n|bad.inc:1: 'repeat' cannot repeat 'clock'
repeat 2 include bad.inc\n|bad.inc:1: 'repeat' cannot repeat 'include'
repeat 2 jump\n|bad.inc:1: unknown command 'jump'
include bad.inc\n|bad.inc:1: .*bad.inc is already being read
include ../outer.pt\n|bad.inc:1: .*/outer.pt is already being read
include none.inc\n|none.inc: cannot read the script
include\n|bad.inc:1: 'include' needs a FILE
CASES
for i in $(seq 0 9); do printf 'include d%d.inc\n' $((i + 1)) > "$tmp/parts/d$i.inc"; done
printf 'frames 1\n' > "$tmp/parts/d10.inc"
"$qmtool" playtest "$game" "$tmp/parts/d0.inc" 2> "$tmp/err"
[ $? = 2 ] && grep -q 'd7.inc:1: includes nest deeper than 8' "$tmp/err" || fail "includes nest at most 8 deep: $(cat "$tmp/err")"
# A scripted run keeps its settings in the folder it plays (or the one it is given), never in
# the player's: pressing A there leaves the player's settings.ini as it was.
mkdir -p "$tmp/player/quellmark" "$tmp/g" "$tmp/given"
printf 'auto = 0\n' > "$tmp/player/quellmark/settings.ini"
for sub in CG Sound Scenario; do ln -s "$(cd "$game" && pwd)/$sub" "$tmp/g/$sub"; done
printf 'story\nframes 3\nkey A\n' > "$tmp/auto.pt"
XDG_CONFIG_HOME="$tmp/player" "$qmtool" playtest "$tmp/g" "$tmp/auto.pt" || fail "auto script"
XDG_CONFIG_HOME="$tmp/player" "$qmtool" playtest "$tmp/g" "$tmp/auto.pt" --settings "$tmp/given" || fail "auto script"
[ "$(cat "$tmp/player/quellmark/settings.ini")" = "auto = 0" ] || fail "the player's settings changed: $(cat "$tmp/player/quellmark/settings.ini")"
grep -q '^auto = 1' "$tmp/g/config/quellmark/settings.ini" || fail "the run's settings are not in its game folder"
grep -q '^auto = 1' "$tmp/given/settings.ini" || fail "the run's settings are not in the folder given"
echo "playtest runner contract holds"
