// The real LINORD program: a table of runs (arguments, files, standard input, environment) with
// the expected standard output, standard error, exit code and files afterwards; then in-place
// replacement, failures around the work file, and a large input through run files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "helpers.h"
#include "linord/program.h"

using linord_test::RunResult;
using linord_test::ScratchDir;

namespace {

// Runs the sorter in two ways and compares what it leaves behind. RunLinord runs it with a scratch
// directory as its current directory and hands back output, diagnostics and exit code, while
// direct calls of RunProgram take a ProgramEnv whose hooks stand in for the environment, the
// rename and the run file storage. In both, an in-place sort is judged by reading the file again
// and listing the directory, so a leftover work file fails the test. The banner opens the
// diagnostics even of successful runs, which is why expected messages are appended to it.
const std::string kBanner = "LINORD - Text Sort - Version 2.1 for large data model\n";

// Rows are filled by position, so a new member in the middle would shift the values of every row.
// For an in-place sort the result belongs in after and out stays empty; for a filter run it is the
// other way round.
struct ProgramCase {
  const char* name;                            // what the row shows
  std::vector<std::string> args;               // command line after the program name
  std::map<std::string, std::string> files;    // files in the current directory before
  std::string input;                           // standard input
  std::map<std::string, std::string> env;      // environment settings added
  std::string out;                             // expected standard output
  std::string err;                             // expected standard error after the banner
  int code;                                    // expected exit code
  std::map<std::string, std::string> after;    // expected files afterwards (all of them)
};

// The one capital shows the default order to be by character code: B (66) comes before a (97), so
// Banana leads although apple comes first in a dictionary.
const std::string kFruit = "pear\napple\nBanana\ncherry\n";
const std::string kLetters = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\nn\no\np\nq\nr\ns\nt\nu\nv\nw\nx\ny\nz\n";
// Backward order makes the merge do real work: with 18 lines a load the first run holds z to i and
// the second h to a, so all of the second run must come out before any of the first.
const std::string kLettersBackward = "z\ny\nx\nw\nv\nu\nt\ns\nr\nq\np\no\nn\nm\nl\nk\nj\ni\nh\ng\nf\ne\nd\nc\nb\na\n";
// Two lines end before column 6 and two differ only there. The short ones come out as abc, abcd
// ascending but abcd, abc descending, so their order turns round with the key too and is not
// simply the input order.
const std::string kLackInput = "zzzzzB\nabc\nzzzzzA\nabcd\n";

// The strings above must stay above, since the rows copy them when the table is built. The small
// LINORD_MEMORY values follow from the load rule: reading goes on while more than 140 bytes are
// free, and a one-letter line takes 9. At 170 bytes, 143 are free after three lines, so a fourth
// is read, 134 remain and the fifth line would need a merge. At 149 bytes an empty line takes 8
// and leaves 141, still enough to read on and meet the end of the input.
const ProgramCase kCases[] = {
    {"no arguments: standard input sorted by whole lines",
     {}, {}, kFruit, {}, "Banana\napple\ncherry\npear\n", "", 0, {}},
    {"/R alone: descending", {"/R"}, {}, kFruit, {}, "pear\ncherry\napple\nBanana\n", "", 0, {}},
    {"/L: case folded, upper case first on a tie", {"/L"}, {}, "b\nB\na\nA\n", {},
     "A\na\nB\nb\n", "", 0, {}},
    {"/3:2 /L1:2: columns 3-4, then 1-2 without regard to case",
     {"/3:2", "/L1:2"}, {}, "abZZ\nzzAA\nABZZ\naBAA\n", {}, "aBAA\nzzAA\nABZZ\nabZZ\n", "", 0, {}},
    {"a line lacking the key at column 6 sorts first ascending", {"/6"}, {}, kLackInput, {},
     "abc\nabcd\nzzzzzA\nzzzzzB\n", "", 0, {}},
    {"... and last descending", {"/-6"}, {}, kLackInput, {}, "zzzzzB\nzzzzzA\nabcd\nabc\n", "",
     0, {}},
    {"/M100 in filter mode: reported, sorted anyway", {"/M100"}, {}, "b\na\n", {}, "a\nb\n",
     "Out-of-range /M<length> parameter ignored\n", 0, {}},
    {"/M100 FILE: in-place sort refused, file unchanged", {"/M100", "DATA.TXT"},
     {{"DATA.TXT", "b\na\n"}}, "", {}, "",
     "Out-of-range /M<length> parameter ignored\n"
     "Argument error(s) encountered -- In-place sort not allowed\n",
     1, {{"DATA.TXT", "b\na\n"}}},
    {"/5 /M200 FILE: key order refused once, no in-place sort", {"/5", "/M200", "DATA.TXT"},
     {{"DATA.TXT", "b\na\n"}}, "", {}, "",
     "/M<length> parameter must appear before any key parameter -- parameter ignored\n"
     "Argument error(s) encountered -- In-place sort not allowed\n",
     1, {{"DATA.TXT", "b\na\n"}}},
    {"FILE /X: reported but the file is sorted in place", {"DATA.TXT", "/X"},
     {{"DATA.TXT", "b\nc\na\n"}}, "", {}, "", "Invalid command line argument ignored\n", 0,
     {{"DATA.TXT", "a\nb\nc\n"}}},
    {"/T: groups end with an empty line, which stays with them", {"/T"}, {},
     "b1\nb2\n\na1\n\nc1\n", {}, "a1\n\nb1\nb2\n\nc1\n", "", 0, {}},
    {"two file names", {"A.TXT", "B.TXT"}, {{"A.TXT", "b\na\n"}, {"B.TXT", "d\nc\n"}}, "", {},
     "", "Two file names specified\n", 1, {{"A.TXT", "b\na\n"}, {"B.TXT", "d\nc\n"}}},
    {"a missing file", {"NOPE.TXT"}, {}, "", {}, "", "File NOPE.TXT not found\n", 1, {}},
    {"the file is sorted in place and the work file is gone", {"LIST"}, {{"LIST", "2\n1\n"}},
     "", {}, "", "", 0, {{"LIST", "1\n2\n"}}},
    {"an existing file of the work file's name is replaced", {"LIST.TXT"},
     {{"LIST.TXT", "2\n1\n"}, {"LIST.$$$", "old"}}, "", {}, "", "", 0, {{"LIST.TXT", "1\n2\n"}}},
    {"a file named like the work file is refused, not destroyed", {"LIST.$$$"},
     {{"LIST.$$$", "2\n1\n"}}, "", {}, "",
     "Open failure on output file\nThe work file LIST.$$$ is the file being sorted\n", 1,
     {{"LIST.$$$", "2\n1\n"}}},
    {"an empty input gives an empty output", {}, {}, "", {}, "", "", 0, {}},
    {"CR LF lines stay CR LF", {}, {}, "b\r\na\r\n", {}, "a\r\nb\r\n", "", 0, {}},
    {"a last line without line end is written with one", {}, {}, "b\na", {}, "a\nb\n", "", 0,
     {}},
    {"... in CR LF form when the input has it", {}, {}, "b\r\na", {}, "a\r\nb\r\n", "", 0, {}},
    {"fixed records are untranslated", {"/F3"}, {}, "b\r\na\r\n", {}, "a\r\nb\r\n", "", 0, {}},
    {"a short last fixed record stops the sort, file untouched", {"/F3", "F.DAT"},
     {{"F.DAT", "bbbaaacc"}}, "", {}, "",
     "ABORT -- The last record holds 2 bytes, fewer than 3 -- nothing sorted\n", 1,
     {{"F.DAT", "bbbaaacc"}}},
    {"a line too long for the buffer stops the sort, file untouched", {"L.TXT"},
     {{"L.TXT", "b\n" + std::string(133, 'x') + "\na\n"}}, "", {}, "",
     "ABORT -- Line 2 is longer than 132 characters -- nothing sorted (/M sets a longer "
     "limit)\n",
     1, {{"L.TXT", "b\n" + std::string(133, 'x') + "\na\n"}}},
    {"/M raises the limit", {"/M140"}, {}, std::string(135, 'x') + "\na\n", {},
     "a\n" + std::string(135, 'x') + "\n", "", 0, {}},
    {"more than 30 keys: the 31st refused like other parameters",
     {"/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1",
      "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1", "/1",
      "/-1", "D"},
     {{"D", "a\nb\n"}}, "", {}, "",
     "More than 30 key parameters -- parameter ignored\n"
     "Argument error(s) encountered -- In-place sort not allowed\n",
     1, {{"D", "a\nb\n"}}},
    {"/T/: the option /T with the terminator /", {"/T/"}, {}, "b\nb/\na/\n", {}, "a/\nb\nb/\n",
     "", 0, {}},
    {"an invalid LINORD_MEMORY stops with a message", {}, {}, "a\n", {{"LINORD_MEMORY", "12Q"}},
     "",
     "ABORT -- LINORD_MEMORY must be a number of bytes with an optional K, M or G suffix, not "
     "\"12Q\"\n",
     1, {}},
    {"a buffer too small for one record", {}, {}, "a\n", {{"LINORD_MEMORY", "100"}}, "",
     "ABORT -- Sort buffer too small to hold one record -- nothing sorted\n", 1, {}},
    {"a buffer for four records but not for a merge", {}, {}, "e\nd\nc\nb\na\n",
     {{"LINORD_MEMORY", "170"}}, "", "ABORT -- Insufficient memory for merge buffers\n", 1, {}},
    {"a buffer that holds one record and no more is not one for a merge", {}, {}, "b\na\n",
     {{"LINORD_MEMORY", "141"}}, "", "ABORT -- Insufficient memory for merge buffers\n", 1, {}},
    {"a buffer that holds one record counts from 141 bytes", {}, {}, "a\n",
     {{"LINORD_MEMORY", "140"}}, "",
     "ABORT -- Sort buffer too small to hold one record -- nothing sorted\n", 1, {}},
    {"one empty line fits 149 bytes and needs no merge", {}, {}, "\n",
     {{"LINORD_MEMORY", "149"}}, "\n", "", 0, {}},
    // 300 bytes hold 18 one-letter lines a load: 26 lines make two run files.
    {"run files are made and all removed", {}, {}, kLettersBackward, {{"LINORD_MEMORY", "300"}},
     kLetters, "", 0, {}},
    {"a file named 1.SRT sorted in place is never used as a run file", {"1.SRT"},
     {{"1.SRT", kLettersBackward}}, "", {{"LINORD_MEMORY", "300"}}, "",
     "ABORT -- Unable to create merge file\n", 1, {{"1.SRT", kLettersBackward}}},
};

// Each row gets a new directory, so no file of one row can be seen by the next. The checks are all
// EXPECT, which lets the remaining rows run after a failure; the row's name in the message tells
// them apart.
TEST(LinordProgram, CommandLineTable) {
  for (const ProgramCase& c : kCases) {
    ScratchDir dir;
    for (const auto& [name, contents] : c.files) dir.Write(name, contents);
    const RunResult r = linord_test::RunLinord(c.args, c.input, dir.Path(), c.env);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, kBanner + c.err) << c.name;
    EXPECT_EQ(r.code, c.code) << c.name;
    // The names are collected in the map's ascending order and compared as a sequence, so List has
    // to return them sorted as well. A row with an empty after therefore demands an empty
    // directory, which is how a run file left behind by a filter run is noticed.
    std::vector<std::string> names;
    for (const auto& [name, contents] : c.after) {
      names.push_back(name);
      EXPECT_EQ(dir.Read(name), contents) << c.name << ": " << name;
    }
    EXPECT_EQ(dir.List(), names) << c.name << ": files left in the directory";
  }
}

