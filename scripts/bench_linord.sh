#!/usr/bin/env bash
# Benchmark of LINORD against LC_ALL=C sort, run by hand (never by CI). It generates the test
# inputs, runs both programs on each, checks that their outputs agree where the two orders
# coincide, and prints median wall times, their ratio, the goal for that ratio where there is
# one, and peak memory. The case dd compares LINORD with copying the input through memory
# (dd bs=1M), the floor any sort that reads and writes every byte stands on.
#
#   scripts/bench_linord.sh                      # 10 million lines (about 610 MB per input)
#   N=1000000 scripts/bench_linord.sh            # a quicker run
#   CPUS=0,1 N=1000000 scripts/bench_linord.sh   # both programs pinned to two processors
#
# Settings (environment): N lines per input; RUNS timed runs per command (median taken);
# LINORD the program (default build/bin/LINORD); WORK a scratch directory (default a new one
# under /tmp, removed at the end); CPUS a processor list for taskset; CASES the cases to run
# (default: all of inmem inmem1 mem64 dd key fold same five).
#
# Goals (ratio = LINORD / the other command, one benchmark run): inmem at most 0.15, also when
# pinned to two processors (CPUS=0,1); mem64 at most 0.22; dd at most 2.
set -euo pipefail

N=${N:-10000000}
RUNS=${RUNS:-3}
LINORD=${LINORD:-build/bin/LINORD}
CPUS=${CPUS:-}
CASES=${CASES:-"inmem inmem1 mem64 dd key fold same five"}
KEEP_WORK=1
if [[ -z "${WORK:-}" ]]; then
  WORK=$(mktemp -d /tmp/bench_linord.XXXXXX)
  KEEP_WORK=0
fi
mkdir -p "$WORK"
cleanup() { [[ $KEEP_WORK == 1 ]] || rm -rf "$WORK"; }
trap cleanup EXIT

LINORD=$(realpath "$LINORD")
[[ -x "$LINORD" ]] || { echo "no LINORD program at $LINORD (build it first)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (Debian package: time)" >&2; exit 2; }

PIN=()
if [[ -n "$CPUS" ]]; then PIN=(taskset -c "$CPUS"); fi

# The input generator: random printable lines of 20 to 100 characters, identical lines, or
# lines whose first character takes one of five values.
GEN="$WORK/gen"
cat > "$WORK/gen.cpp" <<'EOF'
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
int main(int argc, char** argv) {
  const long n = std::atol(argv[1]);
  const std::string kind = argv[2];
  std::uint64_t s = 0x9E3779B97F4A7C15ULL;
  auto next = [&s]() {  // splitmix64
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  };
  static char buf[1 << 20];
  std::size_t used = 0;
  char line[128];
  for (long i = 0; i < n; ++i) {
    int len;
    if (kind == "same") {
      len = 60;
      for (int j = 0; j < len; ++j) line[j] = "the same line for everyone "[j % 27];
    } else {
      len = 20 + static_cast<int>(next() % 81);
      for (int j = 0; j < len; ++j) line[j] = static_cast<char>(33 + next() % 94);
      if (kind == "five") line[0] = "ABCDE"[next() % 5];
    }
    line[len++] = '\n';
    if (used + len > sizeof buf) {
      std::fwrite(buf, 1, used, stdout);
      used = 0;
    }
    std::memcpy(buf + used, line, len);
    used += len;
  }
  std::fwrite(buf, 1, used, stdout);
  return 0;
}
EOF
g++ -O2 -o "$GEN" "$WORK/gen.cpp"

declare -A MADE
input() {  # input KIND -> path, generated once
  local kind=$1 path="$WORK/in_$1.txt"
  if [[ -z "${MADE[$kind]:-}" ]]; then
    # A given WORK directory keeps its inputs between calls with the same N.
    if [[ ! -s "$path" || "$(cat "$path.lines" 2>/dev/null)" != "$N" ]]; then
      "$GEN" "$N" "$kind" > "$path"
      echo "$N" > "$path.lines"
    fi
    cat "$path" > /dev/null  # into the page cache
    MADE[$kind]=1
  fi
  echo "$path"
}

# measure OUTFILE INFILE CMD...: runs CMD RUNS times with INFILE as standard input and OUTFILE
# as standard output; prints "median_wall_seconds peak_kilobytes".
measure() {
  local out=$1 in=$2
  shift 2
  local times=() peak=0 i t m
  for ((i = 0; i < RUNS; i++)); do
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "${PIN[@]}" "$@" < "$in" > "$out" 2>/dev/null
    read -r t m < "$WORK/time.txt"
    times+=("$t")
    (( m > peak )) && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  echo "$median $peak"
}

