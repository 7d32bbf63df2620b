// The journal's move: a step of moves made again after a stop gives the same files, and a move
// made again from each state a stop can leave it in neither replaces a file nor leaves one under
// both names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/files.h"
#include "platform/journal.h"
#include "platform/testing/fakes.h"

namespace vrn {
namespace {

namespace fs = std::filesystem;
using testing::TempShopDir;

class JournalMove : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallJournalFiles({{"A.DAT", 0, 0, "M"}, {"B.DAT", 0, 0, "M"}, {"C.DAT", 0, 0, "M"}});
  }
  // Every plain file under the directory, by its path, and its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> m;
    for (auto& e : fs::recursive_directory_iterator("."))
      if (e.is_regular_file()) m[fs::relative(e.path(), ".").string()] = dir_.Read(e.path().string());
    return m;
  }
  TempShopDir dir_;
};

// A restore's step: the present files aside, then the staged ones into place.
TEST_F(JournalMove, AStepOfMovesAppliedAgainGivesTheSameFiles) {
  dir_.Write("A.DAT", "old a");
  dir_.Write("B.DAT", "old b");
  fs::create_directory("VRN-OLD");
  fs::create_directory("VRN-STAGED");
  dir_.Write("VRN-STAGED/A.DAT", "new a");
  dir_.Write("VRN-STAGED/C.DAT", "new c");
  ChangeSet step("RESTORE");
  step.Move("A.DAT", "VRN-OLD/A.DAT");
  step.Move("B.DAT", "VRN-OLD/B.DAT");
  step.Move("VRN-STAGED/A.DAT", "A.DAT");
  step.Move("VRN-STAGED/C.DAT", "C.DAT");
  // The journal names the files only; none of their bytes is in it.
  EXPECT_EQ(step.JournalText().find("old a"), std::string::npos);
  const std::string journal = step.JournalText();
  step.Commit();
  const std::map<std::string, std::string> want = {
      {"A.DAT", "new a"}, {"C.DAT", "new c"}, {"VRN-OLD/A.DAT", "old a"}, {"VRN-OLD/B.DAT", "old b"}};
  EXPECT_EQ(Files(), want);
  // Applied again, the moves aside find the restored files in place and their old names taken:
  // nothing moves (a fault here would put the restored A.DAT over the old one aside).
  for (int again = 0; again < 2; ++again) {
    dir_.Write(kJournalFile, journal);
    EXPECT_NE(RecoverJournal().find("RESTORE NOW STORED IN FULL"), std::string::npos);
    EXPECT_EQ(Files(), want) << "applied " << again + 2 << " times";
  }
}

// One move made from each state it can be stopped in.
TEST_F(JournalMove, AMoveMadeAgainFromEachHalfwayState) {
  struct Case {
    const char* name;
    const char* from;  // VRN-STAGED/A.DAT before, or nullptr for none
    const char* to;    // A.DAT before, or nullptr for none
    bool linked;       // A.DAT is a second name of VRN-STAGED/A.DAT (the link made, the unlink not)
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {"not moved yet", "a", nullptr, false, {{"A.DAT", "a"}}},
      {"moved already", nullptr, "a", false, {{"A.DAT", "a"}}},
      // A file under the destination's name is never replaced: the restored file in place is
      // not moved over by the present file's move aside run again.
      {"the destination taken", "a", "b", false, {{"VRN-STAGED/A.DAT", "a"}, {"A.DAT", "b"}}},
      // Left under both names, the file would stay in the shop as well as aside.
      {"linked, not unlinked", "a", nullptr, true, {{"A.DAT", "a"}}},
  };
  fs::create_directory("VRN-STAGED");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove("VRN-STAGED/A.DAT");
    fs::remove("A.DAT");
    if (c.from) dir_.Write("VRN-STAGED/A.DAT", c.from);
    if (c.to) dir_.Write("A.DAT", c.to);
    if (c.linked) { ASSERT_EQ(::link("VRN-STAGED/A.DAT", "A.DAT"), 0); }
    ChangeSet step("MOVE");
    step.Move("VRN-STAGED/A.DAT", "A.DAT");
    dir_.Write(kJournalFile, step.JournalText());
    RecoverJournal();
    EXPECT_EQ(Files(), c.after);
  }
}

}  // namespace
}  // namespace vrn