TEST(LinordProgram, MemorySizeSetting) {
  // The suffixes count in powers of 1024, so 64K is 64 * 1024 = 65536. Text that is refused gives
  // nullopt rather than 0, which keeps a bad setting apart from a number.
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"100", 100},
      {"64K", 65536},
      {"64k", 65536},            // the suffix in either case
      {"2M", 2u << 20},
      {"1G", 1ull << 30},
      {"", std::nullopt},
      {"M", std::nullopt},       // a suffix without a number
      {"12Q", std::nullopt},
      {"1MB", std::nullopt},     // nothing may follow the suffix
      {"-5", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(linord::ParseMemorySize(text), value) << text;
  // Without the setting the buffer comes from the memory available, within 4-byte reach.
  const std::uint64_t m = linord::DefaultMemorySize();
  EXPECT_GT(m, 0u);
  // The bound is 4294967295, the largest value four bytes can hold, in keeping with the 4-byte
  // reference a load keeps for each record.
  EXPECT_LE(m, 0xFFFFFFFFull);
}

TEST(LinordProgram, AbsolutePathIsAFileName) {
  ScratchDir dir;
  dir.Write("DATA.TXT", "b\na\n");
  const std::string path = dir.Path() + "/DATA.TXT";
  // The test only means something if the argument starts with the character that also starts an
  // option, so this is checked before the run.
  ASSERT_EQ(path[0], '/');
  const RunResult r = linord_test::RunLinord({path}, "", dir.Path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, kBanner);
  EXPECT_EQ(dir.Read("DATA.TXT"), "a\nb\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"DATA.TXT"});
}

// A load counts 2 + N bytes and a 4-byte reference a record and reads while more than B + 6
// bytes are free: at 600 bytes 27 lines of two characters (10 bytes each) fit one load, so
// the sort makes no run file; the 12-byte entries of old made two.
TEST(LinordProgram, ShortLinesFitTheLoadTheirBytesAllow) {
  // Before the 27th line is read, 26 * 10 = 260 of the 600 bytes are used and 340 are free, well
  // above the 140 that the table's rows for 140 and 141 bytes show as the limit. With 12-byte
  // entries a line took 18 bytes, and only 132 would have been free at that point.
  std::string input;
  // The letters run from z down to a, and the 27th line starts again at z, so the input is in
  // reverse order and holds one duplicate, zx.
  for (int i = 0; i < 27; ++i) input += std::string(1, static_cast<char>('z' - i % 26)) + "x\n";
  ScratchDir dir;
  dir.Write("IN.TXT", input);
  linord_test::CollectDiagnostics diag;
  linord_test::MemoryRunStore store;
  linord::SortReport report;
  linord::ProgramEnv env;
  env.diag = &diag;
  // Like the standard getenv, this returns null for a name that is not set, so LINORD_MEMORY is
  // the only setting the run sees. A string literal is returned because the pointer must stay
  // valid after the call.
  env.getenv = [](const char* name) -> const char* {
    return std::string(name) == "LINORD_MEMORY" ? "600" : nullptr;
  };
  env.runs = &store;
  env.report = &report;
  ASSERT_EQ(linord::RunProgram({dir.Path() + "/IN.TXT"}, env), 0) << diag.Text();
  // The absence of run files is checked from both sides: the report must call the sort direct, and
  // the store must have no run created in it.
  EXPECT_TRUE(report.direct);
  EXPECT_TRUE(store.created.empty());
  // The records are joined again below without adding anything, so each one has to keep its line
  // end when split. Sorting whole strings is a fair reference here because there are no keys and
  // all lines have the same length.
  auto lines = linord_test::SplitRecords(input, linord_test::SettingsFrom({}));
  std::sort(lines.begin(), lines.end());
  std::string sorted;
  for (const auto& l : lines) sorted += l;
  EXPECT_EQ(dir.Read("IN.TXT"), sorted);
}

TEST(LinordProgram, InPlaceKeepsThePermissions) {
  ScratchDir dir;
  dir.Write("P.TXT", "b\na\n");
  const std::string path = dir.Path() + "/P.TXT";
  // The sorted result is a new file that takes the input's place by a rename, so the mode has to
  // be carried over to it. 0640 is chosen apart from the common defaults 0644 and 0600, which a
  // file created without that step would likely have.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const RunResult r = linord_test::RunLinord({"P.TXT"}, "", dir.Path());
  ASSERT_EQ(r.code, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries; a regular file with this mode
  // reads as 0100640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(LinordProgram, OutputThatRefusesWritesAborts) {
  ScratchDir dir;
  // /dev/full can be opened, but every write to it fails for lack of space. Two short lines may
  // sit in an output buffer until it is flushed, so the error must also be noticed at the end of
  // the output.
  const RunResult r = linord_test::RunLinord({}, "b\na\n", dir.Path(), {}, "/dev/full");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kBanner + "ABORT -- Error writing output file\n\n");
}

TEST(LinordProgram, RunFilesThatCannotBeCreated) {
  // No file can be created in /proc, not even by root.
  std::string input;
  // The input has to be larger than one load, or no run file would be tried. A two-digit line
  // takes 10 bytes, so 300 bytes hold 16 of these 50 lines.
  for (int i = 0; i < 50; ++i) input += std::to_string(50 - i) + "\n";
  const RunResult r = linord_test::RunLinord({}, input, "/proc", {{"LINORD_MEMORY", "300"}});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, kBanner + "ABORT -- Unable to create merge file\n");
  // The failure comes while the input is still being taken in, so no part of a result may have
  // reached standard output.
  EXPECT_EQ(r.out, "");
}

