// The maintenance screens driven by scripted keys over the fixture shop: for each script, the
// bytes the files must then hold (the model changed as the screens should change the files),
// the bells of refused answers, a text some screen showed and what went to the printer.
// "VRN.CMP" never changes, except through the settings screen.
#include <functional>
#include <ostream>

#include "maint_fixture.h"
#include "tests/support/text_lines.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrn/maint/screens.h"

namespace vrn::maint::testing {
namespace {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;

struct ScreenCase {
  const char* name;
  std::vector<std::string> keys;       // from the maintenance menu; the script ends there with F1
  std::function<void(Model&)> change;  // what the files must hold; none: unchanged
  int bells;
  const char* shown;                   // a text some screen showed ("" none asked)
  const char* printed;                 // a text of the printer bytes ("" nothing printed)
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

std::string kEnterN(int n) { return std::string(size_t(n), '\r'); }

// A run of the maintenance screens on the keys given, then F1 at the menu to leave.
struct ScreensRun {
  std::vector<std::string> shown;  // the screen after each key, as dumped
  int bells = 0;                   // bells sounded
  size_t keys_left = 0;            // keys the screens did not read
  // Some screen showed the text.
  bool Showed(const std::string& text) const {
    for (const auto& d : shown) {
      if (d.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Last() const { return shown.empty() ? "" : shown.back(); }
};

ScreensRun RunScreens(vrn::testing::FakeDevices& dev, const std::vector<std::string>& keys) {
  vrn::testing::ScriptedDisplay display(keys);
  display.Add(Keys({F(1)}));
  ScreensRun run;
  display.on_key = [&](const Screen& sc, const std::string&) { run.shown.push_back(sc.Dump()); };
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  run.bells = s.scr.Bells();
  run.keys_left = display.KeysLeft();
  return run;
}

const ScreenCase kScreens[] = {
    // Receiving: stock number, quantity, ENTER keeps the cost; F6 prints the list and saves.
    {"receive", Keys({"R", "100", kEnter, "5", kEnter, kEnter, F(6)}),
     [](Model& m) { m.items[0].QtyOnHand = " 17"; }, 0, "RECEIVED 1 LINES", "RECEIVING LIST"},
    // A new cost; two lines, one a new cost for the saw.
    {"receive_cost", Keys({"R", "100", kEnter, "2", kEnter, kEnter, "200", kEnter, "1", kEnter, "21.5", kEnter, F(6)}),
     [](Model& m) {
       m.items[0].QtyOnHand = " 14";
       m.items[2].QtyOnHand = " 4";
       m.items[2].Cost = " 21.5";
     },
     0, "VALUE AT COST:     33.70", "TOTAL"},
    // Refusals: a stock number not in the inventory, a quantity that is no number; F1 leaves
    // and nothing is saved.
    {"receive_refused", Keys({"R", "999", kEnter, "100", kEnter, "5/", kEnter, "5", kEnter, F(1)}), nullptr, 2,
     "STOCK NUMBER 999 IS NOT IN THE INVENTORY", ""},
    // A refused cost is asked again, the quantity standing (it went back to QUANTITY, where the
    // "7" became a quantity).
    {"receive_cost_refused", Keys({"R", "100", kEnter, "5", kEnter, "-1", kEnter, "7", kEnter, F(6)}),
     [](Model& m) {
       m.items[0].QtyOnHand = " 17";
       m.items[0].Cost = " 7";
     },
     1, "THE COST -1 IS BELOW ZERO", "RECEIVING LIST"},
    // ENTER at the cost of an item on the list already keeps the cost its earlier line gave.
    {"receive_cost_kept", Keys({"R", "100", kEnter, "2", kEnter, "7", kEnter, "100", kEnter, "1", kEnter, kEnter, F(6)}),
     [](Model& m) {
       m.items[0].QtyOnHand = " 15";
       m.items[0].Cost = " 7";
     },
     0, "RECEIVED 2 LINES", "RECEIVING LIST"},
    // F2 at the quantity goes back to the stock number; F6 with no line saves nothing.
    {"receive_back", Keys({"R", "100", kEnter, F(2), F(6)}), nullptr, 0, "", ""},
    // Stock take: counting an item again corrects its count; items not counted are untouched.
    {"stock_take", Keys({"S", "100", kEnter, "10", kEnter, "200", kEnter, "0", kEnter, "100", kEnter, "11", kEnter, F(6)}),
     [](Model& m) {
       m.items[0].QtyOnHand = " 11";
       m.items[2].QtyOnHand = " 0";
     },
     0, "COUNTED 2 LINES", "STOCK TAKE DIFFERENCES"},
    // A refused recount keeps the count before it.
    {"stock_take_refused_recount", Keys({"S", "100", kEnter, "10", kEnter, "100", kEnter, "-1", kEnter, F(2), F(6)}),
     [](Model& m) { m.items[0].QtyOnHand = " 10"; }, 1, "BELOW ZERO", "STOCK TAKE DIFFERENCES"},
    // Changing an item: ENTER keeps each field; a typed price is checked and saved with F6.
    {"item_change", Keys({"I", "100", kEnter, kEnterN(4), "13.49", kEnter, F(6), F(1)}),
     [](Model& m) { m.items[0].Price1 = " 13.49"; }, 0, "SAVED: ITEM 100: PRICE1", ""},
    // A wrong field answer rings and keeps the field; a taken stock number is refused at F6.
    {"item_change_refused", Keys({"I", "100", kEnter, "050", kEnter, kEnterN(2), "1.2.3", kEnter, F(6), F(1)}), nullptr,
     2, "IN USE ALREADY", ""},
    // A stock number not in the inventory rings and is asked again.
    {"item_missing", Keys({"I", "999", kEnter, F(1)}), nullptr, 1, "STOCK NUMBER 999 IS NOT IN THE INVENTORY", ""},
    // F2 at the first field goes back to the stock number question; F1 there leaves.
    {"item_change_back", Keys({"I", "100", kEnter, F(2), F(1)}), nullptr, 0, "SOLD THIS YEAR:  40", ""},
    // The description search list (the list looks at the keyboard once per line: "x" is
    // discarded there), then ENTER at its end.
    {"item_search", Keys({"I", F(3), "HAM", kEnter, "x", kEnter, F(1)}), nullptr, 0, "100                  HAMMER", ""},
    // Adding: the form of a new item, department typed, saved with F6.
    {"item_add", Keys({"A", "150", kEnter, "FILE", kEnter, kEnterN(8), "C", F(6)}),
     [](Model& m) {
       m.items.push_back(NewItem("150", "FILE", "C"));
       m.index = {{"050", 2}, {"100", 1}, {"150", 4}, {"200", 3}};
     },
     0, "ADDED ITEM 150", ""},
    // A cost or a price below zero rings and is not kept.
    {"item_negative_cost", Keys({"I", "100", kEnter, kEnterN(3), "-1", kEnter, F(6), F(1)}), nullptr, 1,
     "\"-1\" IS BELOW ZERO", ""},
    // A new item needs a department.
    {"item_add_no_dept", Keys({"A", "150", kEnter, F(6), F(1)}), nullptr, 1, "NEEDS A DEPARTMENT", ""},
    {"item_delete", Keys({"D", "050", kEnter, "Y", F(1)}),
     [](Model& m) {
       m.items[1] = InventoryRecord::Decode(std::string(240, ' '));
       m.index = {{"100", 1}, {"200", 3}};
     },
     0, "DELETED ITEM 050", ""},
    {"item_delete_no", Keys({"D", "050", kEnter, "N", F(1)}), nullptr, 0, "NOTHING WAS DELETED", ""},
    // Price change: the list is printed before "SAVE (Y/N)?"; "Y" saves.
    {"price_change", Keys({"P", "D", "A", "10", kEnter, "Y", F(1)}),
     [](Model& m) {
       m.items[0].Price1 = m.items[0].Price2 = " 14.29";
       m.items[2].Price1 = m.items[2].Price2 = " 37.95";
     },
     0, "SAVE (Y/N)?", "PRICE CHANGES"},
    // One item by its stock number.
    {"price_change_item", Keys({"P", "I", "200", kEnter, "100", kEnter, "Y", F(1)}),
     [](Model& m) { m.items[2].Price1 = m.items[2].Price2 = " 69"; }, 0, "SAVED THE NEW PRICES OF 1 ITEMS",
     "PRICE CHANGES"},
    {"price_change_no", Keys({"P", "A", "10", kEnter, "N", F(1)}), nullptr, 0, "NOTHING WAS SAVED", "PRICE CHANGES"},
    // A scope letter other than I, D or A and a percent below -100 ring.
    {"price_change_refused", Keys({"P", "Z", "I", "999", kEnter, F(1)}), nullptr, 2, "NOT IN THE INVENTORY", ""},
    {"price_change_negative", Keys({"P", "A", "-101", kEnter, F(1)}), nullptr, 1, "NEGATIVE", ""},
    // Clients: a changed address; the phone through its mask.
    {"client_change", Keys({"C", "1", kEnter, kEnter, "9 OAK ST", kEnter, kEnter, "3095550101", F(6), F(1)}),
     [](Model& m) {
       m.clients[0].ClientAddress = "9 OAK ST";
       m.clients[0].ClientPhone = "(309)555-0101";
     },
     0, "SAVED: CLIENT 1: ADDRESS", ""},
    {"client_missing", Keys({"C", "7", kEnter, F(1)}), nullptr, 1, "THERE IS NO CLIENT NUMBER 7", ""},
    // A deleted client is no client to change any more.
    {"client_deleted", Keys({"X", "1", kEnter, "Y", F(1), "C", "1", kEnter, F(1)}),
     [](Model& m) { m.clients[0] = ClientRecord::Decode(std::string(160, ' ')); }, 1, "THERE IS NO CLIENT NUMBER 1",
     ""},
    {"client_search", Keys({"C", F(3), "JON", kEnter, "x", kEnter, F(1)}), nullptr, 0, "     2  JONES CO", ""},
    {"client_add", Keys({"N", "NEW CO", kEnter, F(6)}),
     [](Model& m) { m.clients.push_back(NewClient("NEW CO")); },
     0, "ADDED CLIENT NUMBER 3", ""},
    // A name that begins with a number is saved with the import's warning.
    {"client_add_number_name", Keys({"N", "3M COMPANY", kEnter, F(6)}),
     [](Model& m) { m.clients.push_back(NewClient("3M COMPANY")); },
     0, "CLIENT 3 SAVED; ITS NAME BEGINS WITH A NUMBER: TYPE 3 AT THE CLIENT QUESTION", ""},
    {"client_add_no_name", Keys({"N", F(6), F(1)}), nullptr, 1, "THE CLIENT NAME IS EMPTY", ""},
    {"client_delete", Keys({"X", "1", kEnter, "Y", F(1)}),
     [](Model& m) { m.clients[0] = ClientRecord::Decode(std::string(160, ' ')); }, 0, "DELETED CLIENT NUMBER 1", ""},
    // The footer lines on the screen: the first line changed, the others kept.
    {"footer", Keys({"F", "THANK YOU KINDLY", kEnter, F(6)}),
     [](Model& m) { m.footer = "THANK YOU KINDLY\r\nNO REFUNDS\r\n"; }, 0, "NOW HOLDS 2 LINES", ""},
    {"footer_left", Keys({"F", "X", kEnter, F(1)}), nullptr, 0, "", ""},
    // Wrong keys on the maintenance menu ring.
    {"menu_refused", Keys({"Z", F(2)}), nullptr, 2, "", ""},
};

class Screens : public MaintTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Screens, ChangeTheFilesAsTheCommandsDo) {
  const ScreenCase& c = GetParam();
  const ScreensRun run = RunScreens(dev, c.keys);
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_EQ(run.bells, c.bells);
  EXPECT_TRUE(run.Showed(c.shown)) << c.shown << "\n" << run.Last();
  if (std::string(c.printed).empty()) {
    EXPECT_EQ(dev.printer.bytes, "");
  } else {
    EXPECT_NE(dev.printer.bytes.find(c.printed), std::string::npos) << dev.printer.bytes;
  }
  Model m;
  if (c.change) c.change(m);
  ExpectFiles(m);
}

INSTANTIATE_TEST_SUITE_P(Maint, Screens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// The settings screen changes the settings given and leaves every other line of "VRN.CMP".
TEST_F(MaintTest, SettingsScreenChangesOnlyTheSettings) {
  vrn::testing::ScriptedDisplay display(Keys({"T", "NEW NAME", kEnter, kEnterN(3), "7.25", kEnter, F(6), F(1)}));
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  std::vector<std::string> before = vrn::testing::Lines(cmp_), after = vrn::testing::Lines(dir.Read("VRN.CMP"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const std::string want = i == 0 ? "NEW NAME" : i == 4 ? "7.25" : before[i];  // lines 1 and 5
    EXPECT_EQ(after[i], want) << "line " << i + 1;
  }
  EXPECT_EQ(s.scr.Bells(), 0);
}

// The receipt settings on the screen: drawer port P, ticket format 3 and the width, which goes
// to "VRN.RCP" in the settings' step; a width that is none of 32, 42 and 48 is refused. (A
// field filled to its last place ends as with ENTER.)
TEST_F(MaintTest, SettingsScreenSetsTheReceiptPrinter) {
  vrn::testing::ScriptedDisplay display(Keys({"T", kEnterN(6), "P", kEnterN(3), "3", kEnterN(3), "40", "32", F(6), F(1)}));
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  std::vector<std::string> before = vrn::testing::Lines(cmp_), after = vrn::testing::Lines(dir.Read("VRN.CMP"));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    const std::string want = i == 448 ? "P" : i == 452 ? " 3 " : before[i];  // lines 449 and 453
    EXPECT_EQ(after[i], want) << "line " << i + 1;
  }
  EXPECT_EQ(dir.Read("VRN.RCP"), "32\r\n");
  EXPECT_EQ(s.scr.Bells(), 1);  // the width 40
}

// The settings screen's tax-state table over a shop with three states, IL having collected tax.
// Each script starts at the maintenance menu; kStates skips the fifteen settings to the code
// of the table's first row.
const std::string kStates = std::string(15, '\r');

CompanyTotals StateTotals() {
  CompanyTotals t = shop::NewShopTotals();
  t.CompanyName = "CORNER HARDWARE";
  t.SalesYTD = " 1234.56";
  t.SalesTaxYTD = " 10.5";
  t.LastTicketNo = " 41";
  t.TaxStates[0] = {"IL", "6.25", " 10.5"};
  t.TaxStates[1] = {"IN", "7", " 0"};
  t.TaxStates[2] = {"WI", "5", " 0"};
  return t;
}

struct StateCase {
  const char* name;
  std::vector<std::string> keys;               // from the maintenance menu; then F1 there
  std::function<void(CompanyTotals&)> change;  // the table "VRN.CMP" must then hold; none: unchanged
  int bells;
  const char* shown;                           // a text some screen showed
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

const StateCase kStateCases[] = {
    // The table as VRN settings lists it: code, percent and the tax collected this year.
    {"shown", Keys({"T", F(1)}), nullptr, 0, "IL  6.25             10.50"},
    // The main path: IL's percent changed, IN removed (its blank code; WI moves up with its
    // collected tax), MI added on an empty row (two letters fill the field) into the first free
    // place; every other line of the file as it was.
    {"change_remove_add",
     Keys({"T", kStates, kEnter, "6.5", kEnter, " ", kEnter, kEnter, kEnter, kEnter, "MI", "6", kEnter, F(6)}),
     [](CompanyTotals& t) {
       t.TaxStates[0].TaxStatePercent = "6.5";
       t.TaxStates[1] = {"WI", "5", " 0"};
       t.TaxStates[2] = {"MI", "6", " 0"};
     },
     0, "SAVED THE SETTINGS; EVERY TOTAL IS AS IT WAS"},
    // A new code on a state's row is that state removed and the new one added at the end.
    {"code_replaced", Keys({"T", kStates, kEnterN(2), "OH", F(6)}),
     [](CompanyTotals& t) {
       t.TaxStates[1] = {"WI", "5", " 0"};
       t.TaxStates[2] = {"OH", "7", " 0"};
     },
     0, "SAVED THE SETTINGS"},
    // F2 goes back field by field, keeping what was typed; F6 then saves both percents.
    {"back", Keys({"T", kStates, kEnterN(3), "8", kEnter, F(2), F(2), F(2), "6.5", kEnter, F(6)}),
     [](CompanyTotals& t) {
       t.TaxStates[0].TaxStatePercent = "6.5";
       t.TaxStates[1].TaxStatePercent = "8";
     },
     0, "SAVED THE SETTINGS"},
    // F2 at the first field leaves to the menu, where "Z" rings.
    {"back_to_menu", Keys({"T", F(2), "Z"}), nullptr, 1, "ENTER YOUR CHOICE"},
    // F1 leaves a changed table unsaved.
    {"left", Keys({"T", kStates, kEnter, "6.5", kEnter, "MI", "6", kEnter, F(1)}), nullptr, 0, ""},
    // Refused answers ring and are not kept: a code that is no code, a code another row holds,
    // a percent that is no number or not below 100 (F6 then has nothing to save), a percent on
    // a row without a code.
    {"bad_code", Keys({"T", kStates, "I?", F(1)}), nullptr, 1, "MUST BE ONE OR TWO LETTERS OR DIGITS"},
    {"duplicate_code", Keys({"T", kStates, kEnterN(6), "IL", F(1)}), nullptr, 1, "TAX STATE IL IS ON ROW 1 ALREADY"},
    {"percent_not_a_number", Keys({"T", kStates, kEnter, "6/5", kEnter, F(1)}), nullptr, 1, "IS NOT A NUMBER"},
    {"percent_too_big", Keys({"T", kStates, kEnter, "100", kEnter, F(6)}), nullptr, 1, "NOTHING WAS CHANGED"},
    // A refusal names the field in the screen's words, not the option of VRN settings.
    {"sales_tax_words", Keys({"T", kEnterN(4), "100", kEnter, F(1)}), nullptr, 1,
     "SALES TAX %: \"100\" IS NOT A PERCENT FROM 0 TO 99.99"},
    {"percent_without_code", Keys({"T", kStates, kEnterN(6), kEnter, "5", kEnter, F(1)}), nullptr, 1,
     "TYPE THE STATE CODE OF THIS ROW FIRST"},
    // Refused at F6 by the checks of VRN settings, nothing saved: a new state without a
    // percent, removing a state that has collected tax this year, a first state without tax.
    {"code_without_percent", Keys({"T", kStates, kEnterN(6), "MI", F(6), F(1)}), nullptr, 1,
     "TAX STATE MI: \"\" IS NOT A NUMBER"},
    {"remove_with_tax", Keys({"T", kStates, " ", kEnter, F(6), F(1)}), nullptr, 1, "TAX STATE IL HAS COLLECTED     10.50 OF TAX THIS YEAR"},
    {"first_state_without_tax", Keys({"T", kStates, kEnter, "0", kEnter, F(6), F(1)}), nullptr, 1,
     "MUST HAVE A PERCENT ABOVE 0"},
};

class StateTable : public MaintTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateTable, ChangesOnlyTheTaxStatesOfTheFile) {
  const StateCase& c = GetParam();
  CompanyTotals t = StateTotals();
  dir.Write("VRN.CMP", CompanyTotalsText(t));
  const ScreensRun run = RunScreens(dev, c.keys);
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_EQ(run.bells, c.bells);
  EXPECT_TRUE(run.Showed(c.shown)) << c.shown << "\n"
                                   << (run.shown.size() < 2 ? "" : run.shown[run.shown.size() - 2]);
  if (c.change) c.change(t);
  EXPECT_EQ(vrn::testing::Lines(dir.Read("VRN.CMP")), vrn::testing::Lines(CompanyTotalsText(t)));
}

INSTANTIATE_TEST_SUITE_P(Settings, StateTable, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A footer larger than the screen's 15 lines of 76 is left to the footer command, untouched.
TEST_F(MaintTest, FooterLargerThanTheScreenIsNotEdited) {
  std::string big;
  for (int i = 0; i < 16; ++i) big += "LINE\r\n";
  dir.Write("VRN.TKT", big);
  const ScreensRun run = RunScreens(dev, Keys({"F"}));
  EXPECT_NE(run.Last().find("THE FOOTER IS LARGER THAN THIS SCREEN"), std::string::npos) << run.Last();
  EXPECT_EQ(dir.Read("VRN.TKT"), big);
}

// A step a stopped program left whole in the journal is finished before the first screen, which
// says so.
TEST_F(MaintTest, TheScreensFinishAStepLeftInTheJournalFirst) {
  ChangeSet left("CHANGE OF THE FOOTER");
  left.Replace("VRN.TKT", "LEFT HALF DONE\r\n");
  dir.Write(kJournalFile, left.JournalText());
  const ScreensRun run = RunScreens(dev, {});
  EXPECT_NE(run.Last().find("REPAIRED: INTERRUPTED CHANGE OF THE FOOTER"), std::string::npos)
      << run.Last();
  EXPECT_EQ(dir.Read("VRN.TKT"), "LEFT HALF DONE\r\n");
  EXPECT_FALSE(FileExists(kJournalFile));
}

// A change that fails on a file call (a full disk), then a second change in the same session.
// After the error screen the screens finish or drop the first step before the next one is
// worked out: a step whose journal was complete is stored whole, one whose journal was not is
// not stored at all, and the second change is made on the files as they then are.
struct FailedStepCase {
  const char* name;
  FileOp op;
  int nth;                       // the nth call of op after arming fails with DISK FULL
  bool first_stored;             // item 150 is in the files at the end
  const char* shown;             // what the menu said after the error screen
};
void PrintTo(const FailedStepCase& c, std::ostream* os) { *os << c.name; }

const FailedStepCase kFailedSteps[] = {
    // The journal itself cannot be written: the step never began.
    {"journal_write", FileOp::kWrite, 1, false, "ADDED ITEM 160"},
    // The record written, the index not: an item in VRN.DAT with no index entry unless the
    // step is finished before the next change reads the index.
    {"record_write", FileOp::kWrite, 2, true, "REPAIRED: INTERRUPTED NEW ITEM NOW STORED IN FULL."},
    {"index_write", FileOp::kWrite, 3, true, "REPAIRED: INTERRUPTED NEW ITEM NOW STORED IN FULL."},
    {"index_rename", FileOp::kRename, 1, true, "REPAIRED: INTERRUPTED NEW ITEM NOW STORED IN FULL."},
};

class FailedStep : public MaintTest, public ::testing::WithParamInterface<FailedStepCase> {
 protected:
  void TearDown() override { faults::Disarm(); }  // a test stopped early leaves none armed
};

TEST_P(FailedStep, IsFinishedOrDroppedBeforeTheNextChange) {
  const FailedStepCase& c = GetParam();
  faults::Arm(c.op, c.nth, FailureKind::kDiskFull);
  const ScreensRun run =
      RunScreens(dev, Keys({"A", "150", kEnter, "FILE", kEnter, kEnterN(8), "C", F(6),  // fails
                            kEnter,                                                        // error screen
                            "A", "160", kEnter, "RASP", kEnter, kEnterN(8), "C", F(6)}));
  EXPECT_TRUE(faults::Fired());
  faults::Disarm();
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("DISK FULL"));
  EXPECT_TRUE(run.Showed(c.shown)) << c.shown << "\n" << run.Last();
  EXPECT_FALSE(FileExists(kJournalFile));
  Model m;
  if (c.first_stored) {
    m.items.push_back(NewItem("150", "FILE", "C"));
    m.items.push_back(NewItem("160", "RASP", "C"));
    m.index = {{"050", 2}, {"100", 1}, {"150", 4}, {"160", 5}, {"200", 3}};
  } else {
    m.items.push_back(NewItem("160", "RASP", "C"));
    m.index = {{"050", 2}, {"100", 1}, {"160", 4}, {"200", 3}};
  }
  ExpectFiles(m);
}

INSTANTIATE_TEST_SUITE_P(Maint, FailedStep, ::testing::ValuesIn(kFailedSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// A step that cannot be finished after the error screen (the disk still full) is not passed
// over: no other change is worked out while it waits, the menu says so in one line with what to
// do (the error screen is not shown again, however often it is tried), and once the disk has
// room the next choice finishes it first.
TEST_F(FailedStep, AStepThatCannotBeFinishedHoldsBackTheNextChange) {
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);
  vrn::testing::ScriptedDisplay display(
      Keys({"A", "150", kEnter, "FILE", kEnter, kEnterN(8), "C", F(6),
            kEnter,             // the error screen of the change; the repair after it fails
            "D",                // still full: tried again, said again
            "D",                // room on the disk: the step left is finished first, and said
            "D", "050", kEnter, "Y", F(1), F(1)}));
  std::vector<std::string> shown;
  size_t error_at = 0;  // the screen of the error screen's key
  display.on_key = [&](const Screen& sc, const std::string&) {
    shown.push_back(sc.Dump());
    if (error_at == 0 && shown.back().find("DISK FULL") != std::string::npos) {
      faults::ArmEvery(FileOp::kRename, FailureKind::kDiskFull);  // the disk stays full
      error_at = shown.size() - 1;
    }
    if (error_at > 0 && shown.size() == error_at + 3) faults::Disarm();  // room made before the third try
  };
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  faults::Disarm();
  EXPECT_EQ(display.KeysLeft(), 0u);
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i].find(text) != std::string::npos) return int(i);
    return -1;
  };
  const int held = at("THE LAST CHANGE IS NOT STORED YET"), repaired = at("NEW ITEM NOW STORED IN FULL");
  ASSERT_GT(error_at, 0u);
  EXPECT_EQ(held, int(error_at) + 1) << (shown.empty() ? "" : shown.back());
  for (size_t i : {error_at + 1, error_at + 2}) {
    ASSERT_LT(i, shown.size());
    EXPECT_NE(shown[i].find("THE NEW ITEM IS NOT STORED YET: THE DISK IS FULL"), std::string::npos) << shown[i];
    EXPECT_EQ(shown[i].find("Dangerous error"), std::string::npos) << shown[i];
  }
  EXPECT_GT(repaired, held);
  EXPECT_GT(at("DELETED ITEM 050"), repaired);
  EXPECT_FALSE(FileExists(kJournalFile));
  Model m;
  m.items.push_back(NewItem("150", "FILE", "C"));
  m.items[1] = InventoryRecord::Decode(std::string(240, ' '));
  m.index = {{"100", 1}, {"150", 4}, {"200", 3}};
  ExpectFiles(m);
}

// Accented letters in a record (code page 437, as the files hold them: "CAFÉ" of an import) kept by
// ENTER while another field changes: the screen's text was handed to the import's check of CSV
// text and refused as "not UTF-8 text", so the record could no longer be changed on the screen.
TEST_F(MaintTest, AccentedLettersOfARecordAreTakenAsTheScreenShowsThem) {
  struct Case {
    const char* name;
    std::function<void(Model&)> before, after;
    std::vector<std::string> keys;
    const char* saved;
  };
  const Case cases[] = {
      {"item description", [](Model& m) { m.items[2].Description = "SCIE \x90L\x8E"; },
       [](Model& m) { m.items[2].Price1 = " 36"; }, Keys({"I", "200", kEnter, kEnterN(4), "36", kEnter, F(6), F(1)}),
       "SAVED: ITEM 200: PRICE1"},
      {"client name", [](Model& m) { m.clients[0].ClientName = "CAF\x90 \x99ST"; },
       [](Model& m) { m.clients[0].ClientAddress = "9 OAK ST"; },
       Keys({"C", "1", kEnter, kEnter, "9 OAK ST", kEnter, F(6), F(1)}), "SAVED: CLIENT 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    c.before(m);
    dir.Write("VRN.DAT", m.Dat());
    dir.Write("VRN.CLI", m.Cli());
    const ScreensRun run = RunScreens(dev, c.keys);
    EXPECT_EQ(run.keys_left, 0u);
    EXPECT_EQ(run.bells, 0);
    EXPECT_TRUE(run.Showed(c.saved)) << run.Last();
    c.after(m);
    ExpectFiles(m);
  }
}

// The cost field of a second line for an item shows the cost ENTER keeps: the one the first line
// typed, not the file's.
TEST_F(MaintTest, TheReceivingCostShownIsTheOneEnterKeeps) {
  vrn::testing::ScriptedDisplay display(
      Keys({"R", "100", kEnter, "2", kEnter, "7", kEnter, "100", kEnter, "1", kEnter, kEnter, F(6), F(1)}));
  std::vector<std::string> cost_field;  // before each key
  display.on_key = [&](const Screen& sc, const std::string&) { cost_field.push_back(sc.Text(8, 20, 10)); };
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  ASSERT_GT(cost_field.size(), 15u);
  EXPECT_EQ(cost_field[7], "6.1" + std::string(7, '\xB0'));   // the first line: the file's cost
  EXPECT_EQ(cost_field[15], "7" + std::string(9, '\xB0'));  // the second: the cost of the first line
}

// A printer that is not ready at F6: the bell, the reason, nothing saved; F1 then leaves.
TEST_F(MaintTest, ReceivingWithThePrinterNotReadySavesNothing) {
  dev.printer.fail_on_write = 1;
  vrn::testing::ScriptedDisplay display(Keys({"R", "100", kEnter, "5", kEnter, kEnter, F(6), F(1), F(1)}));
  Console con(display);
  Session s(con, dev.devices());
  RunMaintenance(s);
  EXPECT_EQ(s.scr.Bells(), 1);
  ExpectFiles(Model{});
}

}  // namespace
}  // namespace vrn::maint::testing
