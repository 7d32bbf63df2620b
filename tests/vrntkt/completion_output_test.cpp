// The output of a ticket: the printed copies of both layouts byte for byte, where the GST and
// registration lines appear in each pass, the footer file, the comment lines and the second-copy
// question, and the preview on the screen.
#include <gtest/gtest.h>

#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

// The shop's totals read as the program reads them before its first ticket.
struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set = {}) : TicketShop(set) { ReadCompanyTotals(s.cmp); }
};

const std::string kDashes79(79, '-');

std::string Expected80(const std::string& comment1, const std::string& comment2,
                       const std::string& footer) {
  StandardText x;
  x.comment1 = comment1;
  x.comment2 = comment2;
  x.footer = footer;
  return StandardPrinted80(x);
}

TEST(PrintedTicket, EightyColumnsByteForByte) {
  Shop shop;
  FillStandardTicket(shop.p);
  shop.p.t.CommentLine1 = "PAID IN FULL";
  PrintTicketCopy(shop.p, true);
  // The stock number stands with its blanks, so the price still starts at column 39.
  EXPECT_EQ(shop.fakes.printer.bytes, Expected80("PAID IN FULL", "", "THANK YOU\r\n"));
  // The sale printed: taxable (20 - 4.99) and non-taxable lines, rounded to cents.
  EXPECT_EQ(shop.p.sale.TaxableSales, " 15.01");
  EXPECT_EQ(shop.p.sale.NonTaxableSales, " 1.5");
  EXPECT_EQ(shop.p.sale.Total, " 17.49");
}

TEST(PrintedTicket, CondensedLayoutWithGst) {
  ShopSettings set;
  set.TicketFormat = 2;
  set.GstPercent = "7";
  Shop shop(set);
  FillStandardTicket(shop.p);
  shop.p.t.CommentLine1 = "PAID IN FULL";
  shop.p.t.CommentLine2 = "THANKS";
  PrintTicketCopy(shop.p, true);
  // GST 7 % of 15.01 is 1.0507; the total is 17.49 rounded, then with the GST 18.54.
  StandardText x;
  x.comment1 = "PAID IN FULL";
  x.comment2 = "THANKS";
  const std::string expected = StandardPrinted132Gst(x);
  EXPECT_EQ(shop.fakes.printer.bytes, expected);
  EXPECT_EQ(shop.p.sale.Gst.substr(0, 6), " 1.050");
}

TEST(PrintedTicket, SecondCopyIsTheSameAndLeavesTheSaleAlone) {
  Shop shop;
  FillStandardTicket(shop.p);
  PrintTicketCopy(shop.p, true);
  const std::string first = shop.fakes.printer.bytes;
  PrintTicketCopy(shop.p, false);
  EXPECT_EQ(shop.fakes.printer.bytes, first + first);
  // Printing that summed again would double the sale's taxable sales in the company totals.
  EXPECT_EQ(shop.p.sale.TaxableSales, " 15.01");
  EXPECT_EQ(shop.p.sale.NonTaxableSales, " 1.5");
}

// Where the GST amount and the registration lines appear, pass by pass.
struct GstCase {
  const char* percent;
  bool printed_gst, printed_reg;  // printed copies: amount when not 0, "R: " when not 0
  bool preview_gst, preview_reg;  // preview: amount when above 0, "  R: " when not 0
  bool history_gst, history_reg;  // history record: amount when above 0, "R: " when not 0
};
const GstCase kGstCases[] = {
    {"0", false, false, false, false, false, false},  // no GST anywhere
    {"7", true, true, true, true, true, true},
    {"-1", true, true, false, true, false, true},  // odd setting: the passes part ways
};

bool HasLineStarting(const std::string& text, int col, const std::string& label) {
  for (const auto& l : Lines(text))
    if (l.size() >= size_t(col - 1) + label.size() && l.compare(size_t(col - 1), label.size(), label) == 0 &&
        l.find_first_not_of(' ') == size_t(col - 1))
      return true;
  return false;
}

