// Sort and merge engine: loads and run files with a tiny sort buffer, the pass plan of the
// merge, failing run files, the reference sort on equal keys, the parallel sort, and a
// randomized comparison with a plain reference sort in all three record modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "helpers.h"
#include "linord/engine.h"
#include "linord/piece_writer.h"
#include "linord/quicksort.h"

using linord::Abort;
using linord::MergePass;
using linord::Settings;
using linord_test::SettingsFrom;
using linord::SortReport;
using linord_test::MemoryRunStore;

namespace {

// A line of 0 to 30 letters.
std::string RandomLetters(std::mt19937& rng) {
  std::string s(rng() % 31, ' ');
  for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  return s;
}

struct SortResult {
  std::string output;  // what the writer received
  SortReport report;   // loads, runs and passes
  std::string abort;   // the abort message, empty when the sort finished
  bool extra_line = false;
};

SortResult SortInput(const std::vector<std::string>& args, const std::string& input,
                      std::uint64_t memory, MemoryRunStore& store, unsigned threads = 1,
                      std::size_t output_limit = static_cast<std::size_t>(-1)) {
  const Settings s = SettingsFrom(args);
  linord_test::StringSource src(input, 7);
  linord_test::StringSink sink;
  sink.limit = output_limit;
  linord::LineEnds ends;
  auto reader = linord::MakeReader(s, src, ends);
  // Several threads also write the output and the run files in the background.
  auto writer = linord::MakeWriter(s, sink, ends, threads > 1);
  linord::Comparator cmp(s.keys, s.mode);
  linord::EngineConfig config{s.BufferLength(), memory, threads, {}};
  SortResult r;
  try {
    r.report = linord::SortAll(*reader, *writer, cmp, store, config);
  } catch (const Abort& a) {
    r.abort = a.message;
    r.extra_line = a.extra_line;
  }
  r.output = sink.data;
  return r;
}

// n fixed records of 16 bytes in descending order, so every load has sorting to do.
std::string Fixed16(int n) {
  std::string s;
  for (int i = n; i > 0; --i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "record %08d\n", i % 100000000);
    s += buf;
  }
  return s;
}
std::string SortedFixed16(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "record %08d\n", i % 100000000);
    s += buf;
  }
  return s;
}

// With /F16 (B = 16) and a 100-byte buffer a record takes 2 + 16 bytes and a 4-byte reference,
// and a load reads while more than 16 + 6 bytes are free: 4 records a load. The fan-in is
// 100 / (16 + 8) = 4.
const std::vector<std::string> kF16 = {"/F16"};
constexpr std::uint64_t kSmall = 100;

TEST(LinordEngine, EmptyInputGivesEmptyOutputAndNoRunFile) {
  MemoryRunStore store;
  const SortResult r = SortInput({}, "", 1000, store);
  EXPECT_EQ(r.abort, "");
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(r.report.direct);
  EXPECT_TRUE(store.created.empty());
}

TEST(LinordEngine, InputThatFitsInOneLoadTouchesNoRunFile) {
  MemoryRunStore store;
  // Two records leave room for a third: the reader's "end" comes within the first load.
  const SortResult r = SortInput(kF16, Fixed16(2), kSmall, store);
  EXPECT_EQ(r.output, SortedFixed16(2));
  EXPECT_TRUE(r.report.direct);
  EXPECT_TRUE(store.created.empty());
}

struct PlanCase {
  int records;
  std::vector<std::size_t> run_records;  // records of each run written from a load
  std::vector<MergePass> passes;
  const char* guards;
};

