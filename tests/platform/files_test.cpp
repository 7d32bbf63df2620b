// The file fault points (an armed failure of the Nth call of a kind, then disarmed) reached by
// every call of the file layer, the atomic replacement of a file, which leaves the old file whole
// whatever step fails, and where the ledger's link file is.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/testing/fakes.h"
#include "tests/platform/test_env.h"

namespace vrn {
namespace {

using testing::TempShopDir;

class FaultPoints : public ::testing::Test {
 protected:
  void TearDown() override { faults::Disarm(); }
  TempShopDir dir_;
};

// Every call of the file layer passes its fault point: armed for the first call of its kind, the
// call fails with the armed kind and leaves the disk as it was. A call that skipped its point
// would leave its failure path out of reach of the programs' tests.
struct FaultCase {
  const char* name;
  FileOp op;
  void (*call)();          // run in a directory holding DATA.DAT = "1234"
  const char* data_after;  // DATA.DAT afterwards
};

const FaultCase kFaultCases[] = {
    {"open", FileOp::kOpen, [] { DiskFile::Open("DATA.DAT", DiskFile::Mode::kReadWriteCreate); }, "1234"},
    {"open_creating", FileOp::kOpen, [] { DiskFile::Open("NEW.DAT", DiskFile::Mode::kCreateTruncate); }, "1234"},
    {"read", FileOp::kRead, [] { DiskFile::Open("DATA.DAT", DiskFile::Mode::kRead).ReadAt(0, 4); }, "1234"},
    {"read_whole", FileOp::kRead, [] { ReadWholeFile("DATA.DAT"); }, "1234"},
    {"write", FileOp::kWrite,
     [] { DiskFile::Open("DATA.DAT", DiskFile::Mode::kReadWriteCreate).WriteAt(0, "ABCD"); }, "1234"},
    {"append", FileOp::kWrite, [] { DiskFile::Open("DATA.DAT", DiskFile::Mode::kAppend).Append("5"); }, "1234"},
    {"sync", FileOp::kSync, [] { DiskFile::Open("DATA.DAT", DiskFile::Mode::kAppend).Sync(); }, "1234"},
    {"rename", FileOp::kRename, [] { RenameFile("DATA.DAT", "NEW.DAT"); }, "1234"},
    {"move", FileOp::kRename, [] { MoveFileNoReplace("DATA.DAT", "NEW.DAT"); }, "1234"},
    {"remove", FileOp::kRemove, [] { RemoveFile("DATA.DAT"); }, "1234"},
    // A folder made (backups, restores), named as the work file so that the check below sees
    // one made past the fault point.
    {"make_folder", FileOp::kMakeDir, [] { MakeDirectory("DATA.DAT.NEW"); }, "1234"},
    {"make_folders", FileOp::kMakeDir, [] { MakeDirectories("DATA.DAT.NEW/SUB"); }, "1234"},
    // An export's output file: its open, its writes and its rename into place.
    {"output_open", FileOp::kOpen, [] { OutputFile f("NEW.DAT"); }, "1234"},
    {"output_write", FileOp::kWrite, [] { OutputFile("DATA.DAT").Append("ABCD"); }, "1234"},
    {"output_sync", FileOp::kSync, [] {
       OutputFile f("DATA.DAT");
       f.Append("ABCD");
       f.Commit();
     }, "1234"},
    {"output_rename", FileOp::kRename, [] {
       OutputFile f("DATA.DAT");
       f.Append("ABCD");
       f.Commit();
     }, "1234"},
};

TEST_F(FaultPoints, EveryFileCallFailsWithTheArmedKindAndChangesNothing) {
  for (const FaultCase& c : kFaultCases) {
    dir_.Write("DATA.DAT", "1234");
    faults::Arm(c.op, 1, FailureKind::kDeviceIo);
    try {
      c.call();
      ADD_FAILURE() << c.name << ": did not reach its fault point";
    } catch (const Failure& e) {
      EXPECT_EQ(e.kind, FailureKind::kDeviceIo) << c.name;
    }
    faults::Disarm();
    EXPECT_EQ(dir_.Read("DATA.DAT"), c.data_after) << c.name;
    EXPECT_FALSE(FileExists("NEW.DAT")) << c.name;
    EXPECT_FALSE(PathExists("DATA.DAT.NEW")) << c.name;  // no work file left behind
  }
}

// The Nth call of the armed kind fails once: calls of other kinds do not count, the calls after
// it go through, and a disarmed point never fires.
TEST_F(FaultPoints, NthCallOfItsKindFailsOnce) {
  DiskFile f = DiskFile::Open("DATA.DAT", DiskFile::Mode::kReadWriteCreate);
  faults::Arm(FileOp::kWrite, 2, FailureKind::kDiskFull);
  f.WriteAt(0, "1234");
  f.ReadAt(0, 4);  // reads do not count towards the armed write
  try {
    f.WriteAt(4, "5678");
    FAIL() << "second write did not fail";
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kDiskFull);
  }
  f.WriteAt(4, "9");  // disarmed once fired
  EXPECT_EQ(f.ReadAt(0, 8), "12349");

