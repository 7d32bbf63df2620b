// Recording a sale: every line of "VRN.CMP" that a sale changes (and none other), the inventory
// quantities and sold counters, the client file, and the ledger-link records, over the fixture
// shop with hand-filled tickets and their sales; the records worked out as a value before any is
// written, and a failure while they are read or written.
#include <gtest/gtest.h>

#include "tests/support/company_file.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set = {}) : TicketShop(set) { ReadCompanyTotals(s.cmp); }
  // The records the ticket's sale would write, worked out from the files as they are now.
  SaleRecords Planned() {
    SaleContext at{s.cmp, s.Date(), s.Time(), p.t.CommentLine1, p.t.CommentLine2};
    return RecordsOfSale(p.sale, at, ReadSaleFiles(s, p.sale));
  }
  std::vector<std::string> CmpLines() const { return Lines(dir.Read("VRN.CMP")); }
  // "VRN.CMP" as the program writes the totals it read, before the sale changes them.
  std::vector<std::string> CmpLinesBefore() {
    CompanyTotals unchanged = s.cmp;
    WriteCompanyTotals(unchanged);
    return CmpLines();
  }
};

TEST(CompanyTotals, CashSaleChangesExactlyTheseLines) {
  Shop shop;
  FillStandardTicket(shop.p);
  const auto before = shop.CmpLinesBefore();
  RecordSale(shop.p);
  const std::map<int, std::string> expected = StandardCashSaleChanges();
  ExpectChanged(ChangedLines(before, shop.CmpLines()), expected);
  EXPECT_EQ(shop.p.t.TaxStateIndex, 0);
}

// Which daily payment line takes the total, and the state and GST lines.
struct PaymentCase {
  const char* payment;
  int line;  // 13 cash, 14 charge, 15 card
};

TEST(CompanyTotals, PaymentTypeStateTaxAndGst) {
  for (const PaymentCase& c : {PaymentCase{"1", 13}, PaymentCase{"2", 14}, PaymentCase{"3", 15}}) {
    SCOPED_TRACE(c.payment);
    ShopSettings set;
    set.StateTable = true;
    set.GstPercent = "7";
    Shop shop(set);
    FillStandardTicket(shop.p, c.payment);
    shop.p.t.TaxStateIndex = 2;  // WI
    EndItemEntry(shop.p);
    const auto before = shop.CmpLinesBefore();
    RecordSale(shop.p);
    const auto changed = ChangedLines(before, shop.CmpLines());
    for (int pay : {13, 14, 15}) EXPECT_EQ(changed.count(pay), pay == c.line ? 1u : 0u) << pay;
    EXPECT_EQ(changed.at(c.line), " 18.54");
    EXPECT_EQ(changed.at(412 + 3 + 2), " .98");  // state 2's tax collected
    EXPECT_EQ(changed.count(412 + 2), 0u);        // state 1 untouched
    EXPECT_EQ(changed.at(456), " 1.05");          // GST year to date
    // With GST the salesman's sale is the total less both taxes: 18.54 - .97565 - 1.0507.
    EXPECT_EQ(changed.at(318), " 16.51365 ");
    EXPECT_EQ(shop.p.t.TaxStateIndex, 0);
  }
}

TEST(CompanyTotals, DepartmentOutsideTheTableCountsOnlyAsCost) {
  Shop shop;
  shop.p.t.PaymentType = "1";
  shop.p.t.SalesmanNo = "1";
  AddLine(shop.p.t, {"300", "NAILS 1LB", "2", " 1.25", "N", " 2.5", " .8", " "});  // blank
  AddLine(shop.p.t, {"S", "ODD", "1", "1", "N", " 1", " .5", "["});                   // after "Z"
  AddLine(shop.p.t, {"S", "NO DEPT", "1", "1", "N", " 1", " 9", ""});                 // skipped
  EndItemEntry(shop.p);
  const auto before = shop.CmpLinesBefore();
  const auto changed = ChangedLines(before, Lines(shop.Planned().CompanyFile));
  for (const auto& [line, text] : changed) EXPECT_FALSE(line >= 24 && line <= 311) << line << text;
  EXPECT_EQ(changed.at(6), " 1.3");  // .8 + .5; the line without a department adds nothing
}