const PlanCase kPlans[] = {
    {8, {4, 4, 0}, {{{1, 2, 3}, 0}},
     "the last record fills the load: an empty last run, dropped by the merge"},
    {17, {4, 4, 4, 4, 1}, {{{1, 2}, 6}, {{3, 4, 5, 6}, 0}},
     "five runs: the first pass merges only as many as leave one full fan-in"},
    {21, {4, 4, 4, 4, 4, 1}, {{{1, 2, 3}, 7}, {{4, 5, 6, 7}, 0}},
     "six runs: the first pass merges only three"},
    {37, {4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
     {{{1, 2, 3, 4}, 11}, {{5, 6, 7, 8}, 12}, {{9, 10, 11, 12}, 0}},
     "ten runs: two full passes, then the output"},
    {65, {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1},
     {{{1, 2, 3, 4}, 18},
      {{5, 6, 7, 8}, 19},
      {{9, 10, 11, 12}, 20},
      {{13, 14, 15, 16}, 21},
      {{17, 18}, 22},
      {{19, 20, 21, 22}, 0}},
     "seventeen runs: four full passes, one of two, then the output"},
    {15, {4, 4, 4, 3}, {{{1, 2, 3, 4}, 0}}, "four runs: one pass straight to the output"},
    {4, {4, 0}, {{{1, 2}, 0}}, "a full first load is a run even when nothing follows"},
};

TEST(LinordEngine, PassPlans) {
  for (const PlanCase& c : kPlans) {
    MemoryRunStore store;
    const SortResult r = SortInput(kF16, Fixed16(c.records), kSmall, store);
    EXPECT_EQ(r.abort, "") << c.guards;
    EXPECT_EQ(r.report.fan_in, 4u) << c.guards;
    EXPECT_EQ(r.report.run_records, c.run_records) << c.guards;
    EXPECT_TRUE(r.report.passes == c.passes) << c.guards;
    EXPECT_EQ(r.output, SortedFixed16(c.records)) << c.guards;
    EXPECT_TRUE(store.files.empty()) << c.guards << ": every run file is deleted after its pass";
  }
}

// Keeps a copy of run 1 as the merge opens it, before the pass deletes it.
class KeepFirstRun : public MemoryRunStore {
 public:
  std::string kept;  // run 1's contents
  std::unique_ptr<linord::RunSource> Open(unsigned run, int* error) override {
    if (run == 1) kept = files[1];
    return MemoryRunStore::Open(run, error);
  }
};

TEST(LinordEngine, StoredRecordsInRunFiles) {
  // A run file holds each record as a 16-bit little-endian length and its bytes, a text record
  // with its terminating zero, in ascending order, with nothing else. With B = 134 and 300
  // bytes a load reads while more than 140 bytes are free: 18 records of two characters
  // (9 bytes each with length and reference).
  KeepFirstRun store;
  std::string input;
  for (char c = 't'; c >= 'a'; --c) input += std::string(1, c) + "\n";
  const SortResult r = SortInput({}, input, 300, store);
  ASSERT_EQ(r.abort, "");
  EXPECT_EQ(r.report.run_records, (std::vector<std::size_t>{18, 2}));
  std::string expected;
  for (char c = 'c'; c <= 't'; ++c) expected += std::string("\x03\x00", 2) + c + std::string("\n\0", 2);
  EXPECT_EQ(store.kept, expected);
  std::string sorted;
  for (char c = 'a'; c <= 't'; ++c) sorted += std::string(1, c) + "\n";
  EXPECT_EQ(r.output, sorted);
}

struct FailureCase {
  int records;
  std::uint64_t memory;
  unsigned fail_create;
  unsigned fail_write_run;
  std::size_t fail_write_after;
  unsigned truncate_run;
  std::size_t truncate_by;
  unsigned missing_run;
  const char* message;
  bool extra_line;  // the message carries a line end of its own
};

const FailureCase kFailures[] = {
    // A run file of a load cannot be created.
    {27, kSmall, 2, 0, 0, 0, 0, 0, "Unable to create merge file", false},
    // The output run of a merge pass cannot be created.
    {27, kSmall, 8, 0, 0, 0, 0, 0, "Unable to create merge file", false},
    // A run file takes fewer bytes than a stored record.
    {27, kSmall, 0, 1, 20, 0, 0, 0, "Error writing to merge file", true},
    // A run file ends inside a stored record.
    {27, kSmall, 0, 0, 0, 3, 1, 0, "I/O Error reading merge file", true},
    // A run file ends after one byte of a length.
    {27, kSmall, 0, 0, 0, 3, 17, 0, "I/O Error reading merge file", true},
    // A merge output run ends inside a record, read back by the next pass.
    {27, kSmall, 0, 0, 0, 8, 5, 0, "I/O Error reading merge file", true},
    // A run file has vanished before its pass: stopping beats merging without it.
    {27, kSmall, 0, 0, 0, 0, 0, 3, "Unable to open merge file 3.SRT", false},
    // The buffer holds one record, but a merge needs two at least.
    {2, 40, 0, 0, 0, 0, 0, 0, "Insufficient memory for merge buffers", false},
    // The buffer cannot hold even one record: 22 bytes are not more than B + 6.
    {1, 22, 0, 0, 0, 0, 0, 0, "Sort buffer too small to hold one record -- nothing sorted", false},
};

TEST(LinordEngine, FailuresAbortWithTheirMessages) {
  // On one thread, and on three, where run files are written in the background.
  for (const unsigned threads : {1u, 3u}) {
    for (const FailureCase& c : kFailures) {
      MemoryRunStore store;
      store.fail_create = c.fail_create;
      store.fail_write_run = c.fail_write_run;
      store.fail_write_after = c.fail_write_after;
      store.truncate_run = c.truncate_run;
      store.truncate_by = c.truncate_by;
      store.missing_run = c.missing_run;
      const SortResult r = SortInput(kF16, Fixed16(c.records), c.memory, store, threads);
      EXPECT_EQ(r.abort, c.message) << threads << " threads";
      EXPECT_EQ(r.extra_line, c.extra_line) << c.message << ", " << threads << " threads";
    }
  }
}

TEST(LinordEngine, OpenFileLimitShortensPasses) {
  MemoryRunStore store;
  store.open_limit = 2;  // a third run cannot be opened: EMFILE
  const SortResult r = SortInput(kF16, Fixed16(28), kSmall, store);
  EXPECT_EQ(r.abort, "");
  EXPECT_EQ(r.output, SortedFixed16(28));
  for (const MergePass& p : r.report.passes) EXPECT_LE(p.inputs.size(), 2u);

  MemoryRunStore single;
  single.open_limit = 1;  // no merge is possible
  const SortResult s = SortInput(kF16, Fixed16(28), kSmall, single);
  EXPECT_EQ(s.abort, "Too few files can be open at once to merge -- nothing sorted");
}

// Counts comparisons, to show that equal keys cost linear time rather than quadratic.
struct CountingCompare {
  std::size_t* count;  // comparisons made
  int operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const {
    ++*count;
    return (a.first > b.first) - (a.first < b.first);
  }
};

TEST(LinordEngine, EqualKeysDoNotMakeTheSortQuadratic) {
  const std::size_t n = 200000;
  struct Case {
    int values;            // distinct keys in the input
    std::size_t per_item;  // comparisons allowed per element
  };
  for (const Case c : {Case{1, 3}, Case{5, 12}}) {
    std::vector<std::pair<int, int>> v(n);
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < n; ++i) v[i] = {static_cast<int>(rng() % c.values), static_cast<int>(i)};
    std::size_t count = 0;
    linord::Quicksort(v.data(), v.data() + n, CountingCompare{&count});
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(),
                               [](auto& a, auto& b) { return a.first < b.first; }));
    EXPECT_LE(count, c.per_item * n) << c.values << " distinct keys";
  }
}

