// The company information report from "VRN.CMP": the shop's identity, its tax rates and the
// running sales, tax and cost totals. Printed, it may go on with the salesman report (salesmen 1
// to 100, four to a line) and the three departmental reports (sales, cost of goods sold and net
// for the 36 departments), each on its own page; on the screen only the company information.
#include <utility>
#include <vector>

#include "toolkit/field_editor.h"
#include "platform/devices.h"
#include "toolkit/screens.h"
#include "vrninc/company.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// A label at column 1 and its value from column 40.
std::string LabelLine(std::string_view label, std::string_view value) {
  return Columns().Add(label).At(40, value).Text();
}

// The goods and services tax lines are written only for a shop that charges it.
bool ChargesGst(const CompanyTotals& c) { return NumValue(c.GstPercent) > 0; }

std::string Titled(Session& s, std::string_view title) {
  return std::string(title) + s.Date() + "   " + s.Time();
}

// The taxable and non-taxable heading and its four period lines (both outputs).
std::vector<std::string> TaxableLines(const CompanyTotals& c) {
  std::vector<std::string> lines;
  lines.push_back(Columns().At(15, "TAXABLE SALES").At(40, "NON-TAXABLE SALES").Text());
  const std::pair<const char*, std::pair<const std::string*, const std::string*>> rows[] = {
      {"DAILY", {&c.TaxableDaily, &c.NonTaxableDaily}},
      {"WTD", {&c.TaxableWTD, &c.NonTaxableWTD}},
      {"MTD", {&c.TaxableMTD, &c.NonTaxableMTD}},
      {"YTD", {&c.TaxableYTD, &c.NonTaxableYTD}},
  };
  for (const auto& [name, values] : rows)
    lines.push_back(Columns().Add(name).At(15, Money10(*values.first)).At(40, Money10(*values.second)).Text());
  return lines;
}

enum class Medium { kPaper, kScreen };

// The company information lines after the title and its empty line. The screen leaves out the
// daily cash, charge and card lines and the "(incl tax)" of the week, month and year; on paper the
// GST percent is shown in the summary form too, on the screen only with the identity lines.
std::vector<std::string> CompanyLines(const CompanyTotals& c, bool detailed, Medium medium) {
  const bool paper = medium == Medium::kPaper;
  std::vector<std::string> lines;
  if (detailed) {
    lines.push_back(LabelLine("COMPANY NAME: ", c.CompanyName));
    lines.push_back(LabelLine("ADDRESS: ", c.CompanyAddress));
    lines.push_back(LabelLine("CITY, ST ZIP:", c.CompanyCityStZip));
    lines.push_back(LabelLine("PHONE:", c.CompanyPhone));
    lines.push_back(LabelLine("SALES TAX PERCENT: ", c.SalesTaxPercent));
  }
  if (ChargesGst(c) && (paper || detailed)) lines.push_back(LabelLine("GST PERCENT: ", c.GstPercent));
  lines.push_back(LabelLine("COST OF GOODS SOLD: ", Money10(c.CogsTotal)));
  lines.push_back(LabelLine("SALES TAX YTD: ", Money10(c.SalesTaxYTD)));
  if (ChargesGst(c)) lines.push_back(LabelLine("GST YTD:", Money10(c.GstYTD)));
  const std::string to_date = paper ? " (incl tax): " : ": ";
  lines.push_back(LabelLine("DAILY SALES (incl tax): ", Money10(c.SalesDaily)));
  lines.push_back(LabelLine("WEEK TO DATE SALES" + to_date, Money10(c.SalesWTD)));
  lines.push_back(LabelLine("MONTH TO DATE SALES" + to_date, Money10(c.SalesMTD)));
  lines.push_back(LabelLine("YEAR TO DATE SALES" + to_date, Money10(c.SalesYTD)));
  if (paper) {
    lines.push_back(LabelLine("DAILY CASH SALES (incl tax): ", Money10(c.CashDaily)));
    lines.push_back(LabelLine("DAILY CHARGE SALES (incl tax): ", Money10(c.ChargeDaily)));
    lines.push_back(LabelLine("DAILY CARD SALES (incl tax): ", Money10(c.CardDaily)));
  }
  for (auto& l : TaxableLines(c)) lines.push_back(l);
  return lines;
}

// A one-letter Y/N question centred on a row with its field at column 70. Returns 'Y', 'N', or
// 0 when left with F1; everything else sounds the bell and asks again.
char AskYesNo(Session& s, int row, std::string_view question) {
  s.scr.Clear();
  CenterText(s, row, question);
  while (true) {
    auto [typed, status] = FieldEditor(s, "X", "", row, 70);
    if (status == EditExit) return 0;
    if (status == EditEnter && (typed == "Y" || typed == "N")) return typed[0];
    s.scr.Bell();
  }
}

void PrintFormFeed(Printer& p) { p.PrintLine(Printer::kFormFeed); }

void PrintSalesmen(Session& s) {
  SetStep(kStepSalesmanPrint);
  Printer& p = s.list_printer;
  p.PrintLine(Titled(s, "SALES BY SALESMAN (sales tax not included)   "));
  p.PrintLine();
  std::string line;
  for (int n = 1; n <= 100; ++n) {
    line += WholeText(n, 3) + " ";
    line += Money10(double(s.cmp.Salesman(n)));
    line += "    ";
    if (n % 4 == 0) {
      p.PrintLine(line);  // four salesmen, 72 characters
      line.clear();
    }
  }
  PrintFormFeed(p);
}

