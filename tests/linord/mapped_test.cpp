// A line file that fits in one load is sorted where it lies in its mapped file. Every input is
// run twice through the program, from the file and from a pipe (which the reader takes), and
// the two must agree in output, messages, exit code and load: the mapped input is only a faster
// way to the same result. The rows also say which inputs the mapped path must leave to the
// reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "helpers.h"
#include "linord/mapped.h"
#include "linord/program.h"

namespace {

using namespace std::string_literals;

// What one run of the program gave.
struct Outcome {
  std::string out;            // standard output
  std::string err;            // messages
  int code = -1;              // exit code
  linord::SortReport report;  // what the sort did
  off_t offset_after = -1;    // the input's offset afterwards (file input only)
  std::string input_after;    // the input file's contents afterwards (file input only)
};

std::string ReadAll(int fd) {
  std::string s;
  char buf[65536];
  ::lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

int TempFile(const std::string& contents) {
  char name[] = "/tmp/linord_mapped_XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  ::unlink(name);
  if (::write(fd, contents.data(), contents.size()) != static_cast<ssize_t>(contents.size()))
    throw std::runtime_error("cannot write the input");
  return fd;
}

// Runs the program in this process on input from byte `skip` on, given as a file or a pipe.
Outcome RunOnce(const std::vector<std::string>& args, const std::string& input, bool from_file,
            const std::string& memory, std::size_t skip,
            linord::Pairs pairs = linord::Pairs::Auto) {
  linord_test::CollectDiagnostics diag;
  linord_test::MemoryRunStore store;
  Outcome o;
  linord::ProgramEnv env;
  env.diag = &diag;
  env.runs = &store;
  env.report = &o.report;
  env.threads = 4;
  env.pairs = pairs;
  env.getenv = [&memory](const char* name) -> const char* {
    return std::string(name) == "LINORD_MEMORY" && !memory.empty() ? memory.c_str() : nullptr;
  };
  const int out = TempFile("");
  env.output_fd = out;
  std::thread feeder;
  int in = -1;
  if (from_file) {
    in = TempFile(input);
    ::lseek(in, static_cast<off_t>(skip), SEEK_SET);
  } else {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    in = fds[0];
    feeder = std::thread([w = fds[1], data = input.substr(skip)] {
      std::size_t done = 0;
      while (done < data.size()) {
        const ssize_t n = ::write(w, data.data() + done, data.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::close(w);
    });
  }
  env.input_fd = in;
  o.code = linord::RunProgram(args, env);
  if (from_file) {
    o.offset_after = ::lseek(in, 0, SEEK_CUR);
    o.input_after = ReadAll(in);
  }
  if (feeder.joinable()) {
    std::string rest = ReadAll(in);  // a pipe the program left unread is drained
    feeder.join();
  }
  ::close(in);
  o.out = ReadAll(out);
  ::close(out);
  o.err = diag.Text();
  return o;
}

struct MappedCase {
  const char* guards;              // the fault the row would show
  std::vector<std::string> args;   // command line
  std::string input;               // the input file
  std::string memory;              // LINORD_MEMORY, empty for the default
  std::size_t skip;                // bytes of the input already read before the program starts
  bool mapped;                     // expected: sorted from the mapping
  bool direct;                     // expected: in one load
};

// At LINORD_MEMORY=600 with the default /M132 a load reads on while more than 140 bytes of its
// 600 are free, each line taking its characters and 8 bytes: lines of 459 bytes in all fit,
// 460 do not.
std::string EmptyLinesAnd(const std::string& last) { return std::string(56, '\n') + last + "\n"; }

// n lines of ten characters, in no order.
std::string TenCharacterLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(9, 'k') + static_cast<char>('z' - i % 26) + "\n";
  return s;
}

const MappedCase kCases[] = {
    {"plain lines", {}, "pear\napple\nBanana\n\ncherry\n", "", 0, true, true},
    {"a last line without its newline gets one", {}, "b\nc\na", "", 0, true, true},
    {"a single line without a newline", {}, "only", "", 0, true, true},
    {"a last line ending in a carriage return keeps it", {}, "b\na\r", "", 0, true, true},
    {"a carriage return inside a line is a character", {}, "b\ra\na\rb\n", "", 0, true, true},
    {"zero bytes and bytes below the newline", {}, "ab\0x\nab\0y\nab\x01\nab\nab\t\n"s, "", 0,
     true, true},
    {"a key that starts on the terminating zero", {"/4"}, "abc\nab\nabcd\nabc\nabce\n", "", 0,
     true, true},
    {"keys, fold case and descending", {"/L2:3", "/-1:1"}, "xBc\nyba\nXbC\nzBA\nab\n", "", 0,
     true, true},
    {"/R", {"/R"}, "b\nc\na\n", "", 0, true, true},
    {"the input read from where its offset stands", {}, "zzzz\nc\nb\na\n", "", 5, true, true},
    {"the largest load that fits", {}, EmptyLinesAnd("abc"), "600", 0, true, true},
    {"one byte more: the reader makes run files", {}, EmptyLinesAnd("abcd"), "600", 0, false,
     false},
    {"a first line ending in CR LF sets the output's line ends", {}, "b\r\na\r\n", "", 0, false,
     true},
    {"a later CR LF loses its carriage return", {}, "b\na\r\nc\n", "", 0, false, true},
    {"a line longer than /M132 is refused by the reader", {}, "short\n" + std::string(133, 'x') + "\n",
     "", 0, false, false},
    {"multi-line records are the reader's", {"/T"}, "b\nb2\n\na\na2\n\n", "", 0, false, true},
    {"fixed records are the reader's", {"/F2"}, "bbaa", "", 0, false, true},
    {"an empty input", {}, "", "", 0, false, true},
    // A buffer that is no whole number of references counts every byte: 27 lines of 10
    // characters (18 bytes each) leave 627 - 486 = 141 > 140 bytes free, so the end is seen in
    // the first load; 626 leave 140, one byte short.
    {"a load counts its buffer to the byte", {}, TenCharacterLines(27), "627", 0, true, true},
    {"... one byte less makes run files", {}, TenCharacterLines(27), "626", 0, false, false},
    {"one empty line in 149 bytes needs no merge", {}, "\n", "149", 0, true, true},
};

TEST(LinordMapped, SortsAsTheReaderWould) {
  for (const MappedCase& c : kCases) {
    const Outcome file = RunOnce(c.args, c.input, true, c.memory, c.skip);
    const Outcome pipe = RunOnce(c.args, c.input, false, c.memory, c.skip);
    EXPECT_EQ(file.out, pipe.out) << c.guards;
    EXPECT_EQ(file.err, pipe.err) << c.guards;
    EXPECT_EQ(file.code, pipe.code) << c.guards;
    EXPECT_EQ(file.report.mapped, c.mapped) << c.guards;
    EXPECT_FALSE(pipe.report.mapped) << c.guards;
    if (file.code == 0) {
      EXPECT_EQ(file.report.direct, c.direct) << c.guards;
      EXPECT_EQ(pipe.report.direct, c.direct) << c.guards;
      EXPECT_EQ(file.report.run_records, pipe.report.run_records) << c.guards;
      EXPECT_EQ(file.offset_after, static_cast<off_t>(c.input.size())) << c.guards;
    }
    // Sorting from the file leaves it as it was, the last line without its newline too.
    EXPECT_EQ(file.input_after, c.input) << c.guards;
  }
}

// Appends random lines of 0 to 100 characters until the input is `upto` bytes long, the
// last line cut to end there: the line after it starts at `upto`.
void LinesUpTo(std::string& s, std::size_t upto, std::mt19937& rng) {
  std::uniform_int_distribution<int> len(0, 100);
  std::uniform_int_distribution<int> ch(32, 126);
  while (s.size() + 102 < upto) {
    for (int n = len(rng); n > 0; --n) s += static_cast<char>(ch(rng));
    s += '\n';
  }
  while (s.size() + 1 < upto) s += static_cast<char>(ch(rng));
  s += '\n';
}

// An input of three scan chunks, sorted on several threads and written in pieces: one line
// starts exactly where the second chunk starts, one starts a byte after the third, and the
// other chunk edges fall inside lines.
TEST(LinordMapped, LargeInputAcrossScanChunks) {
  std::mt19937 rng(2026);
  std::string input;
  LinesUpTo(input, linord::kScanChunk, rng);
  LinesUpTo(input, 2 * linord::kScanChunk + 1, rng);
  LinesUpTo(input, 3 * linord::kScanChunk - 5000, rng);
  input += "the last line, without its newline";
  ASSERT_EQ(input[linord::kScanChunk - 1], '\n');
  ASSERT_EQ(input[2 * linord::kScanChunk], '\n');
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/L"}, {"/-3:4", "/1"}}) {
    const Outcome file = RunOnce(args, input, true, "", 0);
    const Outcome pipe = RunOnce(args, input, false, "", 0);
    ASSERT_EQ(file.code, 0) << file.err;
    EXPECT_TRUE(file.report.mapped);
    EXPECT_EQ(file.out.size(), input.size() + 1);
    EXPECT_TRUE(file.out == pipe.out) << "the mapped input sorted otherwise than the reader";
  }
}

// A mapped input takes its bytes and an entry a line beside the sort buffer, at most 16 MiB more
// than the buffer: empty lines take 8 bytes of the load but 15 so with whole entries (14 bytes),
// 9 with half prefixes. At 24M, 2.7 million of them stay within that with whole entries; 3
// million need half prefixes (whole ones took 45 MB, some 21 MB beyond the buffer).
TEST(LinordMapped, ManyShortLinesTakeHalfPrefixes) {
  struct Case {
    const char* guards;
    std::size_t empty;  // empty lines among the others
    bool halves;        // expected: paired with half prefixes
  };
  const Case cases[] = {
      {"short lines within the memory beside the buffer keep whole entries", 2700000, false},
      {"more would take too much beside the buffer: half prefixes", 3000000, true},
  };
  std::mt19937 rng(7);
  std::string others;  // lines that share 0 to 12 bytes, so that halves and prefixes go on
  for (int i = 0; i < 3000; ++i) {
    std::string s = std::string("sharedstartX").substr(0, rng() % 13);
    for (int n = static_cast<int>(rng() % 12); n > 0; --n) s += "aAb\t"[rng() % 4];
    others += s + "\n";
  }
  for (const Case& c : cases) {
    const std::string input = others + std::string(c.empty, '\n') + others;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"/L"}, {"/-3:4", "/1"}}) {
      const Outcome file = RunOnce(args, input, true, "24M", 0);
      const Outcome pipe = RunOnce(args, input, false, "24M", 0);
      ASSERT_EQ(file.code, 0) << c.guards << file.err;
      EXPECT_TRUE(file.report.mapped) << c.guards;
      EXPECT_EQ(file.report.half_prefixes, c.halves) << c.guards;
      EXPECT_TRUE(pipe.report.direct) << c.guards;
      EXPECT_TRUE(file.out == pipe.out) << c.guards << ": sorted otherwise than the reader";
    }
  }
}

}  // namespace

