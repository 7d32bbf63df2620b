// The crash journal: a step of several files is applied whole or not at all, whichever file call
// it is stopped at, and the repair at start says which; a journal naming what no step changes,
// or a VRN.JNL that is no file, is refused and nothing of it applied.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
                       {"MOVED.DAT", 0, 0, "M"},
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

std::string ReadOutside(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A journal is outside input: one with a good checksum that names what no step of the programs
// changes is set aside whole (kept as VRN.JNL.KEPT, with a line saying so), and nothing of it is
// applied, the good change before the bad one included.
TEST_F(Journal, AJournalNamingWhatNoStepChangesIsSetAsideAndNothingApplied) {
  struct Case {
    const char* name;
    std::function<void(ChangeSet&)> bad;  // the change after a good one
    const char* why;                      // in the set-aside line
  };
  const std::string outside = dir_.path() + "/../journal-outside-" + std::to_string(::getpid());
  const Case cases[] = {
      {"a file outside the shop", [](ChangeSet& c) { c.Write("../REC.DAT", 0, "XXXX"); },
       "../REC.DAT, WHICH IS NO FILE OF THE SHOP"},
      {"an absolute path", [&](ChangeSet& c) { c.Write(outside, 0, "XXXX"); },
       "WHICH IS NO FILE OF THE SHOP"},
      {"a program file", [](ChangeSet& c) { c.Replace("LAYAWAY.EXE", "#!/bin/sh\n"); },
       "LAYAWAY.EXE, WHICH IS NO FILE OF THE SHOP"},
      {"the lock", [](ChangeSet& c) { c.Remove("VRN.LCK"); }, "VRN.LCK, WHICH IS NO FILE OF THE SHOP"},
      {"the journal itself", [](ChangeSet& c) { c.Replace(kJournalFile, ""); },
       "VRN.JNL, WHICH IS NO FILE OF THE SHOP"},
      {"a folder that is no shop folder", [](ChangeSet& c) { c.Move("MOVED.DAT", "TMP/MOVED.DAT"); },
       "TMP/MOVED.DAT, WHICH IS NO FILE OF THE SHOP"},
      {"a move that renames", [](ChangeSet& c) { c.Move("MOVED.DAT", "VRN-OLD/REC.DAT"); },
       "MOVED.DAT MOVED TO VRN-OLD/REC.DAT"},
      // A write a terabyte on would make REC.DAT a sparse file of that size.
      {"an offset past the end", [](ChangeSet& c) { c.Write("REC.DAT", int64_t(1) << 40, "XXXX"); },
       "REC.DAT AT BYTE 1099511627776, PAST ITS END"},
      {"a write off the records", [](ChangeSet& c) { c.Write("REC.DAT", 2, "XXXX"); },
       "REC.DAT WRITTEN OFF ITS RECORDS"},
      {"an append cutting the file back", [](ChangeSet& c) { c.Append("LOG.TXT", 0, "x"); },
       "LOG.TXT CUT BACK AT BYTE 0"},
      {"a change of a kind its file never has", [](ChangeSet& c) { c.Replace("REC.DAT", ""); },
       "REC.DAT CHANGED IN A WAY NO STEP CHANGES IT (R)"},
      {"a file of lines cut short", [](ChangeSet& c) { c.Replace("LINES.TXT", "one\r\n"); },
       "LINES.TXT OF 1 LINES, NOT 3"},
      {"a symbolic link", [&](ChangeSet& c) {
         ::unlink("LOG.TXT");
         ASSERT_EQ(::symlink(outside.c_str(), "LOG.TXT"), 0);
         c.Append("LOG.TXT", 0, "x");
       },
       "LOG.TXT, WHICH IS NOT A PLAIN FILE (A LINK, A FOLDER OR A DEVICE)"},
      // A journal naming a folder could never be finished: it locked the shop for good.
      {"a folder where a file is", [](ChangeSet& c) {
         ::unlink("GONE.TMP");
         ASSERT_EQ(::mkdir("GONE.TMP", 0777), 0);
         c.Remove("GONE.TMP");
       },
       "GONE.TMP, WHICH IS NOT A PLAIN FILE (A LINK, A FOLDER OR A DEVICE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("GONE.TMP");
    std::filesystem::remove("LOG.TXT");
    std::filesystem::remove("VRN.JNL.KEPT");
    Before();
    dir_.Write("LINES.TXT", "a\r\nb\r\nc\r\n");
    { std::ofstream(outside) << "outside"; }
    ChangeSet step("TEST STEP 8");
    step.Write("REC.DAT", 0, "AAAA");
    c.bad(step);
    const std::string text = step.JournalText();
    dir_.Write(kJournalFile, text);
    const auto before = std::filesystem::is_directory("GONE.TMP") ? std::map<std::string, std::string>{} : Files();
    const std::string line = RecoverJournal();
    EXPECT_EQ(line.rfind("SET ASIDE: THE JOURNAL OF TEST STEP 8 WOULD CHANGE ", 0), 0u) << line;
    EXPECT_NE(line.find(std::string(c.why) + "; NOTHING OF IT WAS APPLIED. IT IS KEPT AS VRN.JNL.KEPT."),
              std::string::npos)
        << line;
    EXPECT_EQ(dir_.Read("REC.DAT"), "aaaabbbbcccc");
    if (!before.empty()) { EXPECT_EQ(Files(), before); }
    EXPECT_EQ(dir_.Read("LINES.TXT"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(ReadOutside(outside), "outside");
    EXPECT_FALSE(PathExists(kJournalFile));
    EXPECT_EQ(dir_.Read("VRN.JNL.KEPT"), text);
    // Committed by a program, the same step is refused before anything is written.
    EXPECT_THROW(step.Commit(), Failure);
    EXPECT_FALSE(PathExists(kJournalFile));
    EXPECT_EQ(dir_.Read("REC.DAT"), "aaaabbbbcccc");
  }
  std::filesystem::remove(outside);
}

// A VRN.JNL that is no file is refused with a line saying what it is and what to do, before
// any step writes (a FIFO made every step hang at its journal; a folder was passed over); set
// aside, the shop works again.
TEST_F(Journal, AJournalThatIsNoFileIsRefusedUntilItIsSetAside) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* what;
  };
  const Case cases[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(kJournalFile, 0666), 0); }, "A FIFO"},
      {"a folder", [] { ASSERT_EQ(::mkdir(kJournalFile, 0777), 0); }, "A FOLDER"},
      {"a symbolic link", [] { ASSERT_EQ(::symlink("REC.DAT", kJournalFile), 0); }, "A SYMBOLIC LINK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Before();
    std::filesystem::remove("VRN.JNL.KEPT");
    c.make();
    try {
      RecoverJournal();
      ADD_FAILURE() << "not refused";
    } catch (const JournalStuck& f) {
      EXPECT_EQ(f.line, std::string("VRN.JNL IS ") + c.what +
                            ", NOT A JOURNAL: NO STEP CAN BE STORED WHILE IT IS THERE. RUN VRN "
                            "set-aside-journal IN THE SHOP'S FOLDER.");
    }
    EXPECT_THROW(Step().Commit(), JournalStuck);
    EXPECT_EQ(Files(), kOld);
    EXPECT_EQ(SetJournalAside(), "VRN.JNL.KEPT");
    Step().Commit();
    EXPECT_EQ(Files(), kNew);
    std::filesystem::remove_all("VRN.JNL.KEPT");
  }
}