// The merge heap keeps its runner-up: a head that stays the smallest costs one comparison, and
// the heap gives the same order as one that sinks every head.
TEST(LinordEngine, MergeHeapComparesAHeadThatStaysOnce) {
  struct Case {
    std::vector<std::vector<int>> runs;  // each in order
    std::size_t most;                    // comparisons allowed after the heap is built
    const char* guards;
  };
  std::vector<int> long_run(1000);
  for (int i = 0; i < 1000; ++i) long_run[static_cast<std::size_t>(i)] = i;
  std::vector<int> ties(1000, 5);
  const Case cases[] = {
      {{long_run, {2000, 2001}, {3000}, {4000, 4001, 4002}}, 1000 + 20,
       "a run before all others is taken with one comparison a record"},
      {{ties, ties, ties}, 3000 + 20, "equal heads: the head that ties stays"},
      {{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}, {0, 10}}, 60, "interleaved runs still merge in order"},
  };
  for (const Case& c : cases) {
    struct Head {
      int value;
      std::size_t run;
      std::size_t at;
    };
    std::size_t count = 0;
    auto compare = [&count](const Head& a, const Head& b) {
      ++count;
      return (a.value > b.value) - (a.value < b.value);
    };
    std::vector<Head> heap;
    for (std::size_t r = 0; r < c.runs.size(); ++r) heap.push_back({c.runs[r][0], r, 0});
    std::sort(heap.begin(), heap.end(), [](const Head& a, const Head& b) { return a.value < b.value; });
    std::vector<int> out;
    std::vector<int> expected;
    for (const auto& run : c.runs) expected.insert(expected.end(), run.begin(), run.end());
    std::sort(expected.begin(), expected.end());
    std::size_t n = heap.size();
    std::size_t runner_up = 0;
    while (n > 0) {
      Head& h = heap[0];
      out.push_back(h.value);
      const std::vector<int>& run = c.runs[h.run];
      if (++h.at < run.size()) {
        h.value = run[h.at];
      } else {
        heap[0] = heap[--n];
        runner_up = 0;
      }
      linord::SiftFirstDownKnowing(heap.data(), n, compare, &runner_up);
    }
    EXPECT_EQ(out, expected) << c.guards;
    EXPECT_LE(count, c.most) << c.guards;
  }
}

