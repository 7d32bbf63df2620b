// The ticket program stopped at every file call of a charge sale that is registered as a layaway,
// then started again, in the manner of an I/O-error test: for N = 1, 2, ... the Nth file call kills
// the program, the next start repairs, and the files must be in one of the three states a run can
// leave: before the sale, the sale recorded in full and waiting for its layaway registration
// (named at every start until it is made), or the sale and its layaway. Across the files:
// the history's tickets match LastTicketNo, no ticket number is used twice (the next sale after the
// restart takes the next free number), the stock and sold counters, the client's purchases, the
// sales totals and the ledger agree, and no layaway stands without its entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/journal.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

const char* const kBooks[] = {"VRN.HST", "VRN.CMP", "VRN.DAT", "VRN.CLI",
                              "LAYAWAY.CLI", "LAYAWAY.TMP", "LAYAWAY.PND", "LEDGER/VRNLED.DAT"};

// The line naming the charge ticket of ChargeSale while its registration waits.
const char* const kPendingLine = "LAYAWAY NOT REGISTERED: TICKET 1001, ANN LEE, 21.30 (SOLD";

// A charge ticket for a new client, two of item 100, registered with its first payment due.
std::vector<std::string> ChargeSale(bool register_it) {
  return Keys({"2", "7", kEnter, "ANN LEE", kEnter, "9 PINE ST", kEnter, "DECATUR IL 62521", kEnter,
               "2175550123"}) +
         Keys({"100", kEnter, kEnter, "2", kEnter, "1", kEnter, kEnter, kEnter}) +
         (register_it ? Keys({F(4), kEnter, "N", "Y", "04152024", kEnter, "Q"})
                      : Keys({F(4), kEnter, "N", "N", "Q"}));
}
// A cash ticket for client 1, one of item 100, tendered 500.
const std::vector<std::string> kCashSale =
    Keys({"1", "7", kEnter, "1", kEnter, "100", kEnter, kEnter, "1", kEnter, "1", kEnter, kEnter, kEnter,
          F(4), kEnter, "N", "500", kEnter, kEnter, "Q"});

struct CrashShop {
  TicketShop shop;
  LedgerDir ledger{shop.dir, true};
  CrashShop() {
    shop.dir.Write("LAYAWAY.EXE", "");
    auto rec = [](const char* tag, const char* amount) { return FieldText(tag, 10) + FieldText(amount, 10); };
    std::string b;
    for (int n = 1; n <= 43; ++n) b += rec("L", " 100");
    ledger.Write(b);
  }
  std::map<std::string, std::string> Books() const {
    std::map<std::string, std::string> m;
    for (const char* f : kBooks) {
      std::string path = shop.dir.path() + "/" + f;
      m[f] = FileExists(path) ? shop.dir.Read(f) : "";  // an empty file counts as none
    }
    return m;
  }
};

// Runs the whole ticket program on the shop's files with these keys; true when it was killed.
// first_screen: what the first screen waiting for a key showed.
bool RunTicket(const std::vector<std::string>& keys, int kill_at, std::string* first_screen = nullptr) {
  ShopDisplay display;
  display.Add(keys);
  if (first_screen) {
    first_screen->clear();
    display.on_key = [first_screen](const Screen& scr, const std::string&) {
      if (first_screen->empty()) *first_screen = scr.Dump();
    };
  }
  Console con(display);
  vrn::testing::FakeDevices fakes;
  Session s(con, fakes.devices());
  if (kill_at > 0) faults::ArmCrash(kill_at);
  bool killed = false;
  try {
    RunTicketProgram(s);
  } catch (const vrn::testing::MainSystemStarted&) {
  } catch (const faults::Killed&) {
    killed = true;
  }
  faults::Disarm();
  EXPECT_TRUE(killed || display.KeysLeft() == 0) << s.scr.Dump();
  return killed;
}

