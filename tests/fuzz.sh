#!/usr/bin/env bash
# Fuzzing with libFuzzer: builds the targets with clang into build-fuzz/ and runs each one,
# starting from the seed corpus kept in fuzz/corpus/TARGET/ (and the words in fuzz/TARGET.dict)
# and the corpus earlier runs grew in build-fuzz/corpus/TARGET/.
#   tests/fuzz.sh SECONDS [TARGET...]    a campaign of SECONDS per target; it goes on past a
#                                        finding to count them all
#   tests/fuzz.sh --runs N [TARGET...]   N runs per target, at most a minute each, stopping
#                                        at the first finding (what ./test.sh does)
# Targets: scenario picture savefile settings sound (all when none is named). The save-file
# target plays the built game's data, so the normal build (build/) is made first when its
# game folder is missing.
# Prints a table of runs, coverage and findings per target (Markdown, to paste into a note)
# and one line per distinct finding; the status is 1 when anything was found. Each finding's
# input is in build-fuzz/crashes/TARGET/; make it a regression case (tests/data/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
mode=campaign
seconds=60
runs=0
case "${1:-}" in
  --runs) mode=runs; runs="${2:?runs}"; shift 2 ;;
  "") ;;
  *) seconds="$1"; shift ;;
esac
all=(scenario picture savefile settings sound)
targets=("${@:-${all[@]}}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "unknown target: $t (${all[*]})" >&2; exit 2; }
done

# The longest input each target is given: a save file is 896 bytes, a settings file a few lines.
declare -A max_len=([scenario]=65536 [picture]=65536 [savefile]=1024 [settings]=4096 [sound]=65536)

if [ ! -d build/game/Scenario ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build -j "$(nproc)" > /dev/null
fi
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DQM_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}" > /dev/null

export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
export QUELLMARK_FUZZ_GAME="$root/build/game"
status=0
table=("| target | seconds | runs | runs/s | coverage (edges) | features | corpus | findings |"
       "|---|---:|---:|---:|---:|---:|---:|---:|")
declare -A found=() example=()
for t in "${targets[@]}"; do
  bin="$root/build-fuzz/fuzz/fuzz_$t"
  corpus="$root/build-fuzz/corpus/$t"
  crashes="$root/build-fuzz/crashes/fuzz_$t"
  log="$root/build-fuzz/fuzz_$t.log"
  mkdir -p "$corpus" "$crashes"
  # The target works in a folder of its own (its game copy, its files), removed afterwards.
  work=$(mktemp -d)
  touch "$work/start"
  common=(-artifact_prefix="$crashes/" -max_len="${max_len[$t]}" -timeout=20 -detect_leaks=0 -close_fd_mask=1)
  # The words of the target's format, where it has a list of them.
  [ -f "fuzz/$t.dict" ] && common+=(-dict="$root/fuzz/$t.dict")
  : > "$log"
  t0=$(date +%s)
  n=0
  if [ "$mode" = runs ]; then
    echo "fuzzing $t ($runs runs, at most 60 s)"
    (cd "$work" && TMPDIR="$work" "$bin" "${common[@]}" -runs="$runs" -max_total_time=60 \
       "$corpus" "$root/fuzz/corpus/$t" > "$work/round.log" 2>&1) || true
    cat "$work/round.log" >> "$log"
    n=$(grep -oE '^#[0-9]+' "$work/round.log" | tail -n 1 | tr -d '#' || true)
  else
    # A finding ends libFuzzer's run: it starts again on the corpus grown so far until the
    # time is up, unless an input of the corpus itself fails at once.
    echo "fuzzing $t ($seconds s)"
    while left=$(( t0 + seconds - $(date +%s) )); [ "$left" -gt 0 ]; do
      rc=0
      (cd "$work" && TMPDIR="$work" "$bin" "${common[@]}" -max_total_time="$left" \
         "$corpus" "$root/fuzz/corpus/$t" > "$work/round.log" 2>&1) || rc=$?
      cat "$work/round.log" >> "$log"
      r=$(grep -oE '^#[0-9]+' "$work/round.log" | tail -n 1 | tr -d '#' || true)
      n=$(( n + ${r:-0} ))
      [ "$rc" -ne 0 ] && grep -qE '^#[0-9]+[[:space:]]+INITED' "$work/round.log" || break
    done
  fi
  elapsed=$(( $(date +%s) - t0 ))
  # Runs as libFuzzer counted them; coverage measured the same way in either mode: the grown
  # corpus run once through the target.
  n=${n:-0}
  cov=$(cd "$work" && TMPDIR="$work" "$bin" -runs=0 -detect_leaks=0 -close_fd_mask=1 -max_len="${max_len[$t]}" \
        "$corpus" "$root/fuzz/corpus/$t" 2>&1 | grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' | tail -n 1 || true)
  edges=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<< "$cov")
  features=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<< "$cov")
  files=$(find "$corpus" -type f | wc -l)
  # Findings: the inputs this run left, each run again alone to name what it does.
  mapfile -t new < <(find "$crashes" -type f -newer "$work/start" | sort)
  for f in "${new[@]}"; do
    again=$(cd "$work" && TMPDIR="$work" timeout 60 "$bin" -detect_leaks=0 -close_fd_mask=1 -timeout=20 "$f" 2>&1 || true)
    what=$(grep -m1 -E '^SUMMARY: |^fuzz_[a-z]+: |ERROR: libFuzzer: (timeout|out-of-memory)' <<< "$again" ||
           echo "did not fail again")
    key="$t: ${what#SUMMARY: }"
    found[$key]=$(( ${found[$key]:-0} + 1 ))
    example[$key]=${example[$key]:-$f}
  done
  table+=("| $t | $elapsed | $n | $(( n / (elapsed > 0 ? elapsed : 1) )) | ${edges:-?} | ${features:-?} | $files | ${#new[@]} |")
  if [ ${#new[@]} -gt 0 ] || ! grep -qE '^Done [0-9]+ runs' "$work/round.log"; then
    echo "FAILED: $t (see $log and $crashes)"
    grep -v '^File: ' "$log" | tail -n 30
    status=1
  fi
  rm -rf "$work"
done
echo
printf '%s\n' "${table[@]}"
if [ ${#found[@]} -gt 0 ]; then
  echo
  echo "Distinct findings (inputs that found each, one of them):"
  for key in "${!found[@]}"; do
    echo "- $key -- ${found[$key]} input(s), e.g. ${example[$key]#$root/}"
  done | sort
fi
exit $status