namespace {

// Lines that share a long start before they differ, sorted from the file (mapped) and from
// a pipe (the reader's loads): where the cached 8-byte prefix of every line is the same, the
// sort goes on by the key's next 8 bytes, and must keep the compare rule's order exactly. The
// starts are shared up to just before, at and just after 8, 16 and 64 bytes; keys begin inside
// and after the shared start; fold case and descending keys; lines that end inside the shared
// start or lack the key; and lines already in order or in reverse order.
struct SharedStartCase {
  const char* guards;             // the fault the row would show
  std::size_t shared;             // bytes every line but the short ones starts with
  std::vector<std::string> args;  // command line
  int lines;                      // lines in the input
  int order;                      // 0 as generated, 1 already sorted, -1 sorted backwards
};

const SharedStartCase kSharedCases[] = {
    {"shared start of 7 bytes", 7, {}, 30000, 0},
    {"... of 8: the whole prefix alike", 8, {}, 30000, 0},
    {"... of 9", 9, {}, 30000, 0},
    {"... of 15", 15, {}, 30000, 0},
    {"... of 16: two prefixes alike", 16, {}, 30000, 0},
    {"... of 17", 17, {}, 30000, 0},
    {"... of 63", 63, {}, 30000, 0},
    {"... of 64", 64, {}, 30000, 0},
    {"... of 65, many lines on all threads", 65, {}, 300000, 0},
    {"descending", 16, {"/R"}, 30000, 0},
    {"fold case: letters differ in case after the shared start", 16, {"/L"}, 30000, 0},
    {"fold case descending", 64, {"/-L"}, 30000, 0},
    {"a key inside the shared start, then the line", 16, {"/3:8", "/1"}, 30000, 0},
    {"a key starting inside the shared start and reaching past it", 16, {"/12:20"}, 30000, 0},
    {"a key after the shared start (short lines lack it)", 64, {"/70"}, 30000, 0},
    {"a key that ends on a prefix edge, then a second key", 16, {"/1:16", "/-17"}, 30000, 0},
    {"a descending key after the shared start", 17, {"/-20:30"}, 30000, 0},
    {"already in order", 16, {}, 30000, 1},
    {"in reverse order", 16, {}, 30000, -1},
    {"in reverse order, descending", 16, {"/R"}, 30000, 1},
    // Fixed records of raw bytes: zero bytes in the tail end the comparison there.
    {"fixed records sharing 16 bytes, zero bytes after them", 16, {"/F40"}, 30000, 0},
    {"fixed records, a descending key across the shared start", 9, {"/F40", "/-5:30"}, 30000, 0},
};

std::string SharedStartInput(const SharedStartCase& c, const linord::Settings& settings) {
  std::mt19937 rng(static_cast<unsigned>(c.shared * 131 + c.args.size()));
  std::string start;
  for (std::size_t i = 0; i < c.shared; ++i) start += static_cast<char>('A' + i % 26);
  std::vector<std::string> lines;
  const bool fixed = settings.mode == linord::RecordMode::Fixed;
  for (int i = 0; i < c.lines; ++i) {
    std::string s;
    const unsigned kind = rng() % 100;
    if (fixed) {
      s = start;
      while (s.size() < static_cast<std::size_t>(settings.max_length)) s += "\0aAb"[rng() % 4];
      lines.push_back(s);
      continue;
    }
    if (kind < 3) {
      s = start.substr(0, rng() % (c.shared + 1));  // ends inside the shared start
    } else if (kind < 6) {
      s = start;  // the shared start alone
    } else {
      s = start;
      if (kind < 20) s[c.shared - 1] = static_cast<char>(s[c.shared - 1] + 32);  // its case
      // A tail of few letters in both cases, so that many tails share their first bytes.
      for (int n = static_cast<int>(rng() % 30); n > 0; --n) s += "aAbB"[rng() % 4];
    }
    lines.push_back(s + "\n");
  }
  if (c.order != 0) {
    std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
      return linord_test::ReferenceCompare(a, b, settings) < 0;
    });
    if (c.order < 0) std::reverse(lines.begin(), lines.end());
  }
  std::string input;
  for (const auto& l : lines) input += l;
  return input;
}

