// The state of the ticket program: the ticket being written with its item lines, the values the
// program keeps from one ticket to the next, and the steps of its chain of screens. The flow
// (payment type to output question) and the completion of a sale (output, history, recording,
// tender, layaway registration) both work on one TicketProgram.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

#include "platform/devices.h"
#include "platform/failure.h"
#include "vrninc/records.h"

#include "toolkit/session.h"
#include "vrntkt/sale.h"

namespace vrn::ticket {

struct Ticket {
  static constexpr int kMaxLines = 100;
  std::string PaymentType;      // "1" cash, "2" charge, "3" card; kept as the next default
  std::string SalesmanNo;       // 1 to 100 as typed
  std::string ClientName;       // empty = no client; "(or press ENTER)" as the start hint
  std::string ClientAddress;
  std::string ClientCityStZip;
  std::string ClientPhone;      // "(999)999-9999"
  int64_t ClientRecordNo = 0;   // record in "VRN.CLI" of a client chosen from the file; 0 none
  int TaxStateIndex = 0;        // 1 to 12 of the state table, 0 none
  float SalesTaxRate = 0;       // rate applied to taxable lines (single precision)
  int LineCount = 0;            // 0 to 100
  std::array<TicketLine, kMaxLines + 1> Lines;  // Lines[1] to Lines[100]; Lines[0] unused
  std::string CommentLine1, CommentLine2;       // up to 60 each; kept from ticket to ticket
};

constexpr const char* kClientHint = "(or press ENTER)";

// The screens and questions of a ticket; each returns the step that follows.
enum class Step {
  NewTicket,
  PaymentType,
  Salesman,
  Client,
  Address,
  City,
  Phone,
  TaxState,
  ItemHeader,
  StockNo,
  ConfirmLeave,   // F1 at the stock number: "PRESS Y TO CONFIRM"
  InventoryList,  // "I" at the stock number
  HistoryNote,    // "C" at the stock number: a comment to the history file
  Department,
  Description,
  Quantity,
  Price,
  Cogs,           // cost of goods of a special item
  TaxFlag,
  AppendLine,
  Totals,
  OutputQuestion,
  Preview,       // F3 at the output question
  CompleteSale,  // F4: comment lines, print, second copy, history, recording, layaway, tender
  Leave,         // leave the program
};

// The line being entered, until it is appended to the ticket.
struct LineEntry {
  std::string StockText;     // stock number padded to 20, or "S" for a special item
  bool FullEntry = false;    // every question asked, quick entry or not (special item, F2 at tax)
  std::string DeptShown;     // one character: the item's Dept or the one typed; "" between lines
  std::string Qty;           // quantity as typed, or "1"
  std::string CogsTyped;     // cost of goods typed for a special item; "" between lines
  float ItemCost = 0;        // unit cost of a stocked item (single precision)
  std::string TaxFlag;       // "Y" or "N"
  InventoryRecord Item;      // the stocked item's record (prices, quantity on hand)
  bool Special() const { return StockText == "S"; }
};

// A printed sale whose recording failed before its journal was complete: nothing of it is in the
// files. The clerk is told so before the next ticket.
struct UnstoredSale {
  int64_t number = 0;  // the ticket number printed on it
  FailureText why;     // the failure, in capitals
};

struct TicketProgram {
  explicit TicketProgram(Session& session) : s(session) {}
  Session& s;
  Ticket t;
  // Kept for the whole run: defaults of the next line.
  std::string LastUnitPrice;    // unit price text of the last line entered (the price text)
  std::string LastDescription;  // description of the last line entered or looked up
  LineEntry line;               // the line being entered
  Sale sale;                    // the ticket's sale, made when item entry ends
  OpenFiles item_files;         // the inventory and its index while the lines are entered
  // The number of the ticket being printed, kept from the other counters from the first copy
  // until its sale is recorded or given up.
  NumberHold number;
  // Numbers other counters hold that a later number has passed, each with the length of the
  // history when it was first seen held: its sale or void entry, when it has one, comes after.
  std::map<int64_t, int64_t> passed;
  std::optional<UnstoredSale> unstored;  // told once, at the next new ticket
};

}  // namespace vrn::ticket
