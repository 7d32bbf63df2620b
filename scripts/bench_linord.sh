#!/usr/bin/env bash
# Benchmark of LINORD against LC_ALL=C sort, run by hand (never by CI). It generates a table of
# input shapes, runs both programs on each with equivalent options, checks that their outputs
# agree where the two orders coincide, and prints median wall times, their ratio, the goal for
# that ratio and peak memory. Every shape is run in each mode: all processors or pinned to a
# few (taskset), in memory or with LINORD_MEMORY against sort -S of the same size. The case dd
# compares LINORD with copying the input through memory (dd bs=1M), the floor any sort that
# reads and writes every byte stands on.
#
#   scripts/bench_linord.sh                             # 10 million lines a shape
#   N=5000000 scripts/bench_linord.sh                   # 5 million
#   N=1000000 RUNS=3 scripts/bench_linord.sh            # a quicker pass
#   SHAPES="random log" MODES="0,1:mem" scripts/bench_linord.sh
#
# Settings (environment): N lines per input (the long lines: N/32, so that an input stays
# within a few GB); RUNS timed runs of each command (the median is taken); LINORD the program
# (default build/bin/LINORD); WORK a scratch directory (default a new one under /tmp, removed
# at the end; a given one keeps its inputs); SHAPES the shapes to run (default all of the table
# below); MODES the runs of each shape, CPUS:MEMORY pairs where CPUS is "all" or a taskset list
# and MEMORY "mem" (in memory) or a size for LINORD_MEMORY and sort -S (default
# "all:mem 0,1:mem all:64M 0,1:64M"); DD=0 leaves the copy case out.
#
# Goals (ratio = LINORD / sort, medians of one benchmark run): in memory, random lines at most
# 0.10 with all processors and 0.15 pinned to two, every other shape at most 0.35 and 0.5;
# with a 16 MB or 64 MB buffer random lines at most 0.22 and every other shape at most 0.35;
# dd at most 2. No shape more than twice as slow as random lines of the same size in bytes.
set -euo pipefail

N=${N:-10000000}
RUNS=${RUNS:-3}
LINORD=${LINORD:-build/bin/LINORD}
SHAPES=${SHAPES:-"random log csv paths zeros sorted reversed nearly equal five thousand lastbytes long short key3_8 keyin keyafter fold reverse keys"}
MODES=${MODES:-"all:mem 0,1:mem all:64M 0,1:64M"}
DD=${DD:-1}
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