// The ticket numbers of the history's records, in file order.
std::vector<int> HistoryTickets(const std::string& history) {
  std::vector<int> out;
  const std::string mark = "TICKET #: ";
  for (size_t at = history.find(mark); at != std::string::npos; at = history.find(mark, at + 1))
    out.push_back(int(NumValue(history.substr(at + mark.size(), 12))));
  return out;
}

// The invariants across files that hold in every state the program may leave.
void CheckAcrossFiles(const CrashShop& c, const std::string& when) {
  SCOPED_TRACE(when);
  CompanyTotals t = CompanyOnDisk();
  std::vector<int> tickets = HistoryTickets(c.shop.dir.Read("VRN.HST"));
  const int last = int(NumValue(t.LastTicketNo));
  ASSERT_EQ(int(tickets.size()), last - 1000) << "history records against LastTicketNo";
  for (size_t i = 0; i < tickets.size(); ++i) EXPECT_EQ(tickets[i], 1001 + int(i)) << "ticket numbers";
  // The sales totals are the ledger's: every ticket adds its total to both.
  const double sales = NumValue(t.SalesDaily);
  EXPECT_NEAR(NumValue(t.CashDaily) + NumValue(t.ChargeDaily), sales, 0.001);
  EXPECT_NEAR(NumValue(c.ledger.Amount(4)) - 100, NumValue(t.CashDaily), 0.001);
  EXPECT_NEAR(NumValue(c.ledger.Amount(3)) - 100, NumValue(t.ChargeDaily), 0.001);
  // Item 100 (record 1, 10 on hand and none sold at the start): what left the shelf is what was
  // sold, and each ticket took what it sold (two on the charge ticket, one on the cash one).
  InventoryRecord item = c.shop.Item(1);
  EXPECT_NEAR(10 - NumValue(item.QtyOnHand), NumValue(item.SoldDTD), 0.001);
  EXPECT_NEAR(NumValue(item.SoldYTD), NumValue(item.SoldDTD), 0.001);
  // Every layaway has its opening entry and every entry its layaway.
  const std::string cli = FileExists("LAYAWAY.CLI") ? c.shop.dir.Read("LAYAWAY.CLI") : "";
  const std::string tmp = FileExists("LAYAWAY.TMP") ? c.shop.dir.Read("LAYAWAY.TMP") : "";
  EXPECT_EQ(cli.size() / 160, tmp.size() / 30);
  EXPECT_EQ(cli.size() % 160, 0u);
  EXPECT_EQ(tmp.size() % 30, 0u);
  EXPECT_FALSE(FileExists(kJournalFile));
}

TEST(SaleCrashLoop, ASaleAndItsLayawayAreStoredWholeOrNotAtAll) {
  std::map<std::string, std::string> before, recorded, registered;
  {
    CrashShop c;
    before = c.Books();
    ASSERT_FALSE(RunTicket(ChargeSale(false), 0));
    recorded = c.Books();
  }
  {
    CrashShop c;
    ASSERT_FALSE(RunTicket(ChargeSale(true), 0));
    registered = c.Books();
  }
  ASSERT_NE(before, recorded);
  ASSERT_NE(recorded, registered);
  // "N" at the offer leaves no ticket waiting; the sale stopped before it is answered leaves the
  // recorded books and the ticket waiting.
  EXPECT_EQ(recorded.at("LAYAWAY.PND"), "");
  EXPECT_EQ(registered.at("LAYAWAY.PND"), "");
  auto waiting = [&](std::map<std::string, std::string> now) {
    if (now.at("LAYAWAY.PND").empty()) return false;
    now["LAYAWAY.PND"] = "";
    return now == recorded;
  };
  std::map<std::string, int> seen;  // how many stops left each state
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 2000) << "the sale never ran to its end";
    CrashShop c;
    if (!RunTicket(ChargeSale(true), n)) {
      EXPECT_EQ(c.Books(), registered);
      break;
    }
    // The next start repairs and names a ticket left waiting; then the next sale is written.
    std::string shown;
    RunTicket(Keys({kEnter, "Q"}), 0, &shown);
    auto now = c.Books();
    std::string state = now == before       ? "before"
                        : now == registered ? "registered"
                        : waiting(now)      ? "waiting"
                                            : "";
    ASSERT_NE(state, "") << "stopped at call " << n << ": the files are a mixture";
    ++seen[state];
    EXPECT_EQ(shown.find(kPendingLine) != std::string::npos, state == "waiting")
        << "stopped at call " << n << "\n" << shown;
    CheckAcrossFiles(c, "stopped at call " + std::to_string(n));
    ASSERT_FALSE(RunTicket((state == "waiting" ? Keys({kEnter}) : Keys({})) + kCashSale, 0, &shown));
    CheckAcrossFiles(c, "the next sale after a stop at call " + std::to_string(n));
    // Still named at the next start, until it is registered or dropped.
    EXPECT_EQ(shown.find(kPendingLine) != std::string::npos, state == "waiting") << shown;
  }
  // The stops fell on every side of the two journals.
  EXPECT_GT(seen["before"], 0);
  EXPECT_GT(seen["waiting"], 0);
  EXPECT_GT(seen["registered"], 0);
}