// The totals on file, not a copy in memory, are what each sale adds to and takes its number from:
// a sale whose journal was whole when it failed is finished before the next sale reads the files,
// and a copy in memory gone stale (another counter recorded since) loses nothing.
TEST(CompanyTotals, EachSaleAddsToTheTotalsOnFile) {
  Shop shop;
  FillStandardTicket(shop.p);
  const std::string cmp_before = shop.dir.Read("VRN.CMP");
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);  // "VRN.CMP" cannot be put in place
  EXPECT_THROW(RecordSale(shop.p), Failure);
  faults::Disarm();
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp_before);  // left in the journal
  shop.p.t = Ticket{};  // the next ticket
  FillStandardTicket(shop.p);
  TakeTicketNumber(shop.p);
  RecordSale(shop.p);
  CompanyTotals c = CompanyOnDisk();
  EXPECT_EQ(c.LastTicketNo, " 1002");
  EXPECT_EQ(c.CashDaily, " 34.98");
  shop.s.cmp.CashDaily = " 0";  // as a counter that last read the file before those sales
  shop.s.cmp.LastTicketNo = " 1000";
  shop.p.t = Ticket{};
  FillStandardTicket(shop.p);
  TakeTicketNumber(shop.p);
  RecordSale(shop.p);
  c = CompanyOnDisk();
  EXPECT_EQ(c.LastTicketNo, " 1003");
  EXPECT_EQ(c.CashDaily, " 52.47");
}

// Inventory: quantities and the four sold counters of each stocked line.
TEST(Inventory, QuantitiesAndSoldCounters) {
  Shop shop;
  FillStandardTicket(shop.p);
  AddLine(shop.p.t, {"100", "WIDGET BLUE", "3", " 10", "Y", " 30", " 4.5", "A"});  // same item again
  AddLine(shop.p.t, {"999", "GONE", "1", "1", "N", " 1", "", "A"});                // not in the index
  EndItemEntry(shop.p);
  const std::string before = shop.dir.Read("VRN.DAT");
  int bells = shop.s.scr.Bells();
  RecordSale(shop.p);
  EXPECT_EQ(shop.Text(10, 32, 18), "UPDATING INVENTORY");
  EXPECT_EQ(shop.s.scr.Bells(), bells + 1);
  EXPECT_EQ(shop.fakes.printer.bytes,
            "WHILE STORING INVENTORY, ITEM 999                  WAS NOT FOUND\r\n");

  std::string expected = before;
  auto put = [&](int rec, int offset, const std::string& text) {
    expected.replace(size_t(rec - 1) * 240 + size_t(offset), 10, FieldText(text, 10));
  };
  // Item 100 (record 1): 10 on hand, 2 and 3 sold.
  put(1, 50, " 5");
  for (int off : {134, 144, 154, 184}) put(1, off, " 5");
  // Item 200 (record 3): one returned, so one more on hand and the counters fall.
  put(3, 50, " 2");
  for (int off : {134, 144, 154, 184}) put(3, off, "-1");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), expected);
}

TEST(Inventory, SpecialItemsOnlyChangeNothingButShowTheMessage) {
  Shop shop;
  shop.p.t.PaymentType = "1";
  AddLine(shop.p.t, {"S", "GIFT WRAP", "1", "1.5", "N", " 1.5", "", "Z"});
  EndItemEntry(shop.p);
  const std::string before = shop.dir.Read("VRN.DAT");
  RecordSale(shop.p);
  EXPECT_EQ(shop.Text(10, 32, 18), "UPDATING INVENTORY");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), before);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

// Clients: the chosen client's purchases grow; a typed client is appended.
TEST(Client, ChosenClientPurchasesGrow) {
  Shop shop;
  FillStandardTicket(shop.p);  // client record 1, total 17.49
  const std::string before = shop.dir.Read("VRN.CLI");
  RecordSale(shop.p);
  std::string expected = before;
  expected.replace(103, 10, FieldText(" 117.49", 10));
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), expected);
  EXPECT_EQ(shop.p.t.ClientRecordNo, 0);
}

