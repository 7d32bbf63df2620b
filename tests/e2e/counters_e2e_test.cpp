// Several counters in one shop on real terminals (tmux): three ticket programs, the layaway
// program and the report program run side by side in one data directory, each in its own
// session, their keys interleaved screen by screen: two cash sales, a charge registered as a
// layaway, a payment on a layaway and a printed inventory report between them. The same steps are
// then made in a second shop one program at a time, in the order the first shop recorded them,
// and every file of the two shops must be byte for byte the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/company_file.h"
#include "tests/support/shop_files.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClock = "03-20-2024 10:00:00";
constexpr const char* kTicketMenu = "1-CASH 2-CHG 3-CARD Q-QUIT";
constexpr const char* kLayawayMenu = "ZOVARIC LAYAWAY SYSTEM vH.3";
constexpr const char* kReportMenu = "ENTER YOUR CHOICE:";

// The shop: settings without a drawer or states, items "100" (10 on hand at 10.00) and "200" (8
// at 4.00), last ticket 1001, the layaway of ticket 1001 registered by an earlier charge (waiting
// in "LAYAWAY.TMP"), the layaway program present, a ledger folder.
void MakeShop(Shop& shop) {
  shop.ColourFile("N");
  CompanyTotals c = LetterheadCompany();
  c.SalesTaxPercent = "6.5";
  c.LastTicketNo = " 1001";
  c.DrawerEnabled = "N";
  c.QuickEntry = "N";
  c.HistoryMode = "Y";
  c.TicketFormat = 1;
  c.GstPercent = "0";
  c.CashDaily = " 20";
  WriteCompanyTotals(c);
  testing::WriteItems(shop.dir, {{"100", "WIDGET BLUE", " 10", " 1.5", " 10", "", "", "", "", "A"},
                                 {"200", "GADGET RED", " 8", " 2", " 4", "", "", "", "", "B"}});
  testing::WriteClients(shop.dir);
  shop.dir.Write("VRN.TKT", "THANK YOU\r\n");
  shop.dir.Write("LAYAWAY.EXE", "");
  for (const char* name : {"LAYAWAY.CLI", "LAYAWAY.TMP"})
    fs::copy_file(std::string(LAYAWAY_FIXTURES) + "/registered/" + name, shop.path() + "/" + name);
  fs::create_directory(shop.path() + "/LEDGER");
}

// A program of the shop in a session of its own, printing to its own file of the shop.
std::unique_ptr<TmuxRun> Start(const Shop& shop, const char* program, const std::string& printer) {
  auto run = std::make_unique<TmuxRun>(shop.path(), Program(program),
                                       ShopEnv(shop, kClock, {{"VRN_PRINTER", printer}, {"VRN_LEDGER", "LEDGER"}}));
  EXPECT_TRUE(run->Started());
  return run;
}

// The steps of a ticket, each waiting for the screen it ends on. Begin: payment type, salesman 7,
// no client, at the first stock number.
void Begin(TmuxRun& run, const char* payment) {
  ASSERT_TRUE(run.WaitFor(kTicketMenu)) << run.Screen();
  run.Keys({payment, "7", "Enter"});
  ASSERT_TRUE(run.WaitFor("CLIENT NUMBER/NAME/CODES")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter Stock #")) << run.Screen();
}
// One item line: stock number, its description kept, qty at price level 1, taxed; shown is the
// line's total as the screen shows it.
void Item(TmuxRun& run, const char* stock_no, const char* description, const char* qty, const char* shown) {
  run.Keys({"-l", stock_no});
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor(description)) << run.Screen();
  run.Keys({"-l", qty});
  run.Keys({"Enter", "1", "Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor(shown)) << run.Screen();
}
// Enter ends the items: the totals and the output question, total shown.
void EndItems(TmuxRun& run, const std::string& total) {
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, or PRINT")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("   TOTAL  " + total)) << run.Screen();
}
// F4, the comment kept: the first copy prints (the ticket number is taken), no second copy.
void Print(TmuxRun& run) {
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("SECOND COPY (Y/N)?")) << run.Screen();
  run.Keys({"N"});
}
// Cash tendered: the sale is recorded; back at a new ticket.
void Tender(TmuxRun& run, const char* tendered, const std::string& returned) {
  ASSERT_TRUE(run.WaitFor("AMT TENDERED:")) << run.Screen();
  run.Keys({"-l", tendered});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("AMT RETURNED: " + returned)) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor(kTicketMenu)) << run.Screen();
}
// A charge: recorded after its copy, then registered as a layaway with its first due date.
void Register(TmuxRun& run) {
  ASSERT_TRUE(run.WaitFor("Do you wish to register to layaway file (Y/N)?")) << run.Screen();
  run.Keys({"Y"});  // the one-letter field ends when filled, as does the date's
  ASSERT_TRUE(run.WaitFor("Enter date first payment due (MM-DD-YYYY):")) << run.Screen();
  run.Keys({"-l", "04202024"});
  ASSERT_TRUE(run.WaitFor("LAYAWAY STORED.")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor(kTicketMenu)) << run.Screen();
}
void Quit(TmuxRun& run, const char* key) {
  run.Keys({key});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
}