// One departmental report: the title, the period heading and a line per department "A" to "Z",
// "0" to "9" with its figures of the day, week, month and year.
template <typename Figure>
void PrintDepartmental(Session& s, std::string_view title, Figure figure) {
  Printer& p = s.list_printer;
  p.PrintLine(Titled(s, title));
  p.PrintLine();
  p.PrintLine(Columns().At(10, "DAILY").At(25, "WTD").At(40, "MTD").At(55, "YTD").Text());
  p.PrintLine();
  for (int n = 1; n <= 36; ++n) {
    const DeptTotal& d = s.cmp.DeptTotals[size_t(n - 1)];
    p.PrintLine(Columns().Add(std::string(1, DeptCode(n))).At(5, Money10(figure(d.SalesDaily, d.CogsDaily)))
                    .At(20, Money10(figure(d.SalesWTD, d.CogsWTD)))
                    .At(35, Money10(figure(d.SalesMTD, d.CogsMTD)))
                    .At(50, Money10(figure(d.SalesYTD, d.CogsYTD))).Text());
  }
}

void PrintDepartmentalReports(Session& s) {
  SetStep(kStepDeptReportPrint);
  Printer& p = s.list_printer;
  PrintDepartmental(s, "Departmental SALES report (sales tax not included)    ",
                    [](const std::string& sales, const std::string&) { return NumValue(sales); });
  p.PrintLine();
  PrintFormFeed(p);
  PrintDepartmental(s, "Departmental COGS report (sales tax not included)    ",
                    [](const std::string&, const std::string& cogs) { return NumValue(cogs); });
  PrintFormFeed(p);
  // Net: sales minus cost of goods sold, in double precision and not rounded before printing.
  PrintDepartmental(s, "Departmental NET report (sales tax not included)    ",
                    [](const std::string& sales, const std::string& cogs) {
                      return NumValue(sales) - NumValue(cogs);
                    });
  PrintFormFeed(p);
}

// The steps of a printed company report, each returning the next.
enum class CompanyStep { Information, SalesmanQuestion, Salesmen, DeptQuestion, Departmental, Menu };

CompanyStep PrintInformation(Session& s, const ReportState& st) {
  SetStep(kStepCompanyPrint);
  s.scr.Clear();
  s.scr.PrintAt(10, 25, "PRINTING COMPANY INFORMATION...");
  ReadCompanyTotals(s.cmp);  // a missing or short file is an error here

  Printer& p = s.list_printer;  // normal print: no condensed byte
  p.PrintLine(Titled(s, "COMPANY INFORMATION REPORT     "));
  p.PrintLine();
  for (const auto& line : CompanyLines(s.cmp, !Summary(st), Medium::kPaper)) p.PrintLine(line);
  p.PrintLine();
  p.PrintLine();
  p.PrintLine();
  return CompanyStep::SalesmanQuestion;  // the page is ejected once it is answered
}

CompanyStep AskSalesmen(Session& s) {
  SetStep(kStepSalesmanQuestion);
  switch (AskYesNo(s, 10, "Do you wish to print a salesman report? (Y/N) ")) {
    case 0:
      return CompanyStep::Menu;  // F1: back to the menu without a form feed
    case 'N':
      PrintFormFeed(s.list_printer);
      return CompanyStep::DeptQuestion;
    default:
      return CompanyStep::Salesmen;  // on the same page, then the form feed
  }
}

CompanyStep AskDepartmental(Session& s) {
  SetStep(kStepDeptReportQuestion);
  if (AskYesNo(s, 12, "Do you wish to print a DEPARTMENTAL report? (Y/N) ") == 'Y')
    return CompanyStep::Departmental;
  return CompanyStep::Menu;
}

void PrintCompany(Session& s, const ReportState& st) {
  CompanyStep at = CompanyStep::Information;
  while (at != CompanyStep::Menu) {
    switch (at) {
      case CompanyStep::Information: at = PrintInformation(s, st); break;
      case CompanyStep::SalesmanQuestion: at = AskSalesmen(s); break;  // F1: Menu
      case CompanyStep::Salesmen: PrintSalesmen(s); at = CompanyStep::DeptQuestion; break;
      case CompanyStep::DeptQuestion: at = AskDepartmental(s); break;  // F1, N: Menu
      case CompanyStep::Departmental: PrintDepartmentalReports(s); at = CompanyStep::Menu; break;
      case CompanyStep::Menu: break;
    }
  }
}

void ShowCompany(Session& s, ReportState& st) {
  SetStep(kStepCompanyScreen);
  Screen& scr = s.scr;
  scr.Clear();
  ReadCompanyTotals(s.cmp);
  scr.PrintLine(Titled(s, "COMPANY INFORMATION REPORT     "));
  scr.PrintLine("");
  for (const auto& line : CompanyLines(s.cmp, !Summary(st), Medium::kScreen)) scr.PrintLine(line);
  PressEnter(s);
}

}  // namespace

void CompanyReport(Session& s, ReportState& st) {
  if (ToPrinter(st)) {
    PrintCompany(s, st);
  } else {
    ShowCompany(s, st);
  }
}

}  // namespace vrn::report