TEST(Client, NewClientAppendedWithBlanksFromOffset113) {
  Shop shop;
  FillStandardTicket(shop.p);
  shop.p.t.ClientRecordNo = 0;
  shop.p.t.ClientName = "NEW CUSTOMER";
  shop.p.t.ClientAddress = "5 RIVER RD";
  shop.p.t.ClientCityStZip = "ALTON IL 62002";
  shop.p.t.ClientPhone = "(618)555-0199";
  EndItemEntry(shop.p);
  const std::string before = shop.dir.Read("VRN.CLI");
  RecordSale(shop.p);
  const std::string record = FieldText("NEW CUSTOMER", 30) + FieldText("5 RIVER RD", 30) +
                             FieldText("ALTON IL 62002", 30) + "(618)555-0199" + FieldText(" 17.49", 10) +
                             std::string(47, ' ');
  ASSERT_EQ(record.size(), 160u);
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), before + record);
}

TEST(Client, NoClientNameLeavesTheFileAlone) {
  Shop shop;
  FillStandardTicket(shop.p);
  shop.p.t.ClientName = "";
  shop.p.t.ClientRecordNo = 0;
  EndItemEntry(shop.p);
  const std::string before = shop.dir.Read("VRN.CLI");
  RecordSale(shop.p);
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), before);
}

// A client name of blanks is a name all the same: nothing of the sale may be lost for it.
TEST(Client, NameOfBlanksIsStillAClient) {
  {
    SCOPED_TRACE("chosen record without a name gets the purchases");
    Shop shop;
    ClientRecord nameless;
    nameless.ClientAddress = "3 POND LN";
    nameless.ClientPurchasesYTD = " 5";
    shop.WriteClients({nameless});
    FillStandardTicket(shop.p);  // total 17.49
    shop.p.t.ClientRecordNo = 1;
    shop.p.t.ClientName = std::string(30, ' ');  // the record's own field, as the header takes it
    EndItemEntry(shop.p);
    RecordSale(shop.p);
    EXPECT_EQ(shop.dir.Read("VRN.CLI").substr(103, 10), FieldText(" 22.49", 10));
  }
  {
    SCOPED_TRACE("typed name of blanks keeps its address");
    Shop shop;
    FillStandardTicket(shop.p);
    shop.p.t.ClientRecordNo = 0;
    shop.p.t.ClientName = " ";
    shop.p.t.ClientAddress = "5 RIVER RD";
    EndItemEntry(shop.p);
    const std::string before = shop.dir.Read("VRN.CLI");
    RecordSale(shop.p);
    const std::string after = shop.dir.Read("VRN.CLI");
    ASSERT_EQ(after.size(), before.size() + 160);
    EXPECT_EQ(after.substr(before.size(), 40), std::string(30, ' ') + "5 RIVER RD");
  }
}

// Ledger link: the record of the payment type and the tax and sales records.
struct LedgerCase {
  const char* payment;
  int total_record;  // 4 cash, 3 charge, 5 card
};

TEST(Ledger, RecordsOfASale) {
  for (const LedgerCase& c : {LedgerCase{"1", 4}, LedgerCase{"2", 3}, LedgerCase{"3", 5}}) {
    SCOPED_TRACE(c.payment);
    ShopSettings set;
    set.GstPercent = "7";
    Shop shop(set);
    LedgerDir ledger(shop.dir, true);
    // The ledger program's file with its own tags and running amounts.
    std::string file;
    for (int n = 1; n <= 43; ++n) file += FieldText("TAG" + std::to_string(n), 10) + FieldText(" 100", 10);
    ledger.Write(file);
    FillStandardTicket(shop.p, c.payment);
    RecordSale(shop.p);
    std::map<int, std::string> expected = {
        {1, " 100.98"}, {2, " 115.01"}, {6, " 101.5"}, {43, " 101.05"}, {c.total_record, " 118.54"}};
    const std::string after = ReadPath(shop.dir.path() + "/LEDGER/VRNLED.DAT");
    ASSERT_EQ(after.size(), file.size());
    for (int n = 1; n <= 43; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(after.substr(size_t(n - 1) * 20, 10), FieldText("TAG" + std::to_string(n), 10));
      const std::string want = expected.count(n) ? expected[n] : " 100";
      EXPECT_EQ(ledger.Amount(n), FieldText(want, 10));
    }
  }
}