// A large range looked at for an order of its own in stretches on several threads: the pairs
// across the stretches' ends count, and a range in reverse order is turned round.
TEST(LinordEngine, RangeInOrderFoundOnSeveralThreads) {
  const int n = 200000;  // 4 threads: stretches of 50,000
  auto up = [](int i) { return i / 3; };  // in order, with runs of equal values
  struct Case {
    std::function<int(int)> value;
    bool in_order;   // expected result
    const char* guards;
  };
  const Case cases[] = {
      {up, true, "in order"},
      {[](int) { return 7; }, true, "all equal"},
      {[&](int i) { return -up(i); }, true, "in reverse order: turned round"},
      {[&](int i) { return i == 50000 ? -1 : up(i); }, false,
       "out of order at the first place of a stretch"},
      {[&](int i) { return i == 49999 ? n : up(i); }, false,
       "out of order at the last place of a stretch (the pair across its end)"},
      {[&](int i) { return i == n - 1 ? -1 : up(i); }, false, "out of order at the very end"},
      {[&](int i) { return i == 0 ? -n : -up(i); }, false, "reverse order but for the first"},
  };
  auto cmp = [](int a, int b) { return (a > b) - (a < b); };
  for (const Case& c : cases) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = c.value(i);
    const std::vector<int> before = v;
    const bool got = linord::ParallelSortedAlready(v.data(), v.data() + n, cmp, 4);
    EXPECT_EQ(got, c.in_order) << c.guards;
    if (got) {
      EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << c.guards;
    } else {
      EXPECT_EQ(v, before) << c.guards << ": left as it was";
    }
  }
}

TEST(LinordEngine, ParallelSortGivesTheSequentialOrder) {
  // Keys with many duplicates and a distinct payload: records equal on the key land in an
  // order that must not depend on the number of threads.
  const std::size_t n = 300000;
  std::vector<std::pair<int, int>> v(n);
  std::mt19937 rng(99);
  for (std::size_t i = 0; i < n; ++i) v[i] = {static_cast<int>(rng() % 5000), static_cast<int>(i)};
  auto by_key = [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
    return (a.first > b.first) - (a.first < b.first);
  };
  auto seq = v;
  linord::Quicksort(seq.data(), seq.data() + n, by_key);
  ASSERT_TRUE(std::is_sorted(seq.begin(), seq.end(),
                             [](auto& a, auto& b) { return a.first < b.first; }));
  for (unsigned threads : {2u, 4u}) {
    auto par = v;
    // A small grain makes many tasks change hands between threads.
    linord::ParallelQuicksort(par.data(), par.data() + n, by_key, threads, 256);
    EXPECT_TRUE(par == seq) << threads << " threads";
  }
}

