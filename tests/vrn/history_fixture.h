// History files for the history tests, written by the ticket program's own record writer, so the
// reader is always tested against the form the counter really writes: sales of a few lines,
// comment entries, and the fixture history with a repeated ticket number, a damaged record and a
// record cut off at the end.
#pragma once

#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "platform/testing/fakes.h"
#include "toolkit/session.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "vrntkt/recording.h"
#include "vrntkt/sale.h"
#include "vrntkt/ticket.h"

namespace vrn::history::testing {

struct SaleLine {
  std::string stock_no, qty, price, tax_flag;  // as the line entry leaves them
};

struct Sale {
  std::string date, time;    // the clock at the time of the record
  int number = 1001;         // the ticket number printed
  std::string client;        // client name (code page 437)
  std::string salesman = "7";
  std::vector<SaleLine> lines;
  double gst_percent = 0;     // the shop's GST; above 0 writes the GST line
  std::string comment1, comment2;
};

// The record the ticket program appends for the sale.
inline std::string RecordOf(const Sale& sale) {
  CompanyTotals cmp;
  cmp.LastTicketNo = NumText(sale.number - 1);
  cmp.GstPercent = NumText(sale.gst_percent);
  cmp.GstRegNo = "R123456";
  if (sale.gst_percent > 0) cmp.GstRate = float(sale.gst_percent / 100);
  ticket::Ticket t;
  t.SalesmanNo = sale.salesman;
  t.ClientName = sale.client;
  t.ClientAddress = "12 MAIN ST";
  t.ClientCityStZip = "SPRINGFIELD IL 62701";
  t.ClientPhone = "(217)555-0100";
  t.SalesTaxRate = 0.065f;
  for (const SaleLine& l : sale.lines) {
    ticket::TicketLine& line = t.Lines[size_t(++t.LineCount)];
    line.LineStockNo = l.stock_no == "S" ? "S" : FieldText(l.stock_no, 20);
    line.LineQty = l.qty;
    line.LineUnitPrice = l.price;
    line.LineTaxFlag = l.tax_flag;
    line.LineTotal = NumText(NumValue(l.qty) * NumValue(l.price));
  }
  return ticket::HistoryRecordText(ticket::SaleOfTicket(t, cmp),
                                   {cmp, sale.date, sale.time, sale.comment1, sale.comment2});
}

// A comment entry as the stock number prompt stores it.
inline std::string CommentOf(const std::string& date, const std::string& text) {
  return date + "  " + text + "\r\n";
}

// The fixture history, entry by entry, and where its damaged parts are.
struct FixtureHistory {
  std::vector<std::string> entries;  // the whole entries, in file order
  std::string text;                  // the file
  // Line numbers of the damaged record in the middle and of the cut-off record at the end.
  int64_t damaged_first = 0, damaged_last = 0, cut_first = 0, cut_last = 0;
};

inline int64_t LineCount(const std::string& text) {
  int64_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

inline FixtureHistory MakeFixtureHistory() {
  FixtureHistory h;
  auto add = [&h](const std::string& entry) {
    h.entries.push_back(entry);
    h.text += entry;
  };
  add(CommentOf("02-28-2023", "OLD FILE BEFORE THE NUMBERS STARTED AGAIN"));
  // An old ticket whose number comes back after the shop was set up afresh.
  add(RecordOf({"02-28-2023", "09:00:00", 1001, "ACME TOOLS", "3", {{"100", "1", "5", "Y"}}}));
  add(CommentOf("03-01-2024", "OPENED THE SHOP"));
  add(RecordOf({"03-01-2024", "10:15:00", 1001, "JONES HARDWARE", "7",
                {{"100", "2", "10", "Y"}, {"S", "1", "1.5", "N"}, {"200", "-1", "4.99", "Y"}},
                0, "PAID IN FULL", "CALL BACK"}));
  add(RecordOf({"03-02-2024", "11:00:30", 1002, "SMITH, JOHN \"JJ\"", "12",
                {{"A-7", "1000", "1234.5", "N"}}}));  // a total too wide for its column
  // A record damaged in the middle: one item line garbled.
  {
    std::string bad = RecordOf({"03-03-2024", "12:00:00", 1003, "LOST TICKET", "7",
                                {{"100", "1", "5", "Y"}, {"200", "2", "3", "Y"}}});
    size_t at = bad.find("200 ");
    bad.replace(at - 13, 10, "??????????");  // its quantity
    h.damaged_first = LineCount(h.text) + 1;
    h.text += bad;
    h.damaged_last = LineCount(h.text);
  }
  add(CommentOf("03-03-2024", "  "));  // a comment of blanks is a comment
  add(RecordOf({"03-04-2024", "16:45:59", 1004, "CAF\x90 ROMA", "2", {{"300", "3", ".5", "Y"}}, 5}));
  add(RecordOf({"03-05-2024", "08:00:00", 1005, "JONES HARDWARE", "7", {{"100", "1", "10", "Y"}}}));
  // The last record was cut off by a full disk, in the middle of a line.
  {
    std::string cut = RecordOf({"03-06-2024", "09:30:00", 1006, "HALF WRITTEN", "7",
                                {{"100", "1", "10", "Y"}}});
    cut.resize(cut.find("SUBTOTAL") + 3);
    h.cut_first = LineCount(h.text) + 1;
    h.text += cut;
    h.cut_last = LineCount(h.text) + 1;  // its last line has no line end
  }
  return h;
}

}  // namespace vrn::history::testing
