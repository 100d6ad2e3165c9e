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
echo "playtest runner contract holds"
