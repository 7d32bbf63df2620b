// One complete cash sale on a real terminal (tmux): the ticket program in a shop directory with
// its printer, cash drawer port and ledger folder pointed at files of the shop, a fixed clock,
// and the main system program replaced by the recorder. The keys are typed as a clerk types them;
// afterwards the files show what the sale recorded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/support/company_file.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/e2e/widget_sale.h"
#include "tests/support/shop_files.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

using testing::Cols;
using testing::CrLf;

// The shop as the main system program leaves it: settings with a cash drawer on COM1 (code 7),
// one stocked item "100" at 10.00 (ten on hand), no clients, the footer file and the layaway
// program absent.
void MakeShop(Shop& shop) {
  shop.ColourFile("N");
  CompanyTotals c = LetterheadCompany();
  c.SalesTaxPercent = "6.5";
  c.LastTicketNo = " 1000";
  c.DrawerEnabled = "Y";
  c.DrawerPort = "1";
  c.DrawerCode = "7";
  c.QuickEntry = "N";
  c.HistoryMode = "Y";
  c.TicketFormat = 1;
  c.GstPercent = "0";
  WriteCompanyTotals(c);

  testing::WriteItems(shop.dir, {{"100", "WIDGET BLUE", " 10", " 1.5", " 10", "", "", "", "", "A"}});
  testing::WriteClients(shop.dir);
  shop.dir.Write("VRN.TKT", "THANK YOU\r\n");
  shop.dir.Write("COM1.OUT", "");  // the drawer's device: a port is opened, never created
  std::filesystem::create_directory(shop.path() + "/LEDGER");
}

// The ticket program in the shop with its printer at printer (a file of the shop), the cash
// drawer on COM1.OUT, the ledger folder LEDGER and the clock at 03-15-2024 14:30:05.
TmuxRun StartSale(const Shop& shop, const std::string& printer) {
  return TmuxRun(shop.path(), Program("VRNTKT"),
                 ShopEnv(shop, "03-15-2024 14:30:05",
                         {{"VRN_PRINTER", printer}, {"VRN_COM1", "COM1.OUT"}, {"VRN_LEDGER", "LEDGER"}}));
}