# The input generator: N lines of one shape on standard output.
GEN="$WORK/gen"
cat > "$WORK/gen.cpp" <<'EOF'
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
static std::uint64_t s = 0x9E3779B97F4A7C15ULL;
static std::uint64_t next() {  // splitmix64
  std::uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
static void printable(std::string& l, int len) {
  for (int j = 0; j < len; ++j) l += static_cast<char>(33 + next() % 94);
}
static std::string word(int len) {
  std::string w;
  for (int j = 0; j < len; ++j) w += static_cast<char>('a' + next() % 26);
  return w;
}
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const long n = std::atol(argv[1]);
  const std::string kind = argv[2];
  const bool ordered = kind == "sorted" || kind == "reversed" || kind == "nearly";
  std::vector<std::string> lines;  // kept only for the shapes put in order afterwards
  std::vector<std::string> values;
  if (kind == "five" || kind == "thousand") {
    for (int i = 0; i < (kind == "five" ? 5 : 1000); ++i) {
      std::string v;
      printable(v, 20 + static_cast<int>(next() % 81));
      values.push_back(v);
    }
  }
  const char* levels[] = {"INFO ", "WARN ", "ERROR"};
  const char* folders[] = {"/home/shop/data/archive/", "/home/shop/data/reports/",
                           "/usr/share/doc/packages/", "/var/lib/shop/backup/2027/",
                           "/home/shop/src/linord/tests/"};
  std::string buf;
  auto put = [&buf](const std::string& l) {
    buf += l;
    buf += '\n';
    if (buf.size() > (1 << 20)) {
      std::fwrite(buf.data(), 1, buf.size(), stdout);
      buf.clear();
    }
  };
  for (long i = 0; i < n; ++i) {
    std::string l;
    if (kind == "random" || ordered) {
      printable(l, 20 + static_cast<int>(next() % 81));
    } else if (kind == "log") {  // 41 bytes alike but for a few: date, time, level, host
      char head[64];
      std::snprintf(head, sizeof head, "2027-01-03 14:0%d:00 %s shop-till-%02d ",
                    static_cast<int>(next() % 2), levels[next() % 3],
                    static_cast<int>(next() % 4));
      l = head;
      l += word(3) + " " + std::to_string(next() % 100000) + " ";
      printable(l, 10 + static_cast<int>(next() % 40));
    } else if (kind == "csv") {  // the first columns repeat
      l = "VRN,SHOP-0001,2027-01-0" + std::to_string(1 + next() % 3) + ",DEPT-" +
          std::to_string(next() % 4) + ",";
      l += std::to_string(next() % 1000000) + "," + word(8) + "," +
           std::to_string(next() % 10000) + ".99";
    } else if (kind == "paths") {  // file paths under a few folders
      l = folders[next() % 5];
      l += word(2) + "/" + word(6) + "/" + word(4 + static_cast<int>(next() % 12)) + ".txt";
    } else if (kind == "zeros") {  // numbers padded with zeros
      char num[32];
      std::snprintf(num, sizeof num, "%020llu",
                    static_cast<unsigned long long>(next() % 1000000000ULL));
      l = num;
    } else if (kind == "equal") {
      l = "the same line for everyone, all of it the same";
    } else if (kind == "five" || kind == "thousand") {
      l = values[next() % values.size()];
    } else if (kind == "lastbytes") {  // lines that differ only in their last 4 bytes
      l = "a line that is the same in its first sixty bytes for all of the";
      l.resize(60);
      printable(l, 4);
    } else if (kind == "long") {
      printable(l, 1024 + static_cast<int>(next() % 3073));
    } else if (kind == "short") {
      printable(l, 1 + static_cast<int>(next() % 4));
    } else {
      std::fprintf(stderr, "unknown shape %s\n", kind.c_str());
      return 2;
    }
    if (ordered) {
      lines.push_back(std::move(l));
    } else {
      put(l);
    }
  }
  if (ordered) {
    std::sort(lines.begin(), lines.end());  // byte order: sort's and LINORD's alike
    if (kind == "reversed") std::reverse(lines.begin(), lines.end());
    if (kind == "nearly") {  // 1% of the lines moved to other places
      for (long i = 0; i < n / 100; ++i) std::swap(lines[next() % n], lines[next() % n]);
    }
    for (const std::string& l : lines) put(l);
  }
  std::fwrite(buf.data(), 1, buf.size(), stdout);
  return 0;
}
EOF
g++ -O2 -o "$GEN" "$WORK/gen.cpp"

declare -A MADE
input() {  # input KIND -> path, generated once
  local kind=$1 path="$WORK/in_$1.txt" lines=$N
  [[ $kind == long ]] && lines=$((N / 32))
  if [[ -z "${MADE[$kind]:-}" ]]; then
    if [[ ! -s "$path" || "$(cat "$path.lines" 2>/dev/null)" != "$lines" ]]; then
      "$GEN" "$lines" "$kind" > "$path"
      echo "$lines" > "$path.lines"
    fi
    cat "$path" > /dev/null  # into the page cache
    MADE[$kind]=1
  fi
  echo "$path"
}

