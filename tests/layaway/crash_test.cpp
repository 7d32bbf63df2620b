// The layaway program stopped at every file call of each step that changes the books (a payment,
// a payoff, a deletion, a manual entry, the start-up merge): after the restart the layaway files, "VRN.CMP" and the
// ledger link are all as they were before the step or all as a run without a stop leaves them,
// never a mixture, and no file holds a part record. The shop has a charge ticket waiting for its
// layaway registration (501): the manual entry of that ticket registers it in the same step.
#include "fixture.h"

#include <map>

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

struct StepCase {
  const char* name;
  std::vector<std::string> keys;  // from the menu, the step, back at the menu
  std::string armed_at;           // the step starts when a screen showing this waits for a key
  int armed_wait;                 // ... for the nth time (from 1)
};

const StepCase kSteps[] = {
    {"payment", Keys({"E", "1001", kEnter, "10", kEnter, "04152024"}), "Enter amount paid", 2},
    {"payoff", Keys({"E", "1001", kEnter, "60", kEnter}), "Enter amount paid", 1},
    {"deletion", Keys({"D", "1001", kEnter, F(6), kEnter}), "F6-Delete", 1},
    {"manual entry",
     Keys({"M", "501", kEnter, "12", kEnter, kEnter, "JANE DOE", kEnter, "5 OAK ST", kEnter,
           "URBANA IL 61801", kEnter, kEnter, "04012024", "150", kEnter, "Y", F(1)}),
     "EXIT, BACK or SAVE", 1},
};

const char* const kBooks[] = {"LAYAWAY.CLI", "LAYAWAY.DAT", "LAYAWAY.TMP", "VRN.CMP",
                              "LEDGER/VRNLED.DAT", "LAYAWAY.PND"};

void Prepare(LayawayShop& shop) {
  shop.WriteClients({Layaway(" 900", "OTHER"), Layaway(" 1001")});
  shop.WriteEntries({{" 900", " 55", "02-01-2024"}, {" 1001", " 100", "03-01-2024"},
                     {"1001", "-40", "03-05-2024"}});
  shop.WriteLedger({{"TAX", " 1"}, {"TAXABLE", " 2"}, {"CHARGE", " 300"}, {"CASH", " 400"},
                    {"CARD", " 5"}, {"NONTAX", " 6"}});
  shop.dir.Write("LAYAWAY.PND", "900,12.00,02-01-2024,OTHER\r\n501,150.00,04-01-2024,JANE DOE\r\n");
}

std::map<std::string, std::string> Books(const LayawayShop& shop) {
  std::map<std::string, std::string> m;
  // An empty file counts as none: opening a layaway file makes it empty.
  for (const char* f : kBooks) m[f] = shop.Exists(f) ? shop.dir.Read(f) : "";
  return m;
}

// The names of the files that differ between two states of the books.
std::string Differing(const std::map<std::string, std::string>& a,
                      const std::map<std::string, std::string>& b) {
  std::string out;
  for (const auto& [name, bytes] : a)
    if (b.at(name) != bytes) out += name + " ";
  return out;
}

// Runs the layaway program on the shop's files until the step's keys are used up and it quits,
// stopped at file call `stop` of the step (0: not stopped). True when it was stopped.
bool RunStep(LayawayShop& shop, const StepCase& c, int stop) {
  shop.display.Add(Keys({kEnter}));  // the start names the tickets waiting for registration
  shop.display.Add(c.keys);
  shop.Type({"Q"});
  int waits = 0;
  shop.display.on_wait = [&](const Screen& scr) {
    for (int r = 1; r <= Screen::kRows; ++r)
      if (scr.RowText(r).find(c.armed_at) != std::string::npos) {
        if (++waits == c.armed_wait && stop > 0) faults::ArmCrash(stop);
        return;
      }
  };
  try {
    EXPECT_TRUE(shop.Run());
  } catch (const faults::Killed&) {
    faults::Disarm();
    return true;
  }
  faults::Disarm();
  return false;
}