TEST(SaleOnTerminal, CompleteCashSale) {
  VRN_NEED("VRNTKT");
  Shop shop;
  MakeShop(shop);
  TmuxRun run = StartSale(shop, "PRINTER.OUT");
  ASSERT_NO_FATAL_FAILURE(TypeOneWidgetSale(run));
  ASSERT_TRUE(run.WaitFor("    10.65")) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"-l", "PAID"});
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("SECOND COPY (Y/N)?")) << run.Screen();
  run.Keys({"N"});
  ASSERT_TRUE(run.WaitFor("AMT TENDERED:")) << run.Screen();
  run.Keys({"2", "0", "Enter"});
  ASSERT_TRUE(run.WaitFor("AMT RETURNED:       9.35")) << run.Screen();
  std::string tender = run.Screen();
  EXPECT_NE(tender.find("  AMOUNT DUE:      10.65"), std::string::npos) << tender;
  EXPECT_NE(tender.find("AMT TENDERED:      20.00"), std::string::npos) << tender;
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  EXPECT_TRUE(shop.MainRan());

  // The printed ticket, byte for byte.
  const std::string printed =
      CrLf({Cols({{34, "E2E HARDWARE"}}), Cols({{34, "9 TEST ROAD"}}),
            Cols({{22, "TESTVILLE IL 60000     (217)555-0199"}}), "", "",
            Cols({{1, "CLIENT NAME: "}, {55, "SALESMAN: 7"}}), "ADDRESS:     ", Cols({{1, "CITY ST ZIP: "}, {55, ""}}),
            "", "DATE: 03-15-2024        TICKET #:  1001 ", "",
            Cols({{1, "QTY"}, {14, "STOCK #"}, {39, "   PRICE"}, {51, "TXBL?            SBTL"}}), std::string(79, '-'),
            Cols({{1, "      1.00  "}, {14, "100"}, {39, "     10.00"}, {53, "Y"}, {67, "     10.00"}}),
            Cols({{67, "----------"}}), Cols({{40, "SUBTOTAL"}, {67, "     10.00"}}),
            Cols({{40, "SALESTAX"}, {67, "      0.65"}}), Cols({{40, "   TOTAL"}, {67, "     10.65"}}), "", "",
            "PAID", "", "", "", "THANK YOU"}) +
      "\x12\x0c";
  EXPECT_EQ(shop.dir.Read("PRINTER.OUT"), printed);

  // The drawer got its code and the line end.
  EXPECT_EQ(shop.dir.Read("COM1.OUT"), "\x07\r\n");

  // History: the ticket record opens with the rule and the date, time and number.
  const std::string history = shop.dir.Read("VRN.HST");
  const std::string head = CrLf({std::string(79, '='), "03-15-2024   14:30:05   TICKET #:  1001 "});
  EXPECT_EQ(history.substr(0, head.size()), head);

  // Company totals: the ticket number, the cash and sales totals, the taxable sales, salesman 7.
  CompanyTotals c;
  ReadCompanyTotals(c);
  EXPECT_EQ(c.LastTicketNo, " 1001");
  EXPECT_EQ(c.CashDaily, " 10.65");
  EXPECT_EQ(c.SalesDaily, " 10.65");
  EXPECT_EQ(c.TaxableDaily, " 10");
  EXPECT_EQ(c.SalesTaxYTD, " .65");
  EXPECT_EQ(c.CogsTotal, " 1.5");
  EXPECT_EQ(c.DeptTotals[0].SalesDaily, " 10");
  EXPECT_FLOAT_EQ(c.SalesmanSales[6], 10.0f);

  // Inventory: one fewer on hand, one more in each sold counter; nothing else of the record.
  InventoryRecord r = InventoryRecord::Decode(shop.dir.Read("VRN.DAT"));
  EXPECT_EQ(r.QtyOnHand, FieldText(" 9", 10));
  for (const std::string* f : {&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD}) EXPECT_EQ(*f, FieldText(" 1", 10));
  EXPECT_EQ(shop.dir.Read("VRN.DAT").size(), 240u);
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), "");  // no client on the ticket

  // Ledger link: sales tax, taxable sales and the cash total.
  const std::string ledger = shop.dir.Read("LEDGER/VRNLED.DAT");
  ASSERT_EQ(ledger.size(), 43u * 20);
  EXPECT_EQ(ledger.substr(10, 10), FieldText(" .65", 10));       // record 1
  EXPECT_EQ(ledger.substr(30, 10), FieldText(" 10", 10));        // record 2
  EXPECT_EQ(ledger.substr(3 * 20 + 10, 10), FieldText(" 10.65", 10));  // record 4
}

// A barcode scanned into the quantity field: its ten digits fill the field and end it. The
// quantity 9999999999 is refused with the bell (it was stored cut: "-999999998" on hand); the
// quantity 2 typed next is sold, and the files record exactly that.
TEST(SaleOnTerminal, QuantityTooLargeIsRefusedWithTheBell) {
  VRN_NEED("VRNTKT");
  Shop shop;
  MakeShop(shop);
  TmuxRun run = StartSale(shop, "PRINTER.OUT");
  const std::string pane = shop.path() + "/PANE.OUT";  // every byte the program writes to the terminal
  run.Tmux({"pipe-pane", "-o", "cat >> " + ShellQuote(pane)});
  ASSERT_NO_FATAL_FAILURE(TypeToTheWidgetQuantity(run));
  auto bells = [&] {
    const std::string bytes = testing::ReadPath(pane);
    return std::count(bytes.begin(), bytes.end(), '\a');
  };
  const auto bells_before = bells();
  run.Keys({"-l", "9999999999"});
  for (int i = 0; i < 100 && bells() == bells_before; ++i) usleep(50000);
  EXPECT_EQ(bells() - bells_before, 1) << "the quantity is refused with one bell";
  EXPECT_EQ(run.Screen().find("QTY < 0"), std::string::npos) << run.Screen();  // asked again, not taken
  run.Keys({"2", "Enter", "1", "Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("     20.00")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, or PRINT")) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("SECOND COPY (Y/N)?")) << run.Screen();
  run.Keys({"N"});
  ASSERT_TRUE(run.WaitFor("AMT TENDERED:")) << run.Screen();
  run.Keys({"3", "0", "Enter"});
  ASSERT_TRUE(run.WaitFor("AMT RETURNED:       8.70")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();

  InventoryRecord r = InventoryRecord::Decode(shop.dir.Read("VRN.DAT"));
  EXPECT_EQ(r.QtyOnHand, FieldText(" 8", 10));
  for (const std::string* f : {&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD}) EXPECT_EQ(*f, FieldText(" 2", 10));
  CompanyTotals c;
  ReadCompanyTotals(c);
  EXPECT_EQ(c.CashDaily, " 21.3");
  EXPECT_EQ(c.DeptTotals[0].SalesDaily, " 20");
  const std::string ledger = shop.dir.Read("LEDGER/VRNLED.DAT");
  ASSERT_GE(ledger.size(), 4u * 20);
  EXPECT_EQ(ledger.substr(3 * 20 + 10, 10), FieldText(" 21.3", 10));  // record 4, cash
}

