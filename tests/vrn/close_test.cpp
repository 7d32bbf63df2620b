// The period closes: each clears exactly the lines of "VRN.CMP" and the counters of "VRN.DAT"
// (and for the year the purchases of "VRN.CLI") of its period, after printing the report of
// what it clears; every other byte stays. A printer that fails stops the close before it clears.
#include <filesystem>
#include <set>

#include "tests/support/company_file.h"
#include "tests/support/receipt_reader.h"
#include "shop_fixture.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::shop::testing {
namespace {

class CloseTest : public ShopTest {
 protected:
  // The day's sales 1234.50, 1000 of them cash, department B 200 at a cost of 150.25.
  void WriteDayOfSales() {
    CompanyTotals t;
    ReadCompanyTotals(t);
    t.SalesDaily = "1234.5";
    t.CashDaily = "1000";
    t.DeptTotals[1].SalesDaily = "200";  // department B
    t.DeptTotals[1].CogsDaily = "150.25";
    WriteCompanyTotals(t);
  }

  // A shop after some trading: every money line, salesman and tax state holds its own value
  // above zero, and every item and client has its own sold counters and purchases.
  void SetUp() override {
    ASSERT_EQ(Run({"init", "--state", "IL=6.25", "--state", "IN=7", "--gst", "5"}).code, 0);
    Write("in.csv",
          "stock_no,description,dept,sold_dtd,sold_wtd,sold_mtd,sold_ytd\r\n"
          "A-1,ONE,A,1,2,3,4\r\nB-2,TWO,B,5,6,7,8\r\nC-3,THREE,C,9,10,11,12\r\n");
    ASSERT_EQ(Run({"import-items", "in.csv"}).code, 0);
    Write("in.csv", "name,purchases_ytd\r\nONE,10.5\r\nTWO,20.25\r\n");
    ASSERT_EQ(Run({"import-clients", "in.csv"}).code, 0);
    CompanyTotals t;
    ReadCompanyTotals(t);
    double v = 1;
    auto next = [&v] { return RoundCents(v += 1.01); };
    for (std::string* m : {&t.CogsTotal, &t.LastTicketNo, &t.SalesTaxYTD, &t.SalesWTD, &t.SalesMTD,
                           &t.SalesYTD, &t.SalesDaily, &t.CashDaily, &t.ChargeDaily, &t.CardDaily,
                           &t.TaxableDaily, &t.NonTaxableDaily, &t.TaxableWTD, &t.NonTaxableWTD,
                           &t.TaxableMTD, &t.NonTaxableMTD, &t.TaxableYTD, &t.NonTaxableYTD, &t.GstYTD})
      *m = next();
    for (auto& d : t.DeptTotals)
      for (std::string* m : {&d.SalesDaily, &d.CogsDaily, &d.SalesWTD, &d.CogsWTD, &d.SalesMTD,
                             &d.CogsMTD, &d.SalesYTD, &d.CogsYTD})
        *m = next();
    for (int n = 1; n <= 100; ++n) t.Salesman(n) = float(n) * 10.5f;
    for (auto& st : t.TaxStates) st.TaxStateTaxYTD = next();
    WriteCompanyTotals(t);
  }

