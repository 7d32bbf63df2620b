// The crash journal: a step of several files is applied whole or not at all, whichever file call
// it is stopped at, and the repair at start says which.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/testing/fakes.h"

namespace vrn {
namespace {

using testing::TempShopDir;

// The files of the steps of these tests, each changed only in the way its step changes it.
void InstallTestFiles() {
  InstallJournalFiles({{"REC.DAT", 4, 0, "W"},
                       {"LOG.TXT", 0, 0, "A"},
                       {"WHOLE.TXT", 0, 0, "R"},
                       {"GONE.TMP", 0, 0, "D"},
                       {"LINES.TXT", 0, 3, "R"},
                       {kLedgerRole, 4, 0, "W"}});
}

class Journal : public ::testing::Test {
 protected:
  void SetUp() override { InstallTestFiles(); }
  void TearDown() override { faults::Disarm(); }
  // The files before the step.
  void Before() {
    dir_.Write("REC.DAT", "aaaabbbbcccc");
    dir_.Write("LOG.TXT", "line1\r\n");
    dir_.Write("WHOLE.TXT", "old whole file");
    dir_.Write("GONE.TMP", "pending");
    ::unlink(kJournalFile);
  }
  // One step touching four files in each way a step can.
  ChangeSet Step() {
    ChangeSet cs("TEST STEP 7");
    cs.Write("REC.DAT", 4, "BBBB");
    cs.Write("REC.DAT", 12, "DDDD");  // a record added after the last
    cs.Append("LOG.TXT", 7, "line2\r\n");
    cs.Replace("WHOLE.TXT", "new whole file, longer");
    cs.Remove("GONE.TMP");
    return cs;
  }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> m;
    for (const char* f : {"REC.DAT", "LOG.TXT", "WHOLE.TXT", "GONE.TMP"})
      m[f] = FileExists(f) ? dir_.Read(f) : "<none>";
    return m;
  }
  const std::map<std::string, std::string> kOld = {{"REC.DAT", "aaaabbbbcccc"},
                                                   {"LOG.TXT", "line1\r\n"},
                                                   {"WHOLE.TXT", "old whole file"},
                                                   {"GONE.TMP", "pending"}};
  const std::map<std::string, std::string> kNew = {{"REC.DAT", "aaaaBBBBccccDDDD"},
                                                   {"LOG.TXT", "line1\r\nline2\r\n"},
                                                   {"WHOLE.TXT", "new whole file, longer"},
                                                   {"GONE.TMP", "<none>"}};
  TempShopDir dir_;
};

TEST_F(Journal, CommitAppliesEveryChangeAndLeavesNoJournal) {
  Before();
  Step().Commit();
  EXPECT_EQ(Files(), kNew);
  EXPECT_FALSE(FileExists(kJournalFile));
  EXPECT_FALSE(FileExists("WHOLE.TXT.NEW"));
  EXPECT_EQ(RecoverJournal(), "");  // nothing to repair
}

// The program killed at each file call of the step in turn: after the repair at the next start
// the files are all old or all new, never a mixture, and the repair line says which.
TEST_F(Journal, AKillAtAnyFileCallLeavesTheOldFilesOrTheNewOnes) {
  int stopped = 0, completed = 0;
  for (int n = 1;; ++n) {
    Before();
    faults::ArmCrash(n);
    bool threw = false;
    try {
      Step().Commit();
    } catch (const faults::Killed&) {
      threw = true;
    }
    bool fired = faults::Fired();
    faults::Disarm();
    if (!fired) {
      EXPECT_FALSE(threw);
      EXPECT_EQ(Files(), kNew);
      break;
    }
    ASSERT_TRUE(threw) << "call " << n;
    bool journal_left = FileExists(kJournalFile);
    std::string line = RecoverJournal();
    EXPECT_FALSE(FileExists(kJournalFile)) << "call " << n;
    auto now = Files();
    if (now == kNew) {
      ++completed;
      // Stopped once the journal was removed: nothing is left to repair.
      EXPECT_EQ(line, journal_left
                          ? "REPAIRED: INTERRUPTED TEST STEP 7 NOW STORED IN FULL."
                          : "")
          << "call " << n;
    } else {
      ++stopped;
      EXPECT_EQ(now, kOld) << "call " << n;
      if (journal_left) {
        EXPECT_NE(line.find("NOT STORED AT ALL"), std::string::npos) << line;
      }
    }
    // The repair made, the next start finds nothing to do.
    EXPECT_EQ(RecoverJournal(), "");
    ASSERT_LT(n, 200) << "the step never completed";
  }
  EXPECT_GT(stopped, 0);
  EXPECT_GT(completed, 0);
}

// A failure (a full disk) at each file call in turn, the program going on: a failure before the
// journal is complete leaves the old files and no journal; one after it leaves the journal, which
// the next start applies. Either way the files are all old or all new.
TEST_F(Journal, AFailureAtAnyFileCallLeavesTheOldFilesOrAJournalToFinish) {
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 200);
    Before();
    faults::ArmAnyCall(n, FailureKind::kDiskFull);
    ChangeSet step = Step();
    bool failed = false;
    try {
      step.Commit();
    } catch (const Failure& f) {
      failed = true;
      EXPECT_EQ(f.kind, FailureKind::kDiskFull);
    }
    faults::Disarm();
    if (!failed) {
      EXPECT_EQ(Files(), kNew);
      break;
    }
    if (!step.Journaled()) {
      EXPECT_EQ(Files(), kOld) << "call " << n;
      EXPECT_FALSE(FileExists(kJournalFile)) << "call " << n;
      continue;
    }
    RecoverJournal();
    EXPECT_EQ(Files(), kNew) << "call " << n;
  }
}

