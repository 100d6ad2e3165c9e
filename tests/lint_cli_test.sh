#!/usr/bin/env bash
# qmtool lint as a scenario writer meets it: file:line: messages, status 1 on an error, 0 on
# warnings only, 2 for a file it cannot read; a packed scenario reads the same as its source.
set -uo pipefail
qmtool=$1
game=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
printf '*start\nあ[l]\n[jump 0 target="*nowhere"][ct]\n' > "$tmp/bad.txt"
"$qmtool" lint "$tmp/bad.txt" > "$tmp/out"; [ $? = 1 ] || fail "an error exits 1"
grep -q "^$tmp/bad.txt:3: error: no label \*nowhere" "$tmp/out" || fail "file:line: message ($(cat "$tmp/out"))"
"$qmtool" pack-scenario "$tmp/bad.txt" "$tmp/bad.tis" || fail "pack"
"$qmtool" lint "$tmp/bad.tis" > "$tmp/out"
grep -q ":3: error: no label" "$tmp/out" || fail "packed scenario reads the same"
printf 'あabc[l][ct]\n' > "$tmp/warn.txt"
"$qmtool" lint "$tmp/warn.txt" --game "$game" > "$tmp/out"; [ $? = 0 ] || fail "warnings alone exit 0"
grep -q "warning: single-byte" "$tmp/out" || fail "the warning is printed"
"$qmtool" lint "$tmp/none.txt" 2>/dev/null; [ $? = 2 ] || fail "unreadable exits 2"
echo "lint command contract holds"