// "N" at the offer stopped at each file call: the ticket waits (named at the next start) or is
// dropped, never half of either.
TEST(SaleCrashLoop, TheClerksNoIsStoredWholeOrTheTicketStaysNamed) {
  std::map<std::string, std::string> recorded;
  {
    CrashShop c;
    ASSERT_FALSE(RunTicket(ChargeSale(false), 0));
    recorded = c.Books();
  }
  int waiting = 0, dropped = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 2000) << "the sale never ran to its end";
    CrashShop c;
    if (!RunTicket(ChargeSale(false), n)) break;
    std::string shown;
    RunTicket(Keys({kEnter, "Q"}), 0, &shown);
    auto now = c.Books();
    if (now.at("LAYAWAY.PND").empty()) {
      if (now == recorded) ++dropped;
      continue;  // before the sale, or the sale with its "N"
    }
    ++waiting;
    EXPECT_NE(shown.find(kPendingLine), std::string::npos) << shown;
    now["LAYAWAY.PND"] = "";
    EXPECT_EQ(now, recorded) << "stopped at call " << n;
  }
  EXPECT_GT(waiting, 0);
  EXPECT_GT(dropped, 0);
}

// A full disk while a sale's files are put in place (its journal complete): the error screen, and
// the restart point finishes the sale before the next ticket reads the files, so the next sale
// adds to the stock and totals the first one left instead of overwriting them.
TEST(SaleCrashLoop, ASaleLeftInTheJournalIsFinishedBeforeTheNextOne) {
  CrashShop c;
  std::vector<std::string> keys = kCashSale;
  keys.resize(keys.size() - 5);  // up to the second-copy question: the tender never comes
  keys.push_back(kEnter);        // the error screen
  keys.insert(keys.end(), kCashSale.begin(), kCashSale.end());
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);  // "VRN.CMP" put in place
  EXPECT_FALSE(RunTicket(keys, 0));
  CheckAcrossFiles(c, "two sales, the first finished late");
  EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1002");
  EXPECT_EQ(c.shop.Item(1).QtyOnHand, FieldText(" 8", 10));
}

