#!/bin/sh
# Builds the results-file fuzzer with clang and runs it: scripts/fuzz.sh [SECONDS] [extra libFuzzer flags]
# New corpus entries go to build-fuzz/corpus; crashing inputs to build-fuzz/artifacts. Keep a crash as
# a regression case by copying it into fuzz/regressions/ (the unit tests read every file there).
set -eu
seconds=${1:-60}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WALL_FUZZ_BUILD:-"$root/build-fuzz"}

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWALL_BUILD_FUZZ=ON -DWALL_BUILD_TESTS=OFF -DWALL_BUILD_BENCH=OFF -DWALL_BUILD_CLI=OFF
cmake --build "$build" -j4 --target ReadResults_fuzz results_seed_corpus

if [ -z "$(ls -A "$root/fuzz/corpus" 2>/dev/null)" ]; then
  "$build/fuzz/results_seed_corpus" "$root/fuzz/corpus"
fi
mkdir -p "$build/corpus" "$build/artifacts"
"$build/fuzz/ReadResults_fuzz" -max_total_time="$seconds" -artifact_prefix="$build/artifacts/" \
  -print_final_stats=1 "$@" "$build/corpus" "$root/fuzz/corpus" "$root/fuzz/regressions"