// A printer target that cannot be opened: the error screen at the first copy, and the sale is
// not recorded anywhere.
TEST(SaleOnTerminal, PrinterNotReadyRecordsNothing) {
  VRN_NEED("VRNTKT");
  Shop shop;
  MakeShop(shop);
  const std::string dir = shop.path();
  const std::string cmp_before = shop.dir.Read("VRN.CMP");
  const std::string dat_before = shop.dir.Read("VRN.DAT");
  TmuxRun run = StartSale(shop, "NO-SUCH-FOLDER/PRINTER.OUT");
  ASSERT_NO_FATAL_FAILURE(TypeOneWidgetSale(run));
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Dangerous error 25  in 1510 .")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();

  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp_before);
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat_before);
  EXPECT_FALSE(std::filesystem::exists(dir + "/VRN.HST"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/LEDGER/VRNLED.DAT"));
  EXPECT_EQ(shop.dir.Read("COM1.OUT"), "");
}

// A printer that never takes the bytes: the ticket program froze after F4, F1 and Escape doing
// nothing. A FIFO nobody reads is PRINTER NOT READY at once; one whose reader has stopped reading
// (its buffer full) once the wait limit has passed. The sale is not recorded, ENTER goes back to a
// new ticket, and the program can be left by F1, or by Escape and 1 as terminals without F1 send it.
struct StalledPrinterCase {
  const char* name;
  bool reader;                    // a reader holds the FIFO open, reading nothing
  std::vector<std::string> exit;  // the keys that leave at the new ticket
};
class SaleOnStalledPrinter : public ::testing::TestWithParam<StalledPrinterCase> {};

TEST_P(SaleOnStalledPrinter, IsPrinterNotReadyAndTheProgramCanBeLeft) {
  VRN_NEED("VRNTKT");
  Shop shop;
  MakeShop(shop);
  const std::string cmp_before = shop.dir.Read("VRN.CMP");
  const std::string fifo = shop.path() + "/PRINTER.FIFO";
  const int reader = StalledPrinter(fifo, GetParam().reader);
  ASSERT_TRUE(std::filesystem::exists(fifo));
  if (GetParam().reader) { ASSERT_GE(reader, 0); }
  Env env = ShopEnv(shop, "03-15-2024 14:30:05",
                    {{"VRN_PRINTER", "PRINTER.FIFO"}, {"VRN_COM1", "COM1.OUT"}, {"VRN_LEDGER", "LEDGER"}});
  env.emplace_back("VRN_PRINTER_WAIT", "1");
  TmuxRun run(shop.path(), Program("VRNTKT"), env);
  ASSERT_NO_FATAL_FAILURE(TypeOneWidgetSale(run));
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter"});  // the same comment: the first copy prints
  ASSERT_TRUE(run.WaitFor("PRINTER NOT READY")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys(GetParam().exit);
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  EXPECT_TRUE(shop.MainRan());
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp_before);
  EXPECT_FALSE(std::filesystem::exists(shop.path() + "/VRN.HST"));
  if (reader >= 0) ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(Table, SaleOnStalledPrinter,
                         ::testing::Values(StalledPrinterCase{"nobody_reads", false, {"F1"}},
                                           StalledPrinterCase{"reader_stopped", true, {"Escape", "1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn::e2e
