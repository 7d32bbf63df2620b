#!/usr/bin/env bash
# Benchmark of the history commands, run by hand (not by CI): generates a shop whose VRN.HST
# holds TICKETS ticket records (default 1,000,000, about 1.1 GB) written by the ticket program's
# own record writer, then times a search by ticket number, by client and by a date range, and
# the two CSV exports, each RUNS times, with the elapsed time and peak memory of each run from
# /usr/bin/time -v, and reading the file once with cat for scale. The history is read from the
# page cache after the first pass.
#
#   scripts/bench_history.sh [TICKETS]
#   RUNS=3 BUILD_DIR=build-bench BENCH_DIR=/tmp/somewhere  (defaults)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

tickets=${1:-1000000}
runs=${RUNS:-3}
build=${BUILD_DIR:-build-bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target VRN vrn_genhistory -j"$(nproc)" >/dev/null
vrn="$root/$build/bin/VRN"
gen=$(find "$root/$build" -name vrn_genhistory -type f -perm -u+x | head -1)

dir=${BENCH_DIR:-$(mktemp -d /tmp/vrn-history-bench.XXXXXX)}
mkdir -p "$dir"
cd "$dir"
[ -f VRN.CMP ] || "$vrn" init >/dev/null
if [ ! -f VRN.HST ] || [ "${REGENERATE:-0}" = 1 ]; then
  echo "generating $tickets tickets ..."
  "$gen" "$tickets"
fi
ls -l VRN.HST
cat VRN.HST >/dev/null  # into the page cache, as for every run after it

# name | arguments of VRN
commands=(
  "search by ticket number (the last)|history --ticket $tickets"
  "search by client (a piece of the name)|history --client 0042"
  "search by date range (a month)|history --from 03-01-2016 --to 03-28-2016"
  "export, a row per line|export-history $dir/lines.csv"
  "export, a row per ticket|export-history --tickets $dir/tickets.csv"
)

for entry in "${commands[@]}"; do
  name=${entry%%|*}
  read -r -a args <<<"${entry#*|}"
  echo
  echo "== $name: VRN ${args[*]}"
  for i in $(seq "$runs"); do
    /usr/bin/time -v "$vrn" "${args[@]}" 2>time.txt >out.txt || true
    wall=$(grep "Elapsed (wall clock)" time.txt | awk '{print $NF}')
    peak=$(grep "Maximum resident set size" time.txt | awk '{print $NF}')
    echo "run $i: wall $wall, peak ${peak} KB, output $(wc -c <out.txt) bytes"
  done
done
echo
echo "== for scale: reading VRN.HST once with cat"
/usr/bin/time -f "wall %e s, peak %M KB" cat VRN.HST >/dev/null
rm -f out.txt time.txt
echo
echo "shop left in $dir (BENCH_DIR=$dir to run again without generating)"
