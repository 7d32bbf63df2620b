// Whole sales through the ticket program on the scripted screen, from the payment type to the
// next ticket: every byte a sale changes in the printer stream, "VRN.HST", "VRN.CMP", "VRN.DAT",
// "VRN.CLI", the ledger link and the layaway files, and the failures that stop a sale.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/company_file.h"
#include "tests/vrntkt/completion_fixture.h"
#include "toolkit/colors.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

// The whole program: start-up, tickets, and leaving with "Q" (the fake main system program ends
// the run). False when the keys ran out before the clerk left.
bool RunWholeProgram(TicketShop& shop) {
  try {
    RunTicketProgram(shop.s);
    return true;
  } catch (const vrn::testing::MainSystemStarted&) {
    return true;
  } catch (const KeysExhausted&) {
    return false;
  }
}

// The standard sale's three lines typed in full: two widgets at level 1 (tax Enter = "Y"), gift
// wrap as a special item in department Z at 1.50 with no cost, not taxable, and one gadget
// returned at level 1; then Enter ends item entry.
const std::vector<std::string> kStandardLines =
    Keys({"100", kEnter, kEnter, "2", kEnter, "1", kEnter, kEnter,                   //
          "S", kEnter, "Z", "GIFT WRAP", kEnter, "1", kEnter, "1.5", kEnter, kEnter, "N",  //
          "200", kEnter, kEnter, "-1", kEnter, "1", kEnter, kEnter,                   //
          kEnter});

// Client 1 of the file, as the ticket takes it over: the fields of the client record.
StandardText ClientOne() {
  StandardText x;
  x.name = FieldText("JONES HARDWARE", 30);
  x.address = FieldText("12 MAIN ST", 30);
  x.city = FieldText("SPRINGFIELD IL 62701", 30);
  x.phone = "(217)555-0100";
  return x;
}

// What the error screen showed, caught as the clerk presses ENTER on it.
struct ErrorSeen {
  std::string line;  // row 1 of the error screen, trimmed; empty when none was shown
  void Watch(TicketShop& shop) {
    shop.display.on_key = [this](const Screen& scr, const std::string& k) {
      if (k == kEnter && scr.Text(1, 1, 15) == "Dangerous error" && line.empty()) line = Trimmed(scr.RowText(1));
    };
  }
};

