// Payment entry: finding the layaway by number value, the amount due, the paid-off rule, the due
// date question, what is stored, the printed payment record, the daily cash total and the ledger
// link, and the printer failing after the payment is stored.
#include "fixture.h"
#include <optional>

#include "numtext/numtext.h"
#include "tests/support/receipt_reader.h"

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

// Layaway 1001 as the ticket program registered it, with an opening entry of 100 and one earlier
// payment of 40 stored by the layaway program (typed digits, no leading blank).
void Shop100Less40(LayawayShop& shop) {
  shop.WriteClients({Layaway(" 1001")});
  shop.WriteEntries({{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}});
}

TEST(Payment, PayingOffShowsTheDueAmountAndStoresWithoutADateQuestion) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.Type({"E", "1001", kEnter, "60", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());

  const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:      60.00");
  EXPECT_EQ(asked->Text(8, 25, 30), Pad("JOHN SMITH", 30));  // whole field, centred
  EXPECT_EQ(asked->Text(11, 34, 13), "(217)555-0199");
  EXPECT_EQ(asked->Text(2, 34, 13), "ENTER LAYAWAY");
  EXPECT_EQ(shop.display.ShownWith("Enter next due date"), nullptr);

  ASSERT_EQ(shop.Entries().size(), 3u);
  EXPECT_EQ(shop.Entries()[2], (Entry{"1001", "-60", "03-15-2024"}));
  Client c = shop.Clients()[0];
  EXPECT_EQ(c.due, "XX-XX-XXXX");
  EXPECT_EQ(c.last, "03-15-2024");
  EXPECT_EQ(c.name, Pad("JOHN SMITH", 30));  // the rest written back as read
  EXPECT_EQ(shop.s.scr.Bells(), 0);
}

// Another program's payment stored while the amount was being typed counts when this one is
// stored: the layaway it pays off is paid off (no due date kept), as the two payments made one
// after the other would leave it.
TEST(Payment, PaidOffByAPaymentStoredMeanwhile) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.display.on_key = [&](const Screen&, const std::string& next) {
    if (next == "3" && shop.Entries().size() == 2)  // as the amount's first digit is typed
      shop.WriteEntries({{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}, {"1001", "-25", "03-15-2024"}});
  };
  shop.Type({"E", "1001", kEnter, "35", kEnter, "04152024", "Q"});
  ASSERT_TRUE(shop.Run());
  ASSERT_EQ(shop.Entries().size(), 4u);
  EXPECT_EQ(shop.Entries()[3], (Entry{"1001", "-35", "03-15-2024"}));
  EXPECT_EQ(shop.Clients()[0].due, "XX-XX-XXXX");
}

