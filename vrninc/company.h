// The company settings and totals file "VRN.CMP": 456 text lines, one value each, read whole into
// CompanyTotals and written back whole. Money lines hold cents-rounded number text; the salesman
// totals are single-precision numbers; the settings are text as the main system program wrote them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "vrninc/file_names.h"

namespace vrn {

class ChangeSet;

struct DeptTotal {  // one department's money lines, sales without tax and cost of goods sold
  std::string SalesDaily, CogsDaily, SalesWTD, CogsWTD, SalesMTD, CogsMTD, SalesYTD, CogsYTD;
};

struct TaxState {
  std::string TaxStateCode;     // two-character state code
  std::string TaxStatePercent;  // sales tax percent of the state, as text
  std::string TaxStateTaxYTD;   // money: tax collected for the state this year
};

struct CompanyTotals {
  static constexpr int kLines = 456;

  std::string CompanyName;       // line 1
  std::string CompanyAddress;    // 2
  std::string CompanyCityStZip;  // 3
  std::string CompanyPhone;      // 4
  std::string SalesTaxPercent;   // 5: percent as typed
  std::string CogsTotal;         // 6: money
  std::string LastTicketNo;      // 7: number text, the next ticket is this plus 1
  std::string SalesTaxYTD;       // 8
  std::string SalesWTD, SalesMTD, SalesYTD, SalesDaily;          // 9 to 12, with tax
  std::string CashDaily, ChargeDaily, CardDaily;                 // 13 to 15
  std::string TaxableDaily, NonTaxableDaily;                     // 16, 17
  std::string TaxableWTD, NonTaxableWTD;                         // 18, 19
  std::string TaxableMTD, NonTaxableMTD;                         // 20, 21
  std::string TaxableYTD, NonTaxableYTD;                         // 22, 23
  std::array<DeptTotal, 36> DeptTotals;                          // 24 to 311, department 1 first
  std::array<float, 100> SalesmanSales{};                        // 312 to 411, salesman 1 first
  std::array<TaxState, 12> TaxStates;                            // 412 to 447
  std::string DrawerEnabled;  // 448: "Y" when a cash drawer is attached
  std::string DrawerPort;     // 449: "1" COM1:, "2" COM2:, "P" wired to the receipt printer
  std::string DrawerCode;     // 450: number text, the character that opens the drawer
  std::string QuickEntry;     // 451: "Y" for quick entry of stocked items
  std::string HistoryMode;    // 452: "N" for no ticket history
  double TicketFormat = 0;    // 453: 1 80-column ticket, 2 condensed 132-column ticket, 3 receipt
  std::string GstPercent;     // 454: percent; 0 or blank means no such tax
  std::string GstRegNo;       // 455: printed after "R: "
  std::string GstYTD;         // 456: money

  // Worked out when the file is read.
  float SalesTaxRate = 0;  // SalesTaxPercent / 100
  float GstRate = 0;       // GstPercent / 100; only set when that is above 0

  // The salesman's total, 1 to 100.
  float& Salesman(int n) { return SalesmanSales[size_t(n - 1)]; }
};

// The whole-line values of lines 6 to 23, in file order (the last ticket number among the money).
inline constexpr std::array<std::string CompanyTotals::*, 18> kCompanyLines6To23 = {
    &CompanyTotals::CogsTotal,     &CompanyTotals::LastTicketNo,   &CompanyTotals::SalesTaxYTD,
    &CompanyTotals::SalesWTD,      &CompanyTotals::SalesMTD,       &CompanyTotals::SalesYTD,
    &CompanyTotals::SalesDaily,    &CompanyTotals::CashDaily,      &CompanyTotals::ChargeDaily,
    &CompanyTotals::CardDaily,     &CompanyTotals::TaxableDaily,   &CompanyTotals::NonTaxableDaily,
    &CompanyTotals::TaxableWTD,    &CompanyTotals::NonTaxableWTD,  &CompanyTotals::TaxableMTD,
    &CompanyTotals::NonTaxableMTD, &CompanyTotals::TaxableYTD,     &CompanyTotals::NonTaxableYTD};
// A department's eight lines, in file order.
inline constexpr std::array<std::string DeptTotal::*, 8> kDeptLines = {
    &DeptTotal::SalesDaily, &DeptTotal::CogsDaily, &DeptTotal::SalesWTD, &DeptTotal::CogsWTD,
    &DeptTotal::SalesMTD,   &DeptTotal::CogsMTD,   &DeptTotal::SalesYTD, &DeptTotal::CogsYTD};

// Calls visit(line) on every money line of t (a CompanyTotals, const or not), each once, always in
// the same order: lines 6 and 8 to 23, the departments' lines, each state's tax collected and the
// GST collected. The salesman totals (single precision) and the last ticket number are no money
// lines.
template <typename Totals, typename Visit>
void ForEachMoneyLine(Totals& t, Visit&& visit) {
  for (auto m : kCompanyLines6To23)
    if (m != &CompanyTotals::LastTicketNo) visit(t.*m);
  for (auto& d : t.DeptTotals)
    for (auto m : kDeptLines) visit(d.*m);
  for (auto& st : t.TaxStates) visit(st.TaxStateTaxYTD);
  visit(t.GstYTD);
}

// A tax rate from a percent as typed: the percent divided by 100, then held in single precision.
float PercentRate(std::string_view percent);

// A "VRN.CMP" that ended before its last value: kind kInputPastEnd, with how many lines it has.
struct CompanyFileShort : Failure {
  CompanyFileShort(int lines)
      : Failure(FailureKind::kInputPastEnd,
                std::string(kCompanyFile) + " is short: " + std::to_string(lines) + " of its 456 lines were read"),
        lines_read(lines) {}
  int lines_read;  // lines of the file read, fewer than 456
};

// Reads "VRN.CMP" into t. A missing file throws Failure kFileNotFound; a file of fewer than 456
// lines throws CompanyFileShort after t holds every value before the end (the rest left as they
// were). Lines may end in CR LF or a bare LF.
void ReadCompanyTotals(CompanyTotals& t);
// Whether "VRN.CMP" can be read whole; lines_read is set to the lines it holds (0 when missing,
// 456 when whole). A file that is there but cannot be read throws.
bool CompanyFileWhole(int& lines_read);
// Rounds every money value of t to cents and adds the new "VRN.CMP" (CR LF line ends) to a step's
// changes: the file is written only by a step of the journal.
void StageCompanyTotals(ChangeSet& step, CompanyTotals& t);
// The 456 lines as they would be written (money values must already be rounded).
std::string CompanyTotalsText(const CompanyTotals& t);
// The totals with every money value rounded to cents, as StageCompanyTotals files them.
CompanyTotals CompanyTotalsAsFiled(CompanyTotals t);

}  // namespace vrn
