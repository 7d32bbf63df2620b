// "VRN.CMP": the 456 lines written and read back, derived rates, short files and failed writes.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tests/support/company_file.h"
#include "platform/files.h"
#include "platform/testing/fakes.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"

namespace vrn {
namespace {

using testing::TempShopDir;

CompanyTotals Sample() {
  CompanyTotals t;
  t.CompanyName = "CORNER HARDWARE";
  t.CompanyAddress = "12 MAIN ST, SUITE 4";  // a comma in a whole-line field
  t.CompanyCityStZip = "SPRINGFIELD, IL 62701";
  t.CompanyPhone = "(217)555-0100";
  t.SalesTaxPercent = "6.5";
  t.CogsTotal = " 10.004";  // rounded when written
  t.LastTicketNo = " 41";
  t.CashDaily = " 7.25";
  t.DeptTotals[25].SalesYTD = " 99.5";
  t.SalesmanSales[0] = 1234.5f;
  t.SalesmanSales[99] = 123456789.0f;  // more than 7 significant digits
  t.TaxStates[0] = {"IL", "6.25", " 1.5"};
  t.TaxStates[11] = {"WI", "5", ""};
  t.DrawerEnabled = "Y";
  t.DrawerPort = "1";
  t.DrawerCode = "7";
  t.QuickEntry = "N";
  t.HistoryMode = "Y";
  t.TicketFormat = 2;
  t.GstPercent = "7";
  t.GstRegNo = "R123456";
  t.GstYTD = " 3.333";
  return t;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) out.push_back(l);
  return out;
}

TEST(CompanyTotals, WrittenAndReadBack) {
  TempShopDir dir;
  CompanyTotals t = Sample();
  WriteCompanyTotals(t);
  std::string text = dir.Read("VRN.CMP");
  std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 456u);
  for (const auto& l : lines) ASSERT_TRUE(!l.empty() && l.back() == '\r') << "CR LF line ends";
  EXPECT_EQ(lines[1], "12 MAIN ST, SUITE 4\r");
  EXPECT_EQ(lines[5], " 10\r");                // money rounded on writing
  EXPECT_EQ(lines[6], " 41\r");                // ticket number as it is
  EXPECT_EQ(lines[311], " 1234.5 \r");         // salesman 1: single precision, trailing blank
  EXPECT_EQ(lines[410], " 1.234568E+08 \r");   // salesman 100 lost its last digits
  EXPECT_EQ(lines[411], "IL\r");
  EXPECT_EQ(lines[413], " 1.5\r");
  EXPECT_EQ(lines[446], " 0\r");               // an empty tax total is written as zero
  EXPECT_EQ(lines[452], " 2 \r");              // ticket format: leading and trailing blank
  EXPECT_EQ(lines[455], " 3.33\r");           // 3.333 + .0051 cut to the cent

  CompanyTotals r;
  ReadCompanyTotals(r);
  EXPECT_EQ(r.CompanyAddress, "12 MAIN ST, SUITE 4");
  EXPECT_EQ(r.CompanyCityStZip, "SPRINGFIELD, IL 62701");
  EXPECT_EQ(r.CogsTotal, " 10");
  EXPECT_EQ(r.CashDaily, " 7.25");
  EXPECT_EQ(r.DeptTotals[25].SalesYTD, " 99.5");
  EXPECT_EQ(r.SalesmanSales[0], 1234.5f);
  EXPECT_EQ(r.SalesmanSales[99], 123456800.0f);
  EXPECT_EQ(r.TaxStates[0].TaxStateCode, "IL");
  EXPECT_EQ(r.TaxStates[0].TaxStatePercent, "6.25");
  EXPECT_EQ(r.TaxStates[0].TaxStateTaxYTD, "1.5");  // item read: leading blank skipped
  EXPECT_EQ(r.TaxStates[11].TaxStateCode, "WI");
  EXPECT_EQ(r.DrawerCode, "7");
  EXPECT_EQ(r.TicketFormat, 2);
  EXPECT_EQ(r.GstRegNo, "R123456");
  EXPECT_FLOAT_EQ(r.SalesTaxRate, 0.065f);
  EXPECT_FLOAT_EQ(r.GstRate, 0.07f);
  // Written again unchanged, the file is the same byte for byte.
  WriteCompanyTotals(r);
  EXPECT_EQ(dir.Read("VRN.CMP"), text);
}