  faults::Arm(FileOp::kOpen, 1, FailureKind::kFileNotFound);
  faults::Disarm();
  EXPECT_NO_THROW(DiskFile::Open("X.DAT", DiskFile::Mode::kReadWriteCreate));
}

// Text files read as lines: CR LF or a bare LF ends a line, a last line without one counts, an
// empty line stays.
TEST(ReadTextLines, LineEnds) {
  TempShopDir dir;
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB", {"A", "B"}},  // bare line feed, no end on the last line
      {"A\r\n\r\nB\n", {"A", "", "B"}},
      {"", {}},
      {"A\rB\r\n", {"A\rB"}},  // a carriage return inside a line is text
  };
  for (const auto& c : cases) {
    dir.Write("TEXT.TXT", c.text);
    EXPECT_EQ(ReadTextLines("TEXT.TXT"), c.lines) << c.text;
  }
  try {
    ReadTextLines("MISSING.TXT");
    ADD_FAILURE() << "a missing file read as lines";
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kFileNotFound);
  }
}

// A link put in place of a file: made whole or not at all, and never left under its temporary name.
TEST(ReplaceWithLink, ReplacesOrLeavesTheOldFile) {
  TempShopDir dir;
  dir.Write("PROG", "old");
  ReplaceWithLink("PROG", "/nowhere/LAYAWAY");  // the target need not exist yet
  EXPECT_EQ(std::filesystem::read_symlink(dir.path() + "/PROG").string(), "/nowhere/LAYAWAY");
  EXPECT_TRUE(PathExists("PROG"));
  EXPECT_FALSE(FileExists("PROG"));  // a link that leads nowhere is no file

  dir.Write("OTHER", "old");
  for (FileOp op : {FileOp::kOpen, FileOp::kRename}) {
    faults::Arm(op, 1, FailureKind::kDiskFull);
    EXPECT_THROW(ReplaceWithLink("OTHER", "/nowhere/LAYAWAY"), Failure);
    faults::Disarm();
    EXPECT_EQ(dir.Read("OTHER"), "old");
    EXPECT_FALSE(PathExists("OTHER.NEW"));
  }
}

// The ledger program's link file: in the directory VRN_LEDGER names, or beside the data directory.
TEST(LedgerPath, FromTheSettingOrTheSiblingDirectory) {
  const struct {
    std::optional<std::string> setting;
    const char* path;
  } cases[] = {
      {std::nullopt, "../LEDGER/VRNLED.DAT"},
      {"", "../LEDGER/VRNLED.DAT"},  // set but empty counts as unset
      {"/srv/ledger", "/srv/ledger/VRNLED.DAT"},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv env("VRN_LEDGER", c.setting);
    EXPECT_EQ(LedgerPath(), c.path) << c.setting.value_or("(unset)");
  }
}

// Each step of the replacement failing in turn: the old file stays whole and no half-written
// file is left beside it.
struct ReplaceCase {
  const char* name;
  FileOp op;
  int nth;
};

class ReplaceAtomically : public ::testing::TestWithParam<ReplaceCase> {
 protected:
  void TearDown() override { faults::Disarm(); }
};

TEST_P(ReplaceAtomically, FailureLeavesOldFileWhole) {
  TempShopDir dir;
  dir.Write("VRN.CMP", "OLD CONTENT\r\n");
  faults::Arm(GetParam().op, GetParam().nth, FailureKind::kDiskFull);
  EXPECT_THROW(ReplaceFileAtomically("VRN.CMP", "NEW CONTENT THAT IS LONGER\r\n"), Failure);
  faults::Disarm();
  EXPECT_EQ(dir.Read("VRN.CMP"), "OLD CONTENT\r\n");
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"VRN.CMP"});
}

INSTANTIATE_TEST_SUITE_P(Table, ReplaceAtomically,
                         ::testing::Values(ReplaceCase{"open_fails", FileOp::kOpen, 1},
                                           ReplaceCase{"write_fails", FileOp::kWrite, 1},
                                           ReplaceCase{"sync_fails", FileOp::kSync, 1},
                                           ReplaceCase{"rename_fails", FileOp::kRename, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceAtomicallyOk, NewContentReplacesOld) {
  TempShopDir dir;
  dir.Write("VRN.CMP", "OLD CONTENT THAT IS LONGER\r\n");
  ReplaceFileAtomically("VRN.CMP", "NEW\r\n");
  EXPECT_EQ(dir.Read("VRN.CMP"), "NEW\r\n");
  EXPECT_FALSE(FileExists("VRN.CMP.NEW"));
}

}  // namespace
}  // namespace vrn
