#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same suite
# under AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --dev
jobs=$(nproc)

# BUILD_TESTING on: ./play.sh leaves it off in the same build folder.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
# The browser version, which the browser test plays.
tools/build_web.sh
ctest --test-dir build --output-on-failure -j 2
# The Debian package: its files, its dependencies and lintian.
tests/deb_test.sh build

# Sanitizers. Leak reports are off: fontconfig and the sound drivers keep allocations for the
# life of the process that LeakSanitizer cannot tell from ours.
# The pacing and real-window tests measure time, which the sanitizers stretch: they are left
# out by their whole names, so no other test whose name happens to hold a word of theirs goes too.
cmake -S . -B build-asan -DQM_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j 2 -E '^(pace\.real_loop|window\.xvfb|window\.scaling|window\.events)$'

# Fuzzing: each target for 5,000 runs or a minute, whichever ends first, from its seed corpus
# (tests/fuzz.sh SECONDS for a campaign).
tests/fuzz.sh --runs 5000

ctest --test-dir build --output-on-failure -j 2 -R 'playtest.smoke'
