// The screens and questions of the ticket flow, one function each, returning the step that
// follows. The dispatcher in flow.cpp maps each Step to its function; these are the entries.
#pragma once

#include <string_view>

#include "vrntkt/ticket.h"

namespace vrn::ticket {

// Location numbers of the ticket screens, shown on the error screen (the completion's are in
// completion_internal.h).
enum TicketStep : int {
  kStepNewTicket = 1000,            // the new ticket screen
  kStepPaymentType = 1010,          // payment type
  kStepSalesmanQuestion = 1020,     // salesman
  kStepClientQuestion = 1030,       // client number or name, and the client search
  kStepAddressQuestion = 1040,      // address
  kStepCityQuestion = 1050,         // city line
  kStepPhoneQuestion = 1060,        // phone
  kStepTaxStateQuestion = 1070,     // tax state
  kStepItemHeader = 1100,           // the line-item captions; the inventory opened
  kStepStockNoQuestion = 1110,      // stock number and its search
  kStepConfirmLeave = 1111,         // leaving the ticket: the confirmation
  kStepDeptQuestion = 1120,         // department
  kStepDescriptionQuestion = 1130,  // description
  kStepQuantityQuestion = 1140,     // quantity
  kStepPriceQuestion = 1150,        // price level or price
  kStepCogsQuestion = 1160,         // cost of goods
  kStepTaxFlagQuestion = 1170,      // taxable flag
  kStepAppendLine = 1180,           // the line taken into the ticket
  kStepInventoryList = 1190,        // the inventory list
  kStepTotals = 1200,               // the totals
  kStepOutputQuestion = 1210,       // the output question
};

// Ticket flow (flow.cpp).
Step NewTicket(TicketProgram& p);
Step OutputQuestion(TicketProgram& p);

// Header (header.cpp).
Step AskPaymentType(TicketProgram& p);
Step AskSalesman(TicketProgram& p);
Step AskClient(TicketProgram& p);
Step AskAddress(TicketProgram& p);
Step AskCity(TicketProgram& p);
Step AskPhone(TicketProgram& p);
Step AskTaxState(TicketProgram& p);

// Line items (items.cpp).
Step ItemHeader(TicketProgram& p);
Step AskStockNo(TicketProgram& p);
Step ConfirmLeave(TicketProgram& p);
Step AskDepartment(TicketProgram& p);
Step AskDescription(TicketProgram& p);
Step AskQuantity(TicketProgram& p);
Step AskPrice(TicketProgram& p);
Step AskCogs(TicketProgram& p);
Step AskTaxFlag(TicketProgram& p);
Step AppendLine(TicketProgram& p);

// On-screen totals after item entry (totals.cpp).
Step ShowTotals(TicketProgram& p);

// The inventory list ("I" at the stock number, inventory_list.cpp); the ticket screen is put back.
Step InventoryList(TicketProgram& p);

// Screen texts used by more than one screen.
inline constexpr std::string_view kBlankRow =
    "                                                                               ";  // 79
inline constexpr std::string_view kItemCaptions =
    "STOCK #         DESCR    QTY       PRLVL(OR $)   TAX?(Y/N)      SBTL";

// Writes a caption of row 11 (or any label) blinking (NormalFg + 16) or in the normal colours,
// and leaves the normal colours set.
void Caption(Session& s, int row, int col, std::string_view text, bool blinking);

// Writes one line into the scrolling area of rows 13 to 21: the pieces at their columns on row
// 21, then the area scrolls up one row. The whole screen is the text window again afterwards.
struct AreaPiece {
  int col;               // screen column, 1 to 80
  std::string_view text;
};
void ScrollAreaLine(Session& s, std::initializer_list<AreaPiece> pieces);

}  // namespace vrn::ticket