TEST(LinordMapped, SharedStartsKeepTheOrderOfTheCompareRule) {
  for (const SharedStartCase& c : kSharedCases) {
    const linord::Settings settings = linord_test::SettingsFrom(c.args);
    const std::string input = SharedStartInput(c, settings);
    std::vector<std::string> expected = linord_test::SplitRecords(input, settings);
    std::sort(expected.begin(), expected.end());
    // From the file; from a pipe, the load sorted with prefixes, with half prefixes (as a
    // load of many short records is) and by bare references.
    const std::pair<bool, linord::Pairs> ways[] = {{true, linord::Pairs::Auto},
                                                   {true, linord::Pairs::Half},
                                                   {false, linord::Pairs::Auto},
                                                   {false, linord::Pairs::Half},
                                                   {false, linord::Pairs::Bare}};
    for (const auto& [from_file, pairs] : ways) {
      const std::string label =
          std::string(c.guards) +
          (from_file && pairs == linord::Pairs::Half ? ", from the file, half prefixes"
           : from_file                               ? ", from the file"
           : pairs == linord::Pairs::Auto            ? ", from a pipe"
                                   : pairs == linord::Pairs::Half ? ", half prefixes"
                                                                  : ", bare references");
      const Outcome o = RunOnce(c.args, input, from_file, "", 0, pairs);
      ASSERT_EQ(o.code, 0) << label << o.err;
      EXPECT_EQ(o.report.mapped, from_file && settings.mode == linord::RecordMode::Line) << label;
      EXPECT_EQ(o.report.half_prefixes, o.report.mapped && pairs == linord::Pairs::Half) << label;
      std::vector<std::string> got = linord_test::SplitRecords(o.out, settings);
      std::size_t wrong = 0;
      for (std::size_t i = 1; i < got.size(); ++i) {
        if (linord_test::ReferenceCompare(got[i - 1], got[i], settings) > 0) ++wrong;
      }
      EXPECT_EQ(wrong, 0u) << label << ": lines out of order";
      std::sort(got.begin(), got.end());
      EXPECT_TRUE(got == expected) << label << ": not the input's lines";
    }
  }
}

}  // namespace