TEST(WholeSale, CashSaleRecordsEveryFile) {
  ShopSettings set;
  set.DrawerEnabled = "Y";
  TicketShop shop(set);
  LedgerDir ledger(shop.dir, true);
  const std::string cmp_before = [&] {
    CompanyTotals c;
    ReadCompanyTotals(c);
    WriteCompanyTotals(c);  // the file as the program writes what it read
    return shop.dir.Read("VRN.CMP");
  }();
  const std::string dat_before = shop.dir.Read("VRN.DAT");
  const std::string cli_before = shop.dir.Read("VRN.CLI");
  std::string tender_screen;
  shop.display.on_key = [&](const Screen& scr, const std::string& k) {
    if (k == kEnter && scr.Text(21, 29, 13) == "AMT RETURNED:") tender_screen = scr.Text(17, 29, 24) + "|" +
                                                                               scr.Text(19, 29, 24) + "|" +
                                                                               scr.Text(21, 29, 24);
  };
  shop.Type(Keys({"1", "7", kEnter, "1", kEnter}) + kStandardLines +
            Keys({F(4), "PAID IN FULL", kEnter, kEnter, "N", "20", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();

  StandardText x = ClientOne();
  x.comment1 = "PAID IN FULL";
  EXPECT_EQ(shop.fakes.printer.bytes, StandardPrinted80(x));
  EXPECT_EQ(shop.dir.Read("VRN.HST"), StandardHistory(x, {"PAID IN FULL"}));
  ExpectChanged(ChangedLines(Lines(cmp_before), Lines(shop.dir.Read("VRN.CMP"))), StandardCashSaleChanges());

  // Widgets (record 1): 10 on hand, 2 sold; the returned gadget (record 3): 1 on hand, 1 back.
  std::string dat = dat_before;
  auto put = [&](int rec, int offset, const std::string& text) {
    dat.replace(size_t(rec - 1) * 240 + size_t(offset), 10, FieldText(text, 10));
  };
  put(1, 50, " 8");
  for (int off : {134, 144, 154, 184}) put(1, off, " 2");
  put(3, 50, " 2");
  for (int off : {134, 144, 154, 184}) put(3, off, "-1");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat);

  std::string cli = cli_before;
  cli.replace(103, 10, FieldText(" 117.49", 10));
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli);

  // Ledger: sales tax, GST (none), taxable, cash and non-taxable; the gaps are blank records.
  const std::map<int, std::string> ledger_amounts = {{1, " .98"}, {2, " 15.01"}, {4, " 17.49"}, {6, " 1.5"},
                                                    {43, " 0"}};
  for (int n = 1; n <= 43; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(ledger.Amount(n), FieldText(ledger_amounts.count(n) ? ledger_amounts.at(n) : "", 10));
  }
  EXPECT_EQ(ledger.Amount(44), "");

  EXPECT_EQ(tender_screen, "  AMOUNT DUE:      17.49|AMT TENDERED:      20.00|AMT RETURNED:       2.51");
  ASSERT_EQ(shop.fakes.serial.sent.size(), 1u);
  EXPECT_EQ(shop.fakes.serial.sent[0], (std::pair<int, std::string>{1, "\x07\r\n"}));
  EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/LAYAWAY.CLI"));
}

// A barcode scanned into the quantity (9999999999 fills the field) is refused with the bell; it
// was stored cut ("-999999998" on hand, " 999999999" sold, " 531434998" bought). The quantity 2
// typed next is the sale, and every file records it exactly.
TEST(WholeSale, QuantityTooLargeIsRefusedThenTheSaleIsExact) {
  TicketShop shop;
  LedgerDir ledger(shop.dir, true);
  const std::string dat_before = shop.dir.Read("VRN.DAT");
  const std::string cli_before = shop.dir.Read("VRN.CLI");
  int bells_at_quantity = -1, bells_at_output = -1;  // bells before the first and the F4 key
  shop.display.on_key = [&](const Screen& scr, const std::string& k) {
    if (k == "9" && bells_at_quantity < 0) bells_at_quantity = scr.Bells();
    if (k == F(4)) bells_at_output = scr.Bells();
  };
  shop.Type(Keys({"1", "7", kEnter, "1", kEnter, "100", kEnter, kEnter, "9999999999", "2", kEnter, "1",
                  kEnter, kEnter, kEnter, F(4), kEnter, kEnter, "N", "30", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  EXPECT_EQ(bells_at_output - bells_at_quantity, 1);

  std::string dat = dat_before;
  auto put = [&](int offset, const std::string& text) { dat.replace(size_t(offset), 10, FieldText(text, 10)); };
  put(50, " 8");
  for (int off : {134, 144, 154, 184}) put(off, " 2");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat);
  std::string cli = cli_before;
  cli.replace(103, 10, FieldText(" 121.3", 10));  // 100 + 20.00 + 1.30 tax
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli);
  const CompanyTotals c = CompanyOnDisk();
  EXPECT_EQ(c.CashDaily, " 21.3");
  EXPECT_EQ(c.DeptTotals[0].SalesDaily, " 20");
  EXPECT_EQ(ledger.Amount(4), FieldText(" 21.3", 10));
  EXPECT_NE(shop.fakes.printer.bytes.find("     21.30"), std::string::npos);
}

// Every match of a name search answered N: the sale's new client is the typed name with empty
// address fields. The last client refused (JONES & SON) was printed on the ticket and appended to
// "VRN.CLI" as a byte copy of its record.
TEST(WholeSale, AllMatchesRefusedMakeANewClientOfTheTypedName) {
  TicketShop shop;
  const std::string cli_before = shop.dir.Read("VRN.CLI");
  shop.Type(Keys({"1", "7", kEnter, "JONES", kEnter, "N", "N", "N", kEnter, "100", kEnter, kEnter, "1", kEnter,
                  "1", kEnter, kEnter, kEnter, F(4), kEnter, kEnter, "N", "20", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  ClientRecord added;
  added.ClientName = "JONES";
  added.ClientPurchasesYTD = " 10.65";
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli_before + added.Encode());
  EXPECT_EQ(shop.fakes.printer.bytes.find("JONES & SON"), std::string::npos);
  EXPECT_EQ(shop.fakes.printer.bytes.find("9 ELM ST"), std::string::npos);
}

TEST(WholeSale, ChargeSaleForANewClientRegisteredAsLayaway) {
  ShopSettings set;
  set.TicketFormat = 2;
  set.GstPercent = "7";
  set.DrawerEnabled = "Y";
  TicketShop shop(set);
  shop.dir.Write("LAYAWAY.EXE", "");
  LedgerDir ledger(shop.dir, true);
  const std::string cli_before = shop.dir.Read("VRN.CLI");
  bool stored_seen = false;
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    stored_seen = stored_seen || scr.Text(14, 32, 15) == "LAYAWAY STORED.";
  };
  shop.Type(Keys({"2", "100", "NEW CUSTOMER", kEnter, "5 RIVER RD", kEnter, "ALTON IL 62002", kEnter,
                  "6185550199"}) +
            kStandardLines + Keys({F(4), kEnter, "N", "Y", "04152024", kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();

  StandardText x;
  x.name = "NEW CUSTOMER";
  x.address = "5 RIVER RD";
  x.city = "ALTON IL 62002";
  x.phone = "(618)555-0199";
  x.salesman = "100";
  EXPECT_EQ(shop.fakes.printer.bytes, StandardPrinted132Gst(x));

  const std::string client = FieldText("NEW CUSTOMER", 30) + FieldText("5 RIVER RD", 30) +
                             FieldText("ALTON IL 62002", 30) + "(618)555-0199" + FieldText(" 18.54", 10) +
                             std::string(47, ' ');
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli_before + client);

  const CompanyTotals c = CompanyOnDisk();
  EXPECT_EQ(c.ChargeDaily, " 18.54");
  EXPECT_EQ(c.CashDaily, " 0");
  EXPECT_EQ(Lines(shop.dir.Read("VRN.CMP"))[455], " 1.05");  // GST year to date
  EXPECT_FLOAT_EQ(c.SalesmanSales[99], 16.51365f);  // salesman 100: total less both taxes
  EXPECT_EQ(ledger.Amount(3), FieldText(" 18.54", 10));
  EXPECT_EQ(ledger.Amount(4), FieldText("", 10));
  EXPECT_EQ(ledger.Amount(43), FieldText(" 1.05", 10));

  EXPECT_TRUE(stored_seen);
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"),
            FieldText(" 1001", 10) + "10" + "03-15-2024" + "14:30:05" + client.substr(0, 103) + "04-15-2024" +
                std::string(17, ' '));
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), FieldText(" 1001", 10) + FieldText(" 18.54", 10) + "03-15-2024");
  EXPECT_TRUE(shop.fakes.serial.sent.empty());  // a charge ticket has no tender
}

TEST(WholeSale, CardSaleWithoutHistoryGoesStraightToTheNextTicket) {
  ShopSettings set;
  set.HistoryMode = "N";
  set.DrawerEnabled = "Y";
  TicketShop shop(set);
  shop.dir.Write("LAYAWAY.EXE", "");
  LedgerDir ledger(shop.dir, true);
  const std::string cli_before = shop.dir.Read("VRN.CLI");
  shop.Type(Keys({"3", "7", kEnter, kEnter}) + kStandardLines + Keys({F(4), kEnter, "N", "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/VRN.HST"));
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli_before);  // no client on the ticket
  EXPECT_EQ(CompanyOnDisk().CardDaily, " 17.49");
  EXPECT_EQ(ledger.Amount(5), FieldText(" 17.49", 10));
  EXPECT_EQ(ledger.Amount(3), FieldText("", 10));
  EXPECT_EQ(ledger.Amount(4), FieldText("", 10));
  EXPECT_TRUE(shop.fakes.serial.sent.empty());
  EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/LAYAWAY.CLI"));
}

TEST(WholeSale, NoLedgerFolderSkipsTheLedgerQuietly) {
  TicketShop shop;
  LedgerDir ledger(shop.dir, false);
  shop.Type(Keys({"1", "7", kEnter, kEnter}) + kStandardLines +
            Keys({F(4), kEnter, "N", "20", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  EXPECT_FALSE(ledger.Exists());
  EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1001");
  EXPECT_EQ(Trimmed(shop.Row(1)), "EXITING...");  // left normally, no error screen on the way
}

// The same item on two lines, a return, and an item taken out of the index while the ticket was
// written: its line is reported on the printer and its record left alone.
TEST(WholeSale, InventoryOfRepeatedReturnedAndVanishedItems) {
  TicketShop shop;
  const std::string dat_before = shop.dir.Read("VRN.DAT");
  const std::string ism_before = shop.dir.Read("VRN.ISM");
  bool index_changed = false;
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    if (index_changed || scr.Text(24, 26, 29) != "EXIT, BACK, SCREEN, or PRINT ") return;
    // The main system program drops item 400 from the index.
    std::string ism;
    for (size_t at = 0; at < ism_before.size(); at += 30)
      if (ism_before.compare(at, 3, "400") != 0) ism += ism_before.substr(at, 30);
    shop.dir.Write("VRN.ISM", ism);
    index_changed = true;
  };
  shop.Type(Keys({"1", "7", kEnter, kEnter,                                   //
                  "100", kEnter, kEnter, "2", kEnter, "1", kEnter, kEnter,    // two widgets
                  "400", kEnter, kEnter, "1", kEnter, "1", kEnter, "N",       // a gallon of paint
                  "100", kEnter, kEnter, "3", kEnter, "1", kEnter, kEnter,    // three more widgets
                  "200", kEnter, kEnter, "-1", kEnter, "1", kEnter, kEnter,   // a gadget returned
                  kEnter, F(4), kEnter, "N", kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  ASSERT_TRUE(index_changed);
  const std::string& printed = shop.fakes.printer.bytes;
  const std::string report = "WHILE STORING INVENTORY, ITEM 400                  WAS NOT FOUND\r\n";
  ASSERT_GE(printed.size(), report.size());
  EXPECT_EQ(printed.substr(printed.size() - report.size()), report);
  EXPECT_EQ(printed.substr(printed.size() - report.size() - 2, 2), "\x12\x0c");

  std::string dat = dat_before;
  auto put = [&](int rec, int offset, const std::string& text) {
    dat.replace(size_t(rec - 1) * 240 + size_t(offset), 10, FieldText(text, 10));
  };
  put(1, 50, " 5");
  for (int off : {134, 144, 154, 184}) put(1, off, " 5");
  put(3, 50, " 2");
  for (int off : {134, 144, 154, 184}) put(3, off, "-1");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat);  // record 2 (item 400) untouched
}

TEST(WholeSale, PreviewAndBackFromTheCommentsKeepTheTicket) {
  TicketShop shop;
  shop.Type(Keys({"1", "7", kEnter, kEnter}) + kStandardLines +
            Keys({F(3), kEnter, F(4), F(2),                                              //
                  "S", kEnter, "A", "BAG", kEnter, "1", kEnter, ".25", kEnter, kEnter, "N",  //
                  kEnter, F(4), kEnter, "N", "20", kEnter, kEnter, "Q"}));
  ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
  const std::string& printed = shop.fakes.printer.bytes;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\x0c'), 1);  // one copy only
  EXPECT_NE(printed.find(Cols({{1, "      1.00  "}, {14, "S"}, {39, "      0.25"}, {53, "N"}, {67, "      0.25"}})),
            std::string::npos);
  EXPECT_NE(printed.find("TICKET #:  1001 "), std::string::npos);
  EXPECT_NE(printed.find(Cols({{40, "   TOTAL"}, {67, "     17.74"}})), std::string::npos);
  const CompanyTotals c = CompanyOnDisk();
  EXPECT_EQ(c.LastTicketNo, " 1001");
  EXPECT_EQ(c.CashDaily, " 17.74");
}

// Failures that stop a sale: what the error screen says and what was stored by then.
struct FailureCase {
  const char* name;
  int error;     // error number shown
  int location;  // step shown
  bool recorded; // the sale reached "VRN.CMP" and "VRN.HST" before the failure
};

TEST(WholeSale, FailuresShowTheErrorScreen) {
  const FailureCase cases[] = {
      {"printer not ready", int(FailureKind::kDeviceNotReady), kStepFirstCopy, false},
      {"footer file missing", int(FailureKind::kFileNotFound), kStepFirstCopy, false},
      {"drawer port cannot be opened", int(FailureKind::kDeviceUnavailable), kStepDrawer, true},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShopSettings set;
    set.DrawerEnabled = "Y";
    TicketShop shop(set);
    LedgerDir ledger(shop.dir, true);
    if (c.error == int(FailureKind::kDeviceNotReady)) shop.fakes.printer.fail_on_write = 1;
    if (c.error == int(FailureKind::kFileNotFound)) std::filesystem::remove(shop.dir.path() + "/VRN.TKT");
    if (c.error == int(FailureKind::kDeviceUnavailable)) shop.fakes.serial.fail = true;
    const std::string cmp_before = shop.dir.Read("VRN.CMP");
    const std::string dat_before = shop.dir.Read("VRN.DAT");
    const std::string cli_before = shop.dir.Read("VRN.CLI");
    ErrorSeen seen;
    seen.Watch(shop);
    std::vector<std::string> keys = Keys({"1", "7", kEnter, "1", kEnter}) + kStandardLines + Keys({F(4), kEnter});
    if (c.recorded) keys = keys + Keys({"N", "20", kEnter});
    shop.Type(keys + Keys({kEnter, "Q"}));  // ENTER on the error screen, then leave
    ASSERT_TRUE(RunWholeProgram(shop)) << shop.Question() << "\n" << shop.Dump();
    EXPECT_EQ(seen.line, ErrorLine(c.error, c.location));
    if (c.recorded) {
      EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1001");
      EXPECT_TRUE(std::filesystem::exists(shop.dir.path() + "/VRN.HST"));
      EXPECT_NE(shop.dir.Read("VRN.DAT"), dat_before);
      EXPECT_EQ(ledger.Amount(4), FieldText(" 17.49", 10));
    } else {
      EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp_before);
      EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/VRN.HST"));
      EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat_before);
      EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli_before);
      EXPECT_FALSE(ledger.Exists());
      EXPECT_EQ(shop.fakes.printer.bytes, "");
    }
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
