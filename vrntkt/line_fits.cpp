// The check a line passes before it is taken: the sale of the ticket with the line added is
// worked out, and the records it would write are worked out from it by the recording's own pure
// function over the files' current records, read here without changing anything. Every figure
// the sale would show or store is then tried against its field with the number text's one rule
// (FitsField, FitsTemplate).
#include "vrntkt/line_fits.h"

#include <initializer_list>

#include "numtext/numtext.h"
#include "platform/files.h"
#include "vrntkt/recording.h"

namespace vrn::ticket {

namespace {

// The records the sale changes, as they stand, read without opening or creating anything beyond
// what item entry has open: the inventory through its open index, the client file opened and
// closed under its own number, the ledger link only when its file exists.
SaleFiles CurrentFiles(TicketProgram& p, const Sale& sale) {
  Session& s = p.s;
  SaleFiles f;
  f.Items = ItemsOnFile(s.files, sale);
  if (sale.ClientRecordNo > 0) {
    OpenFiles clients = s.files.OpenClientFile();
    f.ClientCount = s.files.ClientCount;
    f.Client = s.files.ReadClient(sale.ClientRecordNo);
  }
  f.LedgerPresent = FileExists(LedgerPath());
  if (f.LedgerPresent) {
    for (int64_t n : LedgerRecordsOfSale(sale)) {
      LedgerLinkRecord r;
      r.LedgerAmount = NumText(LedgerAmountNow(n));
      f.Ledger.emplace_back(n, r);
    }
  }
  return f;
}

// The money lines of "VRN.CMP", which a sale adds to.
std::vector<const std::string*> CompanyMoney(const CompanyTotals& c) {
  std::vector<const std::string*> out;
  ForEachMoneyLine(c, [&out](const std::string& line) { out.push_back(&line); });
  return out;
}

bool Stored(const std::string& field, size_t width) { return FitsField(NumValue(field), width); }

}  // namespace

TicketLine PendingLine(const TicketProgram& p, const std::string& qty, const std::string& price,
                       const std::string& tax_flag) {
  const LineEntry& entry = p.line;
  TicketLine l;
  l.LineStockNo = entry.StockText;
  l.LineDescription = p.LastDescription;
  l.LineQty = qty;
  l.LineTaxFlag = tax_flag;
  l.LineDept = entry.DeptShown;
  l.LineUnitPrice = price;
  l.LineTotal = NumText(NumValue(price) * NumValue(qty));
  l.LineCogs = entry.CogsTyped;
  if (!entry.Special()) {
    // The cost of a stocked line is worked in single precision and rounded to cents from its
    // single-precision text: .0249 is .03, although the single itself lies a hair below .0249.
    const float cogs = entry.ItemCost * float(NumValue(qty));
    l.LineCogs = RoundCents(NumTextSingle(cogs));
  }
  return l;
}

bool LineFits(TicketProgram& p, const TicketLine& line) {
  // The line on the screen, the printed ticket and the history.
  for (const std::string* f : {&line.LineQty, &line.LineUnitPrice, &line.LineTotal})
    if (!FitsTemplate(kMoneyTemplate, NumValue(*f))) return false;

  Ticket t = p.t;
  if (t.LineCount >= Ticket::kMaxLines) return false;
  t.Lines[size_t(++t.LineCount)] = line;
  if (t.ClientName == kClientHint) t.ClientName.clear();
  const Sale sale = SaleOfTicket(t, p.s.cmp);
  for (const std::string* f : {&sale.Subtotal, &sale.SalesTax, &sale.Gst, &sale.Total})
    if (!FitsTemplate(kMoneyTemplate, NumValue(*f))) return false;

  const SaleRecords after = RecordsOfSale(sale, SaleContext{p.s.cmp, "", "", "", ""}, CurrentFiles(p, sale));
  for (const ItemOnFile& item : after.Items) {
    const InventoryRecord& r = item.Record;
    for (const std::string* f : {&r.QtyOnHand, &r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD})
      if (item.Found && !Stored(*f, kNumberFieldWidth)) return false;
  }
  if (after.ClientWritten && !Stored(after.Client.ClientPurchasesYTD, kNumberFieldWidth)) return false;
  for (const auto& [number, record] : after.Ledger)
    if (!Stored(record.LedgerAmount, kNumberFieldWidth)) return false;
  // The company's money lines the sale changes (a line it leaves alone is no concern of its).
  const std::vector<const std::string*> was = CompanyMoney(p.s.cmp), will = CompanyMoney(after.Company);
  for (size_t i = 0; i < will.size(); ++i)
    if (NumValue(*will[i]) != NumValue(*was[i]) && !Stored(*will[i], kTextLineWidth)) return false;
  return true;
}

}  // namespace vrn::ticket
