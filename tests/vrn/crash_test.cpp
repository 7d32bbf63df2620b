// The shop commands stopped at every file call: after the next command's repair every file of
// the shop is as it was before the command or as a run without a stop leaves it, never a mixture.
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
};

TEST_F(CrashLoop, EveryCommandChangesTheShopWholeOrNotAtAll) {
  const std::vector<std::vector<std::string>> commands = {
      {"import-items", "items.csv"}, {"import-clients", "clients.csv"}, {"close-day"},
      {"close-year"},                {"settings", "--name", "NEW NAME", "--color", "N"},
      {"init", "--force", "--name", "FRESH"},
      // Every record of a price change in one step (its records written in runs).
      {"price-change", "--all", "--percent", "5", "--yes"}};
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
  EXPECT_EQ(RunShopCommand({"VRN", "export-clients"}, ctx).exit_code, 1);
  EXPECT_NE(err.str().find("another program of the system is running"), std::string::npos);
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace vrn::shop::testing