PIN=()
# measure OUTFILE INFILE CMD...: runs CMD RUNS times with INFILE as standard input and OUTFILE
# as standard output; prints "median_wall_seconds peak_kilobytes" (the wall time taken with
# the shell's microsecond clock, the memory by /usr/bin/time).
measure() {
  local out=$1 in=$2
  shift 2
  local times=() peak=0 i t m start end
  for ((i = 0; i < RUNS; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$WORK/time.txt" "${PIN[@]}" "$@" < "$in" > "$out" 2>/dev/null
    end=$EPOCHREALTIME
    t=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.4f", b - a}')
    m=$(tail -n 1 "$WORK/time.txt")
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

printf '%-10s %-9s %-14s %9s %9s %7s %6s %4s %9s %9s %6s\n' shape mode options linord_s \
  sort_s ratio goal met linord_MB sort_MB agree
row() {  # row SHAPE MODE OPTIONS LINORD_RESULT OTHER_RESULT AGREE GOAL
  local lt lm st sm ratio goal=$7 met
  read -r lt lm <<< "$4"
  read -r st sm <<< "$5"
  ratio=$(awk -v a="$lt" -v b="$st" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')
  met=$(awk -v r="$ratio" -v g="$goal" 'BEGIN {print (r <= g ? "yes" : "NO")}')
  printf '%-10s %-9s %-14s %9.3f %9.3f %7.3f %6s %4s %9.1f %9.1f %6s\n' "$1" "$2" "$3" "$lt" \
    "$st" "$ratio" "$goal" "$met" \
    "$(awk -v k="$lm" 'BEGIN {print k / 1024}')" "$(awk -v k="$sm" 'BEGIN {print k / 1024}')" "$6"
}

SEP=$'\x01'  # a field separator no input line holds: sort's field 1 is then the whole line
# The shapes: NAME INPUT LINORD_OPTIONS SORT_OPTIONS CUT, options separated by "|" ("-" for
# none) and CUT the columns where both orders are defined ("-": whole lines). Keys are sorted
# by sort -s on the same columns; LINORD's order of lines equal on the keys is its own, so only
# the key columns are compared.
SHAPE_TABLE=(
  "random random - - -"
  "log log - - -"
  "csv csv - - -"
  "paths paths - - -"
  "zeros zeros - - -"
  "sorted sorted - - -"
  "reversed reversed - - -"
  "nearly nearly - - -"
  "equal equal - - -"
  "five five - - -"
  "thousand thousand - - -"
  "lastbytes lastbytes - - -"
  "long long /M4100 - -"
  "short short - - -"
  "key3_8 random /3:8 -s|-t|SEP|-k1.3,1.10 3-10"
  "keyin log /12:8 -s|-t|SEP|-k1.12,1.19 12-19"
  "keyafter log /42 -s|-t|SEP|-k1.42 42-"
  "fold random /L -f -"
  "reverse random /R -r -"
  "keys csv /24:6|/1:4 -s|-t|SEP|-k1.24,1.29|-k1.1,1.4 24-29"
)

cd "$WORK"
for mode in $MODES; do
  cpus=${mode%%:*}
  mem=${mode#*:}
  PIN=()
  [[ $cpus != all ]] && PIN=(taskset -c "$cpus")
  LENV=()
  SOPT=()
  if [[ $mem != mem ]]; then
    LENV=("LINORD_MEMORY=$mem")
    SOPT=(-S "$mem")
  fi
  for shape in $SHAPES; do
    shape_row=""
    for r in "${SHAPE_TABLE[@]}"; do
      [[ ${r%% *} == "$shape" ]] && shape_row=$r
    done
    [[ -n "$shape_row" ]] || { echo "unknown shape $shape" >&2; exit 2; }
    read -r _ kind lopts sopts cut <<< "$shape_row"
    largs=()
    [[ $lopts != - ]] && IFS="|" read -r -a largs <<< "$lopts"
    sargs=()
    if [[ $sopts != - ]]; then
      IFS="|" read -r -a sargs <<< "$sopts"
      for i in "${!sargs[@]}"; do [[ ${sargs[$i]} == SEP ]] && sargs[$i]=$SEP; done
    fi
    in=$(input "$kind")
    goal=0.35
    if [[ $mem == mem ]]; then
      [[ $cpus != all ]] && goal=0.5
      if [[ $shape == random ]]; then
        goal=0.10
        [[ $cpus != all ]] && goal=0.15
      fi
    elif [[ $shape == random ]]; then
      goal=0.22
    fi
    l=$(measure lo.txt "$in" env "${LENV[@]}" "$LINORD" "${largs[@]}")
    s=$(measure so.txt "$in" env LC_ALL=C sort "${SOPT[@]}" "${sargs[@]}")
    if [[ $cut == - ]]; then a=$(agree lo.txt so.txt); else a=$(agree lo.txt so.txt "$cut"); fi
    row "$shape" "$mode" "${lopts//|/ }" "$l" "$s" "$a" "$goal"
    rm -f lo.txt so.txt
  done
  if [[ $DD == 1 && $mem == mem ]]; then
    in=$(input random)
    l=$(measure lo.txt "$in" "$LINORD")
    s=$(measure so.txt "$in" dd bs=1M)
    row dd "$mode" "(dd bs=1M)" "$l" "$s" "$(cmp -s so.txt "$in" && echo copy || echo NO)" 2
    rm -f lo.txt so.txt
  fi
done
echo "($N lines a shape, long lines $((N / 32)); median of $RUNS runs; ratio = LINORD / the other command)"
