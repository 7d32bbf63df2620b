// Helpers of the completion tests over the fixture shop: item lines put into a ticket by hand,
// printed and filed lines written as (column, text) pairs the way the ticket layouts describe
// them, the ledger directory of a test, and reading back the records and totals a sale changed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/vrntkt/fixture.h"
#include "toolkit/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"

namespace vrn::ticket::testing {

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
}

// A line of print: texts at their columns (counted from 1), blanks between.
inline std::string Cols(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string out;
  for (const auto& [col, text] : parts) {
    if (int(out.size()) < col - 1) out.resize(size_t(col - 1), ' ');
    out += text;
  }
  return out;
}

// Lines joined with carriage return and line feed after each.
inline std::string CrLf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

inline std::string ReadPath(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WritePath(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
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

// The lines of a text file split at CR LF (the last, empty, piece dropped).
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

}  // namespace vrn::ticket::testing
