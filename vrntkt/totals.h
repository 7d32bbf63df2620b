// The totalling rule of a ticket: line totals summed, sales tax and goods and services tax on
// the taxable lines, the total rounded to cents. Used by the screen totals, the preview, the
// printed ticket and the recording of a sale, so every pass gets the same figures.
#pragma once

#include "vrntkt/ticket.h"

namespace vrn::ticket {

// Works out t.Subtotal, t.SalesTax, t.Gst and t.Total afresh from the lines.
void CalculateTotals(Ticket& t, const CompanyTotals& cmp);

}  // namespace vrn::ticket
