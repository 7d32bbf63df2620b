// Recording a printed sale: the company's running totals are advanced in memory and "VRN.CMP" is
// rewritten from them, the stocked items lose the quantities sold and gain them in their four
// sold counters, the client's purchases grow (or the client is added), and the ledger-link file
// of the outside ledger program receives the taxes and the sales. The steps run in this order;
// a failure stops them where it happens and what was done stays done.
#include <cmath>

#include "platform/failure.h"
#include "numtext/numtext.h"
#include "vrntkt/completion_internal.h"

namespace vrn::ticket {

namespace {

// Every running total is number text; each addition is done in double precision and stored back.
void Add(std::string& field, double value) { field = NumText(NumValue(field) + value); }

// Ledger-link record numbers, fixed with the ledger program.
constexpr int kLedgerSalesTax = 1;
constexpr int kLedgerTaxable = 2;
constexpr int kLedgerCharge = 3;
constexpr int kLedgerCash = 4;
constexpr int kLedgerCard = 5;
constexpr int kLedgerNonTaxable = 6;
constexpr int kLedgerGst = 43;  // read, added to and written back like every other record

}  // namespace

void AddSaleToCompanyTotals(TicketProgram& p) {
  Ticket& t = p.t;
  CompanyTotals& c = p.s.cmp;
  SetStep(kStepCompanyTotals);
  const double total = NumValue(t.Total);
  const double tax = NumValue(t.SalesTax);
  const double gst = NumValue(t.Gst);
  const double taxable = NumValue(t.TaxableSales);
  const double non_taxable = NumValue(t.NonTaxableSales);

  if (t.PaymentType == "1") Add(c.CashDaily, total);
  if (t.PaymentType == "2") Add(c.ChargeDaily, total);
  if (t.PaymentType == "3") Add(c.CardDaily, total);

  for (std::string* f : {&c.TaxableDaily, &c.TaxableWTD, &c.TaxableMTD, &c.TaxableYTD}) Add(*f, taxable);
  for (std::string* f : {&c.NonTaxableDaily, &c.NonTaxableWTD, &c.NonTaxableMTD, &c.NonTaxableYTD})
    Add(*f, non_taxable);

  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    if (l.LineDept.empty()) continue;
    const double sales = NumValue(l.LineTotal);
    const double cogs = NumValue(l.LineCogs);
    // A department outside the 36 (an item whose department was kept unasked under quick entry)
    // has no place in the table: it adds to no department, but its cost is still cost of goods.
    const int dept = DeptNumber(l.LineDept[0]);
    if (dept >= 1 && dept <= 36) {
      DeptTotal& d = c.DeptTotals[size_t(dept - 1)];
      for (std::string* f : {&d.SalesDaily, &d.SalesWTD, &d.SalesMTD, &d.SalesYTD}) Add(*f, sales);
      for (std::string* f : {&d.CogsDaily, &d.CogsWTD, &d.CogsMTD, &d.CogsYTD}) Add(*f, cogs);
    }
    Add(c.CogsTotal, cogs);
  }

  // Salesman totals are single precision: every step is stored back as a single.
  const int salesman = int(std::nearbyint(NumValue(t.SalesmanNo)));
  if (salesman >= 1 && salesman <= 100) {
    float& sold = c.Salesman(salesman);
    sold = float(double(sold) + total);
    sold = float(double(sold) - tax);
    if (NumValue(c.GstPercent) > 0) sold = float(double(sold) - gst);
  }

  c.LastTicketNo = NumText(NumValue(c.LastTicketNo) + 1);
  Add(c.SalesTaxYTD, tax);
  Add(c.GstYTD, gst);
  for (std::string* f : {&c.SalesDaily, &c.SalesWTD, &c.SalesMTD, &c.SalesYTD}) Add(*f, total);

  if (t.TaxStateIndex >= 1 && t.TaxStateIndex <= 12)
    Add(c.TaxStates[size_t(t.TaxStateIndex - 1)].TaxStateTaxYTD, tax);
  t.TaxStateIndex = 0;
}

void UpdateInventory(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  SetStep(kStepInventory);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.PrintAt(10, 32, "UPDATING INVENTORY");
  s.files.OpenInventoryFiles();
  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    if (Trimmed(l.LineStockNo) == "S") continue;  // special items are not stocked
    StockSearch found;
    FindStockNo(s.files, l.LineStockNo, found);
    if (!found.StockFound) {
      // The item left the index after it was entered: the shop learns of it on the printer.
      s.scr.Bell();
      s.printer.PrintLine("WHILE STORING INVENTORY, ITEM " + FieldText(l.LineStockNo, 20) +
                          " WAS NOT FOUND");
      continue;
    }
    InventoryRecord r = s.files.ReadInventory(found.StockRecNo);
    const double qty = NumValue(l.LineQty);
    r.QtyOnHand = RoundCents(NumValue(r.QtyOnHand) - qty);
    for (std::string* f : {&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD})
      *f = RoundCents(NumValue(*f) + qty);
    s.files.WriteInventory(found.StockRecNo, r);
  }
  s.CloseAllFiles();
}

void UpdateClient(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  // A name of blanks is still a name: a client chosen from the file whose record has no name
  // still gets the sale, and a typed name of blanks keeps the address typed with it.
  if (t.ClientName.empty()) return;
  SetStep(kStepClient);
  const double total = NumValue(t.Total);
  s.files.OpenClientFile();
  // A charge ticket's running balance for the client is not kept: the client record has no
  // field for it, and nothing in the system would read it.
  if (t.ClientRecordNo > 0) {
    ClientRecord r = s.files.ReadClient(t.ClientRecordNo);
    r.ClientPurchasesYTD = RoundCents(NumValue(r.ClientPurchasesYTD) + total);
    s.files.WriteClient(t.ClientRecordNo, r);
  } else {
    ClientRecord r;
    r.ClientName = t.ClientName;
    r.ClientAddress = t.ClientAddress;
    r.ClientCityStZip = t.ClientCityStZip;
    r.ClientPhone = t.ClientPhone;
    r.ClientPurchasesYTD = RoundCents(total);
    r.ClientReserved = "";  // blanks from offset 113 on
    s.files.WriteClient(s.files.ClientCount + 1, r);
    ++s.files.ClientCount;
  }
  s.CloseAllFiles();
  t.ClientRecordNo = 0;
}

void UpdateLedger(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  SetStep(kStepLedger);
  s.files.OpenLedgerFile();
  if (s.files.LedgerMissing) {
    // No ledger program in this shop: nothing to link.
    s.files.LedgerMissing = 0;
    return;
  }
  s.files.AddToLedger(kLedgerSalesTax, NumValue(t.SalesTax));
  s.files.AddToLedger(kLedgerGst, NumValue(t.Gst));
  s.files.AddToLedger(kLedgerTaxable, NumValue(t.TaxableSales));
  const double total = NumValue(t.Total);
  if (t.PaymentType == "1") s.files.AddToLedger(kLedgerCash, total);
  if (t.PaymentType == "2") s.files.AddToLedger(kLedgerCharge, total);
  if (t.PaymentType == "3") s.files.AddToLedger(kLedgerCard, total);
  s.files.AddToLedger(kLedgerNonTaxable, NumValue(t.NonTaxableSales));
  s.CloseAllFiles();
}

void RecordSale(TicketProgram& p) {
  AddSaleToCompanyTotals(p);
  SetStep(kStepWriteCompany);
  WriteCompanyTotals(p.s.cmp);
  UpdateInventory(p);
  UpdateClient(p);
  UpdateLedger(p);
}

}  // namespace vrn::ticket