// Lines 312 to 456 are read item by item, unlike the whole lines before them: each case changes
// one line of a written file and names the values it must read as.
TEST(CompanyTotals, ItemByItemLines) {
  struct ItemCase {
    const char* name;
    int line;          // 1-based line of "VRN.CMP" replaced
    const char* text;  // its new text
    std::string CompanyTotals::*field;  // a settings field to check ...
    const char* want;                   // ... and the value it must hold
  };
  const ItemCase cases[] = {
      // Leading blanks are skipped on a setting (a whole-line reader would keep them).
      {"LeadingBlanksSkipped", 448, "   Y", &CompanyTotals::DrawerEnabled, "Y"},
      // A quoted value loses its quotes.
      {"QuotedValue", 455, "\"R 123\"", &CompanyTotals::GstRegNo, "R 123"},
      // A comma ends the value; the rest of the line is the next value, so every later value
      // moves up one (the main system program therefore never writes commas there).
      {"CommaEndsValue", 455, "R1,R2", &CompanyTotals::GstRegNo, "R1"},
      {"CommaShiftsNextValue", 455, "R1,R2", &CompanyTotals::GstYTD, "R2"},
      // An empty line is an empty value, never skipped: unused tax states are empty lines.
      {"EmptyLineIsEmptyValue", 451, "", &CompanyTotals::QuickEntry, ""},
      {"ValueAfterEmptyLineInPlace", 451, "", &CompanyTotals::HistoryMode, "Y"},
  };
  for (const auto& c : cases) {
    TempShopDir dir;
    CompanyTotals t = Sample();
    std::vector<std::string> lines = Lines(CompanyTotalsText(t));
    ASSERT_EQ(lines.size(), 456u);
    lines[size_t(c.line - 1)] = std::string(c.text) + "\r";
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    dir.Write("VRN.CMP", text);
    CompanyTotals r;
    ReadCompanyTotals(r);
    EXPECT_EQ(r.*c.field, c.want) << c.name;
  }
  // Unused tax states written empty read back empty, and the values after them stay in place.
  {
    TempShopDir dir;
    CompanyTotals t = Sample();
    WriteCompanyTotals(t);
    CompanyTotals r;
    ReadCompanyTotals(r);
    EXPECT_EQ(r.TaxStates[5].TaxStateCode, "");
    EXPECT_EQ(r.TaxStates[5].TaxStatePercent, "");
    EXPECT_EQ(r.TaxStates[11].TaxStatePercent, "5");
    EXPECT_EQ(r.DrawerEnabled, "Y");
  }
  // A salesman line written in exponent form reads back as its number.
  {
    TempShopDir dir;
    CompanyTotals t = Sample();
    std::vector<std::string> lines = Lines(CompanyTotalsText(t));
    lines[312] = " 1.5E+07 \r";  // salesman 2
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    dir.Write("VRN.CMP", text);
    CompanyTotals r;
    ReadCompanyTotals(r);
    EXPECT_EQ(r.SalesmanSales[1], 15000000.0f);
    EXPECT_EQ(r.SalesmanSales[2], 0.0f);
  }
}

// Rates are the percent divided by 100 and then held in single precision, not the single-precision
// percent divided in single precision: the two differ for percents such as 5.3.
// The walk over the money lines (the rounding of a filed company file, the fit check of a sale
// and a new shop's zeros all use it) reaches each money line once and nothing else: a line it
// missed would be filed unrounded and never checked against its field.
TEST(CompanyTotals, TheMoneyWalkReachesEveryMoneyLineOnce) {
  CompanyTotals t;
  ForEachMoneyLine(t, [](std::string& line) { line += "M"; });
  // Filed, every value but the money lines is as it was: only the money lines were reached.
  std::vector<std::string> lines;
  std::istringstream in(CompanyTotalsText(t));
  for (std::string l; std::getline(in, l);) lines.push_back(l.substr(0, l.size() - 1));
  ASSERT_EQ(lines.size(), size_t(CompanyTotals::kLines));
  auto money = [](size_t line) {  // line from 1
    return line == 6 || (line >= 8 && line <= 311) || (line >= 412 && line <= 447 && (line - 412) % 3 == 2) ||
           line == 456;
  };
  for (size_t n = 1; n <= lines.size(); ++n) {
    if (money(n))
      EXPECT_EQ(lines[n - 1], "M") << "line " << n;
    else
      EXPECT_NE(lines[n - 1], "M") << "line " << n;
  }
}

