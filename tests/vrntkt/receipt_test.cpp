// Ticket format 3, the receipt: the printed stream read back into its printer commands and lines
// for each width, and checked for the commands (and no other control bytes), every line within
// the width and every figure of the sale on it: a client, GST, a return line, a long description
// and a quantity too wide for its place; and the drawer opened through the printer.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/receipt_reader.h"
#include "tests/vrntkt/completion_fixture.h"
#include "vrninc/receipt_width.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::ReadReceiptStream;
using vrn::testing::ReceiptStream;

struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set) : TicketShop(set) { ReadCompanyTotals(s.cmp); }
};

std::string Figure(const std::string& number_text) {
  std::string t = Using(kMoneyTemplate, NumValue(number_text));
  return t.substr(t.find_first_not_of(' '));
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The receipt's lines as one text of words, so that a text wrapped over lines is found whole.
std::string AllWords(const ReceiptStream& r) {
  std::string out;
  for (const auto& l : r.lines)
    for (const std::string& w : Words(l.text)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The line of a receipt that holds the words of text in a row, or -1.
int LineWith(const ReceiptStream& r, const std::string& text, int from = 0) {
  const std::vector<std::string> want = Words(text);
  for (int i = from; i < int(r.lines.size()); ++i) {
    const std::vector<std::string> have = Words(r.lines[size_t(i)].text);
    for (size_t at = 0; at + want.size() <= have.size(); ++at)
      if (std::equal(want.begin(), want.end(), have.begin() + long(at))) return i;
  }
  return -1;
}

struct ReceiptCase {
  const char* name;
  int width;
  std::string gst = "0";
  bool client = true;
  bool long_lines = false;  // a long description, a quantity too wide for its place, a long footer
  std::string shop_name = "ACME HARDWARE";
};

const ReceiptCase kReceipts[] = {
    // The standard sale: a client, a special item and a return line (quantity -1).
    {"standard_32", 32},
    {"standard_42", 42},
    {"standard_48", 48},
    // GST: its amount and the registration line.
    {"gst_32", 32, "7"},
    {"gst_48", 48, "7"},
    {"no_client_42", 42, "0", false},
    // Nothing may be cut off: words wrapped whole, a figure moved to a line of its own.
    {"long_lines_32", 32, "7", true, true},
    {"long_lines_42", 42, "0", true, true},
    // A name too long for double size prints in normal size, wrapped.
    {"long_shop_name_32", 32, "0", true, false, "SPRINGFIELD HARDWARE AND GARDEN SUPPLY"},
};

const std::string kLongDescription = "HEAVY DUTY EXTENSION CORD 25FT";
const std::string kLongFooter = "THANK YOU FOR SHOPPING AT ACME HARDWARE, RETURNS WITHIN THIRTY DAYS";

class Receipt : public ::testing::TestWithParam<ReceiptCase> {};

TEST_P(Receipt, HoldsEveryFigureWithinTheWidth) {
  const ReceiptCase& c = GetParam();
  ShopSettings set;
  set.TicketFormat = 3;
  set.GstPercent = c.gst;
  Shop shop(set);
  shop.s.cmp.CompanyName = c.shop_name;
  shop.dir.Write("VRN.RCP", ReceiptWidthFileText(c.width));
  if (c.long_lines) shop.dir.Write("VRN.TKT", kLongFooter + "\r\n");
  FillStandardTicket(shop.p);
  if (!c.client) {
    for (std::string* f : {&shop.p.t.ClientName, &shop.p.t.ClientAddress, &shop.p.t.ClientCityStZip, &shop.p.t.ClientPhone})
      f->clear();
    shop.p.t.ClientRecordNo = 0;
  }
  if (c.long_lines) AddLine(shop.p.t, {"300", kLongDescription, "123456", " 99999.99", "Y", " 12345598765.44", "", "A"});
  EndItemEntry(shop.p);
  shop.p.t.CommentLine1 = "LAYAWAY PICKED UP";
  PrintTicketCopy(shop.p, true);
  const Sale& sale = shop.p.sale;
  const ReceiptStream r = ReadReceiptStream(shop.fakes.printer.bytes);

  // The commands: the start, the name in double size when it fits, the cut; nothing else.
  const bool big = 2 * c.shop_name.size() <= size_t(c.width);
  std::vector<std::string> commands = {"ESC @", "ESC t 0"};
  if (big) commands.insert(commands.end(), {"GS ! 17", "GS ! 0"});
  commands.push_back("GS V 66 0");
  EXPECT_EQ(r.commands, commands);
  ASSERT_GE(r.events.size(), 4u);
  EXPECT_EQ(r.events[0], "ESC @");
  EXPECT_EQ(r.events[1], "ESC t 0");
  EXPECT_EQ(r.events.back(), "GS V 66 0");
  EXPECT_EQ(r.tail, "");
  EXPECT_EQ(shop.fakes.printer.jobs_, 1);  // one print job a copy
  // The feed to the cutter: empty lines at the end.
  ASSERT_GT(r.lines.size(), 4u);
  for (size_t i = r.lines.size() - 4; i < r.lines.size(); ++i) EXPECT_EQ(r.lines[i].text, "");

  for (const auto& l : r.lines) {
    EXPECT_LE(l.text.size(), size_t(l.double_size ? c.width / 2 : c.width)) << "\"" << l.text << "\"";
  }
  if (big) {
    EXPECT_TRUE(r.lines[0].double_size);
    EXPECT_EQ(Words(r.lines[0].text), Words(c.shop_name));
    EXPECT_FALSE(r.lines[1].double_size);
  }
  const std::string all = AllWords(r);
  for (const std::string& text : {c.shop_name, std::string("1 MARKET SQUARE"), std::string("SPRINGFIELD IL 62701"),
                                  std::string("(217)555-0000"), std::string("03-15-2024"), std::string("14:30:05"),
                                  std::string("TICKET #: 1001"), std::string("SALESMAN: 7"), std::string("PAYMENT: CASH"),
                                  std::string("LAYAWAY PICKED UP")})
    EXPECT_NE(all.find(text), std::string::npos) << text;
  EXPECT_NE(all.find(c.long_lines ? kLongFooter : "THANK YOU"), std::string::npos);
  for (const std::string& text : {std::string("JONES HARDWARE"), std::string("12 MAIN ST"), std::string("(217)555-0100")})
    EXPECT_EQ(all.find(text) != std::string::npos, c.client) << text;

  // Each item: its description, then its quantity, unit price, flag and total, the total at the
  // line's end.
  int at = 0;
  for (const TicketLine& l : sale.Lines) {
    const std::string description = Trimmed(l.LineDescription);
    const int first = LineWith(r, description.substr(0, description.find(' ', 20)), at);
    ASSERT_GE(first, 0) << description;
    EXPECT_NE(all.find(description), std::string::npos);
    int total_line = -1;
    for (int i = first + 1; i < int(r.lines.size()) && i <= first + 4 && total_line < 0; ++i) {
      const auto words = Words(r.lines[size_t(i)].text);
      if (!words.empty() && words.back() == Figure(l.LineTotal)) total_line = i;
    }
    ASSERT_GE(total_line, 0) << description;
    EXPECT_EQ(r.lines[size_t(total_line)].text.size(), size_t(c.width));
    for (const std::string& figure : {Figure(l.LineQty), Figure(l.LineUnitPrice), l.LineTaxFlag}) {
      bool found = false;
      for (int i = first + 1; i <= total_line; ++i)
        for (const std::string& w : Words(r.lines[size_t(i)].text)) found = found || w == figure;
      EXPECT_TRUE(found) << description << ": " << figure;
    }
    at = total_line + 1;
  }

  // The totals, each right-aligned at the width; GST and the registration when the shop charges it.
  std::vector<std::pair<std::string, std::string>> totals = {
      {"SUBTOTAL", sale.Subtotal}, {"SALESTAX", sale.SalesTax}, {"TOTAL", sale.Total}};
  if (c.gst != "0") totals.push_back({"GST", sale.Gst});
  for (const auto& [label, value] : totals) {
    const int label_line = LineWith(r, label, at);
    ASSERT_GE(label_line, 0) << label;
    const int value_line = LineWith(r, Figure(value), label_line);
    ASSERT_TRUE(value_line == label_line || value_line == label_line + 1) << label;
    EXPECT_EQ(Words(r.lines[size_t(value_line)].text).back(), Figure(value));
    EXPECT_EQ(r.lines[size_t(value_line)].text.size(), size_t(c.width)) << label;
  }
  EXPECT_EQ(LineWith(r, "R: R123456789") >= 0, c.gst != "0");
  if (c.gst == "0") {
    EXPECT_EQ(LineWith(r, "GST"), -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, Receipt, ::testing::ValuesIn(kReceipts),
                         [](const auto& info) { return std::string(info.param.name); });

// A figure that does not fit its place moves to a line of its own: a quantity that would run
// into the price is printed before the line of the price, flag and total.
TEST(ReceiptLayout, AWideQuantityTakesALineOfItsOwn) {
  ShopSettings set;
  set.TicketFormat = 3;
  Shop shop(set);
  shop.dir.Write("VRN.RCP", ReceiptWidthFileText(32));
  AddLine(shop.p.t, {"300", "CORD", "123456", " 999999.99", "Y", " 1", "", "A"});
  EndItemEntry(shop.p);
  PrintTicketCopy(shop.p, true);
  const ReceiptStream r = ReadReceiptStream(shop.fakes.printer.bytes);
  const int cord = LineWith(r, "CORD");
  ASSERT_GE(cord, 0);
  EXPECT_EQ(r.lines[size_t(cord) + 1].text, "123,456.00 x");
  EXPECT_EQ(r.lines[size_t(cord) + 2].text, Cols({{10, "999,999.99"}, {21, "Y"}, {23, "      1.00"}}));
}

// A shop without "VRN.RCP" prints 42 characters a line; the copy asks no more of the ticket than
// the 80-column one (a missing footer stops it before anything is printed).
TEST(ReceiptLayout, WithoutItsFileTheWidthIs42AndAMissingFooterPrintsNothing) {
  ShopSettings set;
  set.TicketFormat = 3;
  Shop shop(set);
  FillStandardTicket(shop.p);
  PrintTicketCopy(shop.p, true);
  const ReceiptStream r = ReadReceiptStream(shop.fakes.printer.bytes);
  const int rule = LineWith(r, std::string(42, '-'));
  ASSERT_GE(rule, 0);
  EXPECT_EQ(r.lines[size_t(rule)].text.size(), 42u);

  Shop again(set);
  std::filesystem::remove("VRN.TKT");
  FillStandardTicket(again.p);
  EXPECT_THROW(PrintTicketCopy(again.p, true), Failure);
  EXPECT_EQ(again.fakes.printer.bytes, "");
}

// Drawer port P: the pulse goes to the printer, as a job of its own, when the drawer opens; no
// serial port is opened. Ports 1 and 2 are as before (tests/vrntkt/completion_tender_test.cpp).
TEST(ReceiptDrawer, PortPOpensTheDrawerThroughThePrinter) {
  ShopSettings set;
  set.DrawerEnabled = "Y";
  set.DrawerPort = "P";
  set.DrawerCode = "300";  // the code is the serial drawer's: not used, not checked, on P
  Shop shop(set);
  shop.p.sale.PaymentType = "1";
  shop.p.sale.Total = " 7.25";
  std::string printed_at_pause;
  shop.display.on_key = [&](const Screen&, const std::string&) { printed_at_pause = shop.fakes.printer.bytes; };
  shop.Type({"10", kEnter, kEnter});
  EXPECT_EQ(Tender(shop.p), Step::NewTicket);
  EXPECT_TRUE(shop.fakes.serial.sent.empty());
  EXPECT_EQ(shop.fakes.printer.bytes, std::string(Printer::kDrawerPulse));
  EXPECT_EQ(ReadReceiptStream(shop.fakes.printer.bytes).commands, std::vector<std::string>{"ESC p 0 25 250"});
  EXPECT_EQ(printed_at_pause, std::string(Printer::kDrawerPulse));  // opened before the ENTER pause
  EXPECT_GE(shop.fakes.printer.jobs_, 1);

  // F1 at the tendered amount opens nothing.
  Shop left(set);
  left.p.sale.PaymentType = "1";
  left.p.sale.Total = " 7.25";
  left.Type({F(1)});
  Tender(left.p);
  EXPECT_EQ(left.fakes.printer.bytes, "");
}

}  // namespace
}  // namespace vrn::ticket::testing