// A large load written straight to the output goes out in pieces formatted on several threads:
// every record once, in order, in the input's line-end form; a refusing output still aborts.
TEST(LinordEngine, LargeLoadWrittenInPiecesOnSeveralThreads) {
  std::mt19937 rng(31);
  for (const char* nl : {"\n", "\r\n"}) {
    std::string in;
    std::vector<std::string> lines;
    for (int i = 0; i < 150000; ++i) {
      std::string l = RandomLetters(rng);
      lines.push_back(l + "\n");
      in += l + nl;
    }
    std::sort(lines.begin(), lines.end());
    std::string expected;
    for (const auto& l : lines) expected += nl[0] == '\r' ? l.substr(0, l.size() - 1) + "\r\n" : l;
    MemoryRunStore store;
    const SortResult r = SortInput({}, in, 64 << 20, store, 4);
    EXPECT_EQ(r.abort, "");
    EXPECT_TRUE(r.report.direct);
    EXPECT_TRUE(r.output == expected) << (nl[0] == '\r' ? "CR LF" : "LF");

    MemoryRunStore again;
    const SortResult refused = SortInput({}, in, 64 << 20, again, 4, 1 << 20);
    EXPECT_EQ(refused.abort, "Error writing output file");
    EXPECT_TRUE(refused.extra_line);
    EXPECT_LE(refused.output.size(), std::size_t{1} << 20);
  }
}

TEST(LinordEngine, SortedAndReverseSortedInputs) {
  // The middle pivot keeps ordered inputs cheap; both come out sorted.
  for (bool reverse : {false, true}) {
    std::string in;
    for (int i = 0; i < 2000; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%06d\n", reverse ? 2000 - i : i);
      in += buf;
    }
    MemoryRunStore store;
    const SortResult r = SortInput({}, in, 1 << 20, store);
    const Settings s = SettingsFrom({});
    const auto out = linord_test::SplitRecords(r.output, s);
    EXPECT_EQ(out.size(), 2000u);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end()));
  }
}

// A random input of one record mode and the arguments that select it.
struct RandomCase {
  std::vector<std::string> args;
  std::string input;
};

std::string RandomText(std::mt19937& rng, std::size_t max_len, const std::string& alphabet) {
  std::string r;
  const std::size_t n = rng() % (max_len + 1);
  for (std::size_t i = 0; i < n; ++i) r += alphabet[rng() % alphabet.size()];
  return r;
}

RandomCase MakeRandomCase(std::mt19937& rng, int mode) {
  RandomCase c;
  const std::string alphabet = std::string("aAbBzZ 09\t\xE1\xC1*") + '\0';
  const int records = static_cast<int>(rng() % 250);
  const bool crlf = rng() % 3 == 0;
  const std::string nl = crlf ? "\r\n" : "\n";
  if (mode == 0) {
    for (int i = 0; i < records; ++i) c.input += RandomText(rng, 20, alphabet) + nl;
    if (rng() % 4 == 0) c.input += RandomText(rng, 10, "abc");  // a last line without end
  } else if (mode == 1) {
    const bool star = rng() % 2 == 0;
    c.args.push_back(star ? "/T*" : "/T");
    for (int i = 0; i < records; ++i) {
      const int lines = static_cast<int>(rng() % 6);
      for (int j = 0; j < lines; ++j) {
        std::string ln = RandomText(rng, 12, "aAbBzZ 09");
        c.input += ln + nl;
      }
      c.input += (star ? RandomText(rng, 5, "ab") + "*" : std::string()) + nl;
    }
  } else {
    c.args.push_back("/F7");
    for (int i = 0; i < records * 7; ++i) c.input += alphabet[rng() % alphabet.size()];
  }
  const int keys = static_cast<int>(rng() % 4);
  for (int i = 0; i < keys; ++i) {
    std::string k = "/";
    if (rng() % 2) k += "L";
    if (rng() % 2) k += "-";
    k += std::to_string(rng() % 26);
    if (rng() % 2) {
      k += ':';
      k += std::to_string(rng() % 11);
    }
    c.args.push_back(k);
  }
  if (rng() % 5 == 0) c.args.push_back("/R");
  return c;
}

