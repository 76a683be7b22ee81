#!/usr/bin/env bash
# Builds the release and the checked (assertions, AddressSanitizer,
# UndefinedBehaviorSanitizer) configurations and runs every test against both,
# then every fuzz target for a bounded number of executions (scripts/fuzz.sh).
#
#   scripts/test.sh          the checked build runs the first seeds of its
#                            longest random tests (the release build all)
#   scripts/test.sh --long   the checked build runs every seed too
set -euo pipefail
cd "$(dirname "$0")/.."
long=OFF
for arg in "$@"; do
  case $arg in
    --long) long=ON ;;
    *) echo "usage: scripts/test.sh [--long]" >&2; exit 2 ;;
  esac
done
scripts/ensure-tools.sh
echo "== release build"
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DOSTREL_LONG_TESTS=$long
echo "== checked build"
scripts/build.sh build-checked -DOSTREL_CHECKED=ON -DOSTREL_LONG_TESTS=$long
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "== tests, checked build"
(cd build-checked && ctest --output-on-failure -j "$(nproc)")
echo "== tests, release build"
(cd build && ctest --output-on-failure -j "$(nproc)")
echo "== fuzz targets, bounded runs"
bash scripts/fuzz.sh