// A sale whose journal is complete but that cannot be put in place (the disk stays full): the
// error screen once, then a screen saying in one line that the sale is not stored yet and what to
// do, however often ENTER tries again (once the error screen came back at every ENTER and the
// counter was stuck until the terminal was killed). No new ticket starts while it waits. Room
// made, ENTER stores it and the next ticket starts; F1 leaves with the journal kept, and the next
// start stores it first.
TEST(SaleCrashLoop, ASaleThatCannotBeStoredWaitsAndLetsTheClerkLeave) {
  const char* const kLine = "THE SALE OF TICKET 1001 IS NOT STORED YET: THE DISK IS FULL (VRN.CMP); MAKE";
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "F1 leaves" : "room made, ENTER");
    CrashShop c;
    std::vector<std::string> keys = kCashSale;
    keys.resize(keys.size() - 6);  // up to the tender ("500", ENTER, ENTER, "Q"): the sale fails
    keys.push_back(kEnter);        // the error screen
    keys.push_back(kEnter);        // waiting: tried again, still full
    keys = keys + (leave ? Keys({F(1)}) : Keys({kEnter, kEnter, "Q"}));  // stored and said; quit
    ShopDisplay display;
    display.Add(keys);
    int waiting = 0, errors = 0, tickets_while_pending = 0;
    display.on_key = [&](const Screen& scr, const std::string&) {
      const std::string all = scr.Dump();
      if (all.find("Dangerous error") != std::string::npos) ++errors;
      if (waiting > 0 && FileExists(kJournalFile) && all.find("1-CASH 2-CHG 3-CARD Q-QUIT") != std::string::npos)
        ++tickets_while_pending;
      if (all.find(kLine) != std::string::npos) {
        EXPECT_NE(all.find("NO NEW TICKET STARTS UNTIL IT IS STORED."), std::string::npos) << all;
        if (++waiting == 2 && !leave) faults::Disarm();
      }
    };
    Console con(display);
    vrn::testing::FakeDevices fakes;
    Session s(con, fakes.devices());
    faults::ArmEvery(FileOp::kRename, FailureKind::kDiskFull);  // "VRN.CMP" is the first renamed
    EXPECT_THROW(RunTicketProgram(s), vrn::testing::MainSystemStarted);
    faults::Disarm();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(waiting, 2);
    EXPECT_EQ(tickets_while_pending, 0);
    EXPECT_EQ(FileExists(kJournalFile), leave);
    if (leave) {
      std::string shown;
      ASSERT_FALSE(RunTicket(Keys({kEnter, "Q"}), 0, &shown));
      EXPECT_NE(shown.find("REPAIRED: INTERRUPTED SALE OF TICKET 1001 NOW STORED IN FULL."), std::string::npos)
          << shown;
    }
    CheckAcrossFiles(c, leave ? "left and started again" : "stored after the wait");
    EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1001");
    EXPECT_EQ(c.shop.Item(1).QtyOnHand, FieldText(" 9", 10));
  }
}

