// The back office: the cash count's arithmetic, "VRN close-day --counted", the end-of-day,
// backup, restore and export screens driven by scripted keys from the main menu, and the
// manager code (set, asked, wrong three times, removed, never stored in the clear).
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <ostream>

#include "maint_fixture.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "vrn/commands.h"
#include "vrn/menu/menu.h"
#include "tests/support/text_lines.h"
#include "vrn/shop/cash_count.h"
#include "vrn/shop/close.h"
#include "vrn/shop/manager_code.h"
#include "vrninc/company.h"
#include "vrninc/history_record.h"

namespace vrn::shop::testing {
namespace {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;
using maint::testing::CommandRun;

std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::vector<std::string> Lines(const std::string& path) { return vrn::testing::Lines(Read(path)); }

// ---- The arithmetic ---------------------------------------------------------------------------

struct CountCase {
  const char* name;
  const char* float_kept;  // as the file or the command gives them
  const char* cash_sales;
  const char* counted;
  int64_t expected, difference;  // cents
  const char* word;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

const CountCase kCounts[] = {
    // The drawer holds the float and the day's cash: even.
    {"even", "100", "350.25", "450.25", 45025, 0, "EVEN"},
    // Short and over by a cent: no rounding of binary fractions loses it (0.1 + 0.2).
    {"short_a_cent", ".1", ".2", ".29", 30, -1, "SHORT"},
    {"over_a_cent", "100.10", "0.20", "100.31", 10030, 1, "OVER"},
    // No float kept (the first count) and no cash sales.
    {"first_count", "0", "0", "20", 0, 2000, "OVER"},
    // Large amounts stay exact.
    {"large", "999.99", "123456.78", "124456.76", 12445677, -1, "SHORT"},
};

class CashArithmetic : public ::testing::TestWithParam<CountCase> {};

TEST_P(CashArithmetic, ExpectedIsTheFloatAndTheCashAndTheDifferenceIsExact) {
  const CountCase& c = GetParam();
  CashCount count;
  ASSERT_EQ(ReadCashAmount(c.float_kept, "float", count.float_kept), "");
  count.cash_sales = ToCents(NumValue(c.cash_sales));
  ASSERT_EQ(ReadCashAmount(c.counted, "counted", count.counted), "");
  EXPECT_EQ(count.Expected(), c.expected);
  EXPECT_EQ(count.Difference(), c.difference);
  EXPECT_EQ(OverOrShort(count), c.word);
}

INSTANTIATE_TEST_SUITE_P(Count, CashArithmetic, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.name); });

// Amounts that are no money are refused with why.
TEST(CashAmount, RefusesWhatIsNoMoney) {
  for (auto [typed, why] : {std::pair{"12/5", "is not an amount of money"}, {"", "is not an amount of money"},
                            {"1,250.00", "is not an amount of money"}, {"-5", "below zero"},
                            {"1.234", "more than two decimals"}, {"10000000", "more than a drawer holds"}}) {
    int64_t cents = 7;
    std::string e = ReadCashAmount(typed, "counted", cents);
    EXPECT_NE(e.find(why), std::string::npos) << typed << ": " << e;
    EXPECT_EQ(cents, 7) << typed;
  }
}

// The due closes by the date: Saturday ends the week, the last day the month, 12-31 the year.
TEST(ClosesDue, ByTheDate) {
  struct Due {
    const char* date;
    std::vector<Period> due;
  };
  for (const Due& d : {Due{"03-15-2024", {}}, Due{"03-16-2024", {Period::kWeek}}, Due{"02-29-2024", {Period::kMonth}},
                       Due{"02-28-2023", {Period::kMonth}}, Due{"02-28-2024", {}},
                       Due{"08-31-2024", {Period::kWeek, Period::kMonth}},
                       Due{"12-31-2024", {Period::kMonth, Period::kYear}}}) {
    vrn::testing::FixedClock clock(d.date, "18:00:00");
    EXPECT_EQ(ClosesDue(clock), d.due) << d.date;
  }
}

// ---- The shop ----------------------------------------------------------------------------------

// The maintenance fixture with a day of sales: 350.25 of it cash.
class OfficeTest : public maint::testing::MaintTest {
 protected:
  void SetUp() override {
    MaintTest::SetUp();
    CompanyTotals t;
    ReadCompanyTotals(t);
    t.SalesDaily = " 500.25";
    t.CashDaily = " 350.25";
    t.ChargeDaily = " 100";
    t.CardDaily = " 50";
    t.TaxableDaily = " 450";
    t.NonTaxableDaily = " 20";
    dir.Write("VRN.CMP", CompanyTotalsText(t));
  }
  // The menu on scripted keys; the script ends with "Q" at the main menu.
  std::string whole_held_by;  // set: a command that needs the shop to itself is told this one runs
  struct MenuRun {
    std::vector<std::string> shown;
    int bells = 0;
    size_t keys_left = 0;
    bool Showed(const std::string& text) const {
      for (const auto& d : shown)
        if (d.find(text) != std::string::npos) return true;
      return false;
    }
  };
  MenuRun RunMenu(const std::vector<std::string>& keys) {
    vrn::testing::ScriptedDisplay display(keys);
    display.Add(Keys({"Q"}));
    MenuRun run;
    display.on_key = [&](const Screen& sc, const std::string&) {
      run.shown.push_back(sc.Dump());
      if (each_key) each_key();
    };
    Console con(display);
    Session s(con, dev.devices());
    menu::RunMenu(s, [this]() -> std::shared_ptr<void> {
      ++locks_taken;
      if (locked) return nullptr;
      if (real_lock) return ProgramLock::Hold(false, ShopUser::kCommand);
      return std::make_shared<int>(0);
    }, [this](const std::vector<std::string>& args, ShopContext& ctx) {
      if (!whole_held_by.empty())  // another program runs in the shop: the whole shop is refused
        ctx.lock_whole = [this](std::string& holder) -> std::shared_ptr<void> {
          holder = whole_held_by;
          return nullptr;
        };
      return RunCommand(args, ctx).exit_code;
    });
    run.bells = s.scr.Bells();
    run.keys_left = display.KeysLeft();
    return run;
  }
  std::string CashDaily() {
    CompanyTotals t;
    ReadCompanyTotals(t);
    return t.CashDaily;
  }
  // A code set as the command sets it, the secrets given in order.
  CommandRun WithSecrets(std::vector<std::string> secrets, std::vector<std::string> args) {
    args.insert(args.begin(), "VRN");
    std::ostringstream out, err;
    size_t next = 0;
    ShopContext ctx{out, err, "/nonexistent", [this] { return dev.devices(); },
                    [] { return std::make_shared<int>(0); }};
    ctx.read_secret = [&](const std::string&) -> std::optional<std::string> {
      if (next == secrets.size()) return std::nullopt;
      return secrets[next++];
    };
    int code = RunCommand(args, ctx).exit_code;
    EXPECT_EQ(next, secrets.size()) << "secrets left unread";
    return {code, out.str(), err.str()};
  }
  int locks_taken = 0;
  bool real_lock = false;           // the menu takes the real run lock of the directory
  std::function<void()> each_key;  // run before each key the screens read
};

// close-day with a count: the report ends with it, VRN.CSH keeps the float for the next close,
// which expects it back with that day's cash.
TEST_F(OfficeTest, CloseDayWithACountKeepsTheFloat) {
  CommandRun r = Run({"close-day", "--counted", "448", "--float", "100"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Cash expected 350.25, counted 448.00: OVER 97.75"), std::string::npos) << r.out;
  const std::string& report = dev.printer.bytes;
  const size_t at = report.find("CASH COUNT:");
  ASSERT_NE(at, std::string::npos) << report;
  EXPECT_GT(at, report.find("LAST TICKET NUMBER"));  // at the report's end
  EXPECT_NE(report.find("EXPECTED IN THE DRAWER:                    350.25"), std::string::npos) << report;
  EXPECT_NE(report.find("OVER:                                       97.75"), std::string::npos) << report;
  EXPECT_EQ(Lines("VRN.CSH")[0], "FLOAT 100");
  EXPECT_EQ(CashDaily(), " 0");
  // The next day: 80 of cash sales, the float of 100 kept (no --float).
  CompanyTotals t;
  ReadCompanyTotals(t);
  t.CashDaily = " 80";
  dir.Write("VRN.CMP", CompanyTotalsText(t));
  r = Run({"close-day", "--counted", "178.50"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Cash expected 180.00, counted 178.50: SHORT 1.50; the float left in the drawer is 100.00"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(Lines("VRN.CSH")[0], "FLOAT 100");
  EXPECT_EQ(Lines("VRN.CSH")[4], "DIFFERENCE -1.5");
}

// Refused counts change nothing: the day's totals stay, nothing is printed, no VRN.CSH.
TEST_F(OfficeTest, RefusedCountsCloseNothing) {
  struct Refused {
    std::vector<std::string> args;
    const char* why;
  };
  for (const Refused& c : {Refused{{"close-day", "--counted", "12/5"}, "is not an amount of money"},
                           Refused{{"close-day", "--counted"}, "takes an amount of money"},
                           Refused{{"close-day", "--float", "100"}, "--float is given with --counted"},
                           Refused{{"close-day", "--counted", "50", "--float", "100"}, "is more than the cash counted"},
                           Refused{{"close-week", "--counted", "50"}, "takes no arguments"}}) {
    CommandRun r = Run(c.args);
    EXPECT_EQ(r.code, 1) << c.why;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
  // A VRN.CSH that holds no float is said, not taken for 0.
  dir.Write("VRN.CSH", "GARBAGE\r\n");
  CommandRun r = Run({"close-day", "--counted", "50"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("VRN.CSH holds no float"), std::string::npos) << r.err;
  EXPECT_EQ(dev.printer.bytes, "");
  EXPECT_EQ(CashDaily(), " 350.25");
  EXPECT_EQ(dir.Read("VRN.CSH"), "GARBAGE\r\n");
}

// ---- The screens ------------------------------------------------------------------------------

struct OfficeCase {
  const char* name;
  std::vector<std::string> keys;  // from the main menu; "Q" there ends the script
  int bells;
  std::string shown;      // a text some screen showed
  bool closed;            // the day's totals are cleared
  const char* cash_file;  // the first line of VRN.CSH ("" none)
};
void PrintTo(const OfficeCase& c, std::ostream* os) { *os << c.name; }

const OfficeCase kOffice[] = {
    // The figures first, the count, the float (ENTER keeps the one kept: 0), Y prints and clears.
    {"end_of_day", Keys({"B", "E", "360", kEnter, "60", kEnter, "Y", "Q"}), 0, "OVER:", true, "FLOAT 60"},
    {"figures", Keys({"B", "E", F(1), "Q"}), 0, "TAX AND GST TODAY:" + std::string(24, ' ') + "30.25", false, ""},
    {"short", Keys({"B", "E", "340.25", kEnter, kEnter, "Y", "Q"}), 0, "SHORT 10.00", true, "FLOAT 0"},
    // Not money rings and is asked again; a float above the count rings too.
    {"not_money", Keys({"B", "E", "3/60", kEnter, "360", kEnter, "400", kEnter, "60", kEnter, "Y", "Q"}), 2,
     "IS NOT AN AMOUNT OF MONEY", true, "FLOAT 60"},
    {"float_above_count", Keys({"B", "E", "10", kEnter, "60", kEnter, F(1), "Q"}), 1,
     "THE FLOAT LEFT IS MORE THAN THE CASH COUNTED", false, ""},
    // N closes nothing.
    {"not_closed", Keys({"B", "E", "360", kEnter, kEnter, "N", "Q"}), 0, "NOTHING WAS CLOSED", false, ""},
    // F2 at the float goes back to the count.
    {"back", Keys({"B", "E", "1", kEnter, F(2), "350.25", kEnter, kEnter, "Y", "Q"}), 0, "EVEN", true, "FLOAT 0"},
    // A wrong key on the back office menu rings; F1 leaves.
    {"menu_refused", Keys({"B", "Z", F(1)}), 1, "END OF DAY (CASH COUNT, CLOSE)", false, ""},
};

class OfficeScreens : public OfficeTest, public ::testing::WithParamInterface<OfficeCase> {};

TEST_P(OfficeScreens, EndOfDay) {
  const OfficeCase& c = GetParam();
  MenuRun run = RunMenu(c.keys);
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_EQ(run.bells, c.bells);
  EXPECT_TRUE(run.Showed(c.shown)) << c.shown << "\n" << (run.shown.empty() ? "" : run.shown.back());
  EXPECT_EQ(CashDaily(), c.closed ? " 0" : " 350.25");
  if (std::string(c.cash_file).empty()) {
    EXPECT_FALSE(PathExists("VRN.CSH"));
  } else {
    EXPECT_EQ(Lines("VRN.CSH").at(0), c.cash_file);
    EXPECT_NE(dev.printer.bytes.find("CASH COUNT:"), std::string::npos);
  }
  // No key was waited for with the lock held: the screens take it only in the commands.
  EXPECT_EQ(locks_taken, c.closed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Office, OfficeScreens, ::testing::ValuesIn(kOffice),
                         [](const auto& info) { return std::string(info.param.name); });

// On a Saturday the week close is offered after the day's.
TEST_F(OfficeTest, TheWeekIsOfferedWhenItEnds) {
  dev.clock.date_ = "03-16-2024";
  CompanyTotals t;
  ReadCompanyTotals(t);
  t.SalesWTD = " 900";
  dir.Write("VRN.CMP", CompanyTotalsText(t));
  MenuRun run = RunMenu(Keys({"B", "E", "350.25", kEnter, kEnter, "Y", "Y", "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("THE WEEK ENDS TODAY: CLOSE THE WEEK TOO (Y/N)?"));
  ReadCompanyTotals(t);
  EXPECT_EQ(t.SalesWTD, " 0");
  EXPECT_EQ(t.CashDaily, " 0");
}

// A backup to a folder typed (small letters kept), listed whole; restoring it puts the day back.
TEST_F(OfficeTest, BackupThenRestoreFromTheList) {
  MenuRun run = RunMenu(Keys({"B", "B", "../usb-stick", kEnter, kEnter, "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_EQ(run.bells, 0);
  EXPECT_TRUE(run.Showed("Backed up the shop to ../usb-stick/VRN-20240315-143005.tar.gz"));
  EXPECT_TRUE(run.Showed("  1  VRN-20240315-143005.tar.gz  03-15-2024 14:30:05  WHOLE"));
  ASSERT_TRUE(PathExists("../usb-stick/VRN-20240315-143005.tar.gz"));
  ASSERT_EQ(Run({"close-day"}).code, 0);
  dev.clock.time_ = "15:00:00";
  run = RunMenu(Keys({"B", "R", "../usb-stick", kEnter, "1", kEnter, "Y", "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("MOVED INTO THE FOLDER"));
  EXPECT_TRUE(run.Showed("VRN-OLD-20240315-150000"));
  EXPECT_EQ(CashDaily(), " 350.25");
  EXPECT_TRUE(PathExists("VRN-OLD-20240315-150000/VRN.CMP"));
  std::filesystem::remove_all("../usb-stick");
}

// A folder that cannot be written, a damaged archive, N at the restore: a message, nothing
// changed.
TEST_F(OfficeTest, BackupAndRestoreRefusals) {
  Write("NOT-A-FOLDER", "x");
  MenuRun run = RunMenu(Keys({"B", "B", "NOT-A-FOLDER/SUB", kEnter, kEnter, "Q"}));
  EXPECT_TRUE(run.Showed("the backup folder NOT-A-FOLDER/SUB cannot be made")) << run.shown.back();
  EXPECT_GE(run.bells, 1);
  std::filesystem::create_directory("../bad-backups");
  Write("../bad-backups/VRN-20240101-120000.tar.gz", "not gzip at all");
  run = RunMenu(Keys({"B", "R", "../bad-backups", kEnter, "1", kEnter, "9", kEnter, F(1), "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("DAMAGED"));
  EXPECT_TRUE(run.Showed("IS DAMAGED AND CANNOT BE RESTORED"));
  EXPECT_EQ(run.bells, 2);  // the damaged one, then a number not on the list
  EXPECT_EQ(CashDaily(), " 350.25");
  std::filesystem::remove_all("../bad-backups");
}

// A restore refused because a counter runs says all of it, which program and that nothing was
// changed (the one message row cut it off after the program's name), and waits for ENTER.
TEST_F(OfficeTest, RestoreRefusedBesideACounterSaysItWhole) {
  MenuRun run = RunMenu(Keys({"B", "B", "../stick", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(PathExists("../stick/VRN-20240315-143005.tar.gz"));
  whole_held_by = "the ticket program (VRNTKT)";
  run = RunMenu(Keys({"B", "R", "../stick", kEnter, "1", kEnter, "Y", kEnter, "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("restore needs the shop to itself, and the ticket program (VRNTKT) is"));
  EXPECT_TRUE(run.Showed("running in this directory; leave it first (nothing was changed)"));
  EXPECT_FALSE(PathExists("VRN-OLD-20240315-143005"));
  EXPECT_EQ(CashDaily(), " 350.25");
  std::filesystem::remove_all("../stick");
}

// A close the printer stops says why whole, on the rows, and waits for ENTER: on the message row
// alone what to do and that nothing was cleared were cut off after 78 columns.
TEST_F(OfficeTest, ACloseThePrinterStopsSaysItWhole) {
  dev.printer.fail_on_write = 1;
  MenuRun run = RunMenu(Keys({"B", "E", "360", kEnter, "60", kEnter, "Y", kEnter, "Q"}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("the closing report could not be printed: the printer is not ready"));
  EXPECT_TRUE(run.Showed("cleared: make the printer ready and close again")) << run.shown.at(run.shown.size() - 3);
  EXPECT_TRUE(run.Showed("Press ENTER to continue."));
  EXPECT_EQ(CashDaily(), " 350.25");
}

// The exports name the file written; a date range the wrong way round writes nothing.
TEST_F(OfficeTest, ExportsToAFolder) {
  MenuRun run = RunMenu(Keys({"B", "X", "I", "../out", kEnter, kEnter, "Q"}));
  EXPECT_TRUE(run.Showed("THE FILE WRITTEN: ../out/ITEMS-20240315-143005.csv")) << run.shown.back();
  EXPECT_NE(Read("../out/ITEMS-20240315-143005.csv").find("HAMMER"), std::string::npos);
  Write("VRN.HST", "");
  run = RunMenu(Keys({"B", "X", "S", "../out", kEnter, "03152024", "03012024", "T", kEnter, "Q"}));
  EXPECT_TRUE(run.Showed("--from is after --to")) << run.shown.back();
  EXPECT_TRUE(run.Showed("NOTHING WAS WRITTEN"));
  EXPECT_FALSE(PathExists("../out/SALES-20240315-143005.csv"));
  std::filesystem::remove_all("../out");
}

// ---- The manager code ---------------------------------------------------------------------------

// Set by the command: only a hash, in an owner-only file; then B asks for it, a wrong code
// three times locks B, M and the history's print for a minute (a restart does not end it),
// the right code opens, and "" removes it.
TEST_F(OfficeTest, ManagerCodeSetAskedLockedAndRemoved) {
  // Two different codes typed: nothing set.
  CommandRun r = WithSecrets({"SECRET42", "SECRET43"}, {"settings", "--manager-code"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the two codes typed differ"), std::string::npos) << r.err;
  EXPECT_FALSE(PathExists("VRN.MGR"));
  // Never on the command line; too short refused.
  r = Run({"settings", "--manager-code", "SECRET42"});
  EXPECT_NE(r.err.find("never given on the command line"), std::string::npos) << r.err;
  r = WithSecrets({"AB", "AB"}, {"settings", "--manager-code"});
  EXPECT_NE(r.err.find("4 to 20 characters"), std::string::npos) << r.err;
  r = WithSecrets({"secret42", "SECRET42"}, {"settings", "--manager-code"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string stored = Read("VRN.MGR");
  EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << stored;
  EXPECT_EQ(stored.find("SECRET42"), std::string::npos);
  EXPECT_EQ(stored.find("secret42"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat("VRN.MGR", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // B asks; the typed code is never shown; F1 leaves.
  MenuRun run = RunMenu(Keys({"B", "SECRET42", kEnter, F(1), "Q"}));
  EXPECT_TRUE(run.Showed("MANAGER CODE: "));
  EXPECT_FALSE(run.Showed("SECRET42"));
  EXPECT_TRUE(run.Showed("END OF DAY (CASH COUNT, CLOSE)"));
  // Three wrong: locked, and M is locked too, even in a new run of the menu.
  run = RunMenu(Keys({"B", "WRONG1", kEnter, "WRONG2", kEnter, "WRONG3", kEnter}));
  EXPECT_TRUE(run.Showed("WRONG CODE: 2 TRIES LEFT"));
  EXPECT_TRUE(run.Showed("THREE WRONG MANAGER CODES: LOCKED FOR 60 SECONDS"));
  EXPECT_EQ(run.bells, 4);  // three wrong codes, the menu's message
  run = RunMenu(Keys({"M"}));
  EXPECT_TRUE(run.Showed("LOCKED FOR 60 SECONDS"));
  EXPECT_FALSE(run.Showed("INVENTORY AND CLIENT MAINTENANCE\n"));
  dev.clock.time_ = "14:30:35";
  run = RunMenu(Keys({"M"}));
  EXPECT_TRUE(run.Showed("LOCKED FOR 30 SECONDS"));
  r = WithSecrets({}, {"settings", "--manager-code", ""});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("try again in 30 seconds"), std::string::npos) << r.err;
  // A minute later the right code opens M.
  dev.clock.time_ = "14:31:06";
  run = RunMenu(Keys({"M", "SECRET42", kEnter, F(1)}));
  EXPECT_TRUE(run.Showed("INVENTORY AND CLIENT MAINTENANCE"));
  EXPECT_FALSE(PathExists("VRN.MGL"));
  // Removing needs the code set; then B opens without asking.
  r = WithSecrets({"WRONG"}, {"settings", "--manager-code", ""});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(PathExists("VRN.MGR"));
  r = WithSecrets({"SECRET42"}, {"settings", "--manager-code", ""});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(PathExists("VRN.MGR"));
  EXPECT_FALSE(PathExists("VRN.MGL"));
  run = RunMenu(Keys({"B", F(1)}));
  EXPECT_FALSE(run.Showed("MANAGER CODE: "));
  EXPECT_EQ(run.bells, 0);
}

// The settings under M set the code and change it, the old code first; the history's print
// asks for it.
TEST_F(OfficeTest, ManagerCodeFromTheMaintenanceScreens) {
  MenuRun run = RunMenu(Keys({"M", "K", "CODE1", kEnter, "CODE2", kEnter, "CODE1", kEnter, "CODE1", kEnter, F(1)}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("THE TWO CODES TYPED DIFFER"));
  EXPECT_TRUE(run.Showed("THE MANAGER CODE IS SET"));
  EXPECT_TRUE(ManagerCodeSet());
  EXPECT_EQ(Read("VRN.MGR").find("CODE1"), std::string::npos);
  // Changing it: the old code first (a wrong one rings), then the new one twice.
  run = RunMenu(Keys({"M", "CODE1", kEnter, "K", "CODEX", kEnter, "CODE1", kEnter, "CODE9", kEnter, "CODE9", kEnter,
                      F(1)}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("WRONG CODE: 2 MORE"));
  EXPECT_TRUE(run.Showed("THE MANAGER CODE IS SET"));
  run = RunMenu(Keys({"B", "CODE1", kEnter, "CODE9", kEnter, F(1)}));
  EXPECT_TRUE(run.Showed("WRONG CODE: 2 TRIES LEFT"));
  EXPECT_TRUE(run.Showed("END OF DAY (CASH COUNT, CLOSE)"));
}

// The maintenance screens run beside a ticket program, holding the run lock shared as it does
// (they took the whole shop and were refused while a counter ran), and save what is changed.
TEST_F(OfficeTest, MaintenanceRunsWhileACounterRuns) {
  real_lock = true;
  ProgramLock counter;
  ASSERT_TRUE(counter.Acquire(ShopUser::kTicket));
  int whole_taken = 0;  // a command that replaces the whole shop got it while M was open
  each_key = [&] {
    std::string holder;
    if (ProgramLock::Hold(true, ShopUser::kCommand, &holder)) ++whole_taken;
  };
  MenuRun run = RunMenu(Keys({"M", "I", "100", kEnter, kEnter, "CLAW HAMMER", kEnter, F(6), F(1), F(1)}));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_EQ(whole_taken, 0);
  EXPECT_TRUE(run.Showed("SAVED: ITEM 100: DESCRIPTION")) << run.shown.back();
  EXPECT_FALSE(run.Showed("NEEDS THE SHOP TO ITSELF"));
  EXPECT_NE(Read("VRN.DAT").find("CLAW HAMMER"), std::string::npos);
}

// The manager code is typed with no lock of the shop held (settings --manager-code held the
// shop and the step lock while it waited for the keys, stopping every counter); the lock is taken
// for the check and the change only.
TEST_F(OfficeTest, ManagerCodeIsTypedWithNoLockHeld) {
  int held = 0, taken = 0;
  auto run = [&](std::vector<std::string> secrets, std::vector<std::string> args) {
    args.insert(args.begin(), "VRN");
    std::ostringstream out, err;
    ShopContext ctx{out, err, "/nonexistent", [this] { return dev.devices(); }, [&]() -> std::shared_ptr<void> {
                      ++held;
                      ++taken;
                      return std::shared_ptr<int>(new int(0), [&](int* p) {
                        --held;
                        delete p;
                      });
                    }};
    size_t next = 0;
    ctx.read_secret = [&](const std::string& prompt) -> std::optional<std::string> {
      EXPECT_EQ(held, 0) << "the shop is held while \"" << prompt << "\" waits for keys";
      EXPECT_FALSE(StepLock::Held()) << prompt;
      if (next == secrets.size()) return std::nullopt;
      return secrets[next++];
    };
    const int code = RunCommand(args, ctx).exit_code;
    EXPECT_EQ(next, secrets.size());
    return code;
  };
  EXPECT_EQ(run({"SECRET42", "SECRET42"}, {"settings", "--manager-code"}), 0);
  EXPECT_TRUE(ManagerCodeSet());
  EXPECT_EQ(run({"SECRET42", "CODE9999", "CODE9999"}, {"settings", "--manager-code"}), 0);
  EXPECT_EQ(run({"CODE9999"}, {"settings", "--manager-code", ""}), 0);
  EXPECT_FALSE(ManagerCodeSet());
  EXPECT_EQ(held, 0);
  EXPECT_GE(taken, 4);  // each check and each change under the lock
}

// The history's F4 print asks for the code when one is set: a wrong code prints nothing, the
// right one prints the copy.
TEST_F(OfficeTest, TheHistorysPrintAsksForTheManagerCode) {
  ASSERT_EQ(WithSecrets({"SECRET42", "SECRET42"}, {"settings", "--manager-code"}).code, 0);
  TicketRecord t;
  t.date = "03-15-2024";
  t.time = "14:30:05";
  t.ticket = " 1002";
  t.client_name = "JONES";
  t.salesman = " 7";
  t.items = {{" 1", "100", " 5", "Y", " 5"}};
  t.subtotal = " 5";
  t.sales_tax = " .33";
  t.total = " 5.33";
  dir.Write("VRN.HST", TicketRecordText(t));
  const auto print = [](const char* code) {
    return Keys({"H", "1002", kEnter, F(6), "1", kEnter, F(4), code, kEnter, F(1), F(1)});
  };
  MenuRun run = RunMenu(print("WRONG1"));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_TRUE(run.Showed("MANAGER CODE: "));
  EXPECT_TRUE(run.Showed("WRONG CODE")) << run.shown.back();
  EXPECT_EQ(dev.printer.bytes, "");
  run = RunMenu(print("SECRET42"));
  EXPECT_EQ(run.keys_left, 0u);
  EXPECT_NE(dev.printer.bytes.find("COPY"), std::string::npos) << dev.printer.bytes;
  EXPECT_NE(dev.printer.bytes.find("1002"), std::string::npos);
}

}  // namespace
}  // namespace vrn::shop::testing
