// The amount due of a layaway, one figure everywhere: what the payment entry and the deletion show,
// what the listings give as the amount remaining and the payment record as the amount due, and
// the payment that settles it (paid off, no date asked, left out of the payments-due report).
// Entries with a third decimal come from files of an older program or typed in by hand.
#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

// A figure right-aligned in the ten positions of "###,###.##".
std::string Money(const std::string& figure) { return std::string(10 - figure.size(), ' ') + figure; }

// The printed lines that begin with `head`.
std::vector<std::string> PrintedStarting(const LayawayShop& shop, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& line : shop.Printed())
    if (line.rfind(head, 0) == 0) out.push_back(line);
  return out;
}

// The last screen waited on at the amount of a payment.
const Screen* LastAmountQuestion(const LayawayShop& shop) {
  const Screen* last = nullptr;
  for (const Screen& scr : shop.display.shown)
    if (scr.RowText(15).find("Enter amount paid: ") != std::string::npos) last = &scr;
  return last;
}

// Whether the payments-due report (the last thing printed) lists layaway 1001.
bool DueReportLists1001(const LayawayShop& shop) {
  std::vector<std::string> p = shop.Printed();
  for (size_t i = p.size(); i-- > 0 && p[i].rfind("PAYMENTS DUE AS OF ", 0) != 0;)
    if (p[i].rfind(" 1001", 0) == 0) return true;
  return false;
}

struct DueCase {
  std::vector<Entry> entries;  // the entries of layaway 1001
  const char* due;             // the figure shown due everywhere, as the template writes it
  const char* pays;            // typed: the payment of that figure
  const char* less;            // typed: one cent less (none when nothing is due)
  const char* fault;
};
const DueCase kDue[] = {
    {{{" 1001", " 100.005", "03-01-2024"}}, "100.01", "100.01", "100.00",
     "half a cent rounds up: 100.01 was shown, yet 100.00 passed for paid off and the listing said "
     "100.00"},
    {{{" 1001", " 100.004", "03-01-2024"}}, "100.00", "100", "99.99", "less than half a cent goes"},
    {{{" 1001", " 99.995", "03-01-2024"}}, "100.00", "100", "99.99", "half a cent up to a round figure"},
    {{{" 1001", " 100.0049", "03-01-2024"}}, "100.01", "100.01", "100.00",
     "the money rule takes 0.49 of a cent up, though the template alone writes 100.00"},
    {{{" 1001", " 100.005", "03-01-2024"}, {"1001", "-40", "03-05-2024"}, {"1001", "-30.5", "03-09-2024"}},
     "29.51", "29.51", "29.50",
     "payments in cents leave the half cent: the listing, adding in single precision, said 29.50"},
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-33.335", "03-05-2024"}, {"1001", "-33.335", "03-09-2024"}},
     "33.33", "33.33", "33.32",
     "unrounded payments of an older program count as stored: 100 less 66.67 is 33.33, not 33.34"},
    {{{" 1001", " 50", "03-01-2024"}, {"1001", "-49.995", "03-05-2024"}}, "0.01", ".01", "0",
     "half a cent left by an old payment is a cent due: a payment of 0 passed for paid off"},
    {{{" 1001", " 654321.99", "03-01-2024"}, {"1001", "-.03", "03-05-2024"}}, "654,321.96", "654321.96",
     "654321.95", "single precision kept 7 digits: the listing said 654,322.00"},
    {{{" 1001", " 100", "03-01-2024"}, {"1001", "-60", "03-05-2024"}, {"1001", "-40", "03-09-2024"}},
     "0.00", "0", nullptr, "exactly paid off: a payment of nothing settles it"},
};

TEST(AmountDue, TheFigureShownDueIsThePaymentThatSettlesIt) {
  for (const DueCase& c : kDue) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    shop.WriteClients({Layaway(" 1001")});
    shop.WriteEntries(c.entries);
    shop.Type({"D", "1001", kEnter, F(1),          // the deletion's screen, left with F1
               "V", "S", F(3), kEnter,             // the summary on the screen
               "V", "F", F(4),                     // the full listing on the printer
               "E", "1001", kEnter, c.pays, kEnter,  // the payment of the figure shown
               "P", "12312030", kEnter, "Q"});     // the payments-due report
    ASSERT_TRUE(shop.Run());

    const std::string shown_due = "AMOUNT DUE: " + Money(c.due);
    const Screen* deleting = shop.display.ShownWith("F1-Exit  F2-Back  F6-Delete");
    ASSERT_NE(deleting, nullptr);
    EXPECT_EQ(deleting->Text(12, 30, 22), shown_due) << "deletion";
    const Screen* summary = shop.display.ShownWith("Press ENTER to continue.");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->Text(4, 1, 31), "   AMOUNT REMAINING: " + Money(c.due)) << "summary on the screen";
    EXPECT_EQ(PrintedStarting(shop, "   AMOUNT REMAINING:"),
              std::vector<std::string>{"   AMOUNT REMAINING: " + Money(c.due)})
        << "full listing on the printer";
    const Screen* paying = shop.display.ShownWith("Enter amount paid: ");
    ASSERT_NE(paying, nullptr);
    EXPECT_EQ(paying->Text(12, 30, 22), shown_due) << "payment entry";

    EXPECT_EQ(shop.display.ShownWith("Enter next due date"), nullptr) << "the figure shown settles it";
    EXPECT_EQ(shop.Clients()[0].due, "XX-XX-XXXX");
    EXPECT_EQ(PrintedStarting(shop, "AMOUNT DUE:"), std::vector<std::string>{"AMOUNT DUE:       0.00"})
        << "payment record";
    EXPECT_FALSE(DueReportLists1001(shop));
    EXPECT_EQ(shop.s.scr.Bells(), 0);
  }
}

TEST(AmountDue, OneCentLessLeavesThatCentDueEverywhere) {
  for (const DueCase& c : kDue) {
    if (c.less == nullptr) continue;
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    shop.WriteClients({Layaway(" 1001")});
    shop.WriteEntries(c.entries);
    shop.Type({"E", "1001", kEnter, c.less, kEnter, "04152024",  // the date is asked
               "V", "S", F(4), kEnter,                           // the summary on the printer
               "E", "1001", kEnter, F(1),                        // the payment entry's screen
               "P", "12312030", kEnter, "Q"});
    ASSERT_TRUE(shop.Run());

    EXPECT_NE(shop.display.ShownWith("Enter next due date (MM-DD-YYYY)"), nullptr);
    EXPECT_EQ(shop.Clients()[0].due, "04-15-2024");
    EXPECT_EQ(PrintedStarting(shop, "AMOUNT DUE:"), std::vector<std::string>{"AMOUNT DUE:       0.01"})
        << "payment record";
    EXPECT_EQ(PrintedStarting(shop, "   AMOUNT REMAINING:"),
              std::vector<std::string>{"   AMOUNT REMAINING:       0.01"})
        << "summary on the printer";
    const Screen* again = LastAmountQuestion(shop);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Text(12, 30, 22), "AMOUNT DUE:       0.01") << "payment entry, afterwards";
    EXPECT_TRUE(DueReportLists1001(shop));
    EXPECT_EQ(shop.s.scr.Bells(), 0);
  }
}

}  // namespace
}  // namespace vrn::layaway::testing
