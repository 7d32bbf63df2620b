#!/usr/bin/env bash
# Benchmark of a price change over a large inventory, run by hand (not by CI): makes a shop of
# ITEMS items (default 100,000) through the CSV import, then runs "VRN price-change --all
# --percent 5 --yes" RUNS times, each on a fresh copy of the inventory, with the elapsed time and
# peak memory of each run from /usr/bin/time -v; writing VRN.DAT twice with cat is shown for
# scale (a change goes through the journal and then into the file).
#
#   scripts/bench_price_change.sh [ITEMS]
#   RUNS=3 BUILD_DIR=build-bench BENCH_DIR=/tmp/somewhere  (defaults)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

items=${1:-100000}
runs=${RUNS:-3}
build=${BUILD_DIR:-build-bench}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target VRN -j8 >/dev/null
vrn="$root/$build/bin/VRN"

dir=${BENCH_DIR:-$(mktemp -d /tmp/vrn-price-bench.XXXXXX)}
mkdir -p "$dir"
cd "$dir"
export VRN_PRINTER="$dir/LPT1.PRN"
if [ ! -f VRN.DAT.ORIG ] || [ "${REGENERATE:-0}" = 1 ]; then
  rm -f VRN.CMP VRN.DAT VRN.ISM VRN.CLI
  "$vrn" init >/dev/null
  echo "generating $items items ..."
  awk -v n="$items" 'BEGIN {
    print "stock_no,description,qty_on_hand,cost,price1,price2,price3,price4,unit,dept"
    for (i = 1; i <= n; i++)
      printf "S%07d,ITEM NUMBER %d,%d,%.2f,%.2f,%.2f,%.2f,0,EA,%s\n", i, i, i % 50, (i % 900) / 7 + 1,
             (i % 900) / 5 + 2, (i % 900) / 5 + 1.5, (i % 900) / 5 + 1, substr("ABCDEFGH", i % 8 + 1, 1)
  }' >items.csv
  "$vrn" import-items items.csv
  cp VRN.DAT VRN.DAT.ORIG
  cp VRN.ISM VRN.ISM.ORIG
fi
ls -l VRN.DAT.ORIG

echo
echo "== for scale: VRN.DAT written twice (cat, then sync)"
/usr/bin/time -v sh -c 'cat VRN.DAT.ORIG >copy1 && cat VRN.DAT.ORIG >copy2 && sync copy1 copy2' 2>time.txt
grep -E "Elapsed|Maximum resident" time.txt | sed 's/^\s*/   /'
rm -f copy1 copy2

echo
echo "== VRN price-change --all --percent 5 --yes"
for i in $(seq "$runs"); do
  cp VRN.DAT.ORIG VRN.DAT
  cp VRN.ISM.ORIG VRN.ISM
  : >LPT1.PRN
  /usr/bin/time -v "$vrn" price-change --all --percent 5 --yes 2>time.txt >out.txt || { cat time.txt; exit 1; }
  echo "run $i: $(wc -l <out.txt) lines of output"
  grep -E "Elapsed|Maximum resident" time.txt | sed 's/^\s*/   /'
done
echo
echo "(the shop is in $dir)"