// A sale printed whose recording fails before its journal is complete (a disk with no room at
// all, VRN.HST or VRN.CMP made a folder): once the error screen was followed by a new ticket with
// nothing said, the printed sale in no file and its number printed again on the next ticket. Now
// one line says the sale was printed but not stored, why, and what to do, and waits for ENTER;
// the files are as before the sale, and the next ticket after ENTER prints the number again.
TEST(SaleCrashLoop, APrintedSaleNotStoredIsToldBeforeTheNextTicket) {
  struct Case {
    const char* name;
    std::function<void()> break_it, mend_it;  // when the second copy is asked; when the line shows
    const char* why;                          // the failure and what to do, as the line says them
    const char* fate;                         // what becomes of the number
  };
  // Settled when the line shows; VRN.CMP a folder cannot be read to settle it until it is put
  // right, so the line cannot tell yet whether another counter has a later number.
  const char* const kUsedAgain = "THEN WRITE THE TICKET AGAIN; ITS NUMBER 1001 IS USED AGAIN.";
  const char* const kUsedAgainOrVoid =
      "THEN WRITE THE TICKET AGAIN; ITS NUMBER 1001 IS USED AGAIN (OR TOLD VOID IN THE HISTORY IF ANOTHER "
      "COUNTER HAS A LATER ONE).";
  const Case cases[] = {
      {"a disk with no room at all", [] { faults::ArmEvery(FileOp::kWrite, FailureKind::kDiskFull); },
       [] { faults::Disarm(); }, "THE DISK IS FULL (VRN.JNL); MAKE ROOM ON THE DISK (OR USE ANOTHER ONE)",
       kUsedAgain},
      {"VRN.HST a folder",
       [] {
         std::filesystem::rename("VRN.HST", "HST.SAVED");
         std::filesystem::create_directory("VRN.HST");
       },
       [] {
         std::filesystem::remove("VRN.HST");
         std::filesystem::rename("HST.SAVED", "VRN.HST");
       },
       "VRN.HST", kUsedAgain},
      {"VRN.CMP a folder",
       [] {
         std::filesystem::rename("VRN.CMP", "CMP.SAVED");
         std::filesystem::create_directory("VRN.CMP");
       },
       [] {
         std::filesystem::remove("VRN.CMP");
         std::filesystem::rename("CMP.SAVED", "VRN.CMP");
       },
       "FAILED ON VRN.CMP; CHECK THE DISK (OR THE DEVICE)", kUsedAgainOrVoid},
  };
  const char* const kLine = "THE SALE OF TICKET 1001 WAS PRINTED BUT NOT STORED: ";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CrashShop c;
    c.shop.dir.Write("VRN.HST", "");
    const auto before = c.Books();
    std::vector<std::string> keys = kCashSale;
    keys.resize(keys.size() - 6);  // up to "N" at the second-copy question: the recording fails
    keys.push_back(kEnter);        // the error screen
    keys.push_back(kEnter);        // the line: the next ticket starts
    keys = keys + kCashSale;       // the ticket written again
    ShopDisplay display;
    display.Add(keys);
    bool broken = false;
    int told = 0, errors = 0, tickets_before_told = 0;
    std::string line;
    display.on_key = [&](const Screen& scr, const std::string&) {
      const std::string all = scr.Dump();
      if (!broken && all.find("SECOND COPY (Y/N)?") != std::string::npos) {
        k.break_it();
        broken = true;
      }
      if (all.find("Dangerous error") != std::string::npos) ++errors;
      if (broken && told == 0 && errors > 0 && all.find("1-CASH 2-CHG 3-CARD Q-QUIT") != std::string::npos)
        ++tickets_before_told;
      const size_t at = all.find(kLine);
      if (at == std::string::npos || told++ > 0) return;
      line = all.substr(at);  // the line as one, its rows joined
      for (size_t nl; (nl = line.find('\n')) != std::string::npos;) {
        const size_t end = line.find_first_not_of(' ', nl + 1);
        line.replace(nl, (end == std::string::npos ? line.size() : end) - nl, " ");
      }
      for (size_t sp; (sp = line.find("  ")) != std::string::npos;) line.erase(sp, 1);
      // Nothing of the sale is in the files, and no journal is left for the restart to finish.
      k.mend_it();
      EXPECT_EQ(c.Books(), before);
      EXPECT_FALSE(FileExists(kJournalFile));
      EXPECT_EQ(all.find("1-CASH 2-CHG 3-CARD Q-QUIT"), std::string::npos) << all;
    };
    Console con(display);
    vrn::testing::FakeDevices fakes;
    Session s(con, fakes.devices());
    EXPECT_THROW(RunTicketProgram(s), vrn::testing::MainSystemStarted);
    faults::Disarm();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(tickets_before_told, 0);
    EXPECT_NE(line.find(k.why), std::string::npos) << line;
    EXPECT_NE(line.find(k.fate), std::string::npos) << line;
    // Both printed tickets carry 1001; the one written again is the one stored.
    const std::string& printed = fakes.printer.bytes;
    const size_t first = printed.find("TICKET #:  1001");
    ASSERT_NE(first, std::string::npos) << printed;
    EXPECT_NE(printed.find("TICKET #:  1001", first + 1), std::string::npos) << printed;
    CheckAcrossFiles(c, "the sale written again");
    EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1001");
    EXPECT_EQ(c.shop.Item(1).QtyOnHand, FieldText(" 9", 10));
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
