#!/usr/bin/env bash
# Benchmark of several counters in one shop, run by hand (not by CI): 1, 2, 4 and 8 processes
# (or the counts given) each record SALES sales (default 300) at full speed through the ticket
# program's recording code, in a fresh shop in a temporary directory (TMPDIR, so point it at the
# disk to measure). Each line gives the sales recorded per second, the longest any counter waited
# for the step lock, and whether the books equal those of one counter making the same sales one
# after the other (the script fails if not).
#
#   scripts/bench_counters.sh [COUNTERS...]
#   SALES=300 BUILD_DIR=build-bench  (defaults)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build-bench}
sales=${SALES:-300}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 2 4 8)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRN_BUILD_TESTS=ON >/dev/null
cmake --build "$build" --target vrntkt_counters_bench -j8 >/dev/null
bench=$(find "$build" -name vrntkt_counters_bench -type f -perm -u+x | head -1)

for n in "${counts[@]}"; do
  "$bench" "$n" "$sales"
done