TEST(Ledger, GstRecordAccumulatesAndANewFileIsMadeInAnExistingFolder) {
  ShopSettings set;
  set.GstPercent = "7";
  Shop shop(set);
  LedgerDir ledger(shop.dir, true);
  for (int sale = 0; sale < 2; ++sale) {
    shop.p.t = Ticket{};
    FillStandardTicket(shop.p, "3");
    RecordSale(shop.p);
  }
  EXPECT_EQ(ledger.Amount(43), FieldText(" 2.1", 10));  // 1.05 twice, not only the last sale
  EXPECT_EQ(ledger.Amount(5), FieldText(" 37.08", 10));
  EXPECT_EQ(ledger.Amount(4), FieldText("", 10));  // blank records fill the gaps
  EXPECT_EQ(ledger.Amount(7), FieldText("", 10));
}

TEST(Ledger, NoLedgerFolderMeansNoUpdateAndNoError) {
  Shop shop;
  LedgerDir ledger(shop.dir, false);
  FillStandardTicket(shop.p);
  EXPECT_NO_THROW(RecordSale(shop.p));
  EXPECT_FALSE(ledger.Exists());
  EXPECT_EQ(shop.s.files.LedgerMissing, 0);
}

// The records a sale writes are a value worked out from the sale and the records as read, with
// no file in reach: a journal can hold them whole before the first byte is written.
TEST(SaleRecords, WorkedOutFromTheSaleAndTheRecordsAlone) {
  Shop shop;
  FillStandardTicket(shop.p);  // widgets (record 1), gift wrap, a gadget returned (record 3)
  shop.p.t.ClientRecordNo = 0;
  shop.p.t.ClientName = "NEW CUSTOMER";
  AddLine(shop.p.t, {"100", "WIDGET BLUE", "3", " 10", "Y", " 30", " 4.5", "A"});  // same item again
  AddLine(shop.p.t, {"999", "GONE", "1", "1", "N", " 1", "", "A"});                // not in the index
  EndItemEntry(shop.p);
  auto item = [](const char* stock, bool found, int64_t rec, const char* on_hand) {
    ItemOnFile i;
    i.StockNo = FieldText(stock, 20);
    i.Found = found;
    i.RecNo = rec;
    i.Record.QtyOnHand = on_hand;
    return i;
  };
  SaleFiles before;
  // The second line of item 100 is read as the file held it before the sale, like the first.
  before.Items = {item("100", true, 1, " 10"), item("200", true, 3, " 1"), item("100", true, 1, " 10"),
                  item("999", false, 0, "")};
  before.ClientCount = 5;
  before.LedgerPresent = true;
  for (int64_t n : LedgerRecordsOfSale(shop.p.sale)) {
    LedgerLinkRecord r;
    r.LedgerTag = "TAG";
    r.LedgerAmount = " 100";
    before.Ledger.emplace_back(n, r);
  }
  const SaleContext at{shop.s.cmp, "03-15-2024", "14:30:05", "PAID IN FULL", ""};
  const SaleRecords r = RecordsOfSale(shop.p.sale, at, before);

  EXPECT_EQ(r.History.substr(0, 81), std::string(79, '=') + "\r\n");
  EXPECT_EQ(r.Company.LastTicketNo, " 1001");
  EXPECT_EQ(r.CompanyFile, CompanyTotalsText(r.Company));
  EXPECT_EQ(shop.s.cmp.LastTicketNo, " 1000");  // the totals in memory are not touched
  // Item 100 twice: the second line starts from what the first wrote (10 - 2 - 3).
  ASSERT_EQ(r.Items.size(), 4u);
  EXPECT_EQ(r.Items[0].Record.QtyOnHand, " 8");
  EXPECT_EQ(r.Items[1].Record.QtyOnHand, " 2");
  EXPECT_EQ(r.Items[2].Record.QtyOnHand, " 5");
  EXPECT_EQ(r.Items[2].Record.SoldYTD, " 5");
  EXPECT_FALSE(r.Items[3].Found);
  EXPECT_EQ(r.Items[3].StockNo, FieldText("999", 20));
  // A new client goes after the last record.
  EXPECT_TRUE(r.ClientWritten);
  EXPECT_EQ(r.ClientRecNo, 6);
  EXPECT_EQ(r.Client.ClientName, "NEW CUSTOMER");
  // The sale's total: subtotal 47.51 and 6.5 % of the taxable 45.01.
  EXPECT_EQ(r.Client.ClientPurchasesYTD, " 50.44");
  // Ledger: in writing order, the tags kept.
  std::vector<int64_t> order;
  for (const auto& [n, rec] : r.Ledger) {
    order.push_back(n);
    EXPECT_EQ(rec.LedgerTag, "TAG");
  }
  EXPECT_EQ(order, (std::vector<int64_t>{1, 43, 2, 4, 6}));
  EXPECT_EQ(r.Ledger[4].second.LedgerAmount, " 102.5");  // non-taxable: gift wrap and the gone item
}

