#!/usr/bin/env bash
# Builds the fuzz configuration (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs every fuzz target for a
# bounded number of executions, starting from a seed corpus made of the files
# of the end-to-end cases and of every input that once failed
# (tests/fuzz/regressions/<target>/).  A failing input is written to
# build-fuzz/findings/ and fails the script; add it to the regressions.
#
#   scripts/fuzz.sh                 bounded run (CI)
#   OSTREL_FUZZ_RUNS=100000 OSTREL_FUZZ_SEED=0 scripts/fuzz.sh   a longer, random one
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${OSTREL_FUZZ_RUNS:-600}
seed=${OSTREL_FUZZ_SEED:-1}
targets=(fuzz_rule_language fuzz_sql fuzz_planning fuzz_diagnosis fuzz_whole_run)

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f build-fuzz/CMakeCache.txt ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DOSTREL_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=Debug >/dev/null
else
  cmake -S . -B build-fuzz >/dev/null
fi
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 tests/fuzz/seed_corpus.py tests/e2e/cases tests/fuzz/regressions "$work/seeds"
mkdir -p build-fuzz/findings
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  mkdir -p "$work/corpus/$target" "$work/seeds/$target"
  log="build-fuzz/findings/$target.log"
  if build-fuzz/tests/fuzz/$target -runs="$runs" -seed="$seed" -max_len=4096 -timeout=120 \
       -rss_limit_mb=4096 -artifact_prefix="build-fuzz/findings/$target-" \
       "$work/corpus/$target" "$work/seeds/$target" >"$log" 2>&1; then
    echo "$target: $(grep -o 'Done [0-9]* runs' "$log" | tail -1) $(grep -o 'cov: [0-9]*' "$log" | tail -1), no finding"
  else
    echo "$target: FAILED, see $log"
    tail -40 "$log"
    status=1
  fi
done
exit $status
