// The period close: which values each period owns, the closing report (the day's as a receipt in
// ticket format 3) and the clearing.
#include "vrn/shop/close.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrninc/columns.h"
#include "toolkit/listing.h"
#include "toolkit/receipt.h"
#include "vrn/shop/cash_count.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/receipt_width.h"
#include "vrninc/records.h"

namespace vrn::shop {

namespace {

// A line holds a pointer to a member, not a value, so the same row serves twice: PeriodTotalLines
// prints the figure through it and ClosePeriodCommand sets it to zero through it.
struct MoneyLine {
  const char* label;                   // printed at column 1; the value at column 40
  std::string CompanyTotals::*field;
};

// Everything that differs between the four closes. The report and the clearing both work from this
// table, so a company figure added to lines is printed and cleared together; one left out is
// neither shown nor touched.
struct PeriodInfo {
  const char* name;                     // "DAY" for the report title, "day" for messages
  const char* lower;
  std::vector<MoneyLine> lines;         // the company lines of the period
  std::string DeptTotal::*dept_sales;   // the departments' values of the period
  std::string DeptTotal::*dept_cogs;
  std::string InventoryRecord::*sold;   // the items' sold counter of the period
  const char* sold_label;
  bool salesmen;                        // SalesmanSales (month)
  bool year;                            // tax states and clients' purchases (year)
};

using CT = CompanyTotals;

// The tables are built once, on the first call, and handed out by reference, so callers may keep
// the reference for the whole close.
const PeriodInfo& Info(Period p) {
  static const PeriodInfo kDay{
      "DAY", "day",
      {{"DAILY SALES (incl tax): ", &CT::SalesDaily},
       {"DAILY CASH SALES (incl tax): ", &CT::CashDaily},
       {"DAILY CHARGE SALES (incl tax): ", &CT::ChargeDaily},
       {"DAILY CARD SALES (incl tax): ", &CT::CardDaily},
       {"DAILY TAXABLE SALES: ", &CT::TaxableDaily},
       {"DAILY NON-TAXABLE SALES: ", &CT::NonTaxableDaily}},
      &DeptTotal::SalesDaily, &DeptTotal::CogsDaily, &InventoryRecord::SoldDTD, "SOLD TODAY",
      false, false};
  static const PeriodInfo kWeek{
      "WEEK", "week",
      {{"WEEK TO DATE SALES (incl tax): ", &CT::SalesWTD},
       {"WEEK TO DATE TAXABLE SALES: ", &CT::TaxableWTD},
       {"WEEK TO DATE NON-TAXABLE SALES: ", &CT::NonTaxableWTD}},
      &DeptTotal::SalesWTD, &DeptTotal::CogsWTD, &InventoryRecord::SoldWTD, "SOLD THIS WEEK",
      false, false};
  static const PeriodInfo kMonth{
      "MONTH", "month",
      {{"MONTH TO DATE SALES (incl tax): ", &CT::SalesMTD},
       {"MONTH TO DATE TAXABLE SALES: ", &CT::TaxableMTD},
       {"MONTH TO DATE NON-TAXABLE SALES: ", &CT::NonTaxableMTD}},
      &DeptTotal::SalesMTD, &DeptTotal::CogsMTD, &InventoryRecord::SoldMTD, "SOLD THIS MONTH",
      true, false};
  // The year's list also holds the sales tax, the GST and the cost of goods, so these run on
  // through the day, week and month closes and go to zero here.
  static const PeriodInfo kYear{
      "YEAR", "year",
      {{"YEAR TO DATE SALES (incl tax): ", &CT::SalesYTD},
       {"YEAR TO DATE TAXABLE SALES: ", &CT::TaxableYTD},
       {"YEAR TO DATE NON-TAXABLE SALES: ", &CT::NonTaxableYTD},
       {"SALES TAX YTD: ", &CT::SalesTaxYTD},
       {"GST YTD: ", &CT::GstYTD},
       {"COST OF GOODS SOLD: ", &CT::CogsTotal}},
      &DeptTotal::SalesYTD, &DeptTotal::CogsYTD, &InventoryRecord::SoldYTD, "SOLD THIS YEAR",
      false, true};
  switch (p) {
    case Period::kDay: return kDay;
    case Period::kWeek: return kWeek;
    case Period::kMonth: return kMonth;
    case Period::kYear: return kYear;
  }
  // Reached only by a value outside the four enumerators; it is then treated as a day.
  return kDay;
}


std::string Money(double value) { return Using(kMoneyTemplate, value); }
std::string Money(const std::string& text) { return Money(NumValue(text)); }

// label at column 1, value at column 40.
std::string LabelValue(const std::string& label, const std::string& value) {
  return Columns().Add(label).At(40, value).Text();
}

using Lines = std::vector<std::string>;

// The title, the company and the heading of the totals being cleared.
void TitleLines(Lines& out, const PeriodInfo& info, const CompanyTotals& t, Clock& clock) {
  out.push_back(std::string(info.name) + " CLOSING REPORT     " + clock.Date() + "   " + clock.Time());
  out.push_back(t.CompanyName);
  out.push_back("");
  out.push_back("TOTALS SET TO ZERO BY THIS CLOSE:");
  out.push_back("");
}

// The company totals of the period, label at 1 and figure at 40.
void PeriodTotalLines(Lines& out, const PeriodInfo& info, const CompanyTotals& t) {
  for (const auto& l : info.lines) out.push_back(LabelValue(l.label, Money(t.*(l.field))));
  out.push_back("");
}

// One line per department with sales or cost in the period, and the line of all departments.
void DepartmentLines(Lines& out, const PeriodInfo& info, const CompanyTotals& t) {
  // Shared by the department rows and the "ALL" row so that their columns agree. The net is taken
  // from the numbers, not from the formatted text.
  auto line = [](const std::string& dept, double sales, double cogs) {
    return dept + "  " + Money(sales) + "  " + Money(cogs) + "  " + Money(sales - cogs);
  };
  out.push_back("DEPT       SALES        COGS         NET");
  int shown = 0;
  double sales_sum = 0, cogs_sum = 0;
  for (int d = 1; d <= 36; ++d) {
    // Departments are numbered from 1 and the array from 0, so department 36 is element 35.
    const DeptTotal& dt = t.DeptTotals[size_t(d - 1)];
    double sales = NumValue(dt.*(info.dept_sales)), cogs = NumValue(dt.*(info.dept_cogs));
    sales_sum += sales;
    cogs_sum += cogs;
    // Both figures must be zero for a department to be left out: sales of 0 with a cost of 12.50
    // still print, with a net of -12.50. A skipped department adds nothing to the sums, so "ALL"
    // agrees with the rows shown.
    if (sales == 0 && cogs == 0) continue;
    ++shown;
    out.push_back(line(std::string(1, DeptCode(d)) + "  ", sales, cogs));
  }
  if (shown == 0) out.push_back("(no department has sales or cost in this period)");
  out.push_back(line("ALL", sales_sum, cogs_sum));
  out.push_back("");
}

// How many items sold in the period, and how much of them.
void SoldLines(Lines& out, const PeriodInfo& info, const std::vector<InventoryRecord>& items) {
  int sold_items = 0;
  double sold_qty = 0;
  for (const auto& r : items) {
    double q = NumValue(r.*(info.sold));
    if (q != 0) ++sold_items;
    sold_qty += q;
  }
  out.push_back(LabelValue(std::string("ITEMS ") + info.sold_label + ": ", WholeText(sold_items, 6)));
  out.push_back(LabelValue(std::string("QUANTITY ") + info.sold_label + ": ", Money(sold_qty)));
}

// The salesmen with sales, four to a line (the month).
void SalesmanLines(Lines& out, const CompanyTotals& t) {
  out.push_back("");
  out.push_back("SALES BY SALESMAN (sales tax not included):");
  std::string line;
  int on_line = 0, any = 0;
  for (int n = 1; n <= 100; ++n) {
    float v = t.SalesmanSales[size_t(n - 1)];
    if (v == 0) continue;
    ++any;
    line += WholeText(n, 3) + " " + Money(double(v)) + "    ";
    if (++on_line == 4) {
      out.push_back(line);
      line.clear();
      on_line = 0;
    }
  }
  if (!line.empty()) out.push_back(line);
  if (any == 0) out.push_back("(no salesman has sales)");
}

// The sales tax of each tax state in the year.
void TaxStateLines(Lines& out, const CompanyTotals& t) {
  out.push_back("");
  out.push_back("SALES TAX BY STATE:");
  int any = 0;
  for (const auto& st : t.TaxStates) {
    // A row is skipped only when it has neither code nor tax, so tax booked under a blank code
    // still shows in the report before it is cleared.
    if (st.TaxStateCode.empty() && NumValue(st.TaxStateTaxYTD) == 0) continue;
    ++any;
    out.push_back(LabelValue("  " + st.TaxStateCode, Money(st.TaxStateTaxYTD)));
  }
  if (any == 0) out.push_back("(no tax states)");
}

// The clients' purchases of the year.
void ClientLines(Lines& out, const std::vector<ClientRecord>& clients) {
  double purchases = 0;
  int buyers = 0;
  for (const auto& c : clients) {
    double v = NumValue(c.ClientPurchasesYTD);
    if (v != 0) ++buyers;
    purchases += v;
  }
  out.push_back("");
  out.push_back(LabelValue("CLIENTS WITH PURCHASES THIS YEAR: ", WholeText(buyers, 6)));
  out.push_back(LabelValue("CLIENT PURCHASES THIS YEAR: ", Money(purchases)));
}

Lines ReportLines(const PeriodInfo& info, const CompanyTotals& t, const std::vector<InventoryRecord>& items,
                  const std::vector<ClientRecord>& clients, Clock& clock, const CashCount* count) {
  Lines out;
  TitleLines(out, info, t, clock);
  PeriodTotalLines(out, info, t);
  DepartmentLines(out, info, t);
  SoldLines(out, info, items);
  if (info.salesmen) SalesmanLines(out, t);
  if (info.year) {
    TaxStateLines(out, t);
    ClientLines(out, clients);
  }
  out.push_back("");
  out.push_back("LAST TICKET NUMBER:" + NumberForm(NumValue(t.LastTicketNo)) + "(not changed)");
  if (count) {
    out.push_back("");
    for (const std::string& line : CashCountLines(*count)) out.push_back(line);
  }
  return out;
}

// A period total as the close leaves it: what it is now less what the report printed of it, so
// that what a counter added since the report was read stays for the next period. The same value
// (no sale between) is zero in the form the file holds it.
std::string LessReported(const std::string& now, const std::string& reported) {
  const double left = NumValue(now) - NumValue(reported);
  return RoundCents(left == 0 ? 0.0 : left);
}

// The file's bytes with the given field of each whole record less its value in reported (the
// records the report counted, by record number); a record added since keeps its value, any tail
// shorter than a record stays as it is, and so does a deleted record (every byte a blank), which
// an export writes as a row of empty fields only while it is blank.
template <typename Rec>
std::string ClearField(const std::string& bytes, std::string Rec::*field, const std::vector<Rec>& reported) {
  std::string out = bytes;
  const size_t len = Rec::kLength;
  for (size_t at = 0, n = 0; at + len <= out.size() && n < reported.size(); at += len, ++n) {
    if (std::string_view(out).substr(at, len).find_first_not_of(' ') == std::string_view::npos) continue;
    Rec r = Rec::Decode(std::string_view(out).substr(at, len));
    r.*field = LessReported(r.*field, reported[n].*field);
    out.replace(at, len, r.Encode());
  }
  return out;
}

// A missing file counts as one without records; ClearField then returns empty text as well.
std::string FileOrEmpty(const std::string& path) {
  return FileExists(path) ? ReadWholeFile(path) : std::string();
}

// The day's report on the counter's receipt printer (ticket format 3): every line fitted to the
// receipt's width, between the receipt's start and its cut.
void PrintReceiptReport(Printer& printer, const Lines& lines) {
  ReceiptLines receipt(ReadReceiptWidth());
  for (const auto& line : lines) receipt.Fitted(line);
  BeginReceipt(printer);
  PrintReceiptLines(printer, receipt);
  EndReceipt(printer);
}

}  // namespace

int ClosePeriodCommand(Period period, Printer& printer, Clock& clock, std::ostream& out,
                       std::ostream& err, const CashInput* cash) {
  const PeriodInfo& info = Info(period);
  // One close at a time: a second one reading the totals before the first has cleared them would
  // take the same totals away again.
  CloseHold closing;
  if (!closing.TryTake()) {
    err << "another program is closing a period of this shop now; nothing was closed: let it "
           "finish (its report tells what it cleared), then close again if need be\n";
    return 1;
  }
  // What the report tells is read as the last step left the files; the printer works with no
  // lock held, and the clearing is a step of its own, from the files as they are then.
  std::optional<ReadingStep> reading;
  reading.emplace();
  CompanyTotals t;
  try {
    ReadCompanyTotals(t);
  } catch (const Failure& f) {
    err << kCompanyFile << " cannot be read whole (" << f.what()
        << "); nothing was closed. Restore it from a backup copy of the shop's folder, or run "
           "VRN settings --repair to write the missing lines with their defaults\n";
    return 1;
  }
  std::optional<CashCount> count;
  if (cash && period == Period::kDay) {
    KeptCash kept;
    if (std::string e = ReadKeptCash(kept); !e.empty()) {
      err << e << "; nothing was closed\n";
      return 1;
    }
    count = CashCount{kept.float_left, ToCents(NumValue(t.CashDaily)), cash->counted,
                      cash->float_left.value_or(kept.float_left)};
    if (count->float_left > count->counted) {
      err << "the float left in the drawer (" << Trim(Money(FromCents(count->float_left)))
          << ") is more than the cash counted (" << Trim(Money(FromCents(count->counted)))
          << "); nothing was closed\n";
      return 1;
    }
  }
  std::vector<InventoryRecord> items = ReadAllItems();
  std::vector<ClientRecord> clients;
  if (info.year) clients = ReadAllClients();
  reading.reset();

  try {
    const std::vector<std::string> lines =
        ReportLines(info, t, items, clients, clock, count ? &*count : nullptr);
    if (period == Period::kDay && t.TicketFormat == kReceiptTicketFormat) {
      PrintReceiptReport(printer, lines);
    } else {
      PrintedLines report(printer);  // line by line
      for (const auto& line : lines) report.Line(line);
      report.Line(Printer::kFormFeed);
    }
    printer.EndJob();
  } catch (const Failure& f) {
    FailureText why = DescribeFailure(f);
    err << "the closing report could not be printed: " << why.what << "; nothing was cleared: " << why.todo
        << " and close again\n";
    return 1;
  }

  // The totals, the items' counters and the clients' purchases are cleared in one step, read
  // again under the step lock: the period loses exactly what the report printed, and a sale a
  // counter stored since (after the close, so of the next period) stays with every other total.
  // Nothing of the copy read for the report is written but what it takes away.
  size_t item_records = 0, client_records = 0;
  {
    ReadingStep step_lock;
    CompanyTotals now;
    ReadCompanyTotals(now);
    for (const auto& l : info.lines) now.*(l.field) = LessReported(now.*(l.field), t.*(l.field));
    for (size_t d = 0; d < now.DeptTotals.size(); ++d) {
      DeptTotal& dt = now.DeptTotals[d];
      dt.*(info.dept_sales) = LessReported(dt.*(info.dept_sales), t.DeptTotals[d].*(info.dept_sales));
      dt.*(info.dept_cogs) = LessReported(dt.*(info.dept_cogs), t.DeptTotals[d].*(info.dept_cogs));
    }
    if (info.salesmen)
      for (size_t n = 0; n < now.SalesmanSales.size(); ++n) now.SalesmanSales[n] -= t.SalesmanSales[n];
    if (info.year)
      for (size_t n = 0; n < now.TaxStates.size(); ++n)
        now.TaxStates[n].TaxStateTaxYTD = LessReported(now.TaxStates[n].TaxStateTaxYTD, t.TaxStates[n].TaxStateTaxYTD);

    std::string words = info.lower;
    for (char& c : words) c = char(std::toupper((unsigned char)c));
    ChangeSet step("CLOSE OF THE " + words);
    const std::string dat = FileOrEmpty(kInventoryFile);
    item_records = dat.size() / InventoryRecord::kLength;
    step.Replace(kInventoryFile, ClearField<InventoryRecord>(dat, info.sold, items));
    if (info.year) {
      const std::string cli = FileOrEmpty(kClientFile);
      client_records = cli.size() / ClientRecord::kLength;
      step.Replace(kClientFile, ClearField<ClientRecord>(cli, &ClientRecord::ClientPurchasesYTD, clients));
    }
    StageCompanyTotals(step, now);
    if (count) step.Replace(kCashCountFile, KeptCashText(*count, clock));
    step.Commit();
  }
  out << "Closed the " << info.lower << ": its totals in " << kCompanyFile << " and the sold counters of the "
      << info.lower << " of " << item_records << " items in " << kInventoryFile << " are zero";
  if (info.year) out << ", and the purchases of " << client_records << " clients in " << kClientFile;
  out << ". The closing report went to the printer.\n";
  if (count) {
    const int64_t d = count->Difference();
    out << "Cash expected " << Trim(Money(FromCents(count->Expected()))) << ", counted "
        << Trim(Money(FromCents(count->counted))) << ": " << OverOrShort(*count);
    if (d != 0) out << " " << Trim(Money(FromCents(d < 0 ? -d : d)));
    out << "; the float left in the drawer is " << Trim(Money(FromCents(count->float_left))) << ".\n";
  }
  return 0;
}

std::vector<Period> ClosesDue(Clock& clock) {
  const std::string date = clock.Date();
  const int64_t day = DayOf(date);
  std::vector<Period> due;
  // 01-01-1970 (day 0) was a Thursday, day 5 of a week counted from Saturday as 0.
  if (((day % 7) + 7 + 5) % 7 == 0) due.push_back(Period::kWeek);
  const std::string mm = date.substr(0, 2);
  int y = std::atoi(date.substr(6, 4).c_str());
  // Tomorrow's date is in another month: today is the month's last day.
  int next_month = std::atoi(mm.c_str()) % 12 + 1;
  const std::string first = WholeText(next_month, 2) + "-01-" + WholeText(next_month == 1 ? y + 1 : y, 4);
  if (DayOf(first) == day + 1) due.push_back(Period::kMonth);
  if (date.rfind("12-31", 0) == 0) due.push_back(Period::kYear);
  return due;
}

const char* PeriodWord(Period period) { return Info(period).lower; }

}  // namespace vrn::shop
