// The sale value: everything a ticket's output and recording need, worked out once when item
// entry ends. The screen totals, the preview, both printed layouts, the history record, the
// recording of the sale, the layaway registration and the tender all read this one value and
// work out no money of their own, so every pass shows and files the same figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vrninc/company.h"

namespace vrn::ticket {

// One item line of a ticket, as line entry leaves it.
struct TicketLine {
  std::string LineStockNo;      // stock number padded to 20, or "S" for a special item
  std::string LineDescription;  // up to 30
  std::string LineQty;          // quantity as typed, or "1"
  std::string LineUnitPrice;    // amount typed, or the text of the item's price field
  std::string LineTaxFlag;      // "Y" or "N"
  std::string LineTotal;        // number text: unit price times quantity, not rounded
  std::string LineCogs;         // number text: cost of goods of the line
  std::string LineDept;         // department code, "A" to "Z" or "0" to "9" as a rule
};

struct Ticket;

struct Sale {
  // The header as item entry ended.
  std::string PaymentType;      // "1" cash, "2" charge, "3" card
  std::string SalesmanNo;       // 1 to 100 as typed
  std::string ClientName;       // empty = no client
  std::string ClientAddress;
  std::string ClientCityStZip;
  std::string ClientPhone;
  int64_t ClientRecordNo = 0;   // record in "VRN.CLI" of a client chosen from the file; 0 none
  int TaxStateIndex = 0;        // 1 to 12 of the state table credited with the tax, 0 none
  std::vector<TicketLine> Lines;  // lines 1 to LineCount, with their departments and costs

  // The money, by the totalling rule.
  std::string Subtotal;         // number text: the line totals summed, not rounded
  std::string SalesTax;         // number text: tax of the taxable lines, not rounded
  std::string Gst;              // number text: GST of the taxable lines, not rounded
  std::string Total;            // number text: rounded to cents, GST added when it is charged
  std::string TaxableSales;     // number text: the taxable line totals summed, rounded to cents
                                // after every line
  std::string NonTaxableSales;  // number text: the other line totals summed, the same way

  std::string TicketNo;         // number text: the shop's last ticket number plus 1 (" 1001")
};

// The sale of the ticket as it stands, against the company's tax settings and ticket number.
Sale SaleOfTicket(const Ticket& t, const CompanyTotals& cmp);

// The ticket number in the standard number form, as printed and filed (" 1001 ").
std::string TicketNumberText(const Sale& sale);

}  // namespace vrn::ticket