// A layaway moved up its file by another program's deletion while the amount was typed: the
// payment record prints the layaway paid, found again by its number (it printed the record at
// the place the layaway was shown at).
TEST(Payment, TheRecordPrintsTheLayawayMovedMeanwhile) {
  LayawayShop shop;
  shop.WriteClients({Layaway(" 1000", "MARY JONES"), Layaway(" 1001")});
  shop.WriteEntries({{" 1000", " 50", "03-01-2024"}, {" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}});
  shop.display.on_key = [&](const Screen&, const std::string& next) {
    if (next == "6" && shop.Clients().size() == 2) {  // layaway 1000 deleted elsewhere
      shop.WriteClients({Layaway(" 1001")});
      shop.WriteEntries({{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}});
    }
  };
  shop.Type({"E", "1001", kEnter, "60", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  ASSERT_EQ(shop.Clients().size(), 1u);
  EXPECT_EQ(shop.Clients()[0].due, "XX-XX-XXXX");
  const std::vector<std::string> printed = shop.Printed();
  ASSERT_GT(printed.size(), 14u);
  EXPECT_EQ(printed[10], "ORIGINAL TICKET #:  1001     ");
  EXPECT_EQ(printed[14], Pad("JOHN SMITH", 30));
}

TEST(Payment, PrintsThePaymentRecordLineByLine) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.Type({"E", "1001", kEnter, "60", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const std::vector<std::string> expect = {
      "", "", "", "",
      "ACME HARDWARE   1 MARKET SQUARE",
      "SPRINGFIELD IL 62701   (217)555-0000",
      "",
      "LAYAWAY PAYMENT RECORD          03-15-2024   14:30:05",
      "", "",
      "ORIGINAL TICKET #:  1001     ",
      "SALESMAN: 1 ",
      "ORIGINAL DATE/TIME: 03-01-2024   10:15:00",
      "",
      Pad("JOHN SMITH", 30), Pad("12 ELM ST", 30), Pad("SPRINGFIELD IL 62701", 30), "(217)555-0199",
      "", "",
      "ORIGINAL TICKET AMOUNT:     100.00",
      "PAYMENT:        -40.00    03-08-2024",
      "PAYMENT:        -60.00    03-15-2024",
      "AMOUNT DUE:       0.00",
      "\f",
  };
  EXPECT_EQ(shop.Printed(), expect);
  EXPECT_EQ(shop.fakes.printer.bytes.substr(shop.fakes.printer.bytes.size() - 3), "\f\r\n");
}

// What is left after the payment decides whether the next due date is asked. The keys of a
// date follow the amount; when no date is asked they fall on the menu and only ring the bell.
struct LeftCase {
  std::vector<Entry> entries;
  const char* paid;
  bool paid_off;
  const char* stored;  // EntryAmount of the payment
  const char* fault;
};
const LeftCase kLeft[] = {
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}}, "60", true, "-60", "exactly paid off"},
    // The payment is rounded to cents before anything uses it: 59.995 is 60.00 (it was stored
    // as -59.995 while the cash total took 60.00).
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}}, "59.995", true, "-60",
     "half a cent is a whole one: paid off"},
    // 59.994 is 59.99: one cent left, so the date is asked (it counted as paid off while the
    // payment record printed AMOUNT DUE: 0.01).
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}}, "59.994", false, "-59.99",
     "a payment cut to its cents leaves one cent"},
    // 12.345 is stored as -12.35 (it was -12.345, and the ledger moved 12.34 and 12.35).
    {{{" 1001", " 100", "03-01-2024"}}, "12.345", false, "-12.35", "stored rounded to cents"},
    // Double precision: 123456.77 against 123456.78 leaves a cent (7 digits stored -123456.8 and
    // called it paid off).
    {{{" 1001", " 123456.78", "03-01-2024"}}, "123456.77", false, "-123456.77",
     "every digit of a large payment kept"},
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}}, "59.99", false, "-59.99",
     "one cent left is not paid off (single precision makes it 0.0099983)"},
    {{{" 1001", " 10.01", "03-01-2024"}}, "10", false, "-10", "one cent left above the value"},
    {{{" 1001", " 12345.67", "03-01-2024"}}, "12345.66", false, "-12345.66", "one cent left of a large amount"},
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-40", "03-08-2024"}}, "75", true, "-75",
     "an overpayment counts as paid off"},
    {{{" 1001", " 100", "03-01-2024"}}, "0", false, " 0", "a payment of nothing leaves it open"},
};