// A complete journal that cannot be applied stays and says what to do; set aside, it is kept
// under the next free name.
TEST_F(Journal, AJournalThatCannotBeFinishedTellsHowToSetItAside) {
  Before();
  dir_.Write(kJournalFile, Step().JournalText());
  faults::Arm(FileOp::kWrite, 1, FailureKind::kDiskFull);
  try {
    RecoverJournal();
    ADD_FAILURE() << "not refused";
  } catch (const JournalStuck& f) {
    EXPECT_EQ(f.line, "THE TEST STEP 7 IS NOT STORED YET: THE DISK IS FULL (REC.DAT); MAKE ROOM ON THE DISK "
                      "(OR USE ANOTHER ONE), THEN TRY AGAIN (TO GIVE IT UP, RUN VRN set-aside-journal IN "
                      "THE SHOP'S FOLDER).");
  }
  faults::Disarm();
  EXPECT_TRUE(FileExists(kJournalFile));
  dir_.Write("VRN.JNL.KEPT", "an older one");
  EXPECT_EQ(SetJournalAside(), "VRN.JNL.KEPT2");
  EXPECT_EQ(RecoverJournal(), "");
  EXPECT_EQ(SetJournalAside(), "");
}

// A journal torn before its step line names no step, and says so in words.
TEST_F(Journal, ATornJournalSaysWhatItCouldRead) {
  const std::string text = Step().JournalText();
  const struct {
    size_t cut;
    const char* line;
  } cases[] = {
      {0, "REPAIRED: AN INTERRUPTED STEP WAS NOT STORED AT ALL (ITS JOURNAL WAS TORN BEFORE ITS NAME)."},
      {20, "REPAIRED: AN INTERRUPTED STEP WAS NOT STORED AT ALL (ITS JOURNAL WAS TORN BEFORE ITS NAME)."},
      {text.size() / 2, "REPAIRED: INTERRUPTED TEST STEP 7 NOT STORED AT ALL."},
  };
  for (const auto& c : cases) {
    Before();
    dir_.Write(kJournalFile, text.substr(0, c.cut));
    EXPECT_EQ(RecoverJournal(), c.line) << "cut at " << c.cut;
    EXPECT_EQ(Files(), kOld);
  }
}

