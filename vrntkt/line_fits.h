// Whether a line being entered can be taken: every figure it brings to the screen, the ticket,
// the history and the files a sale changes must fit its field, or the quantity, price, cost or
// tax flag that would overflow one is refused at its question. Nothing a sale stores is ever cut.
#pragma once

#include <string>

#include "vrntkt/ticket.h"

namespace vrn::ticket {

// The line being entered as it would be appended with the quantity, price and tax flag given
// (before the tax question is answered the line counts as not taxable): its total is price times
// quantity unrounded, a stocked line's cost the item cost times the quantity in single precision
// rounded to cents, a special line's cost the text typed.
TicketLine PendingLine(const TicketProgram& p, const std::string& qty, const std::string& price,
                       const std::string& tax_flag = "N");

// Whether the line, added to the ticket as it stands, keeps inside their fields: its quantity,
// price and total and the ticket's subtotal, taxes and total on the screen, the ticket and in
// the history; the item's quantity on hand and sold counters; the running totals of "VRN.CMP" it
// adds to; the client's purchases; and the amounts of the ledger link.
bool LineFits(TicketProgram& p, const TicketLine& line);

}  // namespace vrn::ticket