// In ticket format 3 the payment record prints as a receipt of the shop's width: the receipt's
// commands around it, every line within the width, and every figure of the record on it.
TEST(Payment, PrintsThePaymentRecordAsAReceiptInFormat3) {
  for (const int width : {32, 42, 48}) {
    SCOPED_TRACE(width);
    LayawayShop shop;
    Shop100Less40(shop);
    std::string cmp = CompanyFile();
    const std::string format1 = "\r\n 1\r\n 0\r\n\r\n 0\r\n";  // lines 452 to 456
    ASSERT_EQ(cmp.compare(cmp.size() - format1.size(), format1.size(), format1), 0);
    cmp.replace(cmp.size() - format1.size(), format1.size(), "\r\n 3\r\n 0\r\n\r\n 0\r\n");
    shop.dir.Write("VRN.CMP", cmp);
    shop.dir.Write("VRN.RCP", std::to_string(width) + "\r\n");
    shop.Type({"E", "1001", kEnter, "60", kEnter, "Q"});
    ASSERT_TRUE(shop.Run());

    const vrn::testing::ReceiptStream r = vrn::testing::ReadReceiptStream(shop.fakes.printer.bytes);
    ASSERT_GE(r.commands.size(), 3u);
    EXPECT_EQ(r.commands[0], "ESC @");
    EXPECT_EQ(r.commands[1], "ESC t 0");
    EXPECT_EQ(r.commands.back(), "GS V 66 0");
    for (const std::string& c : r.commands) EXPECT_EQ(c.find("UNKNOWN"), std::string::npos) << c;
    std::string all;
    for (const auto& line : r.lines) {
      EXPECT_LE(int(line.text.size()) * (line.double_size ? 2 : 1), width) << line.text;
      all += line.text + "\n";
    }
    for (const char* figure : {"LAYAWAY PAYMENT RECORD", "1001", "JOHN SMITH", "12 ELM ST", "100.00",
                               "-40.00", "-60.00", "03-08-2024", "03-01-2024", "AMOUNT DUE:"})
      EXPECT_NE(all.find(figure), std::string::npos) << figure << "\n" << all;
    EXPECT_EQ(all.find("\f"), std::string::npos);  // no form feed on a receipt
  }
}

TEST(Payment, PaidOffBelowOneCentLeft) {
  for (const LeftCase& c : kLeft) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    shop.WriteClients({Layaway(" 1001")});
    shop.WriteEntries(c.entries);
    shop.Type({"E", "1001", kEnter, c.paid, kEnter, "04152024", "Q"});
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.Clients()[0].due, c.paid_off ? "XX-XX-XXXX" : "04-15-2024");
    EXPECT_EQ(shop.display.ShownWith("Enter next due date (MM-DD-YYYY)") != nullptr, !c.paid_off);
    ASSERT_EQ(shop.Entries().size(), c.entries.size() + 1);
    EXPECT_EQ(shop.Entries().back().amount, Pad(c.stored, 10));
  }
}

TEST(Payment, NumbersAreComparedByValue) {
  LayawayShop shop;
  shop.WriteClients({Layaway(" 77")});
  shop.WriteEntries({{" 77", " 100", "03-01-2024"},
                     {"77", "-10", "03-02-2024"},
                     {"0077", "-20", "03-03-2024"},
                     {"770", "-1000", "03-04-2024"},  // other layaways that only look alike
                     {"7", "-1000", "03-04-2024"}});
  shop.Type({"E", "0077", kEnter, "5", kEnter, "04152024", "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:      70.00");
  EXPECT_EQ(shop.Entries().back(), (Entry{"0077", "-5", "03-15-2024"}));  // as typed
  EXPECT_EQ(shop.Clients()[0].due, "04-15-2024");
  // The printed record lists the three entries of 77 and the new one.
  std::vector<std::string> p = shop.Printed();
  ASSERT_GE(p.size(), 6u);
  EXPECT_EQ(p[p.size() - 6], "ORIGINAL TICKET AMOUNT:     100.00");
  EXPECT_EQ(p[p.size() - 3], "PAYMENT:         -5.00    03-15-2024");
  EXPECT_EQ(p[p.size() - 2], "AMOUNT DUE:      65.00");
}

TEST(Payment, XAloneAsDueDateMeansNothingDueAndLeavesThePaymentsDueReport) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.Type({"E", "1001", kEnter, "10", kEnter, "X", kEnter,  //
             "P", "12312030", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.Clients()[0].due, "X         ");
  std::vector<std::string> p = shop.Printed();
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[p.size() - 3], "PAYMENTS DUE AS OF 12-31-2030");
  EXPECT_EQ(p[p.size() - 2], std::string(79, '-'));
  EXPECT_EQ(p.back(), "\f");
}

