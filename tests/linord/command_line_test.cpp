// Command line of LINORD: which arguments are parameters, what each option and key parameter
// sets, which refusals they give, and the work file name.
#include <gtest/gtest.h>

#include "helpers.h"
#include "linord/command_line.h"

using linord::ArgumentKind;
using linord::CommandLine;
using linord::RecordMode;
using linord_test::CollectDiagnostics;

namespace {

struct ClassifyCase {
  const char* arg;
  ArgumentKind kind;
};
const ClassifyCase kClassify[] = {
    {"DATA.TXT", ArgumentKind::FileName},
    {"/R", ArgumentKind::Parameter},
    {"/", ArgumentKind::Parameter},
    {"/T/", ArgumentKind::Parameter},          // a "/" as the terminator is still the option
    {"/T//", ArgumentKind::FileName},          // a "/" at the fourth character: a path
    {"/a/bc", ArgumentKind::Parameter},        // the second "/" is the third character
    {"/ab/c", ArgumentKind::FileName},         // the second "/" is the fourth character
    {"/abc/d", ArgumentKind::FileName},
    {"/home/shop/DATA.TXT", ArgumentKind::FileName},
    {"/3:20", ArgumentKind::Parameter},
    {"-R", ArgumentKind::FileName},            // only "/" starts a parameter
};

TEST(LinordCommandLine, ClassifiesArguments) {
  for (const ClassifyCase& c : kClassify) {
    EXPECT_EQ(linord::ClassifyArgument(c.arg), c.kind) << c.arg;
  }
}

// Runs a list of parameters through the command line and finishes it.
void ApplyAll(CommandLine& cl, const std::vector<std::string>& args) {
  for (const std::string& a : args) cl.Apply(a);
  cl.Finish();
}

struct OptionCase {
  std::vector<std::string> args;
  std::string messages;     // standard error, in order
  bool argument_error;      // the flag afterwards
  RecordMode mode;
  int max_length;           // L afterwards
  std::size_t keys;         // key table entries afterwards (after the default key is added)
};

const std::string kOut = std::string(linord::msg::kOutOfRange) + "\n";
const std::string kOrder = std::string(linord::msg::kKeyOrder) + "\n";
const std::string kFM = std::string(linord::msg::kFixedVsMax) + "\n";
const std::string kFT = std::string(linord::msg::kFixedVsTerm) + "\n";
const std::string kInv = std::string(linord::msg::kInvalid) + "\n";

const OptionCase kOptions[] = {
    {{}, "", false, RecordMode::Line, 132, 1},  // default: one whole-record key
    {{"/M200"}, "", false, RecordMode::Line, 200, 1},
    {{"/m133"}, "", false, RecordMode::Line, 133, 1},  // lower case selects the same option
    {{"/M132"}, kOut, true, RecordMode::Line, 132, 1},  // must be greater than 132
    {{"/M100"}, kOut, true, RecordMode::Line, 132, 1},
    {{"/M"}, kOut, true, RecordMode::Line, 132, 1},
    {{"/M40000"}, kOut, true, RecordMode::Line, 132, 1},  // would overflow the 16-bit length
    {{"/M200", "/M300"}, "", false, RecordMode::Line, 300, 1},  // a later one replaces
    {{"/5", "/M200"}, kOrder, true, RecordMode::Line, 132, 1},  // no key added for /M200
    {{"/F10"}, "", false, RecordMode::Fixed, 10, 1},
    {{"/F0"}, kOut, true, RecordMode::Line, 132, 1},
    {{"/F32766"}, "", false, RecordMode::Fixed, 32766, 1},
    {{"/F32767"}, kOut, true, RecordMode::Line, 132, 1},
    {{"/F10", "/M200"}, kFM, true, RecordMode::Fixed, 10, 1},
    {{"/M200", "/F10"}, kFM, true, RecordMode::Line, 200, 1},
    {{"/M100", "/F10"}, kOut + kFM, true, RecordMode::Line, 132, 1},  // even a refused /M counts
    {{"/F10", "/T"}, kFT, true, RecordMode::Fixed, 10, 1},
    {{"/T", "/F10"}, kFT, true, RecordMode::MultiLine, 132, 1},
    {{"/1", "/F10"}, kOrder, true, RecordMode::Line, 132, 1},
    {{"/F0", "/T"}, kOut, true, RecordMode::MultiLine, 132, 1},  // a refused /F is no /F
    {{"/F10", "/F20"}, "", false, RecordMode::Fixed, 20, 1},
    {{"/X"}, kInv, true, RecordMode::Line, 132, 1},
    {{"/"}, kInv, true, RecordMode::Line, 132, 1},
    {{"/Rubbish"}, "", false, RecordMode::Line, 132, 1},  // the rest of /R is not read
    {{"/3", "/L1:2", "/-5"}, "", false, RecordMode::Line, 132, 3},
};

TEST(LinordCommandLine, OptionsAndRefusals) {
  for (const OptionCase& c : kOptions) {
    CollectDiagnostics diag;
    CommandLine cl(diag);
    ApplyAll(cl, c.args);
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    EXPECT_EQ(diag.Text(), c.messages) << label;
    EXPECT_EQ(cl.Values().argument_error, c.argument_error) << label;
    EXPECT_EQ(cl.Values().mode, c.mode) << label;
    EXPECT_EQ(cl.Values().max_length, c.max_length) << label;
    EXPECT_EQ(cl.Values().keys.size(), c.keys) << label;
  }
}

TEST(LinordCommandLine, TerminatorOption) {
  struct Case {
    const char* arg;
    bool has_terminator;
    unsigned char terminator;
  };
  const Case cases[] = {
      {"/T", false, 0},     // records end with an empty line
      {"/T*", true, '*'},
      {"/t*x", true, '*'},  // only the first character counts
      {"/T/", true, '/'},
  };
  for (const Case& c : cases) {
    CollectDiagnostics diag;
    CommandLine cl(diag);
    cl.Apply(c.arg);
    EXPECT_EQ(cl.Values().mode, RecordMode::MultiLine) << c.arg;
    EXPECT_EQ(cl.Values().has_terminator, c.has_terminator) << c.arg;
    EXPECT_EQ(cl.Values().terminator, c.terminator) << c.arg;
  }
}

struct KeyCase {
  std::vector<std::string> before;  // options before the key (they set B)
  const char* key;
  unsigned start;   // expected offset
  unsigned length;  // expected length
  bool ascending;
  bool fold;
};
// B is 134 for the default L of 132, and n for /Fn.
const KeyCase kKeys[] = {
    {{}, "/3:2", 2, 2, true, false},
    {{}, "/L1:2", 0, 2, true, true},
    {{}, "/l-4", 3, 131, false, true},           // fold, then the sign
    {{}, "/+7:1", 6, 1, true, false},
    {{}, "/-", 0, 134, false, false},
    {{}, "/:5", 0, 5, true, false},
    {{}, "/0:5", 0, 5, true, false},             // zero start: offset 0
    {{}, "/133", 132, 2, true, false},           // start B - 1 is the last allowed
    {{}, "/134:1", 0, 1, true, false},           // start B is too large: offset 0
    {{}, "/--5", 0, 134, false, false},          // a negative start: offset 0
    {{}, "/10:0", 9, 125, true, false},          // zero length: to the end of the buffer
    {{}, "/10:125", 9, 125, true, false},        // the longest length from there
    {{}, "/10:126", 9, 125, true, false},        // longer: to the end of the buffer
    {{}, "/10:-3", 9, 125, true, false},
    {{}, "/3:2xyz", 2, 2, true, false},          // characters after the parsed part ignored
    {{}, "/L", 0, 134, true, true},
    {{}, "/-L3", 0, 134, false, false},          // L only before the sign
    {{"/F10"}, "/3", 2, 8, true, false},
    {{"/F10"}, "/9:5", 8, 2, true, false},       // start B - 1, length cut to the buffer
    {{"/F10"}, "/10:5", 0, 5, true, false},      // start B is too large here as well
    {{"/F10"}, "/11", 0, 10, true, false},
    {{"/M200"}, "/201:3", 200, 2, true, false},
};

TEST(LinordCommandLine, KeyParameters) {
  for (const KeyCase& c : kKeys) {
    CollectDiagnostics diag;
    CommandLine cl(diag);
    for (const auto& b : c.before) cl.Apply(b);
    cl.Apply(c.key);
    ASSERT_EQ(cl.Values().keys.size(), 1u) << c.key;
    const linord::SortKey& k = cl.Values().keys[0];
    EXPECT_EQ(k.start, c.start) << c.key;
    EXPECT_EQ(k.length, c.length) << c.key;
    EXPECT_EQ(k.ascending, c.ascending) << c.key;
    EXPECT_EQ(k.fold_case, c.fold) << c.key;
    EXPECT_EQ(diag.Text(), "") << c.key;
  }
}

TEST(LinordCommandLine, ReverseInvertsEveryKeyAtTheEnd) {
  CollectDiagnostics diag;
  CommandLine cl(diag);
  cl.Apply("/3");
  cl.Apply("/R");
  cl.Apply("/-5");  // given after /R, still inverted
  cl.Finish();
  ASSERT_EQ(cl.Values().keys.size(), 2u);
  EXPECT_FALSE(cl.Values().keys[0].ascending);
  EXPECT_TRUE(cl.Values().keys[1].ascending);
}

TEST(LinordCommandLine, ReverseAloneGivesOneDescendingWholeRecordKey) {
  CollectDiagnostics diag;
  CommandLine cl(diag);
  cl.Apply("/R");
  cl.Finish();
  ASSERT_EQ(cl.Values().keys.size(), 1u);
  EXPECT_EQ(cl.Values().keys[0].start, 0);
  EXPECT_EQ(cl.Values().keys[0].length, 134);
  EXPECT_FALSE(cl.Values().keys[0].ascending);
}

TEST(LinordCommandLine, ThirtyKeysFitTheThirtyFirstIsRefused) {
  CollectDiagnostics diag;
  CommandLine cl(diag);
  for (int i = 1; i <= 30; ++i) cl.Apply(std::string("/").append(std::to_string(i)).append(":1"));
  EXPECT_EQ(diag.Text(), "");
  EXPECT_FALSE(cl.Values().argument_error);
  cl.Apply("/31:1");
  EXPECT_EQ(diag.Text(), std::string(linord::msg::kTooManyKeys) + "\n");
  EXPECT_TRUE(cl.Values().argument_error);
  EXPECT_EQ(cl.Values().keys.size(), 30u);
}

TEST(LinordCommandLine, WorkFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"DATA.TXT", "DATA.$$$"},
      {"DATA", "DATA.$$$"},
      {"a.b.c", "a.b.$$$"},              // only the last extension goes
      {"dir.x/DATA", "dir.x/DATA.$$$"},  // a dot in a directory name is not an extension
      {"dir.x\\DATA", "dir.x\\DATA.$$$"},
      {"/home/shop/LIST.DAT", "/home/shop/LIST.$$$"},
      {"DATA.", "DATA.$$$"},
  };
  for (const auto& [in, work] : cases) EXPECT_EQ(linord::WorkFileName(in), work) << in;
}

}  // namespace
