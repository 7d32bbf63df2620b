// The file fault points (an armed failure of the Nth call of a kind, then disarmed) and the
// atomic replacement of a file, which leaves the old file whole whatever step fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/testing/fakes.h"

namespace vrn {
namespace {

using testing::TempShopDir;

class FaultPoints : public ::testing::Test {
 protected:
  void TearDown() override { faults::Disarm(); }
  TempShopDir dir_;
};

TEST_F(FaultPoints, NthWriteFailsOnceWithTheArmedKind) {
  DiskFile f = DiskFile::Open("DATA.DAT", DiskFile::Mode::kAppend);
  faults::Arm(FileOp::kWrite, 2, FailureKind::kDiskFull);
  f.Append("a");
  try {
    f.Append("b");
    FAIL() << "second write did not fail";
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kDiskFull);
  }
  f.Append("c");  // disarmed once fired
  f.Close();
  EXPECT_EQ(dir_.Read("DATA.DAT"), "ac");  // the failed write wrote nothing
}

TEST_F(FaultPoints, CountsOnlyTheArmedKindOfCall) {
  DiskFile f = DiskFile::Open("DATA.DAT", DiskFile::Mode::kReadWriteCreate);
  faults::Arm(FileOp::kWrite, 2, FailureKind::kDeviceIo);
  f.WriteAt(0, "1234");
  f.ReadAt(0, 4);  // reads do not count towards the armed write
  f.ReadAt(0, 4);
  EXPECT_THROW(f.WriteAt(4, "5678"), Failure);
  EXPECT_EQ(f.ReadAt(0, 8), "1234");
}

TEST_F(FaultPoints, DisarmCancelsPendingFailures) {
  faults::Arm(FileOp::kOpen, 1, FailureKind::kFileNotFound);
  faults::Disarm();
  EXPECT_NO_THROW(DiskFile::Open("X.DAT", DiskFile::Mode::kReadWriteCreate));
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