// The program started again on the files of the current directory (the shop's): the repair at
// start, then "Q". Returns the repair line shown ("" when there was none).
std::string Restart() {
  ShopDisplay display;
  display.Add(Keys({kEnter, "Q"}));
  Console con(display);
  vrn::testing::FakeDevices fakes;
  Session s(con, fakes.devices());
  try {
    RunLayawayProgram(s);
  } catch (const vrn::testing::MainSystemStarted&) {
  }
  const Screen& first = display.shown.at(0);
  std::string line = first.RowText(10);
  return line.rfind("REPAIRED", 0) == 0 ? Trimmed(line) : "";
}

TEST(CrashLoop, EveryLayawayStepIsStoredWholeOrNotAtAll) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> before, after;
    {
      LayawayShop shop;
      Prepare(shop);
      before = Books(shop);
      ASSERT_FALSE(RunStep(shop, c, 0));
      after = Books(shop);
      ASSERT_NE(before, after);
      // Only the manual entry of ticket 501 takes it off the tickets waiting.
      EXPECT_EQ(after.at("LAYAWAY.PND"), std::string(c.name) == "manual entry"
                                             ? "900,12.00,02-01-2024,OTHER\r\n"
                                             : before.at("LAYAWAY.PND"));
    }
    int completed = 0, discarded = 0;
    for (int n = 1;; ++n) {
      ASSERT_LT(n, 500) << "the step never ran to its end";
      LayawayShop shop;
      Prepare(shop);
      if (!RunStep(shop, c, n)) {
        EXPECT_EQ(Differing(Books(shop), after), "");
        break;
      }
      std::string repaired = Restart();
      std::map<std::string, std::string> now = Books(shop);
      EXPECT_FALSE(shop.Exists(kJournalFile)) << "stopped at call " << n;
      if (now == after) {
        ++completed;
      } else {
        ++discarded;
        EXPECT_EQ(Differing(now, before), "")
            << "stopped at call " << n << ": a mixture of old and new; new: " << Differing(now, after);
      }
      if (!repaired.empty()) {
        EXPECT_NE(repaired.find(now == after ? "NOW STORED IN FULL" : "NOT STORED AT ALL"),
                  std::string::npos)
            << repaired;
      }
      shop.Entries();  // fails on a part record
      shop.Clients();
    }
    // The loop went through both sides of the journal.
    EXPECT_GT(completed, 0);
    EXPECT_GT(discarded, 0);
  }
}

// The start-up merge of the entries the ticket program registered, the program stopped at every
// file call of its start: after the restart (whose own merge takes in what was not stored) every
// entry is in "LAYAWAY.DAT" once, nothing is left pending and no journal stays. Some stops left
// the merge's journal complete (the restart stores it), some torn (the restart throws it away).
TEST(CrashLoop, TheStartUpMergeTakesEveryEntryInOnce) {
  const std::vector<Entry> pending = {{" 1010", " 310.5", "03-14-2024"}, {" 1011", " 42.1", "03-15-2024"}};
  auto start = [&](LayawayShop& shop) {
    Prepare(shop);
    shop.WritePending(pending);
    shop.display.Add(Keys({kEnter}));  // the start names the tickets waiting for registration
    shop.Type({"Q"});
  };
  std::vector<Entry> merged;
  {
    LayawayShop shop;
    start(shop);
    ASSERT_TRUE(shop.Run());
    merged = shop.Entries();
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged.back(), pending.back());
  }
  const std::string step = "INTERRUPTED MERGE OF LAYAWAY.TMP INTO LAYAWAY.DAT";
  int stored = 0, not_stored = 0;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 500) << "the start never ran to its end";
    LayawayShop shop;
    start(shop);
    faults::ArmCrash(n);
    bool killed = false;
    try {
      shop.Run();
    } catch (const faults::Killed&) {
      killed = true;
    }
    faults::Disarm();
    if (!killed) break;
    const std::string repaired = Restart();
    if (repaired == "REPAIRED: " + step + " NOW STORED IN FULL.") ++stored;
    if (repaired == "REPAIRED: " + step + " NOT STORED AT ALL.") ++not_stored;
    EXPECT_EQ(shop.Entries(), merged) << "stopped at call " << n;
    EXPECT_FALSE(shop.Exists(kJournalFile)) << "stopped at call " << n;
    EXPECT_EQ(shop.Exists("LAYAWAY.TMP") ? shop.dir.Read("LAYAWAY.TMP") : "", "") << "stopped at call " << n;
  }
  EXPECT_GT(stored, 0);
  EXPECT_GT(not_stored, 0);
}

