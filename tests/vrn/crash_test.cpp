// The shop commands stopped at every file call: after the next command's repair every file of
// the shop is as it was before the command or as a run without a stop leaves it, never a mixture;
// the tickets waiting for their layaway registration, and a journal that cannot be finished.
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "platform/files.h"
#include "platform/journal.h"
#include "shop_fixture.h"

namespace vrn::shop::testing {
namespace {

const char* const kShopFiles[] = {"VRN.CMP", "VRN.DAT", "VRN.ISM", "VRN.CLI", "VRN.CLR", "VRN.TKT"};

class CrashLoop : public ShopTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"init", "--state", "IL=6.25"}).code, 0);
    Write("in.csv", "stock_no,description,dept,price1,sold_dtd,sold_ytd\r\nA-1,ONE,A,2.5,1,4\r\nB-2,TWO,B,10,5,8\r\n");
    ASSERT_EQ(Run({"import-items", "in.csv"}).code, 0);
    Write("in.csv", "name,purchases_ytd\r\nONE,10.5\r\n");
    ASSERT_EQ(Run({"import-clients", "in.csv"}).code, 0);
    Write("items.csv", "stock_no,description,dept\r\nC-3,THREE,C\r\nA-0,ZERO,A\r\n");
    Write("clients.csv", "name\r\nTWO\r\n");
  }
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> m;
    for (const char* f : kShopFiles) m[f] = Read(f);
    return m;
  }
  void Restore(const std::map<std::string, std::string>& m) {
    for (const auto& [name, bytes] : m) Write(name, bytes);
    std::filesystem::remove(kJournalFile);
  }
  // Each command run stopped at every file call in turn, then the next command's repair.
  void EachStoredWholeOrNotAtAll(const std::vector<std::vector<std::string>>& commands);
};

TEST_F(CrashLoop, EveryCommandChangesTheShopWholeOrNotAtAll) {
  const std::vector<std::vector<std::string>> commands = {
      {"import-items", "items.csv"}, {"import-clients", "clients.csv"}, {"close-day"},
      {"close-year"},                {"settings", "--name", "NEW NAME", "--color", "N"},
      {"init", "--force", "--name", "FRESH"},
      // Every record of a price change in one step (its records written in runs).
      {"price-change", "--all", "--percent", "5", "--yes"}};
  EachStoredWholeOrNotAtAll(commands);
}

// The maintenance commands, each the plan of one journal step: a record in place, a record added
// with the index replaced, a record changed with its index entry moved, a record blanked.
TEST_F(CrashLoop, EveryMaintenanceCommandChangesTheShopWholeOrNotAtAll) {
  EachStoredWholeOrNotAtAll({{"receive", "A-1", "5", "--cost", "1.25"},
                             {"item-add", "--stock-no", "D-4", "--description", "FOUR", "--dept", "D"},
                             {"item", "B-2", "--stock-no", "E-5", "--price1", "11"},
                             {"item-delete", "A-1"},
                             {"client-add", "--name", "THREE"},
                             {"client", "1", "--city", "PEORIA IL"},
                             {"client-delete", "1"}});
}

void CrashLoop::EachStoredWholeOrNotAtAll(const std::vector<std::vector<std::string>>& commands) {
  const auto before = Files();
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    Restore(before);
    ASSERT_EQ(Run(command).code, 0);
    const auto after = Files();
    ASSERT_NE(after, before);
    int completed = 0, discarded = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 300);
      Restore(before);
      faults::ArmCrash(n);
      bool killed = false;
      try {
        Run(command);
      } catch (const faults::Killed&) {
        killed = true;
      }
      faults::Disarm();
      if (!killed) {
        EXPECT_EQ(Files(), after);
        break;
      }
      CommandRun next = Run({"settings"});  // a read-only command repairs first
      ASSERT_EQ(next.code, 0) << next.err;
      auto now = Files();
      if (now == after) {
        ++completed;
      } else {
        ++discarded;
        EXPECT_TRUE(now == before) << "a mixture after a stop at call " << n;
      }
      EXPECT_FALSE(std::filesystem::exists(kJournalFile));
    }
    EXPECT_GT(completed, 0);
    EXPECT_GT(discarded, 0);
  }
}