TEST(PrintedTicket, GstLinesByPass) {
  for (const GstCase& c : kGstCases) {
    SCOPED_TRACE(c.percent);
    ShopSettings set;
    set.GstPercent = c.percent;
    Shop shop(set);
    FillStandardTicket(shop.p);
    PrintTicketCopy(shop.p, true);
    const std::string& printed = shop.fakes.printer.bytes;
    EXPECT_EQ(HasLineStarting(printed, 40, "GST"), c.printed_gst);
    EXPECT_EQ(HasLineStarting(printed, 40, "R: R123456789"), c.printed_reg);

    const std::string history = HistoryRecordText(shop.p.sale, SaleContext{shop.s.cmp, "03-15-2024", "14:30:05", "", ""});
    EXPECT_EQ(HasLineStarting(history, 40, "GST"), c.history_gst);
    EXPECT_EQ(HasLineStarting(history, 40, "R: R123456789"), c.history_reg);

    shop.Type({kEnter});
    Preview(shop.p);
    bool gst = false, reg = false;
    for (int r = 1; r <= 24; ++r) {
      gst = gst || shop.Text(r, 40, 8) == "GST     ";
      reg = reg || shop.Text(r, 40, 15) == "  R: R123456789";
    }
    EXPECT_EQ(gst, c.preview_gst);
    EXPECT_EQ(reg, c.preview_reg);
  }
}