// The layaway program's payment of 50 on ticket 1001, next due 04-20-2024: Open up to the
// amount, Pay the rest.
void OpenPayment(TmuxRun& run) {
  ASSERT_TRUE(run.WaitFor(kLayawayMenu)) << run.Screen();
  run.Keys({"E"});
  ASSERT_TRUE(run.WaitFor("TICKET #:")) << run.Screen();
  run.Keys({"-l", "1001"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("AMOUNT DUE:     106.50")) << run.Screen();
}
void Pay(TmuxRun& run) {
  run.Keys({"-l", "50"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter next due date (MM-DD-YYYY)")) << run.Screen();
  run.Keys({"-l", "04202024"});
  ASSERT_TRUE(run.WaitFor(kLayawayMenu)) << run.Screen();
}

// The report program's printed inventory master report (full, detailed, all departments), back
// at its menu once the printer file holds the report to its total line.
void PrintReport(TmuxRun& run, const Shop& shop) {
  ASSERT_TRUE(run.WaitFor(kReportMenu)) << run.Screen();
  run.Keys({"F"});
  ASSERT_TRUE(run.WaitFor("DETAILED OR SUMMARY (D/S):")) << run.Screen();
  run.Keys({"D"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, OR PRINT")) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("Enter the DEPARTMENTS you wish to print")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(Eventually([&] {
    return testing::ReadPath(shop.path() + "/REPORT.OUT").find("TOTAL COST OF INVENTORY:") != std::string::npos;
  })) << run.Screen();
  ASSERT_TRUE(run.WaitFor(kReportMenu)) << run.Screen();
}

// Every file of the shop, folders included, by path; the lock file and the recorder's line
// (which names the directory) left out.
std::map<std::string, std::string> Files(const Shop& shop) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(shop.path())) {
    const std::string name = fs::relative(e.path(), shop.path()).string();
    if (!e.is_regular_file() || name == "VRN.LCK" || name == "MAIN.RAN") continue;
    out[name] = testing::ReadPath(e.path().string());
  }
  return out;
}

// The ticket numbers of the history's ticket records, in file order.
std::vector<int> HistoryNumbers(const std::string& history) {
  std::vector<int> out;
  std::istringstream in(history);
  for (std::string line; std::getline(in, line);)
    if (size_t at = line.find("TICKET #:"); at != std::string::npos) out.push_back(std::stoi(line.substr(at + 9)));
  return out;
}