// Everything the sale reads is read before anything is written: a file that fails while it is
// read leaves the history, the company totals, the inventory and the clients as they were.
TEST(SaleRecords, AFailureWhileReadingWritesNothing) {
  Shop shop;
  LedgerDir ledger(shop.dir, true);
  FillStandardTicket(shop.p);
  const std::string cmp = shop.dir.Read("VRN.CMP"), dat = shop.dir.Read("VRN.DAT"),
                    cli = shop.dir.Read("VRN.CLI");
  faults::Arm(FileOp::kRead, 1, FailureKind::kDeviceIo);
  EXPECT_THROW(RecordSale(shop.p), Failure);
  faults::Disarm();
  EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/VRN.HST"));
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp);
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), dat);
  EXPECT_EQ(shop.dir.Read("VRN.CLI"), cli);
  EXPECT_EQ(shop.s.cmp.LastTicketNo, " 1000");
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

// Lines of half a cent, each printed as .13: the taxable and non-taxable sales of "VRN.CMP", ledger
// records 2 and 6 and the departments (one line each, rounded as filed) all hold the sum of the
// line amounts as printed, .26 each. Rounding the split once per ticket filed .25 against
// departments summing to .52.
TEST(SaleRecords, TaxableSplitIsTheSumOfThePrintedLines) {
  Shop shop;
  LedgerDir ledger(shop.dir, true);
  shop.p.t.PaymentType = "1";
  shop.p.t.SalesmanNo = "1";
  AddLine(shop.p.t, {"S", "TAPE", ".5", ".25", "Y", " .125", "", "A"});
  AddLine(shop.p.t, {"S", "TAPE", ".5", ".25", "Y", " .125", "", "B"});
  AddLine(shop.p.t, {"S", "CARD", ".5", ".25", "N", " .125", "", "C"});
  AddLine(shop.p.t, {"S", "CARD", ".5", ".25", "N", " .125", "", "D"});
  EndItemEntry(shop.p);
  double printed_taxable = 0, printed_non_taxable = 0;
  std::map<char, double> printed_dept;
  for (const TicketLine& l : shop.p.sale.Lines) {
    const double amount = NumValue(PrintedLine(l, kPrinted80Columns).substr(66, 10));
    EXPECT_EQ(amount, .13);
    (l.LineTaxFlag == "Y" ? printed_taxable : printed_non_taxable) += amount;
    printed_dept[l.LineDept[0]] += amount;
  }
  RecordSale(shop.p);
  const auto cmp = shop.CmpLines();
  for (int line : {16, 18, 20, 22}) EXPECT_EQ(cmp[size_t(line - 1)], RoundCents(printed_taxable)) << line;
  for (int line : {17, 19, 21, 23}) EXPECT_EQ(cmp[size_t(line - 1)], RoundCents(printed_non_taxable)) << line;
  EXPECT_EQ(ledger.Amount(2), FieldText(RoundCents(printed_taxable), 10));
  EXPECT_EQ(ledger.Amount(6), FieldText(RoundCents(printed_non_taxable), 10));
  for (const auto& [dept, amount] : printed_dept)
    EXPECT_EQ(cmp[size_t(DeptLine(dept, 0) - 1)], RoundCents(amount)) << dept;
  EXPECT_EQ(RoundCents(printed_taxable), " .26");
}

}  // namespace
}  // namespace vrn::ticket::testing