// The rename that replaces the input fails: the message says so, the input stays whole and
// the work file is gone.
TEST(LinordProgram, FailedReplacementLeavesTheInputWhole) {
  ScratchDir dir;
  dir.Write("R.TXT", "b\na\n");
  const std::string input = dir.Path() + "/R.TXT";
  linord_test::CollectDiagnostics diag;
  linord::ProgramEnv env;
  env.diag = &diag;
  // Returning -1 reports failure as the system's rename does, without touching either file.
  // Everything before this step succeeds, so the test reaches the point where a complete work file
  // exists and must still be removed.
  env.rename = [](const char*, const char*) { return -1; };
  // The work file sits in the input's own directory with $$$ in place of the extension, so R.TXT
  // gives R.$$$. Staying in one directory matters because a rename cannot move a file to another
  // file system.
  const std::string work = dir.Path() + "/R.$$$";
  const int code = linord::RunProgram({input}, env);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(diag.Text(), kBanner + "Unable to rename " + work + " to " + input + " -- " + input +
                             " left unsorted\n");
  EXPECT_EQ(dir.Read("R.TXT"), "b\na\n");
  EXPECT_EQ(dir.List(), std::vector<std::string>{"R.TXT"});
}

// A failing run file through the program: the run files made so far and the work file are
// removed and the input is left as it was.
TEST(LinordProgram, AbortInPlaceRemovesWorkAndRunFiles) {
  ScratchDir dir;
  std::string data;
  // The lines are 1000, 999 and so on down to 961. At 300 bytes a three-digit line takes 11 bytes
  // and a load ends after 15 lines, so the 40 lines make loads of 15, 15 and 10 and the run
  // damaged below does exist.
  for (int i = 0; i < 40; ++i) data += std::to_string(1000 - i) + "\n";
  dir.Write("W.TXT", data);
  linord_test::CollectDiagnostics diag;
  linord::ProgramEnv env;
  env.diag = &diag;
  env.getenv = [](const char* name) -> const char* {
    return std::string(name) == "LINORD_MEMORY" ? "300" : nullptr;
  };
  linord_test::MemoryRunStore store;
  // A run cut short by three bytes shows up only when it is read back, so the abort happens in the
  // merge, after run files have been made and with the work file's cleanup still to do.
  store.truncate_run = 2;
  store.truncate_by = 3;
  env.runs = &store;
  const int code = linord::RunProgram({dir.Path() + "/W.TXT"}, env);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(diag.Text(), kBanner + "ABORT -- I/O Error reading merge file\n\n");
  EXPECT_EQ(dir.Read("W.TXT"), data);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"W.TXT"});
}