// The records of the output agree with the reference sort, position by position, and are the
// input's records: the label names the case in a failure.
void ExpectReferenceOrder(const std::vector<std::string>& args, const std::string& input,
                          const std::string& output, const std::string& label) {
  const Settings s = SettingsFrom(args);
  auto expected = linord_test::SplitRecords(input, s);
  std::stable_sort(expected.begin(), expected.end(), [&s](const auto& a, const auto& b) {
    return linord_test::ReferenceCompare(a, b, s) < 0;
  });
  const auto got = linord_test::SplitRecords(output, s);
  ASSERT_EQ(got.size(), expected.size()) << label;
  for (std::size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(linord_test::ReferenceCompare(got[i], expected[i], s), 0)
        << label << " at record " << i;
  }
  auto a = got;
  auto b = expected;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  ASSERT_TRUE(a == b) << label << ": records lost or changed";
}

TEST(LinordEngine, RandomInputsAgreeWithAReferenceSort) {
  std::mt19937 rng(2024);
  const char* mode_names[] = {"lines", "multi-line records", "fixed records"};
  for (int mode = 0; mode < 3; ++mode) {
    // Memory sizes from "a record or two per load" (many runs, fan-in 2, many passes) to
    // "everything in one load".
    const std::vector<std::uint64_t> memories =
        mode == 2 ? std::vector<std::uint64_t>{32, 60, 200, 1 << 20}
                  : std::vector<std::uint64_t>{300, 600, 1500, 1 << 20};
    for (int round = 0; round < 120; ++round) {
      const RandomCase c = MakeRandomCase(rng, mode);
      const std::uint64_t memory = memories[rng() % memories.size()];
      MemoryRunStore store;
      const SortResult r = SortInput(c.args, c.input, memory, store, 1 + rng() % 3);
      std::string label = std::string(mode_names[mode]) + ", memory " + std::to_string(memory) + ":";
      for (const auto& a : c.args) label += " " + a;
      ASSERT_EQ(r.abort, "") << label;
      ExpectReferenceOrder(c.args, c.input, r.output, label);
      ASSERT_TRUE(store.files.empty()) << label;
    }
  }
}

