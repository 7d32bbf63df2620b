// The printed lists of maintenance: the receiving list of a delivery, the differences of a stock
// take and the old and new prices of a price change. Each is a wide listing in the form of the
// inventory reports (title line with the company name, date and time; column headings; a rule;
// a line per item; a total), printed in condensed print and ended by a form feed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "vrn/maint/maint.h"

namespace vrn::maint {

enum class ListKind { kReceiving, kStockTake, kPriceChange };

// The lines of a list, without the printer's control bytes (code page 437 text), one at a time
// to emit (a list of every item is never held as text whole), or all together.
void EachListLine(ListKind kind, const std::vector<ListLine>& lines, const std::string& company,
                  const std::string& date, const std::string& time,
                  const std::function<void(const std::string&)>& emit);
std::vector<std::string> ListText(ListKind kind, const std::vector<ListLine>& lines,
                                  const std::string& company, const std::string& date,
                                  const std::string& time);

// Prints the list: byte 15, the lines, then bytes 18 and 12; ends the print job.
void PrintList(Printer& printer, ListKind kind, const std::vector<ListLine>& lines,
               const std::string& company, const std::string& date, const std::string& time);

}  // namespace vrn::maint