// The footer file: every line printed unchanged; it must exist, and is checked before printing.
TEST(PrintedTicket, FooterFile) {
  struct Case {
    const char* name;
    std::string file;     // "VRN.TKT" content
    std::string printed;  // what stands between the comment block and bytes 18 and 12
  };
  const Case cases[] = {
      {"empty file prints nothing", "", ""},
      {"bare line feeds read as line ends", "ONE\nTWO\n", "ONE\r\nTWO\r\n"},
      {"last line without its end", "A\r\n  B C", "A\r\n  B C\r\n"},
      {"empty lines kept", "\r\n\r\nX\r\n", "\r\n\r\nX\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    shop.dir.Write("VRN.TKT", c.file);
    FillStandardTicket(shop.p);
    PrintTicketCopy(shop.p, true);
    EXPECT_EQ(shop.fakes.printer.bytes, Expected80("", "", c.printed));
  }
}

TEST(PrintedTicket, MissingFooterStopsBeforeAnythingIsPrinted) {
  Shop shop;
  std::filesystem::remove(shop.dir.path() + "/VRN.TKT");
  FillStandardTicket(shop.p);
  try {
    PrintTicketCopy(shop.p, true);
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(f.kind, FailureKind::kFileNotFound);
  }
  EXPECT_EQ(shop.fakes.printer.bytes, "");
  EXPECT_EQ(shop.p.sale.TaxableSales, " 15.01");  // the sale is not summed again by any pass
}

// The comment lines: keys typed, the step that follows and the two lines afterwards. The lines
// held "OLD1" and "OLD2" from the previous ticket.
struct CommentCase {
  const char* name;
  std::vector<std::string> keys;
  Step next;
  const char* line1;
  const char* line2;
  int bells;
};

TEST(CommentLines, KeysAndResults) {
  const CommentCase cases[] = {
      {"Enter keeps both", vrn::testing::Keys({kEnter}), Step::CompleteSale, "OLD1", "OLD2", 0},
      {"new first, Enter keeps second", vrn::testing::Keys({"NEW", kEnter, kEnter}), Step::CompleteSale,
       "NEW", "OLD2", 0},
      {"both new", vrn::testing::Keys({"A", kEnter, "b", kEnter}), Step::CompleteSale, "A", "B", 0},
      {"a blank is a blank line", vrn::testing::Keys({" ", kEnter, " ", kEnter}), Step::CompleteSale, " ",
       " ", 0},
      {"F1 leaves the ticket", vrn::testing::Keys({F(1)}), Step::NewTicket, "OLD1", "OLD2", 0},
      {"F2 on line 1 returns to the items", vrn::testing::Keys({F(2)}), Step::ItemHeader, "OLD1", "OLD2",
       0},
      {"F2 on line 2 goes back to line 1", vrn::testing::Keys({"A", kEnter, F(2), "C", kEnter, kEnter}),
       Step::CompleteSale, "C", "OLD2", 0},
      {"F1 on line 2", vrn::testing::Keys({"A", kEnter, F(1)}), Step::NewTicket, "A", "OLD2", 0},
      {"other keys ring", vrn::testing::Keys({F(5), F(3), kEnter}), Step::CompleteSale, "OLD1", "OLD2", 2},
  };
  for (const CommentCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    shop.p.t.CommentLine1 = "OLD1";
    shop.p.t.CommentLine2 = "OLD2";
    shop.Type(c.keys);
    EXPECT_EQ(AskCommentLines(shop.p), c.next);
    EXPECT_EQ(shop.p.t.CommentLine1, c.line1);
    EXPECT_EQ(shop.p.t.CommentLine2, c.line2);
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    EXPECT_EQ(shop.Text(1, 1, 58), "ENTER TWO LINE COMMENT (or ENTER [same]  or SPACE [none]):");
    EXPECT_EQ(shop.display.KeysLeft(), 0u);
  }
}

TEST(SecondCopy, OnlyYOrNAnswers) {
  Shop shop;
  shop.Type({F(1), kEnter, "X", "y"});
  EXPECT_TRUE(AskSecondCopy(shop.p));
  EXPECT_EQ(shop.s.scr.Bells(), 3);
  EXPECT_EQ(shop.Text(12, 31, 19), "SECOND COPY (Y/N)? ");
  shop.Type({"N"});
  EXPECT_FALSE(AskSecondCopy(shop.p));
}

TEST(Preview, ShowsTheTicketAndChangesNoFile) {
  ShopSettings set;
  set.GstPercent = "7";
  Shop shop(set);
  FillStandardTicket(shop.p);
  const std::string cmp_before = shop.dir.Read("VRN.CMP");
  shop.Type({kEnter, kEnter});
  EXPECT_EQ(Preview(shop.p), Step::OutputQuestion);
  EXPECT_EQ(shop.Row(1), Cols({{1, "CLIENT NAME: JONES HARDWARE"}, {55, "SALESMAN: 7"}}) + std::string(15, ' '));
  EXPECT_EQ(Trimmed(shop.Row(5)), "DATE: 03-15-2024        TICKET #:  1001");
  EXPECT_EQ(Trimmed(shop.Row(7)), Cols({{1, "    QTY"}, {12, "STOCK #"}, {33, "DESCRIPTION"}, {64, "   PRICE"},
                                        {75, "TXBL"}}));
  EXPECT_EQ(Trimmed(shop.Row(8)), kDashes79);
  EXPECT_EQ(Trimmed(shop.Row(9)), Cols({{1, "      2.00 "}, {12, "100"}, {33, "WIDGET BLUE"}, {64, "     10.00"},
                                        {75, "Y"}}));
  EXPECT_EQ(Trimmed(shop.Row(10)), Cols({{1, "      1.00 "}, {12, "S"}, {33, "GIFT WRAP"}, {64, "      1.50"},
                                         {75, "N"}}));
  EXPECT_EQ(Trimmed(shop.Row(11)), Cols({{1, "     -1.00 "}, {12, "200"}, {33, "GADGET"}, {64, "      4.99"},
                                         {75, "Y"}}));
  EXPECT_EQ(Trimmed(shop.Row(12)), Cols({{56, std::string(18, '-')}}));
  EXPECT_EQ(Trimmed(shop.Row(13)), Cols({{40, "SUBTOTAL"}, {64, "     16.51"}}));
  EXPECT_EQ(Trimmed(shop.Row(14)), Cols({{40, "SALESTAX"}, {64, "      0.98"}}));
  EXPECT_EQ(Trimmed(shop.Row(15)), Cols({{40, "GST"}, {64, "      1.05"}}));
  EXPECT_EQ(Trimmed(shop.Row(16)), Cols({{40, "   TOTAL"}, {64, "     18.54"}}));
  EXPECT_EQ(Trimmed(shop.Row(17)), Cols({{40, "  R: R123456789"}}));
  EXPECT_EQ(shop.Text(24, 29, 24), "Press ENTER to continue.");
  // The same ticket shown again: same totals, same number, nothing stored.
  EXPECT_EQ(Preview(shop.p), Step::OutputQuestion);
  EXPECT_EQ(Trimmed(shop.Row(16)), Cols({{40, "   TOTAL"}, {64, "     18.54"}}));
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp_before);
  EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/VRN.HST"));
  EXPECT_EQ(shop.fakes.printer.bytes, "");
  EXPECT_EQ(shop.p.sale.TaxableSales, " 15.01");  // the sale is not summed again by any pass
}

TEST(Preview, LongTicketScrollsAndKeepsRow24ForThePause) {
  Shop shop;
  for (int i = 1; i <= 30; ++i)
    AddLine(shop.p.t, {"100", "WIDGET BLUE", "1", " 10", "N", " 10", " 1.5", "A"});
  EndItemEntry(shop.p);
  shop.Type({kEnter});
  Preview(shop.p);
  // 8 head rows, 30 lines and 4 total rows scroll; the total stands last, just above the pause.
  EXPECT_EQ(Trimmed(shop.Row(23)), Cols({{40, "   TOTAL"}, {64, "    300.00"}}));
  EXPECT_EQ(shop.Text(24, 29, 24), "Press ENTER to continue.");
}

}  // namespace
}  // namespace vrn::ticket::testing