# The outputs agree: identical, or identical on the columns where both orders are defined.
agree() {  # agree A B [CUT_COLUMNS]
  if [[ -z "${3:-}" ]]; then
    cmp -s "$1" "$2" && echo yes || echo NO
  else
    cmp -s <(cut -c"$3" "$1") <(cut -c"$3" "$2") && echo yes || echo NO
  fi
}

printf '%-10s %-28s %9s %9s %7s %6s %5s %10s %10s %7s\n' case command linord_s other_s ratio \
  goal met linord_MB other_MB agree
row() {  # row CASE LABEL LINORD_RESULT OTHER_RESULT AGREE [GOAL]
  local lt lm st sm ratio goal=${6:-} met=-
  read -r lt lm <<< "$3"
  read -r st sm <<< "$4"
  ratio=$(awk -v a="$lt" -v b="$st" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')
  if [[ -n "$goal" ]]; then
    met=$(awk -v r="$ratio" -v g="$goal" 'BEGIN {print (r <= g ? "yes" : "NO")}')
  else
    goal=-
  fi
  printf '%-10s %-28s %9.2f %9.2f %7.3f %6s %5s %10.1f %10.1f %7s\n' "$1" "$2" "$lt" "$st" \
    "$ratio" "$goal" "$met" \
    "$(awk -v k="$lm" 'BEGIN {print k / 1024}')" "$(awk -v k="$sm" 'BEGIN {print k / 1024}')" "$5"
}

SEP=$'\x01'  # a field separator no input line holds: sort's field 1 is then the whole line
cd "$WORK"
for c in $CASES; do
  case $c in
    inmem)
      in=$(input random)
      l=$(measure lo.txt "$in" "$LINORD")
      s=$(measure so.txt "$in" env LC_ALL=C sort)
      row inmem "LINORD vs sort" "$l" "$s" "$(agree lo.txt so.txt)" 0.15 ;;
    inmem1)
      in=$(input random)
      l=$(measure lo.txt "$in" "$LINORD")
      s=$(measure so.txt "$in" env LC_ALL=C sort --parallel=1)
      row inmem1 "LINORD vs sort --parallel=1" "$l" "$s" "$(agree lo.txt so.txt)" ;;
    mem64)
      in=$(input random)
      l=$(measure lo.txt "$in" env LINORD_MEMORY=64M "$LINORD")
      s=$(measure so.txt "$in" env LC_ALL=C sort -S 64M)
      row mem64 "MEMORY=64M vs sort -S 64M" "$l" "$s" "$(agree lo.txt so.txt)" 0.22 ;;
    dd)
      in=$(input random)
      l=$(measure lo.txt "$in" "$LINORD")
      s=$(measure so.txt "$in" dd bs=1M)
      row dd "LINORD vs dd bs=1M (a copy)" "$l" "$s" "$(cmp -s so.txt "$in" && echo copy || echo NO)" 2 ;;
    key)
      in=$(input random)
      l=$(measure lo.txt "$in" "$LINORD" /3:8)
      s=$(measure so.txt "$in" env LC_ALL=C sort -s -t "$SEP" -k1.3,1.10)
      row key "/3:8 vs sort -s -k1.3,1.10" "$l" "$s" "$(agree lo.txt so.txt 3-10)" ;;
    fold)
      in=$(input random)
      l=$(measure lo.txt "$in" "$LINORD" /L)
      s=$(measure so.txt "$in" env LC_ALL=C sort -f)
      row fold "/L vs sort -f" "$l" "$s" "$(agree lo.txt so.txt)" ;;
    same)
      in=$(input same)
      l=$(measure lo.txt "$in" "$LINORD")
      s=$(measure so.txt "$in" env LC_ALL=C sort)
      row same "identical lines" "$l" "$s" "$(agree lo.txt so.txt)" ;;
    five)
      in=$(input five)
      l=$(measure lo.txt "$in" "$LINORD" /1:1)
      s=$(measure so.txt "$in" env LC_ALL=C sort -s -t "$SEP" -k1.1,1.1)
      row five "/1:1 (5 values) vs sort -s" "$l" "$s" "$(agree lo.txt so.txt 1)" ;;
    *) echo "unknown case $c" >&2; exit 2 ;;
  esac
  rm -f lo.txt so.txt
done
echo "($N lines per input, median of $RUNS runs${CPUS:+, pinned to processors $CPUS}; ratio = LINORD / the other command)"