// The repair line names the step, so the clerk knows which payment the books now hold: the
// first stop that leaves a complete journal behind.
TEST(CrashLoop, TheRepairLineNamesThePayment) {
  for (int n = 1; n < 500; ++n) {
    LayawayShop shop;
    Prepare(shop);
    ASSERT_TRUE(RunStep(shop, kSteps[0], n));
    if (!shop.Exists(kJournalFile) ||
        shop.dir.Read(kJournalFile).find("\r\nEND ") == std::string::npos)
      continue;
    EXPECT_EQ(Restart(),
              "REPAIRED: INTERRUPTED PAYMENT OF 10.00 ON LAYAWAY 1001 NOW STORED IN FULL.");
    EXPECT_EQ(shop.Entries().back(), (Entry{"1001", "-10", "03-15-2024"}));
    return;
  }
  FAIL() << "no stop left a complete journal";
}

// A payment whose journal is complete but that cannot be put in place (the disk stays full): the
// error screen once, then a screen saying in one line that the payment is not stored yet and what
// to do, however often ENTER tries again (once the error screen came back at every ENTER and the
// clerk could neither go on nor leave). No other step runs while it waits. Room made, ENTER stores
// it; F1 leaves the program with the journal kept, and the next start stores it first.
TEST(CrashLoop, APaymentThatCannotBeStoredWaitsAndLetsTheClerkLeave) {
  std::map<std::string, std::string> after;
  {
    LayawayShop shop;
    Prepare(shop);
    ASSERT_FALSE(RunStep(shop, kSteps[0], 0));
    after = Books(shop);
  }
  const char* const kLine = "THE PAYMENT OF 10.00 ON LAYAWAY 1001 IS NOT STORED YET: THE DISK IS FULL";
  for (bool leave : {false, true}) {
    SCOPED_TRACE(leave ? "F1 leaves" : "room made, ENTER");
    LayawayShop shop;
    Prepare(shop);
    shop.display.Add(Keys({kEnter}));  // the tickets waiting for registration
    shop.display.Add(kSteps[0].keys);
    shop.Type({kEnter,    // the error screen of the payment
               kEnter});  // waiting: tried again, still full
    if (leave) shop.Type({F(1)});
    else shop.Type({kEnter, kEnter, "Q"});  // room made: stored and said; the menu; quit
    int amount_waits = 0, waiting = 0, errors = 0;
    shop.display.on_wait = [&](const Screen& scr) {
      std::string all;
      for (int r = 1; r <= Screen::kRows; ++r) all += scr.RowText(r) + "\n";
      if (all.find("Enter amount paid") != std::string::npos && ++amount_waits == 2)
        faults::ArmEvery(FileOp::kRename, FailureKind::kDiskFull);
      if (all.find("Dangerous error") != std::string::npos) ++errors;
      if (all.find(kLine) != std::string::npos) {
        EXPECT_NE(all.find("NO LAYAWAY CHANGE STARTS UNTIL IT IS STORED."), std::string::npos) << all;
        if (++waiting == 2 && !leave) faults::Disarm();
      }
    };
    EXPECT_TRUE(shop.Run());
    faults::Disarm();
    EXPECT_EQ(shop.display.KeysLeft(), 0u);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(waiting, 2);
    if (leave) {
      EXPECT_TRUE(shop.Exists(kJournalFile));
      EXPECT_EQ(Restart(), "REPAIRED: INTERRUPTED PAYMENT OF 10.00 ON LAYAWAY 1001 NOW STORED IN FULL.");
    } else {
      EXPECT_NE(shop.display.ShownWith("PAYMENT OF 10.00 ON LAYAWAY 1001 NOW STORED IN FULL."), nullptr);
    }
    EXPECT_FALSE(shop.Exists(kJournalFile));
    EXPECT_EQ(Differing(Books(shop), after), "");
  }
}

}  // namespace
}  // namespace vrn::layaway::testing