  // The 456 line numbers that a close must set to zero, and the record fields.
  static std::set<int> DeptLines(int first_offset) {
    std::set<int> out;
    for (int d = 0; d < 36; ++d) {
      out.insert(24 + d * 8 + first_offset);
      out.insert(24 + d * 8 + first_offset + 1);
    }
    return out;
  }
};

struct CloseCase {
  const char* command;
  std::set<int> lines;        // lines of VRN.CMP it zeroes (department lines added below)
  int dept_offset;            // first of the period's two department lines, 0 to 6
  bool salesmen;              // lines 312 to 411
  bool tax_states;            // lines 414, 417, ..., 447
  size_t counter_offset;      // the sold counter in the inventory record
  bool clients;               // ClientPurchasesYTD
  const char* report_line;    // a line the closing report prints
};

const CloseCase kCloses[] = {
    {"close-day", {12, 13, 14, 15, 16, 17}, 0, false, false, 184, false, "DAY CLOSING REPORT"},
    {"close-week", {9, 18, 19}, 2, false, false, 134, false, "WEEK CLOSING REPORT"},
    {"close-month", {10, 20, 21}, 4, true, false, 144, false, "SALES BY SALESMAN"},
    // The year: sales, taxable, non-taxable, sales tax, cost of goods sold and GST.
    {"close-year", {11, 22, 23, 8, 6, 456}, 6, false, true, 154, true, "SALES TAX BY STATE:"},
};

TEST_F(CloseTest, EachCloseClearsExactlyItsPeriod) {
  const std::vector<std::string> cmp = Lines("VRN.CMP");
  const std::string dat = Read("VRN.DAT"), cli = Read("VRN.CLI"), ism = Read("VRN.ISM");
  const std::string clr = Read("VRN.CLR"), tkt = Read("VRN.TKT");
  for (const auto& c : kCloses) {
    Write("VRN.CMP", [&] {
      std::string s;
      for (const auto& l : cmp) s += l + "\r\n";
      return s;
    }());
    Write("VRN.DAT", dat);
    Write("VRN.CLI", cli);
    dev.printer.bytes.clear();

    CommandRun r = Run({c.command});
    ASSERT_EQ(r.code, 0) << c.command << ": " << r.err;

    std::set<int> zeroed = c.lines;
    for (int n : DeptLines(c.dept_offset)) zeroed.insert(n);
    if (c.salesmen)
      for (int n = 312; n <= 411; ++n) zeroed.insert(n);
    if (c.tax_states)
      for (int n = 414; n <= 447; n += 3) zeroed.insert(n);
    std::vector<std::string> after = Lines("VRN.CMP");
    ASSERT_EQ(after.size(), 456u) << c.command;
    for (int n = 1; n <= 456; ++n) {
      const std::string& was = cmp[size_t(n - 1)];
      const std::string& now = after[size_t(n - 1)];
      if (zeroed.count(n)) {
        EXPECT_NE(NumValue(was), 0) << c.command << " line " << n << " held nothing to clear";
        EXPECT_EQ(now, n >= 312 && n <= 411 ? " 0 " : " 0") << c.command << " line " << n;
      } else {
        EXPECT_EQ(now, was) << c.command << " line " << n;
      }
    }

    // VRN.DAT: only the period's counter of each record, now " 0" and blanks.
    std::string now_dat = Read("VRN.DAT");
    ASSERT_EQ(now_dat.size(), dat.size());
    for (size_t rec = 0; rec * 240 < dat.size(); ++rec) {
      for (size_t b = 0; b < 240; ++b) {
        size_t at = rec * 240 + b;
        bool in_counter = b >= c.counter_offset && b < c.counter_offset + 10;
        if (in_counter)
          EXPECT_EQ(now_dat[at], (" 0        ")[b - c.counter_offset]) << c.command << " record " << rec + 1;
        else
          EXPECT_EQ(now_dat[at], dat[at]) << c.command << " record " << rec + 1 << " byte " << b;
      }
      EXPECT_NE(NumValue(dat.substr(rec * 240 + c.counter_offset, 10)), 0);
    }
    std::string now_cli = Read("VRN.CLI");
    ASSERT_EQ(now_cli.size(), cli.size());
    for (size_t at = 0; at < cli.size(); at += 160) {
      // Only ClientPurchasesYTD (offset 103, 10 bytes), and only by the year's close.
      EXPECT_EQ(now_cli.substr(at, 103), cli.substr(at, 103)) << c.command;
      EXPECT_EQ(now_cli.substr(at + 113, 47), cli.substr(at + 113, 47)) << c.command;
      EXPECT_EQ(now_cli.substr(at + 103, 10), c.clients ? " 0        " : cli.substr(at + 103, 10))
          << c.command;
    }
    EXPECT_EQ(Read("VRN.ISM"), ism);
    EXPECT_EQ(Read("VRN.CLR"), clr);
    EXPECT_EQ(Read("VRN.TKT"), tkt);
    EXPECT_TRUE(LeftoverTemps().empty());

    // The report of what was cleared, CR LF lines, ended by a form feed line.
    const std::string& p = dev.printer.bytes;
    EXPECT_NE(p.find(c.report_line), std::string::npos) << c.command << ":\n" << p;
    EXPECT_EQ(p.substr(p.size() - 3), "\x0c\r\n");
    EXPECT_EQ(p.find('\n'), p.find("\r\n") + 1);
  }
}

// A deleted item or client (its record blanked) stays blank through every close: a " 0" written
// into it made the export a row such as ",,0,0,..." that no import takes back.
TEST_F(CloseTest, ADeletedRecordStaysBlank) {
  ASSERT_EQ(Run({"item-delete", "B-2"}).code, 0);
  ASSERT_EQ(Run({"client-delete", "1"}).code, 0);
  for (const auto& c : kCloses) {
    ASSERT_EQ(Run({c.command}).code, 0) << c.command;
    EXPECT_EQ(Read("VRN.DAT").substr(240, 240), std::string(240, ' ')) << c.command;
    EXPECT_EQ(Read("VRN.CLI").substr(0, 160), std::string(160, ' ')) << c.command;
    // The records beside them are cleared as before.
    EXPECT_EQ(Read("VRN.DAT").substr(c.counter_offset, 10), " 0        ") << c.command;
  }
  ASSERT_EQ(Run({"export-items", "items.csv"}).code, 0);
  EXPECT_NE(Read("items.csv").find("\r\n,,,,,,,,,,,,,,,,,\r\n"), std::string::npos) << Read("items.csv");
}

TEST_F(CloseTest, TheReportShowsTheValuesBeingCleared) {
  WriteDayOfSales();
  ASSERT_EQ(Run({"close-day"}).code, 0);
  const std::string& p = dev.printer.bytes;
  EXPECT_NE(p.find("DAY CLOSING REPORT     03-15-2024   14:30:05\r\n"), std::string::npos) << p;
  // Label at column 1, value from column 40 through the template "###,###.##".
  EXPECT_NE(p.find("\r\nDAILY SALES (incl tax): " + std::string(15, ' ') + "  1,234.50\r\n"),
            std::string::npos) << p;
  EXPECT_NE(p.find("\r\nDAILY CASH SALES (incl tax): " + std::string(10, ' ') + "  1,000.00\r\n"),
            std::string::npos) << p;
  EXPECT_NE(p.find("B        200.00      150.25       49.75\r\n"), std::string::npos) << p;
  // Items A-1, B-2 and C-3 sold 1, 5 and 9 today.
  EXPECT_NE(p.find("\r\nQUANTITY SOLD TODAY: " + std::string(18, ' ') + "     15.00\r\n"),
            std::string::npos) << p;
}

TEST_F(CloseTest, APrinterThatFailsClearsNothing) {
  const std::string cmp = Read("VRN.CMP"), dat = Read("VRN.DAT"), cli = Read("VRN.CLI");
  dev.printer.fail_on_write = 3;
  CommandRun r = Run({"close-year"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("nothing was cleared"), std::string::npos) << r.err;
  EXPECT_EQ(Read("VRN.CMP"), cmp);
  EXPECT_EQ(Read("VRN.DAT"), dat);
  EXPECT_EQ(Read("VRN.CLI"), cli);
}

// A disk that fills while the close puts its files in place: the close fails with the kind in
// words, and its changes wait in the journal for the next command, which finishes them.
TEST_F(CloseTest, AFailureWhilePuttingFilesInPlaceIsFinishedByTheNextCommand) {
  const std::string cmp = Read("VRN.CMP"), dat = Read("VRN.DAT"), cli = Read("VRN.CLI");
  faults::Arm(FileOp::kRename, 1, FailureKind::kDiskFull);
  CommandRun r = Run({"close-year"});
  faults::Disarm();
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("VRN close-year: the disk is full"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("make room on the disk"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("kept in VRN.JNL"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error "), std::string::npos) << r.err;
  EXPECT_EQ(Read("VRN.CMP"), cmp);
  CommandRun next = Run({"settings"});
  EXPECT_EQ(next.code, 0);
  EXPECT_NE(next.err.find("REPAIRED: INTERRUPTED CLOSE OF THE YEAR NOW STORED IN FULL."),
            std::string::npos)
      << next.err;
  EXPECT_NE(Read("VRN.CMP"), cmp);
  EXPECT_NE(Read("VRN.DAT"), dat);
  EXPECT_NE(Read("VRN.CLI"), cli);
  EXPECT_FALSE(std::filesystem::exists("VRN.JNL"));
  EXPECT_TRUE(LeftoverTemps().empty());
}


// Ticket format 3: the day's report prints as a receipt at the counter (every line within the
// width, every figure on it); the week's and the other closes stay lists, and with a printer of
// their own (VRN_LIST_PRINTER) go there, the day's still to the counter.
TEST_F(CloseTest, TheDayClosePrintsAsAReceiptAndTheOthersGoToTheListPrinter) {
  WriteDayOfSales();
  ASSERT_EQ(Run({"settings", "--ticket-format", "3", "--receipt-width", "32"}).code, 0);
  dev.own_list_printer = true;
  ASSERT_EQ(Run({"close-day"}).code, 0);
  const auto r = vrn::testing::ReadReceiptStream(dev.printer.bytes);
  EXPECT_EQ(r.commands, (std::vector<std::string>{"ESC @", "ESC t 0", "GS V 66 0"}));
  EXPECT_EQ(r.tail, "");
  std::string all;
  for (const auto& l : r.lines) {
    EXPECT_LE(l.text.size(), 32u) << l.text;
    all += l.text + "\n";
  }
  EXPECT_EQ(all.find("DAY CLOSING REPORT    03-15-2024\n" + std::string(24, ' ') + "14:30:05\n"), 0u) << all;
  // A label and its figure on one line when they fit (with a blank between them); otherwise the
  // figure right-aligned on the next line.
  EXPECT_NE(all.find("\nDAILY SALES (incl tax): 1,234.50\n"), std::string::npos) << all;
  EXPECT_NE(all.find("DAILY CASH SALES (incl tax):\n" + std::string(24, ' ') + "1,000.00\n"), std::string::npos) << all;
  EXPECT_NE(all.find("B        200.00      150.25\n" + std::string(27, ' ') + "49.75\n"), std::string::npos) << all;
  EXPECT_NE(all.find("15.00\n"), std::string::npos) << all;  // quantity sold today
  EXPECT_EQ(dev.list_printer.bytes, "");

  ASSERT_EQ(Run({"close-week"}).code, 0);
  EXPECT_NE(dev.list_printer.bytes.find("WEEK CLOSING REPORT     03-15-2024   14:30:05\r\n"), std::string::npos);
  EXPECT_EQ(dev.list_printer.bytes.substr(dev.list_printer.bytes.size() - 3), "\x0c\r\n");
  EXPECT_EQ(dev.printer.bytes.find("WEEK"), std::string::npos);
}

}  // namespace
}  // namespace vrn::shop::testing
