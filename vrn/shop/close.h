// Closing a day, week, month or year: a report of the totals being cleared goes to the printer,
// then that period's totals of "VRN.CMP" and that period's sold counters of "VRN.DAT" (and, for
// the year, the clients' purchases of "VRN.CLI") are set to zero. Nothing else changes.
//
// What each close clears (by the period each value counts):
//   day:   SalesDaily, CashDaily, ChargeDaily, CardDaily, TaxableDaily, NonTaxableDaily, the
//          departments' SalesDaily and CogsDaily, the items' SoldDTD.
//   week:  SalesWTD, TaxableWTD, NonTaxableWTD, the departments' WTD values, SoldWTD.
//   month: SalesMTD, TaxableMTD, NonTaxableMTD, the departments' MTD values, SoldMTD, and the
//          salesmen's sales (see below).
//   year:  SalesYTD, TaxableYTD, NonTaxableYTD, SalesTaxYTD, GstYTD, every TaxStateTaxYTD, the
//          departments' YTD values, CogsTotal (see below), SoldYTD, and ClientPurchasesYTD of
//          every client.
// Two totals carry no period in their name:
//   - CogsTotal is the cost of goods sold that the company report prints beside the sales tax of
//     the year; it is cleared with the year, like the departments' cost of the year.
//   - SalesmanSales are single-precision numbers, which hold cents exactly only up to about
//     100,000; a salesman's month stays well inside that, a year need not. They are cleared
//     with the month, the usual period of a salesman's commission.
// LastTicketNo, the settings and the tax states' codes and percents are never touched.
// A close clears only its own period: at the end of a month run close-day, close-week (when the
// week ends too) and close-month.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/devices.h"

namespace vrn::shop {

enum class Period { kDay, kWeek, kMonth, kYear };

// The cash counted at the close of a day, and the float left in the drawer (none: the float
// kept from the last close stays), in cents.
struct CashInput {
  int64_t counted = 0;
  std::optional<int64_t> float_left;
};

// The report, then the clearing. A printer that fails stops the close before anything is
// cleared. The report is read under the step lock and printed holding nothing; the clearing is a
// step of its own from the files as they are then, taking away what the report printed, so a
// sale a counter stores while the report prints stays in the next period's totals (the close is
// that of the moment its report was read). Exit code 0 or 1, messages to out and err. With a cash count (a day only) the report
// ends with the count and its difference (vrn/shop/cash_count.h), and "VRN.CSH" takes the new
// float in the close's own step; a float left above the cash counted, or a "VRN.CSH" that
// cannot be read, refuses the close with nothing changed.
int ClosePeriodCommand(Period period, Printer& printer, Clock& clock, std::ostream& out,
                       std::ostream& err, const CashInput* cash = nullptr);

// The longer periods the clock's day ends, in the order they are closed after the day: the
// week on a Saturday, the month on its last day, the year on December 31.
std::vector<Period> ClosesDue(Clock& clock);
// "week" of Period::kWeek, and so on.
const char* PeriodWord(Period period);

}  // namespace vrn::shop