// A journal cut short or with a byte changed anywhere is never applied.
TEST_F(Journal, ADamagedJournalIsThrownAway) {
  Before();
  std::string text = Step().JournalText();
  for (size_t cut = 0; cut < text.size(); cut += 7) {
    Before();
    dir_.Write(kJournalFile, text.substr(0, cut));
    RecoverJournal();
    EXPECT_EQ(Files(), kOld) << "cut at " << cut;
  }
  for (size_t at = 0; at < text.size(); at += 5) {
    Before();
    std::string bad = text;
    bad[at] ^= 0x20;
    dir_.Write(kJournalFile, bad);
    RecoverJournal();
    EXPECT_EQ(Files(), kOld) << "byte " << at;
    EXPECT_FALSE(FileExists(kJournalFile));
  }
}

// Applying a complete journal twice gives the same files; an append already made and grown
// since is not cut back.
TEST_F(Journal, ApplyingAgainChangesNothing) {
  Before();
  dir_.Write(kJournalFile, Step().JournalText());
  RecoverJournal();
  dir_.Write(kJournalFile, Step().JournalText());
  RecoverJournal();
  EXPECT_EQ(Files(), kNew);

  dir_.Write("LOG.TXT", "line1\r\nline2\r\nline3\r\n");
  ChangeSet again("TEST");
  again.Append("LOG.TXT", 7, "line2\r\n");
  dir_.Write(kJournalFile, again.JournalText());
  RecoverJournal();
  EXPECT_EQ(dir_.Read("LOG.TXT"), "line1\r\nline2\r\nline3\r\n");
}

// A failure after the journal is complete keeps the journal; the next commit finishes the old
// step before it begins its own.
TEST_F(Journal, TheNextCommitFinishesAStepThatFailedHalfway) {
  Before();
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);
  EXPECT_THROW(Step().Commit(), Failure);
  EXPECT_TRUE(FileExists(kJournalFile));
  ChangeSet next("NEXT");
  next.Append("LOG.TXT", 14, "line3\r\n");
  next.Commit();
  auto want = kNew;
  want["LOG.TXT"] = "line1\r\nline2\r\nline3\r\n";
  EXPECT_EQ(Files(), want);
  EXPECT_FALSE(FileExists(kJournalFile));
}

TEST(JournalSums, Crc32OfTheCheckString) { EXPECT_EQ(Crc32("123456789"), 0xCBF43926u); }

}  // namespace
}  // namespace vrn
