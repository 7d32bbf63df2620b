// Helpers of the completion tests over the fixture shop: item lines put into a ticket by hand,
// printed and filed lines written as (column, text) pairs the way the ticket layouts describe
// them, the ledger directory of a test, and reading back the records and totals a sale changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/text_lines.h"
#include "tests/vrntkt/fixture.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/recording.h"
#include "vrntkt/sale.h"

namespace vrn::ticket::testing {

using vrn::testing::Cols;
using vrn::testing::CrLf;
using vrn::testing::Lines;
using vrn::testing::ReadPath;

// One item line as the line entry leaves it.
struct LineSpec {
  std::string StockNo;  // as typed; padded to 20 unless "S"
  std::string Description, Qty, UnitPrice, TaxFlag, Total, Cogs, Dept;
};

inline void AddLine(Ticket& t, const LineSpec& l) {
  TicketLine& line = t.Lines[size_t(++t.LineCount)];
  line.LineStockNo = l.StockNo == "S" ? "S" : FieldText(l.StockNo, 20);
  line.LineDescription = l.Description;
  line.LineQty = l.Qty;
  line.LineUnitPrice = l.UnitPrice;
  line.LineTaxFlag = l.TaxFlag;
  line.LineTotal = l.Total;
  line.LineCogs = l.Cogs;
  line.LineDept = l.Dept;
}

// Item entry ends: the ticket's sale is made from its lines, as the totals step makes it.
inline void EndItemEntry(TicketProgram& p) { p.sale = SaleOfTicket(p.t, p.s.cmp); }

// The standard sale: two blue widgets (taxable, department A), gift wrap as a special item (not
// taxable, department Z, no cost) and one gadget returned (taxable, department B). Subtotal
// 16.51, sales tax 6.5 % of 15.01 = .97565, total 17.49; taxable 15.01, non-taxable 1.50.
inline void FillStandardTicket(TicketProgram& p, const std::string& payment = "1") {
  Ticket& t = p.t;
  t.PaymentType = payment;
  t.SalesmanNo = "7";
  t.ClientName = "JONES HARDWARE";
  t.ClientAddress = "12 MAIN ST";
  t.ClientCityStZip = "SPRINGFIELD IL 62701";
  t.ClientPhone = "(217)555-0100";
  t.ClientRecordNo = 1;
  t.SalesTaxRate = 0.065f;
  AddLine(t, {"100", "WIDGET BLUE", "2", " 10", "Y", " 20", " 3", "A"});
  AddLine(t, {"S", "GIFT WRAP", "1", "1.5", "N", " 1.5", "", "Z"});
  AddLine(t, {"200", "GADGET", "-1", " 4.99", "Y", "-4.99", "-2.25", "B"});
  EndItemEntry(p);
}

// What differs between printed copies of the standard sale (FillStandardTicket's lines).
struct StandardText {
  std::string name = "JONES HARDWARE", address = "12 MAIN ST", city = "SPRINGFIELD IL 62701",
              phone = "(217)555-0100";  // the client fields as the ticket holds them
  std::string salesman = "7";
  std::string number = " 1001 ";        // ticket number in the standard number form
  std::string comment1, comment2;
  std::string footer = "THANK YOU\r\n";  // the footer's lines as printed
};

inline std::string StandardClientBlock(const StandardText& x) {
  return CrLf({Cols({{1, "CLIENT NAME: " + x.name}, {55, "SALESMAN: " + x.salesman}}),
               "ADDRESS:     " + x.address,
               Cols({{1, "CITY ST ZIP: " + x.city}, {55, x.phone}})});
}

// The standard sale printed in 80 columns without GST: the head centred on column 40, no
// description column, totals at column 67.
inline std::string StandardPrinted80(const StandardText& x) {
  return CrLf({Cols({{34, "ACME HARDWARE"}}), Cols({{32, "1 MARKET SQUARE"}}),
               Cols({{21, "SPRINGFIELD IL 62701     (217)555-0000"}}), "", ""}) +
         StandardClientBlock(x) +
         CrLf({"",
               "DATE: 03-15-2024        TICKET #: " + x.number,
               "",
               "QTY          STOCK #                     PRICE    TXBL?            SBTL",
               std::string(79, '-'),
               Cols({{1, "      2.00  "}, {14, "100"}, {39, "     10.00"}, {53, "Y"}, {67, "     20.00"}}),
               Cols({{1, "      1.00  "}, {14, "S"}, {39, "      1.50"}, {53, "N"}, {67, "      1.50"}}),
               Cols({{1, "     -1.00  "}, {14, "200"}, {39, "      4.99"}, {53, "Y"}, {67, "     -4.99"}}),
               Cols({{67, "----------"}}),
               Cols({{40, "SUBTOTAL"}, {67, "     16.51"}}),
               Cols({{40, "SALESTAX"}, {67, "      0.98"}}),
               Cols({{40, "   TOTAL"}, {67, "     17.49"}}),
               "",
               "",
               x.comment1,
               x.comment2,
               "",
               ""}) +
         x.footer + "\x12\x0c";
}

// The standard sale printed in 132 columns with GST 7 %: condensed print first, the head centred
// on column 66, descriptions at 36, totals at 97, the GST and registration lines.
inline std::string StandardPrinted132Gst(const StandardText& x) {
  return "\x0f" +
         CrLf({Cols({{60, "ACME HARDWARE"}}), Cols({{58, "1 MARKET SQUARE"}}),
               Cols({{47, "SPRINGFIELD IL 62701     (217)555-0000"}}), "", ""}) +
         StandardClientBlock(x) +
         CrLf({"",
               "DATE: 03-15-2024        TICKET #: " + x.number,
               "",
               Cols({{1, "QTY"}, {14, "STOCK #"}, {36, "DESCRIPTION"}, {69, "   PRICE"},
                     {81, "TXBL?            SBTL"}}),
               std::string(110, '-'),
               Cols({{1, "      2.00  "}, {14, "100"}, {36, "WIDGET BLUE"}, {69, "     10.00"}, {83, "Y"},
                     {97, "     20.00"}}),
               Cols({{1, "      1.00  "}, {14, "S"}, {36, "GIFT WRAP"}, {69, "      1.50"}, {83, "N"},
                     {97, "      1.50"}}),
               Cols({{1, "     -1.00  "}, {14, "200"}, {36, "GADGET"}, {69, "      4.99"}, {83, "Y"},
                     {97, "     -4.99"}}),
               Cols({{97, "----------"}}),
               Cols({{70, "SUBTOTAL"}, {97, "     16.51"}}),
               Cols({{70, "SALESTAX"}, {97, "      0.98"}}),
               Cols({{70, "GST"}, {97, "      1.05"}}),
               Cols({{70, "   TOTAL"}, {97, "     18.54"}}),
               Cols({{70, "R: R123456789"}}),
               "",
               "",
               x.comment1,
               x.comment2,
               "",
               ""}) +
         x.footer + "\x12\x0c";
}

// The standard sale's record in "VRN.HST" (no GST), with the comment lines that are kept.
inline std::string StandardHistory(const StandardText& x, std::initializer_list<std::string> comments) {
  const std::string equals(79, '=');
  std::string out = CrLf({equals, "03-15-2024   14:30:05   TICKET #: " + x.number}) + StandardClientBlock(x) +
                    CrLf({Cols({{1, "QTY"}, {14, "STOCK #"}, {36, "   PRICE"}, {51, "TXBL?            SBTL"}}),
                          std::string(79, '-'),
                          Cols({{1, "      2.00  "}, {14, "100"}, {36, "     10.00"}, {53, "Y"}, {67, "     20.00"}}),
                          Cols({{1, "      1.00  "}, {14, "S"}, {36, "      1.50"}, {53, "N"}, {67, "      1.50"}}),
                          Cols({{1, "     -1.00  "}, {14, "200"}, {36, "      4.99"}, {53, "Y"}, {67, "     -4.99"}}),
                          Cols({{67, "----------"}}),
                          Cols({{40, "SUBTOTAL"}, {67, "     16.51"}}),
                          Cols({{40, "SALESTAX"}, {67, "      0.98"}}),
                          Cols({{40, "   TOTAL"}, {67, "     17.49"}})});
  for (const auto& c : comments) out += c + "\r\n";
  return out + equals + "\r\n";
}

inline void WritePath(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The lines of "VRN.CMP" that differ between two versions, by line number (from 1).
inline std::map<int, std::string> ChangedLines(const std::vector<std::string>& before,
                                               const std::vector<std::string>& after) {
  std::map<int, std::string> out;
  EXPECT_EQ(before.size(), after.size());
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i)
    if (before[i] != after[i]) out[int(i) + 1] = after[i];
  return out;
}

// Compares changed lines one by one, so a failure names the line.
inline void ExpectChanged(const std::map<int, std::string>& actual, const std::map<int, std::string>& expected) {
  std::map<int, bool> lines;
  for (const auto& [n, _] : actual) lines[n] = true;
  for (const auto& [n, _] : expected) lines[n] = true;
  for (const auto& [n, _] : lines) {
    EXPECT_EQ(actual.count(n) ? actual.at(n) : "(unchanged)", expected.count(n) ? expected.at(n) : "(unchanged)")
        << "VRN.CMP line " << n;
  }
}

// Line numbers of a department's eight values: sales daily first.
inline int DeptLine(char code, int value) { return 24 + (DeptNumber(code) - 1) * 8 + value; }

// Every line of "VRN.CMP" the standard sale changes when paid in cash by salesman 7 (no GST).
inline std::map<int, std::string> StandardCashSaleChanges() {
  std::map<int, std::string> expected = {
      {6, " .75"},     // cost of goods: 3 + nothing + (-2.25)
      {7, " 1001"},    // last ticket number
      {8, " .98"},     // sales tax year to date, rounded to cents
      {9, " 17.49"},   {10, " 17.49"}, {11, " 17.49"}, {12, " 17.49"},  // sales with tax
      {13, " 17.49"},  // cash daily
      {16, " 15.01"},  {18, " 15.01"}, {20, " 15.01"}, {22, " 15.01"},  // taxable
      {17, " 1.5"},    {19, " 1.5"},   {21, " 1.5"},   {23, " 1.5"},    // non-taxable
      // Salesman 7: total less sales tax, 17.49 - .97565, in single precision.
      {311 + 7, " 16.51435 "},
  };
  for (int v : {0, 2, 4, 6}) {
    expected[DeptLine('A', v)] = " 20";
    expected[DeptLine('A', v + 1)] = " 3";
    expected[DeptLine('B', v)] = "-4.99";
    expected[DeptLine('B', v + 1)] = "-2.25";
    expected[DeptLine('Z', v)] = " 1.5";  // a special item's empty cost adds nothing
  }
  return expected;
}

// VRN_LEDGER pointed at a directory of the shop for the life of the object; made only when
// `create` is true, so a shop without a ledger program can be tested as well.
class LedgerDir {
 public:
  LedgerDir(const vrn::testing::TempShopDir& dir, bool create) : path_(dir.path() + "/LEDGER") {
    if (create) std::filesystem::create_directory(path_);
    setenv("VRN_LEDGER", path_.c_str(), 1);
  }
  ~LedgerDir() { unsetenv("VRN_LEDGER"); }
  bool Exists() const { return std::filesystem::exists(path_ + "/VRNLED.DAT"); }
  // LedgerAmount of record n as stored (10 characters), or "" beyond the end of the file.
  std::string Amount(int n) const {
    std::string bytes = ReadPath(path_ + "/VRNLED.DAT");
    if (bytes.size() < size_t(n) * 20) return "";
    return bytes.substr(size_t(n - 1) * 20 + 10, 10);
  }
  void Write(const std::string& bytes) const {
    WritePath(path_ + "/VRNLED.DAT", bytes);
  }

 private:
  std::string path_;
};

// The company totals as "VRN.CMP" now holds them.
inline CompanyTotals CompanyOnDisk() {
  CompanyTotals c;
  ReadCompanyTotals(c);
  return c;
}

}  // namespace vrn::ticket::testing