// A larger random input through run files and merge passes of the real program, compared
// with a reference sort, for each record mode.
TEST(LinordProgram, RandomInputThroughRunFilesMatchesTheReference) {
  // With a fixed seed, and plain remainders instead of the library's distributions, the input is
  // the same on every platform, so a failure can be repeated.
  std::mt19937 rng(5);
  struct Mode {
    std::vector<std::string> args;
    std::string memory;
  };
  // The code below looks for /F9 as the first argument and /T as the second, so a new mode needs
  // at least two arguments and must keep these places. The memory sizes are far below the input,
  // for instance 1K against 3000 * 9 = 27000 bytes of fixed records, which forces run files.
  const Mode modes[] = {
      {{"/L2:3", "/-1:1"}, "2K"}, {{"/M1000", "/T"}, "8K"}, {{"/F9", "/3:4"}, "1K"}};
  for (const Mode& m : modes) {
    const bool fixed = m.args[0] == "/F9";
    const bool multi = m.args[1] == "/T";
    std::string input;
    for (int i = 0; i < 3000; ++i) {
      // Line lengths run from 0 to 14, so some lines are empty and some lack the key columns.
      // Under /T an empty line also ends a group, in addition to those added below.
      const std::size_t len = fixed ? 9 : rng() % 15;
      std::string r;
      // Three letters appear in both cases, so keys compared without regard to case often tie and
      // the later key has to decide.
      for (std::size_t j = 0; j < len; ++j) r += "aAbBcC xyz"[rng() % 10];
      input += fixed ? r : r + "\n";
      if (multi && rng() % 3 == 0) input += "\n";
    }
    // The last group ends with its empty line: an unended last group, written in the middle
    // of the output, would read back as part of the next one.
    if (multi) input += "\n";
    ScratchDir dir;
    const RunResult r = linord_test::RunLinord(m.args, input, dir.Path(),
                                                {{"LINORD_MEMORY", m.memory}});
    ASSERT_EQ(r.code, 0) << r.err;
    linord_test::CollectDiagnostics diag;
    // The same arguments are parsed here by the program's own CommandLine, so the reference splits
    // and compares under the settings the run used. Finish comes after the last Apply, and cl must
    // outlive s, which refers into it.
    linord::CommandLine cl(diag);
    for (const auto& a : m.args) cl.Apply(a);
    cl.Finish();
    const linord::Settings& s = cl.Values();
    auto expected = linord_test::SplitRecords(input, s);
    std::stable_sort(expected.begin(), expected.end(), [&s](const auto& a, const auto& b) {
      return linord_test::ReferenceCompare(a, b, s) < 0;
    });
    const auto got = linord_test::SplitRecords(r.out, s);
    // This must stop the test on a difference, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(got.size(), expected.size()) << m.args[0];
    // Position by position only the comparison result has to be 0, not the bytes: records that the
    // reference ranks as equal may come out in either order.
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(linord_test::ReferenceCompare(got[i], expected[i], s), 0) << m.args[0] << " " << i;
    auto a = got;
    std::sort(a.begin(), a.end());
    // Sorting both lists by plain bytes then shows that they hold the same records, none lost,
    // doubled or altered, which the comparison by keys could miss. It destroys the expected order
    // and so has to follow the loop.
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(a == expected) << m.args[0];
    EXPECT_TRUE(dir.List().empty()) << m.args[0] << ": run files left behind";
  }
}

}  // namespace