TEST(Payment, ShortDueDateIsRefusedWithTheBell) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.Type({"E", "1001", kEnter, "10", kEnter, "125", kEnter, "04152024", "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.s.scr.Bells(), 1);
  EXPECT_EQ(shop.Clients()[0].due, "04-15-2024");
  EXPECT_EQ(shop.Entries().size(), 3u);
}

TEST(Payment, NegativeAmountIsRefusedWithTheBellAndNothingChanges) {
  LayawayShop shop;
  Shop100Less40(shop);
  const std::string before = shop.dir.Read("LAYAWAY.DAT");
  shop.Type({"E", "1001", kEnter, "-5", kEnter, F(1), "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.s.scr.Bells(), 1);
  EXPECT_EQ(shop.display.ShownWith("Enter next due date"), nullptr) << "the amount is asked again";
  EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), before);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
  EXPECT_EQ(LineOf(shop.dir.Read("VRN.CMP"), 13), " 150.25");
}

// The keys that leave or step back, and what each leaves stored.
struct KeyCase {
  std::vector<std::string> keys;
  size_t entries;     // records of "LAYAWAY.DAT" afterwards
  const char* amount; // amount of the last entry
  int bells;
  const char* fault;
};
const KeyCase kKeyCases[] = {
    {Keys({"E", F(1), "Q"}), 2, "-40", 0, "F1 at the ticket number: menu"},
    {Keys({"E", kEnter, F(1), "Q"}), 2, "-40", 1, "Enter alone at the ticket number: bell"},
    {Keys({"E", F(3), F(1), "Q"}), 2, "-40", 1, "F3 at the ticket number: bell"},
    {Keys({"E", "999", kEnter, F(1), "Q"}), 2, "-40", 1, "unknown ticket: bell, asked again"},
    {Keys({"E", "0", kEnter, F(1), "Q"}), 2, "-40", 1, "0 names the free slot, never a layaway"},
    {Keys({"E", "1001", kEnter, F(1), "Q"}), 2, "-40", 0, "F1 at the amount: nothing stored"},
    {Keys({"E", "1001", kEnter, F(2), "1001", kEnter, "5", kEnter, "04152024", "Q"}), 3, "-5", 0,
     "F2 at the amount: the ticket number again"},
    {Keys({"E", "1001", kEnter, kEnter, F(6), "5", kEnter, "04152024", "Q"}), 3, "-5", 2,
     "Enter alone and F6 at the amount: bell"},
    {Keys({"E", "1001", kEnter, "10", kEnter, F(2), "20", kEnter, "04152024", "Q"}), 3, "-20", 0,
     "F2 at the due date: the amount again"},
    {Keys({"E", "1001", kEnter, "10", kEnter, F(1), "Q"}), 2, "-40", 0,
     "F1 at the due date: nothing stored"},
    {Keys({"E", "1001", kEnter, "10", kEnter, kEnter, F(4), "04152024", "Q"}), 3, "-10", 2,
     "Enter alone and F4 at the due date: bell"},
};

TEST(Payment, KeysAtEachQuestion) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    Shop100Less40(shop);
    shop.WriteClients({Layaway(""), Layaway(" 1001")});  // a free slot first
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.Run());
    ASSERT_EQ(shop.Entries().size(), c.entries);
    EXPECT_EQ(shop.Entries().back().amount, Pad(c.amount, 10));
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    EXPECT_EQ(shop.Clients()[0].due, Pad("04-01-2024", 10)) << "the free slot is never paid";
  }
}