// The last pass of a large input goes in pieces on several threads, cut at noted records: the
// same passes as on one thread, the reference order, for keys whose prefix is the whole key,
// part of it, folded, descending, or carries the class byte of a key some lines lack, and for
// lines that share their cached prefix or are all alike; a short run and a refusing output
// still abort with their messages.
TEST(LinordEngine, LastPassInPiecesOnSeveralThreads) {
  std::mt19937 rng(77);
  std::string in;
  for (int i = 0; i < 200000; ++i) in += RandomText(rng, 20, "aAbBzZ 09\x01") + "\n";
  struct PiecesCase {
    std::vector<std::string> args;
    bool in_pieces;  // expected: the last pass went in pieces
  };
  const PiecesCase cases[] = {
      {{}, true},        {{"/L"}, true},         {{"/-2:3"}, true},
      {{"/3", "/1"}, true}, {{"/R"}, true},
      // A one-byte key of ten values: pieces are cut inside the records of one key too.
      {{"/1:1"}, true},
  };
  for (const PiecesCase& c : cases) {
    std::string label = "keys";
    for (const auto& a : c.args) label += " " + a;
    MemoryRunStore one_store;
    const SortResult one = SortInput(c.args, in, 1 << 20, one_store, 1);
    MemoryRunStore store;
    const SortResult r = SortInput(c.args, in, 1 << 20, store, 4);
    ASSERT_EQ(r.abort, "") << label;
    EXPECT_EQ(r.report.passes, one.report.passes) << label;
    EXPECT_EQ(r.report.run_records, one.report.run_records) << label;
    EXPECT_GE(r.report.run_records.size(), 3u) << label;
    EXPECT_EQ(r.report.last_pass_pieces > 1, c.in_pieces) << label;
    EXPECT_EQ(one.report.last_pass_pieces, 0u) << label;
    ExpectReferenceOrder(c.args, in, r.output, label);
    EXPECT_TRUE(store.files.empty()) << label;
  }

  // Inputs whose lines share their cached key prefix, or all of it: the last pass is still cut
  // into pieces (at records, then by run and place among equal ones) and keeps the order.
  struct SharedCase {
    std::string label;
    std::string start;     // the start every line shares
    std::string alphabet;  // what follows it, up to 6 characters
    std::vector<std::string> args;
    bool one_run = false;  // every load goes on at the end of the run before: one run
  };
  const SharedCase shared[] = {
      {"all lines equal", "the same line for all", "", {}, true},
      {"few values", std::string(12, 'x'), "ab", {}},  // many equal lines, cuts among them
      {"shared 8 bytes", std::string(8, 'k'), "abc", {}},
      {"shared 16 bytes", std::string(15, 'k') + "+", "abc", {}},
      {"shared 64 bytes", std::string(64, 'q'), "abcdef", {}},
      {"shared 64, folded", std::string(64, 'q'), "aAbBcC", {"/L"}},
      {"shared 64, descending", std::string(64, 'q'), "abcdef", {"/R"}},
      {"key inside the start", std::string(20, 'k'), "abc", {"/5:10"}, true},
      {"key after the start", std::string(20, 'k'), "abc", {"/21"}},
  };
  for (const SharedCase& c : shared) {
    std::string lines;
    for (int i = 0; i < 150000; ++i) {
      lines += c.start + (c.alphabet.empty() ? "" : RandomText(rng, 6, c.alphabet)) + "\n";
    }
    MemoryRunStore store;
    const SortResult r = SortInput(c.args, lines, 1 << 20, store, 4);
    ASSERT_EQ(r.abort, "") << c.label;
    if (c.one_run) {
      EXPECT_EQ(r.report.run_records.size(), 1u) << c.label;
    } else {
      EXPECT_GE(r.report.run_records.size(), 3u) << c.label;
    }
    EXPECT_GT(r.report.last_pass_pieces, 1u) << c.label;
    ExpectReferenceOrder(c.args, lines, r.output, c.label);
  }

  MemoryRunStore short_run;
  short_run.truncate_run = 2;
  short_run.truncate_by = 3;
  const SortResult cut = SortInput({}, in, 1 << 20, short_run, 4);
  EXPECT_EQ(cut.abort, "I/O Error reading merge file");
  EXPECT_TRUE(cut.extra_line);

  MemoryRunStore refused_store;
  const SortResult refused = SortInput({}, in, 1 << 20, refused_store, 4, 100000);
  EXPECT_EQ(refused.abort, "Error writing output file");
  EXPECT_LE(refused.output.size(), 100000u);
}

}  // namespace

namespace {

// Fixed records of 16 bytes, each given as its text before the padding and line end: with
// kSmall a load holds 4 of them.
std::string Records16(const std::vector<std::string>& texts) {
  std::string s;
  for (const std::string& t : texts) s += t + std::string(15 - t.size(), '.') + "\n";
  return s;
}

struct InOrderCase {
  std::vector<std::string> args;         // besides /F16
  std::vector<std::string> records;      // in input order, 4 a load
  std::vector<std::size_t> run_records;  // records of each run
  const char* guards;
};

const InOrderCase kInOrder[] = {
    {{}, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {9},
     "input in order is one run, passed through by a pass of one"},
    {{}, {"1", "2", "3", "4", "4", "4", "5", "6", "7"}, {9},
     "a load that starts exactly at the run's last record goes on at its end"},
    {{}, {"1", "2", "3", "5", "4", "6", "7", "8", "9"}, {8, 1},
     "a load that starts just before it: the rest goes on, the record before is a run of its own"},
    {{}, {"e", "f", "g", "h", "a", "b", "c", "i", "j"}, {4, 5},
     "a load mostly before the run's end starts a run, which the next load goes on"},
    {{}, {"1", "2", "3", "4", "5", "6", "7", "8"}, {8, 0},
     "a full last load in order: the empty load after it is still a run"},
    {{"/R"}, {"9", "8", "7", "6", "5", "4", "3", "2", "1"}, {9},
     "descending: input in reverse byte order is in order"},
    {{}, {"a", "b", "c", "d", "d", "E", "F", "G", "h"}, {4, 5},
     "by bytes capitals come first: the load goes before the run's end"},
    {{"/L"}, {"a", "b", "c", "d", "d", "E", "F", "G", "h"}, {9},
     "folded, the same load is in order across the loads"},
    {{"/L"}, {"a", "b", "c", "d", "D", "e", "f", "g", "h"}, {8, 1},
     "folded, D ties with d and then goes first: before the run's end"},
    {{"/2:2"}, {"z01", "a02", "y03", "b04", "c04", "x05", "d06", "w07", "e08"}, {9},
     "the keys, not the whole records, decide the order across loads"},
    {{"/-2:1", "/1:1"}, {"a9", "b9", "a8", "b8", "c8", "d7", "a1", "b1", "c0"}, {9},
     "a descending first key and an ascending second one"},
};

}  // namespace