// The journal names the ledger by its role, found again when it is applied: a shop copied with
// its journal beside another ledger repairs that one, not the ledger of the shop it came from.
TEST_F(Journal, TheLedgerIsNamedByItsRoleAndFoundWhereTheProgramsFindIt) {
  Before();
  std::filesystem::create_directory("L1");
  std::filesystem::create_directory("L2");
  dir_.Write("L1/VRNLED.DAT", "1111");
  dir_.Write("L2/VRNLED.DAT", "2222");
  const char* old_setting = std::getenv("VRN_LEDGER");
  ::setenv("VRN_LEDGER", (dir_.path() + "/L1").c_str(), 1);
  ChangeSet step("TEST STEP 9");
  step.Write("REC.DAT", 0, "AAAA");
  step.Write(LedgerPath(), 0, "LLLL");
  const std::string text = step.JournalText();
  EXPECT_NE(text.find(" LEDGER:VRNLED.DAT\r\n"), std::string::npos);
  EXPECT_EQ(text.find(dir_.path()), std::string::npos);
  ::setenv("VRN_LEDGER", "L2", 1);
  dir_.Write(kJournalFile, text);
  EXPECT_EQ(RecoverJournal(), "REPAIRED: INTERRUPTED TEST STEP 9 NOW STORED IN FULL.");
  EXPECT_EQ(dir_.Read("L2/VRNLED.DAT"), "LLLL");
  EXPECT_EQ(dir_.Read("L1/VRNLED.DAT"), "1111");
  EXPECT_EQ(dir_.Read("REC.DAT"), "AAAAbbbbcccc");
  if (old_setting) ::setenv("VRN_LEDGER", old_setting, 1); else ::unsetenv("VRN_LEDGER");
}

TEST(JournalSums, Crc32OfTheCheckString) { EXPECT_EQ(Crc32("123456789"), 0xCBF43926u); }

}  // namespace
}  // namespace vrn