TEST(CompanyTotals, RatesAreDividedThenHeldInSinglePrecision) {
  EXPECT_EQ(PercentRate("5.3"), float(0.053));
  EXPECT_NE(PercentRate("5.3"), 5.3f / 100.0f);
  EXPECT_EQ(PercentRate("6.5"), float(0.065));
  EXPECT_EQ(PercentRate(""), 0.0f);
}

// GstRate is set from a GST percent above 0 only; a percent of 0 or blank keeps the rate held
// before the read (0 at program start).
TEST(CompanyTotals, GstZeroKeepsRate) {
  const struct {
    const char* percent;
    float before;
    float after;
  } cases[] = {
      {"0", 0.0f, 0.0f},
      {"0", 0.07f, 0.07f},  // kept, not reset to 0
      {"", 0.07f, 0.07f},
      {"7", 0.0f, float(0.07)},
      {"5", 0.07f, float(0.05)},
  };
  for (const auto& c : cases) {
    TempShopDir dir;
    CompanyTotals t = Sample();
    t.GstPercent = c.percent;
    WriteCompanyTotals(t);
    CompanyTotals r;
    r.GstRate = c.before;
    ReadCompanyTotals(r);
    EXPECT_EQ(r.GstRate, c.after) << "\"" << c.percent << "\" after " << c.before;
  }
}

TEST(CompanyTotals, BareLineFeedsAreRead) {
  TempShopDir dir;
  CompanyTotals t = Sample();
  std::string text = CompanyTotalsText(t), lf;
  for (char c : text)
    if (c != '\r') lf += c;
  dir.Write("VRN.CMP", lf);
  CompanyTotals r;
  ReadCompanyTotals(r);
  EXPECT_EQ(r.CompanyName, "CORNER HARDWARE");
  EXPECT_EQ(r.GstRegNo, "R123456");
}

TEST(CompanyTotals, MissingAndShortFiles) {
  TempShopDir dir;
  CompanyTotals r;
  try {
    ReadCompanyTotals(r);
    FAIL();
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kFileNotFound);
  }
  dir.Write("VRN.CMP", "SHOP\r\nADDR\r\nCITY\r\nPHONE\r\n5\r\n 1.5\r\n 9\r\n");
  try {
    ReadCompanyTotals(r);
    FAIL();
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kInputPastEnd);
  }
  // What was read before the end stays: the programs that tolerate a short file use it.
  EXPECT_EQ(r.CompanyName, "SHOP");
  EXPECT_EQ(r.LastTicketNo, " 9");
  EXPECT_FLOAT_EQ(r.SalesTaxRate, 0.05f);
}

TEST(CompanyTotals, FailedWriteLeavesOldFileWhole) {
  TempShopDir dir;
  CompanyTotals t = Sample();
  WriteCompanyTotals(t);
  std::string before = dir.Read("VRN.CMP");
  t.CashDaily = " 100";
  for (FileOp op : {FileOp::kWrite, FileOp::kSync, FileOp::kRename}) {
    faults::Arm(op, 1, FailureKind::kDiskFull);
    EXPECT_THROW(WriteCompanyTotals(t), Failure);
    faults::Disarm();
    EXPECT_EQ(dir.Read("VRN.CMP"), before);
    EXPECT_FALSE(FileExists("VRN.CMP.NEW")) << "no half-written file left beside it";
  }
  WriteCompanyTotals(t);
  EXPECT_NE(dir.Read("VRN.CMP"), before);
}

}  // namespace
}  // namespace vrn