// Sales: A two widgets (21.30) cash, B one widget and one gadget (14.91) cash, C three gadgets
// (12.78) charged and registered; the layaway payment lands between A's and B's recording, the
// report after A's. Numbers: A 1002, B 1003, C 1004 (C's taken while B's is still open).
TEST(CountersOnTerminals, InterleavedCountersKeepTheBooksOfOneCounter) {
  VRN_NEED("VRNTKT", "LAYAWAY", "VRNREPT");
  Shop shared;
  MakeShop(shared);
  {
    auto a = Start(shared, "VRNTKT", "PRINTER-A.OUT");
    auto b = Start(shared, "VRNTKT", "PRINTER-B.OUT");
    auto c = Start(shared, "VRNTKT", "PRINTER-C.OUT");
    auto l = Start(shared, "LAYAWAY", "PRINTER-L.OUT");
    auto r = Start(shared, "VRNREPT", "REPORT.OUT");
    ASSERT_TRUE(l->WaitFor(kLayawayMenu)) << l->Screen();  // it has merged 1001's entry
    ASSERT_NO_FATAL_FAILURE(Begin(*a, "1"));
    ASSERT_NO_FATAL_FAILURE(Begin(*b, "1"));
    ASSERT_NO_FATAL_FAILURE(OpenPayment(*l));
    ASSERT_NO_FATAL_FAILURE(Begin(*c, "2"));
    ASSERT_NO_FATAL_FAILURE(Item(*a, "100", "WIDGET BLUE", "2", "     20.00"));
    ASSERT_NO_FATAL_FAILURE(Item(*b, "100", "WIDGET BLUE", "1", "     10.00"));
    ASSERT_NO_FATAL_FAILURE(Item(*c, "200", "GADGET RED", "3", "     12.00"));
    ASSERT_NO_FATAL_FAILURE(EndItems(*a, "     21.30"));
    ASSERT_NO_FATAL_FAILURE(Item(*b, "200", "GADGET RED", "1", "      4.00"));
    ASSERT_NO_FATAL_FAILURE(Print(*a));
    ASSERT_NO_FATAL_FAILURE(EndItems(*c, "     12.78"));
    ASSERT_NO_FATAL_FAILURE(Tender(*a, "30", "      8.70"));
    ASSERT_NO_FATAL_FAILURE(PrintReport(*r, shared));
    ASSERT_NO_FATAL_FAILURE(Pay(*l));
    ASSERT_NO_FATAL_FAILURE(EndItems(*b, "     14.91"));
    ASSERT_NO_FATAL_FAILURE(Print(*b));
    ASSERT_NO_FATAL_FAILURE(Print(*c));
    ASSERT_NO_FATAL_FAILURE(Tender(*b, "20", "      5.09"));
    ASSERT_NO_FATAL_FAILURE(Register(*c));
    for (TmuxRun* run : {a.get(), b.get(), c.get()}) ASSERT_NO_FATAL_FAILURE(Quit(*run, "Q"));
    ASSERT_NO_FATAL_FAILURE(Quit(*l, "Q"));
    ASSERT_NO_FATAL_FAILURE(Quit(*r, "F1"));
  }

  // The same steps on one counter, one program at a time, in the order they were recorded.
  Shop alone;
  MakeShop(alone);
  {
    auto l = Start(alone, "LAYAWAY", "PRINTER-L.OUT");
    ASSERT_TRUE(l->WaitFor(kLayawayMenu)) << l->Screen();
    ASSERT_NO_FATAL_FAILURE(Quit(*l, "Q"));
  }
  {
    auto a = Start(alone, "VRNTKT", "PRINTER-A.OUT");
    ASSERT_NO_FATAL_FAILURE(Begin(*a, "1"));
    ASSERT_NO_FATAL_FAILURE(Item(*a, "100", "WIDGET BLUE", "2", "     20.00"));
    ASSERT_NO_FATAL_FAILURE(EndItems(*a, "     21.30"));
    ASSERT_NO_FATAL_FAILURE(Print(*a));
    ASSERT_NO_FATAL_FAILURE(Tender(*a, "30", "      8.70"));
    ASSERT_NO_FATAL_FAILURE(Quit(*a, "Q"));
  }
  {
    auto r = Start(alone, "VRNREPT", "REPORT.OUT");
    ASSERT_NO_FATAL_FAILURE(PrintReport(*r, alone));
    ASSERT_NO_FATAL_FAILURE(Quit(*r, "F1"));
  }
  {
    auto l = Start(alone, "LAYAWAY", "PRINTER-L.OUT");
    ASSERT_NO_FATAL_FAILURE(OpenPayment(*l));
    ASSERT_NO_FATAL_FAILURE(Pay(*l));
    ASSERT_NO_FATAL_FAILURE(Quit(*l, "Q"));
  }
  {
    auto b = Start(alone, "VRNTKT", "PRINTER-B.OUT");
    ASSERT_NO_FATAL_FAILURE(Begin(*b, "1"));
    ASSERT_NO_FATAL_FAILURE(Item(*b, "100", "WIDGET BLUE", "1", "     10.00"));
    ASSERT_NO_FATAL_FAILURE(Item(*b, "200", "GADGET RED", "1", "      4.00"));
    ASSERT_NO_FATAL_FAILURE(EndItems(*b, "     14.91"));
    ASSERT_NO_FATAL_FAILURE(Print(*b));
    ASSERT_NO_FATAL_FAILURE(Tender(*b, "20", "      5.09"));
    ASSERT_NO_FATAL_FAILURE(Quit(*b, "Q"));
  }
  {
    auto c = Start(alone, "VRNTKT", "PRINTER-C.OUT");
    ASSERT_NO_FATAL_FAILURE(Begin(*c, "2"));
    ASSERT_NO_FATAL_FAILURE(Item(*c, "200", "GADGET RED", "3", "     12.00"));
    ASSERT_NO_FATAL_FAILURE(EndItems(*c, "     12.78"));
    ASSERT_NO_FATAL_FAILURE(Print(*c));
    ASSERT_NO_FATAL_FAILURE(Register(*c));
    ASSERT_NO_FATAL_FAILURE(Quit(*c, "Q"));
  }

  // Every file, printers and the report included, byte for byte.
  const auto got = Files(shared), want = Files(alone);
  for (const auto& [name, bytes] : want) EXPECT_EQ(got.count(name) ? got.at(name) : "(missing)", bytes) << name;
  EXPECT_EQ(got.size(), want.size());

  // And what the steps must have made, so that the two shops cannot agree on a fault.
  const std::vector<int> numbers = HistoryNumbers(shared.dir.Read("VRN.HST"));
  EXPECT_EQ(numbers, (std::vector<int>{1002, 1003, 1004}));
  CompanyTotals t;
  ReadCompanyTotals(t);  // the current directory is the last shop made: the one-counter shop
  EXPECT_EQ(t.LastTicketNo, " 1004");
  EXPECT_EQ(t.CashDaily, " 106.21");      // 20 + 21.30 + 50 + 14.91
  EXPECT_EQ(t.ChargeDaily, " 12.78");
  const std::string dat = shared.dir.Read("VRN.DAT");
  ASSERT_EQ(dat.size(), 480u);
  EXPECT_EQ(InventoryRecord::Decode(dat.substr(0, 240)).QtyOnHand, FieldText(" 7", 10));    // 10 - 2 - 1
  EXPECT_EQ(InventoryRecord::Decode(dat.substr(240, 240)).QtyOnHand, FieldText(" 4", 10));  // 8 - 3 - 1
  EXPECT_NE(shared.dir.Read("LAYAWAY.TMP").find(" 1004"), std::string::npos);  // C's registration
  EXPECT_NE(shared.dir.Read("LAYAWAY.DAT").find("-50"), std::string::npos);     // the payment
}

