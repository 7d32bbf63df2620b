// Several counters recording at once: N processes record M sales each through the real file
// layer, at random moments, some killed at a random file call (a torn write, then the process
// dies) and started again; the books must then be those of one counter that made the recorded
// sales one after the other in the order of the history: every file byte for byte, the ticket
// numbers none twice, and every number missing from the history one of a killed sale.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "platform/devices.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "tests/vrntkt/completion_fixture.h"
#include "tests/vrntkt/counters_sales.h"
#include "vrninc/file_names.h"
#include "vrninc/history_record.h"
#include "vrntkt/program.h"

namespace vrn::ticket::testing {
namespace {

namespace fs = std::filesystem;

struct StressCase {
  int counters, sales;
  bool kills;
};

class CountersStress : public ::testing::TestWithParam<StressCase> {};

TEST_P(CountersStress, BooksEqualOneCounterInRecordingOrder) {
  const StressCase c = GetParam();
  TicketShop shop;
  const std::string dir = shop.dir.path();
  const auto initial = Files(dir);
  auto run_counter = [&](int k, int from, unsigned seed) {
    ProgramLock run;
    if (!run.Acquire(ShopUser::kTicket)) ::_exit(3);
    std::mt19937 rng(seed);
    try {
      if (from < 0) {
        // Started again after a kill: the journal finished as at every start, then on from the
        // sale after its last one the history holds.
        ReadingStep step;
        from = 0;
        for (const Stored& st : HistorySales(FileExists(kHistoryFile) ? ReadWholeFile(kHistoryFile) : ""))
          if (st.counter == k) from = std::max(from, st.sale + 1);
      }
      for (int i = from; i < c.sales; ++i) {
        if (c.kills && rng() % 6 == 0) faults::ArmCrash(1 + int(rng() % 40));
        ::usleep(rng() % 1500);
        FillSale(shop.p, k, i);
        TakeTicketNumber(shop.p);
        ::usleep(rng() % 1500);  // the copy printing
        RecordSale(shop.p);
        faults::Disarm();
      }
    } catch (const faults::Killed&) {
      ::kill(::getpid(), SIGKILL);  // dies as a killed program: no clean-up of any kind
    }
    ::_exit(0);
  };
  auto start = [&](int k, int from, unsigned seed) {
    pid_t pid = ::fork();
    if (pid == 0) run_counter(k, from, seed);
    return pid;
  };
  std::map<pid_t, int> running;
  for (int k = 0; k < c.counters; ++k) running[start(k, 0, 1000u * unsigned(c.counters) + unsigned(k))] = k;
  int restarts = 0;
  while (!running.empty()) {
    int status = 0;
    pid_t pid = ::wait(&status);
    ASSERT_GT(pid, 0);
    const int k = running[pid];
    running.erase(pid);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
      // The sale it was killed in may be stored (its journal was whole) or not: the history tells.
      ++restarts;
      running[start(k, -1, 77u * unsigned(restarts) + unsigned(k))] = k;
      continue;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  RecoverJournal();  // a journal the last killed counter left, as the next program would
  const auto after = Files(dir);

  const std::vector<Stored> order = HistorySales(after.at("VRN.HST"));
  std::set<int64_t> numbers;
  std::set<std::pair<int, int>> stored;
  for (const Stored& st : order) {
    EXPECT_TRUE(numbers.insert(st.number).second) << "number " << st.number << " twice";
    EXPECT_TRUE(stored.insert({st.counter, st.sale}).second) << "a sale stored twice";
  }
  // Every sale is stored but those a kill stopped before their journal was whole; none twice.
  if (!c.kills) { EXPECT_EQ(int(order.size()), c.counters * c.sales); }
  for (int k = 0; k < c.counters; ++k)
    for (int i = 0; i < c.sales; ++i)
      if (!c.kills) { EXPECT_TRUE(stored.count({k, i})) << k << " " << i; }
  EXPECT_GE(int(order.size()), c.counters * c.sales - restarts);

  // One counter, the same sales one after the other in the history's order.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "VRN.LCK") fs::remove_all(e.path());
  for (const auto& [name, bytes] : initial) shop.dir.Write(name, bytes);
  ReadCompanyTotals(shop.s.cmp);
  for (const Stored& st : order) {
    FillSale(shop.p, st.counter, st.sale);
    shop.p.sale.TicketNo = NumText(double(st.number));
    RecordSale(shop.p);
  }
  const auto oracle = Files(dir);
  for (const auto& [name, bytes] : oracle) EXPECT_EQ(after.count(name) ? after.at(name) : "(missing)", bytes) << name;
  EXPECT_EQ(after.size(), oracle.size());
  if (c.kills) RecordProperty("restarts", restarts);
}

INSTANTIATE_TEST_SUITE_P(Table, CountersStress,
                         ::testing::Values(StressCase{2, 20, false}, StressCase{4, 12, true},
                                           StressCase{16, 5, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.counters) + "x" + std::to_string(info.param.sales) +
                                  (info.param.kills ? "_kills" : "");
                         });

// A number taken at the first copy and then abandoned (printer not ready, F1) with a later number
// taken by another counter cannot be given back: the history tells it void, with the time, so
// the numbers on paper have no gap nobody can explain. Still the last one taken, it is given
// back and printed again by the next ticket, as with one counter.
TEST(TicketNumbers, AnAbandonedNumberIsGivenBackOrToldVoid) {
  struct Case {
    const char* name;
    bool other_takes;    // a second counter takes the next number
    bool other_records;  // and records its sale
    bool told_void;      // the history gets "TICKET 1001 VOID HH:MM:SS"
  };
  for (const Case& c : {Case{"a later number recorded", true, true, true},
                        Case{"a later number taken, not yet recorded", true, false, true},
                        Case{"no later number", false, false, false}}) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    ProgramLock run;
    ASSERT_TRUE(run.Acquire(ShopUser::kTicket));
    TicketProgram other(shop.s);  // a second counter: its own hold on a number
    FillStandardTicket(shop.p);
    TakeTicketNumber(shop.p);
    ASSERT_EQ(shop.p.sale.TicketNo, " 1001");
    if (c.other_takes) {
      FillStandardTicket(other);
      TakeTicketNumber(other);
      EXPECT_EQ(other.sale.TicketNo, " 1002");  // 1001 is held: never printed twice
      if (c.other_records) RecordSale(other);
    }
    const std::string before = FileExists(kHistoryFile) ? ReadWholeFile(kHistoryFile) : "";
    // The first counter's sale abandoned after its copy began; what became of the number is what
    // the line of a printed sale not stored tells.
    EXPECT_EQ(SettleTicketNumber(shop.p), c.told_void ? Settled::kToldVoid : Settled::kGivenBack);
    const std::string after = FileExists(kHistoryFile) ? ReadWholeFile(kHistoryFile) : "";
    ASSERT_EQ(after.compare(0, before.size(), before), 0) << "the history is only added to";
    const std::string added = after.substr(before.size());
    if (c.told_void) {
      EXPECT_NE(added.find("TICKET 1001 VOID " + shop.s.Time() + "\r\n"), std::string::npos) << added;
      std::vector<HistoryEntry> entries;
      ScanHistory(kHistoryFile, [&](const HistoryEntry& e) { entries.push_back(e); return true; },
                  [](const DamagedRun&) { ADD_FAILURE() << "damaged history"; });
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(entries.back().kind, HistoryEntry::Kind::kComment);
      EXPECT_EQ(entries.back().date, shop.s.Date());
    } else {
      EXPECT_EQ(added, "");
    }
    // The first counter's next ticket: 1001 again when it was given back, else past every number
    // taken (a number told void while the later one was not yet recorded was taken again).
    FillStandardTicket(shop.p);
    TakeTicketNumber(shop.p);
    EXPECT_EQ(shop.p.sale.TicketNo, c.told_void ? " 1003" : " 1001");
  }
}

// A printed sale not stored while another counter has taken a later number: the line before the
// next ticket says its number is told void, not that it is used again.
TEST(TicketNumbers, APrintedSaleNotStoredTellsItsNumberVoidBesideALaterOne) {
  TicketShop shop;
  ProgramLock run;
  ASSERT_TRUE(run.Acquire(ShopUser::kTicket));
  TicketProgram other(shop.s);
  FillStandardTicket(shop.p);
  TakeTicketNumber(shop.p);
  FillStandardTicket(other);
  TakeTicketNumber(other);
  shop.p.unstored = UnstoredSale{1001, {"THE DISK IS FULL (VRN.JNL)", "MAKE ROOM ON THE DISK (OR USE ANOTHER ONE)"}};
  std::string shown;
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    if (shown.empty()) shown = scr.Dump();
  };
  shop.Type({kEnter});
  EXPECT_EQ(RunStep(shop.p, Step::NewTicket), Step::PaymentType);
  EXPECT_NE(shown.find("THE SALE OF TICKET 1001 WAS PRINTED BUT NOT STORED: THE DISK IS FULL (VRN.JNL);"),
            std::string::npos) << shown;
  EXPECT_NE(shown.find("THEN WRITE THE TICKET AGAIN (NUMBER"), std::string::npos) << shown;
  EXPECT_NE(shown.find("IS TOLD VOID IN THE HISTORY: ANOTHER COUNTER HAS A LATER ONE)."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("IS USED AGAIN"), std::string::npos) << shown;
  EXPECT_FALSE(shop.p.unstored);  // told once
  EXPECT_NE(ReadWholeFile(kHistoryFile).find("TICKET 1001 VOID"), std::string::npos);
}

}  // namespace
}  // namespace vrn::ticket::testing