TEST(LinordEngine, LoadsInOrderGoOnAtTheEndOfTheRunBefore) {
  for (const unsigned threads : {1u, 3u}) {
    for (const InOrderCase& c : kInOrder) {
      std::vector<std::string> args = kF16;
      args.insert(args.end(), c.args.begin(), c.args.end());
      const std::string input = Records16(c.records);
      MemoryRunStore store;
      const SortResult r = SortInput(args, input, kSmall, store, threads);
      ASSERT_EQ(r.abort, "") << c.guards;
      EXPECT_EQ(r.report.run_records, c.run_records) << c.guards << ", " << threads << " threads";
      ExpectReferenceOrder(args, input, r.output, c.guards);
      EXPECT_TRUE(store.files.empty()) << c.guards;
    }
  }
}

// Loads of more records than kParallelWriteMin go to their run files in pieces fetched on
// several threads, noted in the runs' indexes as they are written: the same runs, the same
// output, as on one thread, in order or not, and a refusing run file still aborts.
TEST(LinordEngine, LargeLoadsWrittenToRunsInPieces) {
  std::mt19937 rng(5);
  std::vector<std::string> lines(400000);
  for (std::string& l : lines) l = RandomText(rng, 6, "abcdefgh");
  std::vector<std::string> ordered = lines;
  std::sort(ordered.begin(), ordered.end());
  struct Case {
    const std::vector<std::string>* lines;
    const char* guards;
  };
  std::vector<std::string> nearly = ordered;
  for (std::size_t i = 0; i < nearly.size(); i += 100) {
    std::swap(nearly[i], nearly[rng() % nearly.size()]);
  }
  const Case cases[] = {
      {&lines, "random lines: several runs"},
      {&ordered, "lines in order: one run, loads written on at its end in stretches of a block"},
      // Mostly as read, so copied in stretches broken where a line was moved, not in pieces.
      {&nearly, "nearly in order (1% moved): stretches cut at the moved lines"}};
  for (const Case& c : cases) {
    std::string in;
    for (const std::string& l : *c.lines) in += l + "\n";
    MemoryRunStore one_store;
    const SortResult one = SortInput({}, in, 2 << 20, one_store, 1);  // ~200,000 a load
    // On two threads the runs are written as on one; from three, random loads go in pieces.
    for (const unsigned threads : {2u, 4u}) {
      MemoryRunStore store;
      const SortResult r = SortInput({}, in, 2 << 20, store, threads);
      ASSERT_EQ(r.abort, "") << c.guards << ", " << threads << " threads";
      EXPECT_GE(r.report.run_records.at(0), linord::kParallelWriteMin) << c.guards;
      EXPECT_EQ(r.report.run_records, one.report.run_records) << c.guards << ", " << threads;
      EXPECT_TRUE(r.output == one.output) << c.guards << ", " << threads << " threads";
      ExpectReferenceOrder({}, in, r.output, c.guards);
    }
  }
  std::string in;
  for (const std::string& l : lines) in += l + "\n";
  MemoryRunStore refusing;
  refusing.fail_write_run = 2;
  refusing.fail_write_after = 100000;
  const SortResult r = SortInput({}, in, 2 << 20, refusing, 4);
  EXPECT_EQ(r.abort, "Error writing to merge file");
  EXPECT_TRUE(r.extra_line);
}