// The daily cash total in memory takes a payment only once its journal is complete: a payment
// whose journal cannot be written (it was changed before the step, so the next step of the run
// would have filed a cash total holding a payment never stored) leaves it, and the file, as they
// were; the next payment, stored, takes it.
TEST(Payment, CashTotalInMemoryTakesOnlyAStoredPayment) {
  LayawayShop shop;
  Shop100Less40(shop);
  const std::string cash_before = LineOf(shop.dir.Read("VRN.CMP"), 13);
  shop.Type({"E", "1001", kEnter, "25.5", kEnter, "04152024", kEnter});  // failed; the error screen
  shop.Type({"E", "1001", kEnter, "10", kEnter, "04152024", "Q"});       // stored
  bool armed = false, failed = false;
  std::optional<double> cash_after_failure;
  shop.display.on_wait = [&](const Screen& scr) {
    if (scr.Dump().find("Dangerous error 61") != std::string::npos) failed = true;
    if (scr.RowText(2).find("ENTER LAYAWAY") == std::string::npos) return;
    if (!armed) faults::Arm(FileOp::kWrite, 1, FailureKind::kDiskFull);  // the journal's write
    armed = true;
    if (failed && !cash_after_failure) cash_after_failure = NumValue(shop.s.cmp.CashDaily);
  };
  ASSERT_TRUE(shop.Run());
  faults::Disarm();
  ASSERT_TRUE(cash_after_failure.has_value()) << "the payment failed and the next one was asked";
  EXPECT_EQ(*cash_after_failure, NumValue(cash_before)) << "the failed payment is not in memory";
  EXPECT_EQ(NumValue(LineOf(shop.dir.Read("VRN.CMP"), 13)), NumValue(cash_before) + 10);
  EXPECT_EQ(NumValue(shop.s.cmp.CashDaily), NumValue(cash_before) + 10);
  EXPECT_EQ(shop.Entries().size(), 3u);
}

TEST(Payment, CashTotalAndLedgerRecordsThreeAndFour) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.WriteLedger({{"TAXES", " 12.5"}, {"GST", " 3"}, {"CHARGE", " 500"}, {"CASH", " 80"}, {"OTHER", " 5"}});
  shop.Type({"E", "1001", kEnter, "25.5", kEnter, "04152024", "Q"});
  ASSERT_TRUE(shop.Run());
  const std::string cmp = shop.dir.Read("VRN.CMP");
  EXPECT_EQ(LineOf(cmp, 13), " 175.75");
  EXPECT_EQ(LineOf(cmp, 12), " 0") << "only the cash line changes";
  EXPECT_EQ(LineOf(cmp, 1), "ACME HARDWARE");
  const std::string expect = Pad("TAXES", 10) + Pad(" 12.5", 10) + Pad("GST", 10) + Pad(" 3", 10) +
                             Pad("CHARGE", 10) + Pad(" 474.5", 10) + Pad("CASH", 10) +
                             Pad(" 105.5", 10) + Pad("OTHER", 10) + Pad(" 5", 10);
  EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT"), expect);
}

// The entry, the cash total and both ledger records move by the same rounded amount, so the
// ledger still balances.
TEST(Payment, RoundedPaymentMovesEveryTotalAlike) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.WriteLedger({{"TAXES", " 0"}, {"GST", " 0"}, {"CHARGE", " 500"}, {"CASH", " 80"}});
  shop.Type({"E", "1001", kEnter, "12.345", kEnter, "04152024", "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.Entries().back().amount, Pad("-12.35", 10));
  EXPECT_EQ(LineOf(shop.dir.Read("VRN.CMP"), 13), " 162.6");
  EXPECT_EQ(shop.LedgerAmount(3), Pad(" 487.65", 10));
  EXPECT_EQ(shop.LedgerAmount(4), Pad(" 92.35", 10));
  EXPECT_EQ(shop.Printed()[shop.Printed().size() - 2], "AMOUNT DUE:      47.65");
}

// An amount that would make a stored figure overflow its field is refused with the bell and
// asked again; nothing is stored. "9999999999" was stored as -1E+10 and the ledger cut.
struct OverflowCase {
  const char* cash_daily;   // line 13 of "VRN.CMP"
  const char* cash_ledger;  // ledger record 4
  const char* paid;
  const char* fault;
};
const OverflowCase kOverflow[] = {
    {" 150.25", " 80", "9999999999", "the entry's amount would need 11 characters"},
    {" 9999999999999.99", " 80", "1", "the daily cash total would lose its cents"},
    {" 150.25", " 999999999", "1", "the ledger's cash record would need 11 characters"},
};

TEST(Payment, AmountThatOverflowsAFieldIsRefused) {
  for (const OverflowCase& c : kOverflow) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    Shop100Less40(shop);
    shop.dir.Write("VRN.CMP", CompanyFile(c.cash_daily));
    shop.WriteLedger({{"TAXES", " 0"}, {"GST", " 0"}, {"CHARGE", " 500"}, {"CASH", c.cash_ledger}});
    const std::string dat = shop.dir.Read("LAYAWAY.DAT"), cmp = shop.dir.Read("VRN.CMP"),
                      ledger = shop.dir.Read("LEDGER/VRNLED.DAT");
    shop.Type({"E", "1001", kEnter, c.paid});
    if (std::string(c.paid).size() < 10) shop.Type({kEnter});  // ten digits fill the field
    shop.Type({F(1), "Q"});
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.s.scr.Bells(), 1);
    EXPECT_EQ(shop.display.ShownWith("Enter next due date"), nullptr) << "the amount is asked again";
    EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), dat);
    EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp);
    EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT"), ledger);
    EXPECT_EQ(shop.fakes.printer.bytes, "");
  }
}

