#!/usr/bin/env bash
# Benchmark of the report program, run by hand (not by CI): generates a shop of ITEMS inventory
# items (default 1,000,000; VRN.DAT and its sorted VRN.ISM), then runs the printed inventory
# master report (detailed and summary) and the printed reorder report headless through
# vrnrept_driver with the real file printer, and times each against reading VRN.DAT and VRN.ISM
# once with cat, in turn, as a ratio. Peak memory is taken with /usr/bin/time at ITEMS and at a
# tenth of it, to show it does not grow with the inventory.
#
#   scripts/bench_report.sh [ITEMS]        ORDERED=1 for records in stock-number order
#   RUNS=5 BUILD_DIR=build-bench BENCH_DIR=/tmp/somewhere  (defaults)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

items=${1:-1000000}
runs=${RUNS:-5}
build=${BUILD_DIR:-build-bench}
order_flag=()
[ "${ORDERED:-0}" = 1 ] && order_flag=(--ordered)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vrnrept_genshop vrnrept_driver -j"$(nproc)" >/dev/null
gen=$(find "$root/$build" -name vrnrept_genshop -type f -perm -u+x | head -1)
driver=$(find "$root/$build" -name vrnrept_driver -type f -perm -u+x | head -1)

dir=${BENCH_DIR:-$(mktemp -d /tmp/vrnrept-bench.XXXXXX)}
mkdir -p "$dir"
cd "$dir"
echo "shop: $dir, $items items${order_flag:+ (records in stock-number order)}"
"$gen" "${order_flag[@]}" "$items"
ls -l VRN.DAT VRN.ISM
export VRN_PRINTER="$dir/OUT.PRN" VRN_CLOCK="03-15-2024 14:30:05"
cat VRN.DAT VRN.ISM >/dev/null  # into the page cache, as for every run after it

# name | keys of the menu and the report's question
reports=(
  "inventory master, detailed|F D F4 ENTER"
  "inventory master, summary|F S F4 ENTER"
  "reorder report|R D F4 ENTER"
)

peak_kb() {  # peak resident memory of one run, in KB
  rm -f OUT.PRN
  /usr/bin/time -f "%M" "$driver" "$@" 2>&1 >/dev/null | tail -1
}

for entry in "${reports[@]}"; do
  name=${entry%%|*}
  keys=${entry#*|}
  echo
  echo "== $name (keys: $keys)"
  if command -v farm-bench >/dev/null; then
    farm-bench -n "$runs" --warmup 1 --timeout 3000 \
      --vs "sh -c 'cat VRN.DAT VRN.ISM > /dev/null'" \
      -- sh -c ": > OUT.PRN; exec $driver $keys" | grep -E "^(A|B) =|wall|peak|A/B"
  else
    for i in $(seq "$runs"); do
      rm -f OUT.PRN
      /usr/bin/time -f "report wall %e s" "$driver" $keys
      /usr/bin/time -f "cat    wall %e s" sh -c 'cat VRN.DAT VRN.ISM > /dev/null'
    done
  fi
  rm -f OUT.PRN
  "$driver" $keys
  echo "printer file: $(stat -c %s OUT.PRN) bytes; last lines:"
  tail -c 120 OUT.PRN | tr -d '\r\f\022' | tail -2
  echo "peak memory: $(peak_kb $keys) KB at $items items"
done

# The same at a tenth of the inventory: the peak must not grow with the inventory.
small=$((items / 10))
[ $((small % 7919)) = 0 ] && small=$((small + 1))
mkdir -p small && cd small
"$gen" "${order_flag[@]}" "$small" >/dev/null
export VRN_PRINTER="$dir/small/OUT.PRN"
echo
echo "peak memory at $small items: master $(peak_kb F D F4 ENTER) KB, reorder $(peak_kb R D F4 ENTER) KB"
cd "$dir"
[ -z "${BENCH_DIR:-}" ] && rm -rf "$dir"