// A charge registered as a layaway while the layaway program stands at its menu is due there at
// once: the payment screen of the new ticket shows its total (it showed 0.00 while the layaway
// program took in what a counter registered only at its start).
TEST(CountersOnTerminals, ALayawayRegisteredBesideTheLayawayProgramIsDueThere) {
  VRN_NEED("VRNTKT", "LAYAWAY");
  Shop shop;
  MakeShop(shop);
  auto l = Start(shop, "LAYAWAY", "PRINTER-L.OUT");
  ASSERT_TRUE(l->WaitFor(kLayawayMenu)) << l->Screen();
  auto c = Start(shop, "VRNTKT", "PRINTER-C.OUT");
  ASSERT_NO_FATAL_FAILURE(Begin(*c, "2"));
  ASSERT_NO_FATAL_FAILURE(Item(*c, "200", "GADGET RED", "3", "     12.00"));
  ASSERT_NO_FATAL_FAILURE(EndItems(*c, "     12.78"));
  ASSERT_NO_FATAL_FAILURE(Print(*c));
  ASSERT_NO_FATAL_FAILURE(Register(*c));
  l->Keys({"E"});
  ASSERT_TRUE(l->WaitFor("TICKET #:")) << l->Screen();
  l->Keys({"-l", "1002"});
  l->Keys({"Enter"});
  ASSERT_TRUE(l->WaitFor("AMOUNT DUE:      12.78")) << l->Screen();
  l->Keys({"F1"});
  ASSERT_TRUE(l->WaitFor(kLayawayMenu)) << l->Screen();
  ASSERT_NO_FATAL_FAILURE(Quit(*l, "Q"));
  ASSERT_NO_FATAL_FAILURE(Quit(*c, "Q"));
  EXPECT_FALSE(fs::exists(shop.path() + "/LAYAWAY.TMP"));  // taken in, as a start would
}

}  // namespace
}  // namespace vrn::e2e