TEST(Payment, NoLedgerFileIsSilent) {
  for (bool dir_exists : {false, true}) {
    SCOPED_TRACE(dir_exists ? "ledger directory without the file" : "no ledger directory");
    LayawayShop shop;
    Shop100Less40(shop);
    if (dir_exists) {
      ASSERT_EQ(std::system(("mkdir -p '" + shop.ledger_dir + "'").c_str()), 0);
    }
    shop.Type({"E", "1001", kEnter, "25.5", kEnter, "04152024", "Q"});
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.display.ShownWith("Dangerous error"), nullptr);
    EXPECT_EQ(LineOf(shop.dir.Read("VRN.CMP"), 13), " 175.75");
    EXPECT_EQ(shop.Entries().size(), 3u);
    EXPECT_FALSE(shop.Exists("LEDGER/VRNLED.DAT")) << "the ledger file is never created here";
    EXPECT_EQ(shop.fakes.programs.main_starts, 1);
  }
}

TEST(Payment, PrinterFailureAfterStoringStillUpdatesCashTotalAndLedger) {
  LayawayShop shop;
  Shop100Less40(shop);
  shop.WriteLedger({{"A", " 0"}, {"B", " 0"}, {"CHARGE", " 500"}, {"CASH", " 80"}});
  shop.fakes.printer.fail_on_write = 1;
  shop.Type({"E", "1001", kEnter, "25.5", kEnter, "04152024", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* error = shop.display.ShownWith("Dangerous error");
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->RowText(1).substr(0, 29), "Dangerous error 25  in 3240 .");
  EXPECT_EQ(Trimmed(error->RowText(8)), "PRINTER NOT READY");  // not taken for a full disk
  EXPECT_EQ(shop.Entries().back(), (Entry{"1001", "-25.5", "03-15-2024"}));
  EXPECT_EQ(LineOf(shop.dir.Read("VRN.CMP"), 13), " 175.75");
  EXPECT_EQ(shop.LedgerAmount(3), Pad(" 474.5", 10));
  EXPECT_EQ(shop.LedgerAmount(4), Pad(" 105.5", 10));
  EXPECT_EQ(shop.fakes.programs.main_starts, 1) << "the menu follows the error screen";
}

TEST(Payment, LayawayWithoutEntriesTakesItsFirstPaymentAsTheTicketAmount) {
  LayawayShop shop;
  shop.WriteClients({Layaway(" 1001")});
  shop.Type({"E", "1001", kEnter, "5", kEnter, "Q"});  // amount due 0: paid off at once
  ASSERT_TRUE(shop.Run());
  std::vector<std::string> p = shop.Printed();
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[p.size() - 3], "ORIGINAL TICKET AMOUNT:      -5.00");
  EXPECT_EQ(p[p.size() - 2], "AMOUNT DUE:      -5.00");
}

}  // namespace
}  // namespace vrn::layaway::testing