// The read-only commands take the lock and repair first as well: a listing never reads a shop
// half way through a step.
TEST_F(CrashLoop, ReadOnlyCommandsRepairFirstAndWaitForTheLock) {
  ChangeSet step("IMPORT OF ITEMS");
  step.Replace("VRN.ISM", "");
  step.Replace("VRN.DAT", "");
  Write(kJournalFile, step.JournalText());
  CommandRun r = Run({"export-items"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "VRN: REPAIRED: INTERRUPTED IMPORT OF ITEMS NOW STORED IN FULL.\n");
  EXPECT_EQ(Read("VRN.DAT"), "");
  EXPECT_FALSE(std::filesystem::exists(kJournalFile));

  std::ostringstream out, err;
  ShopContext ctx{out, err, program_dir_, [this] { return dev.devices(); },
                  [] { return std::shared_ptr<void>(); }};
  EXPECT_EQ(RunCommand({"VRN", "export-clients"}, ctx).exit_code, 1);
  EXPECT_NE(err.str().find("a command that needs the shop to itself is running"), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

// A charge ticket whose layaway registration never completed is named by every command until
// the clerk drops it (or registers it in the layaway program); the drop is one step of the
// journal, stored whole or not at all wherever it is stopped.
TEST_F(CrashLoop, TicketsWaitingForRegistrationAreNamedUntilDropped) {
  const std::string waiting = "1001,21.30,03-15-2024,ANN LEE\r\n1002,5.00,03-15-2024,BOB\r\n";
  Write("LAYAWAY.PND", waiting);
  CommandRun r = Run({"export-items"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "VRN: LAYAWAY NOT REGISTERED: TICKET 1001, ANN LEE, 21.30 (SOLD 03-15-2024).\n"
            "VRN: LAYAWAY NOT REGISTERED: TICKET 1002, BOB, 5.00 (SOLD 03-15-2024).\n"
            "VRN: REGISTER IT BY MANUAL ENTRY (M) IN THE LAYAWAY PROGRAM, OR DROP IT WITH VRN "
            "layaway-pending --drop TICKET.\n");
  r = Run({"layaway-pending"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("  ticket 1001  21.30  sold 03-15-2024  ANN LEE\n"), std::string::npos) << r.out;

  struct Refused {
    std::vector<std::string> args;
    const char* says;
  };
  const Refused refused[] = {
      {{"layaway-pending", "--drop", "1003"}, "ticket \"1003\" is not waiting"},
      {{"layaway-pending", "--drop", "10x"}, "ticket \"10x\" is not waiting"},
      {{"layaway-pending", "--drop"}, "give nothing (the list) or --drop TICKET"},
  };
  for (const Refused& c : refused) {
    r = Run(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(Read("LAYAWAY.PND"), waiting);
  }

  const std::string after = "1002,5.00,03-15-2024,BOB\r\n";
  int completed = 0, discarded = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 100);
    Write("LAYAWAY.PND", waiting);
    faults::ArmCrash(n);
    bool killed = false;
    try {
      r = Run({"layaway-pending", "--drop", "1001"});
    } catch (const faults::Killed&) {
      killed = true;
    }
    faults::Disarm();
    if (!killed) {
      EXPECT_EQ(r.code, 0) << r.err;
      EXPECT_EQ(r.out, "Ticket 1001 will not be registered as a layaway; it is no longer named.\n");
      EXPECT_EQ(Read("LAYAWAY.PND"), after);
      break;
    }
    ASSERT_EQ(Run({"settings"}).code, 0);
    const std::string now = Read("LAYAWAY.PND");
    if (now == after) {
      ++completed;
    } else {
      ++discarded;
      EXPECT_EQ(now, waiting) << "stopped at call " << n;
    }
  }
  EXPECT_GT(completed, 0);
  EXPECT_GT(discarded, 0);
  ASSERT_EQ(Run({"layaway-pending", "--drop", "1002"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("LAYAWAY.PND"));  // none left: the file goes
  EXPECT_EQ(Run({"layaway-pending"}).out, "No charge ticket is waiting for its layaway registration.\n");
}

// A journal the repair cannot finish (VRN.JNL a folder, or a FIFO that made every step hang)
// keeps every command out with a message saying what to do; VRN set-aside-journal keeps it
// under another name and the shop works again.
TEST_F(CrashLoop, AJournalThatCannotBeFinishedIsSetAsideByTheOwner) {
  for (bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    std::filesystem::remove_all("VRN.JNL.KEPT");
    ASSERT_EQ(fifo ? ::mkfifo(kJournalFile, 0666) : ::mkdir(kJournalFile, 0777), 0);
    CommandRun r = Run({"item-add", "--stock-no", "Z-9", "--description", "NEW", "--dept", "A"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(std::string("VRN.JNL is ") + (fifo ? "a FIFO" : "a folder") +
                         ", not a journal: no step can be stored while it is there; run VRN "
                         "set-aside-journal in the shop's folder; this command changed nothing"),
              std::string::npos)
        << r.err;
    r = Run({"set-aside-journal"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Set VRN.JNL aside as VRN.JNL.KEPT; nothing more of it will be applied.", 0), 0u)
        << r.out;
    EXPECT_FALSE(PathExists(kJournalFile));
    EXPECT_EQ(Run({"item-add", "--stock-no", fifo ? "Z-8" : "Z-9", "--description", "NEW", "--dept", "A"}).code, 0);
  }
  // A journal that names its step says which step will not be finished.
  ChangeSet step("CLOSE OF THE DAY");
  step.Replace("VRN.CLR", "N\r\n");
  Write(kJournalFile, step.JournalText());
  CommandRun r = Run({"set-aside-journal"});
  EXPECT_NE(r.out.find("as VRN.JNL.KEPT2; nothing more of its step (CLOSE OF THE DAY) will be applied."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Run({"set-aside-journal"}).out, "There is no VRN.JNL here; nothing was changed.\n");
}

// A command whose step cannot be put in place (the disk stays full) stops with its message; every
// command after it says, in the programs' words (in lower case), that the step is not stored yet and what to do,
// and changes nothing, until there is room: then the next command stores it first.
TEST_F(CrashLoop, AStepThatCannotBeStoredIsSaidAlikeByEveryCommand) {
  faults::ArmEvery(FileOp::kRename, FailureKind::kDiskFull);
  CommandRun r = Run({"settings", "--name", "NEW NAME"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the disk is full (VRN.CMP): make room on the disk (or use another one); the changes are "
                       "kept in VRN.JNL"),
            std::string::npos)
      << r.err;
  const auto held = Files();
  for (int again = 0; again < 2; ++again) {
    r = Run({"item-add", "--stock-no", "Z-9", "--description", "NEW", "--dept", "A"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "VRN: the change of settings is not stored yet: the disk is full (VRN.CMP); make room on the disk (or "
              "use another one), then try again (to give it up, run VRN set-aside-journal in the shop's folder); "
              "this command changed nothing\n");
    EXPECT_EQ(Files(), held);
  }
  faults::Disarm();
  r = Run({"item-add", "--stock-no", "Z-9", "--description", "NEW", "--dept", "A"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("VRN: REPAIRED: INTERRUPTED CHANGE OF SETTINGS NOW STORED IN FULL."), std::string::npos) << r.err;
  EXPECT_FALSE(PathExists(kJournalFile));
}

}  // namespace
}  // namespace vrn::shop::testing
