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
  int voids = 0;
  for (const Stored& st : order) {
    // A number is a sale or told void (that of a killed counter a later one passed), once.
    EXPECT_TRUE(numbers.insert(st.number).second) << "number " << st.number << " twice";
    if (st.voided) {
      ++voids;
      continue;
    }
    EXPECT_TRUE(stored.insert({st.counter, st.sale}).second) << "a sale stored twice";
  }
  if (!c.kills) { EXPECT_EQ(voids, 0); }
  // Every sale is stored but those a kill stopped before their journal was whole; none twice.
  if (!c.kills) { EXPECT_EQ(int(stored.size()), c.counters * c.sales); }
  for (int k = 0; k < c.counters; ++k)
    for (int i = 0; i < c.sales; ++i)
      if (!c.kills) { EXPECT_TRUE(stored.count({k, i})) << k << " " << i; }
  EXPECT_GE(int(stored.size()), c.counters * c.sales - restarts);

  // One counter, the same sales and voids one after the other in the history's order.
  const auto oracle = OneByOne(shop, initial, order);
  for (const auto& [name, bytes] : oracle)
    EXPECT_TRUE((after.count(name) ? after.at(name) : "(missing)") == bytes) << name << " differs from one counter's";
  EXPECT_EQ(after.size(), oracle.size());
  if (c.kills) RecordProperty("restarts", restarts);
  if (c.kills) RecordProperty("voids", voids);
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

// A counter killed while it holds a number that a later one has passed leaves no sale and no void
// entry of its own: the next counter that takes or records a number tells it void, in a step of
// its own. The holder killed while its number is still the last one taken gives it back, and a
// passed number recorded by its holder is no void. The holder is a forked counter; the later
// numbers are this process's.
TEST(TicketNumbers, ANumberPassedAndLeftByAKilledCounterIsToldVoid) {
  struct Case {
    const char* name;
    bool other_takes;     // this counter takes 1002 while the holder has 1001
    bool other_records;   // and records it before the holder goes
    bool holder_records;  // the holder records 1001 (else it is killed)
    bool then_records;    // what this counter does next: record 1002 (else take the next number)
    const char* voided;   // the void entry the history gets, or nullptr
    const char* next;     // the number this counter's next take gets ("" when it records)
  };
  for (const Case& c : {
           Case{"passed and recorded past, then killed", true, true, false, false, "TICKET 1001 VOID", " 1003"},
           Case{"passed, killed, then the later one recorded", true, false, false, true, "TICKET 1001 VOID", ""},
           Case{"passed and recorded by its holder", true, true, true, false, nullptr, " 1003"},
           Case{"still the last one taken when killed", false, false, false, false, nullptr, " 1001"},
       }) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    ProgramLock run;
    ASSERT_TRUE(run.Acquire(ShopUser::kTicket));
    int taken[2], go[2];
    ASSERT_EQ(::pipe(taken), 0);
    ASSERT_EQ(::pipe(go), 0);
    pid_t holder = ::fork();
    if (holder == 0) {
      FillStandardTicket(shop.p);
      TakeTicketNumber(shop.p);
      const char n = shop.p.sale.TicketNo == " 1001" ? 't' : 'x';
      if (::write(taken[1], &n, 1) != 1) ::_exit(1);
      char cmd;
      if (::read(go[0], &cmd, 1) != 1) ::_exit(1);
      RecordSale(shop.p);
      ::_exit(0);
    }
    char n = 0;
    ASSERT_EQ(::read(taken[0], &n, 1), 1);
    ASSERT_EQ(n, 't');
    if (c.other_takes) {
      FillStandardTicket(shop.p);
      TakeTicketNumber(shop.p);
      ASSERT_EQ(shop.p.sale.TicketNo, " 1002");
      if (c.other_records) RecordSale(shop.p);
    }
    if (c.holder_records) {
      ASSERT_EQ(::write(go[1], "r", 1), 1);
    } else {
      ::kill(holder, SIGKILL);
    }
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_EQ(c.holder_records, WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (c.then_records) {
      RecordSale(shop.p);
    } else {
      FillStandardTicket(shop.p);
      TakeTicketNumber(shop.p);
      EXPECT_EQ(shop.p.sale.TicketNo, c.next);
    }
    const std::string history = FileExists(kHistoryFile) ? ReadWholeFile(kHistoryFile) : "";
    const size_t told = history.find(" VOID ");
    if (c.voided) {
      EXPECT_NE(history.find(std::string(c.voided) + " " + shop.s.Time() + "\r\n"), std::string::npos) << history;
      EXPECT_EQ(history.find(" VOID ", told + 1), std::string::npos) << "told once: " << history;
      // Told before the later sale that found it, when that sale was not yet recorded.
      if (c.then_records) { EXPECT_LT(told, history.find("TICKET #:  1002")) << history; }
      CompanyTotals now;
      ReadCompanyTotals(now);
      EXPECT_GE(NumValue(now.LastTicketNo), 1001.0);
    } else {
      EXPECT_EQ(told, std::string::npos) << history;
    }
    for (int fd : {taken[0], taken[1], go[0], go[1]}) ::close(fd);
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
