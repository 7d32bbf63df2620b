// Recording a printed sale: the company's running totals are advanced and "VRN.CMP" is rewritten
// from them, the stocked items lose the quantities sold and gain them in their four sold
// counters, the client's purchases grow (or the client is added), and the ledger-link file of the
// outside ledger program receives the taxes and the sales. The records are read first, the new
// ones worked out as a value, then written as one step of the crash journal (platform/journal.h):
// all of them or none.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/failure.h"
#include "numtext/numtext.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/history_record.h"
#include "vrninc/records.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/recording.h"

namespace vrn::ticket {

namespace {

// Every running total is number text; each addition is done in double precision and stored back.
void Add(std::string& field, double value) { field = NumText(NumValue(field) + value); }

bool Stocked(const TicketLine& l) { return Trimmed(l.LineStockNo) != "S"; }

// The company totals after the sale, before they are rounded for the file.
CompanyTotals AddSaleToCompanyTotals(const Sale& sale, CompanyTotals c) {
  const double total = NumValue(sale.Total);
  const double tax = NumValue(sale.SalesTax);
  const double gst = NumValue(sale.Gst);
  const double taxable = NumValue(sale.TaxableSales);
  const double non_taxable = NumValue(sale.NonTaxableSales);

  if (sale.PaymentType == "1") Add(c.CashDaily, total);
  if (sale.PaymentType == "2") Add(c.ChargeDaily, total);
  if (sale.PaymentType == "3") Add(c.CardDaily, total);

  for (std::string* f : {&c.TaxableDaily, &c.TaxableWTD, &c.TaxableMTD, &c.TaxableYTD}) Add(*f, taxable);
  for (std::string* f : {&c.NonTaxableDaily, &c.NonTaxableWTD, &c.NonTaxableMTD, &c.NonTaxableYTD})
    Add(*f, non_taxable);

  for (const TicketLine& l : sale.Lines) {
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
  const int salesman = int(std::nearbyint(NumValue(sale.SalesmanNo)));
  if (salesman >= 1 && salesman <= 100) {
    float& sold = c.Salesman(salesman);
    sold = float(double(sold) + total);
    sold = float(double(sold) - tax);
    if (NumValue(c.GstPercent) > 0) sold = float(double(sold) - gst);
  }

  // Another counter may have recorded a later number first.
  if (NumValue(sale.TicketNo) > NumValue(c.LastTicketNo)) c.LastTicketNo = sale.TicketNo;
  Add(c.SalesTaxYTD, tax);
  Add(c.GstYTD, gst);
  for (std::string* f : {&c.SalesDaily, &c.SalesWTD, &c.SalesMTD, &c.SalesYTD}) Add(*f, total);

  if (sale.TaxStateIndex >= 1 && sale.TaxStateIndex <= 12)
    Add(c.TaxStates[size_t(sale.TaxStateIndex - 1)].TaxStateTaxYTD, tax);
  return c;
}

// Each stocked line changes its item's record; a second line of the same item changes the record
// as the first line left it.
std::vector<ItemOnFile> ItemsAfterSale(const Sale& sale, const std::vector<ItemOnFile>& before) {
  std::vector<ItemOnFile> out;
  std::map<int64_t, InventoryRecord> changed;  // record number -> the record as last written
  size_t next = 0;
  for (const TicketLine& l : sale.Lines) {
    if (!Stocked(l)) continue;
    if (next >= before.size()) throw std::logic_error("recording: a stocked line was not read");
    ItemOnFile item = before[next++];
    if (item.Found) {
      InventoryRecord& r = item.Record;
      if (auto at = changed.find(item.RecNo); at != changed.end()) r = at->second;
      const double qty = NumValue(l.LineQty);
      r.QtyOnHand = RoundCents(NumValue(r.QtyOnHand) - qty);
      for (std::string* f : {&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD})
        *f = RoundCents(NumValue(*f) + qty);
      changed[item.RecNo] = r;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// The chosen client's purchases grow by the total; a client typed in is a new record after the
// last. A charge ticket's running balance is not kept: the client record has no field for it.
void ClientAfterSale(const Sale& sale, const SaleFiles& before, SaleRecords& out) {
  // A name of blanks is still a name: a client chosen from the file whose record has no name
  // still gets the sale, and a typed name of blanks keeps the address typed with it.
  if (sale.ClientName.empty()) return;
  const double total = NumValue(sale.Total);
  out.ClientWritten = true;
  if (sale.ClientRecordNo > 0) {
    out.ClientRecNo = sale.ClientRecordNo;
    out.Client = before.Client;
    out.Client.ClientPurchasesYTD = RoundCents(NumValue(before.Client.ClientPurchasesYTD) + total);
    return;
  }
  out.ClientRecNo = before.ClientCount + 1;
  out.Client.ClientName = sale.ClientName;
  out.Client.ClientAddress = sale.ClientAddress;
  out.Client.ClientCityStZip = sale.ClientCityStZip;
  out.Client.ClientPhone = sale.ClientPhone;
  out.Client.ClientPurchasesYTD = RoundCents(total);
  out.Client.ClientReserved = "";  // blanks from offset 113 on
}

// The amount each ledger-link record of the sale receives.
double LedgerAmountOf(const Sale& sale, int64_t record) {
  switch (record) {
    case kLedgerSalesTax: return NumValue(sale.SalesTax);
    case kLedgerGst: return NumValue(sale.Gst);
    case kLedgerTaxable: return NumValue(sale.TaxableSales);
    case kLedgerNonTaxable: return NumValue(sale.NonTaxableSales);
    default: return NumValue(sale.Total);  // the payment type's record
  }
}

void LedgerAfterSale(const Sale& sale, const SaleFiles& before, SaleRecords& out) {
  out.LedgerPresent = before.LedgerPresent;
  if (!before.LedgerPresent) return;
  for (const auto& [number, record] : before.Ledger) {
    LedgerLinkRecord r = record;
    r.LedgerAmount = RoundCents(NumValue(r.LedgerAmount) + LedgerAmountOf(sale, number));
    out.Ledger.emplace_back(number, r);
  }
}

// Inventory: "UPDATING INVENTORY", then each stocked line's record, added to the sale's step.
void StageItems(Session& s, ChangeSet& step, const std::vector<ItemOnFile>& items) {
  SetStep(kStepInventory);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.PrintAt(10, 32, "UPDATING INVENTORY");
  OpenFiles inventory = s.files.OpenInventoryFiles();
  for (const ItemOnFile& item : items)
    if (item.Found) s.files.WriteInventory(step, item.RecNo, item.Record);
}

// An item that left the index after it was entered: the shop learns of it on the printer, once
// the sale is stored.
void ReportItemsNotFound(Session& s, const std::vector<ItemOnFile>& items) {
  SetStep(kStepInventory);
  for (const ItemOnFile& item : items) {
    if (item.Found) continue;
    s.scr.Bell();
    s.printer.PrintLine("WHILE STORING INVENTORY, ITEM " + FieldText(item.StockNo, 20) + " WAS NOT FOUND");
  }
}

void StageClient(Session& s, ChangeSet& step, const SaleRecords& r) {
  if (!r.ClientWritten) return;
  SetStep(kStepClient);
  OpenFiles clients = s.files.OpenClientFile();
  s.files.WriteClient(step, r.ClientRecNo, r.Client);
}

void StageLedger(Session& s, ChangeSet& step, const SaleRecords& r) {
  SetStep(kStepLedger);
  if (!r.LedgerPresent) return;  // no ledger program in this shop: nothing to link
  OpenFiles ledger = s.files.OpenLedgerFile();
  if (s.files.LedgerMissing) {
    s.files.LedgerMissing = 0;
    return;
  }
  for (const auto& [number, record] : r.Ledger) s.files.WriteLedger(step, number, record);
}

}  // namespace

std::vector<int64_t> LedgerRecordsOfSale(const Sale& sale) {
  std::vector<int64_t> out = {kLedgerSalesTax, kLedgerGst, kLedgerTaxable};
  if (sale.PaymentType == "1") out.push_back(kLedgerCash);
  if (sale.PaymentType == "2") out.push_back(kLedgerCharge);
  if (sale.PaymentType == "3") out.push_back(kLedgerCard);
  out.push_back(kLedgerNonTaxable);
  return out;
}

namespace {

// Each stocked line's item through the index, as the inventory holds it now.
void ReadItems(Session& s, const Sale& sale, SaleFiles& f) {
  SetStep(kStepInventory);
  OpenFiles inventory = s.files.OpenInventoryFiles();
  f.Items = ItemsOnFile(s.files, sale);
  s.CloseAllFiles();
}

// The client count, and the chosen client's record; a ticket without a client reads nothing.
void ReadClient(Session& s, const Sale& sale, SaleFiles& f) {
  if (sale.ClientName.empty()) return;
  SetStep(kStepClient);
  OpenFiles clients = s.files.OpenClientFile();
  f.ClientCount = s.files.ClientCount;
  if (sale.ClientRecordNo > 0) f.Client = s.files.ReadClient(sale.ClientRecordNo);
  s.CloseAllFiles();
}

// The ledger-link records the sale adds to, when the shop has the ledger program.
void ReadLedger(Session& s, const Sale& sale, SaleFiles& f) {
  SetStep(kStepLedger);
  OpenFiles ledger = s.files.OpenLedgerFile();
  if (s.files.LedgerMissing) {
    s.files.LedgerMissing = 0;
    return;
  }
  f.LedgerPresent = true;
  for (int64_t n : LedgerRecordsOfSale(sale)) f.Ledger.emplace_back(n, s.files.ReadLedger(n));
  s.CloseAllFiles();
}

}  // namespace

std::vector<ItemOnFile> ItemsOnFile(DataFiles& files, const Sale& sale) {
  std::vector<ItemOnFile> items;
  for (const TicketLine& l : sale.Lines) {
    if (!Stocked(l)) continue;
    ItemOnFile item;
    item.StockNo = l.LineStockNo;
    StockSearch found;
    FindStockNo(files, l.LineStockNo, found);
    item.Found = found.StockFound;
    if (item.Found) {
      item.RecNo = found.StockRecNo;
      item.Record = files.ReadInventory(found.StockRecNo);
    }
    items.push_back(std::move(item));
  }
  return items;
}

SaleRecords RecordsOfSale(const Sale& sale, const SaleContext& at, const SaleFiles& before) {
  SaleRecords out;
  if (Trimmed(at.Company.HistoryMode) != "N") out.History = HistoryRecordText(sale, at);
  out.Company = CompanyTotalsAsFiled(AddSaleToCompanyTotals(sale, at.Company));
  out.CompanyFile = CompanyTotalsText(out.Company);
  out.Items = ItemsAfterSale(sale, before.Items);
  ClientAfterSale(sale, before, out);
  LedgerAfterSale(sale, before, out);
  return out;
}

SaleFiles ReadSaleFiles(Session& s, const Sale& sale) {
  SaleFiles f;
  ReadItems(s, sale, f);
  ReadClient(s, sale, f);
  ReadLedger(s, sale, f);
  return f;
}

void WriteSaleRecords(TicketProgram& p, const SaleRecords& r) {
  Session& s = p.s;
  // The history record, the company totals, the items, the client and the ledger link are one
  // step of the crash journal: stored whole, or (stopped before the journal is complete) not at
  // all, when the sale counts as one that failed at the printer and its number is used again.
  std::string number = Trimmed(p.sale.TicketNo);
  number.erase(0, number.find_first_not_of(' '));
  ChangeSet step("SALE OF TICKET " + number);
  if (!r.History.empty()) {
    SetStep(kStepHistoryRecord);
    StageHistoryEntry(step, r.History);
  }
  SetStep(kStepWriteCompany);
  step.Replace(kCompanyFile, r.CompanyFile);
  StageItems(s, step, r.Items);
  StageClient(s, step, r);
  StageLedger(s, step, r);
  StageLayawayPending(p.sale, s.Date(), step);
  // The totals in memory follow the files: they hold the sale once its journal is complete.
  auto taken = [&] {
    s.cmp = r.Company;
    p.number.Release();  // recorded: the number is the files' now
    p.t.TaxStateIndex = 0;
    if (r.ClientWritten) {
      p.t.ClientRecordNo = 0;
      s.files.ClientCount = std::max(s.files.ClientCount, r.ClientRecNo);
    }
  };
  try {
    step.Commit();
  } catch (...) {
    if (step.Journaled()) taken();
    throw;
  }
  taken();
  ReportItemsNotFound(s, r.Items);
  s.CloseAllFiles();
}

namespace {

// The step telling number n void: its comment entry, and the last number on file raised to it,
// as every counter takes the number after that one (a number told void and printed again for
// another sale would be two tickets of one number on paper). now: the totals as filed, changed
// with the step.
void StoreVoidNumber(Session& s, CompanyTotals& now, int64_t n) {
  ChangeSet step("TICKET " + std::to_string(n) + " VOID");
  StageHistoryEntry(step, VoidTicketEntryText(s.Date(), s.Time(), n));
  CompanyTotals after = now;
  if (NumValue(after.LastTicketNo) < double(n)) {
    after.LastTicketNo = NumText(double(n));
    StageCompanyTotals(step, after);
  }
  step.Commit();
  now = after;
}

int64_t HistoryLength() {
  return FileExists(kHistoryFile) ? DiskFile::Open(kHistoryFile, DiskFile::Mode::kRead).Size() : 0;
}

// Numbers of counters that were stopped (killed, a power cut) while they held them, after a later
// number was taken: neither a sale nor a void entry tells of them, and no counter takes them
// again. Each is told void, as a counter that gives up a passed number does. Called under the
// step lock, the journal finished first, with now the totals as filed. Two kinds are found:
//   - a number between the last one recorded and the highest one held that nobody holds: every
//     number there was held when that higher one was taken, and one recorded or told void would
//     have raised the last number past it;
//   - a number this counter saw held below a later one (passed), nobody holds now, and with no
//     sale or void entry in the history since it was seen (the history kept).
// The last number taken, with none held above it, is given back as with one counter.
void VoidAbandonedNumbers(TicketProgram& p, CompanyTotals& now) {
  const std::vector<int64_t> held = p.number.HeldByOthers();
  const int64_t own = p.number.Number();
  const int64_t top = std::max(held.empty() ? 0 : held.back(), own);
  const int64_t last = int64_t(NumValue(now.LastTicketNo));
  const std::set<int64_t> holding(held.begin(), held.end());
  std::set<int64_t> abandoned;
  for (int64_t x = last + 1; x < top && x - last <= 1000; ++x)
    if (!holding.count(x) && x != own) abandoned.insert(x);
  // The passed numbers given up since they were seen: told by the history since the first seen.
  const bool history_kept = Trimmed(now.HistoryMode) != "N";
  std::map<int64_t, int64_t> gone;
  for (auto it = p.passed.begin(); it != p.passed.end();) {
    if (holding.count(it->first)) {
      ++it;
      continue;
    }
    // Given up and taken again by this counter: its own now.
    if (it->first <= last && history_kept && it->first != own) gone.insert(*it);
    it = p.passed.erase(it);
  }
  if (!gone.empty()) {
    int64_t from = gone.begin()->second;
    for (const auto& [n, at] : gone) from = std::min(from, at);
    if (FileExists(kHistoryFile))
      ScanHistory(kHistoryFile, [&](const HistoryEntry& e) {
        if (e.kind == HistoryEntry::Kind::kTicket && !e.ticket.empty() &&
            e.ticket.find_first_not_of("0123456789") == std::string::npos)
          gone.erase(std::stoll(e.ticket));
        else if (e.kind == HistoryEntry::Kind::kComment)
          gone.erase(VoidedTicketOf(e.comment));
        return !gone.empty();
      }, [](const DamagedRun&) {}, from);
    for (const auto& [n, at] : gone) abandoned.insert(n);
  }
  if (history_kept) {
    int64_t length = -1;
    for (int64_t x : held)
      if ((x < top || x <= last) && !p.passed.count(x)) {
        if (length < 0) length = HistoryLength();
        p.passed.emplace(x, length);
      }
  }
  for (int64_t n : abandoned) StoreVoidNumber(p.s, now, n);
}

}  // namespace

void RecordSale(TicketProgram& p) {
  Session& s = p.s;
  // One step against the other counters: the records the sale changes, the company totals among
  // them, are read again under the step lock and written before it is given back.
  ReadingStep lock;
  ReadCompanyTotals(s.cmp);
  VoidAbandonedNumbers(p, s.cmp);
  const SaleFiles before = ReadSaleFiles(s, p.sale);
  SaleContext at{s.cmp, s.Date(), s.Time(), p.t.CommentLine1, p.t.CommentLine2};
  WriteSaleRecords(p, RecordsOfSale(p.sale, at, before));
}

void TakeTicketNumber(TicketProgram& p) {
  ReadingStep lock;
  CompanyTotals now = p.s.cmp;
  ReadCompanyTotals(now);
  VoidAbandonedNumbers(p, now);
  const int64_t n = p.number.Take(int64_t(NumValue(now.LastTicketNo)) + 1);
  p.sale.TicketNo = NumText(double(n));
}

void TellNumberVoid(TicketProgram& p, int64_t n) {
  ReadingStep lock;
  ReadCompanyTotals(p.s.cmp);
  StoreVoidNumber(p.s, p.s.cmp, n);
}

Settled SettleTicketNumber(TicketProgram& p) {
  const int64_t n = p.number.Number();
  if (n == 0) return Settled::kNothingHeld;
  ReadingStep lock;
  CompanyTotals now = p.s.cmp;
  ReadCompanyTotals(now);
  VoidAbandonedNumbers(p, now);
  // Still the last number taken: the next ticket prints it again, as with one counter.
  if (NumValue(now.LastTicketNo) < double(n) && !p.number.OthersAbove()) {
    p.number.Release();
    return Settled::kGivenBack;
  }
  // Told void and counted as used.
  StoreVoidNumber(p.s, now, n);
  p.s.cmp = now;  // the totals in memory follow the files
  p.number.Release();
  return Settled::kToldVoid;
}

}  // namespace vrn::ticket
