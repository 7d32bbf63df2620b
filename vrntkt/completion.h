// The output question's two roads and what a sale records: the screen preview, the comment
// lines, the printed ticket and its second copy, the history file, the updates of the company
// totals, inventory, clients and ledger link, the layaway offer and the cash tender.
#pragma once

#include "vrntkt/ticket.h"

namespace vrn::ticket {

// F3 at the output question: the ticket on the screen, the ENTER pause. Returns OutputQuestion.
Step Preview(TicketProgram& p);
// F4 at the output question: comment lines (F1 -> NewTicket, F2 on the first -> ItemHeader), then
// every completion step in order. Returns NewTicket when the sale is done.
Step CompleteSale(TicketProgram& p);
// "C" at the stock number prompt: a comment written to the history file.
void HistoryComment(TicketProgram& p);

}  // namespace vrn::ticket
