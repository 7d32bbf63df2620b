// Payment entry: the clerk types a layaway's ticket number, the amount paid and the next due date;
// the payment is stored in the layaway files, a payment record is printed for the customer (as a
// receipt in ticket format 3), the daily cash total grows by the amount and the ledger link moves
// it from charge to cash.
#include <exception>
#include <utility>
#include <vector>

#include <optional>

#include "layaway/layaway.h"
#include "layaway/layaway_files.h"
#include "layaway/layaway_screens.h"
#include "platform/devices.h"
#include "platform/journal.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/receipt.h"
#include "toolkit/screens.h"
#include "vrninc/company.h"
#include "vrninc/receipt_width.h"
#include "vrninc/records.h"

namespace vrn::layaway {

namespace {

constexpr const char* kPaidOffDue = "XX-XX-XXXX";  // the due date of a layaway with nothing left to pay

struct Payment {
  FoundLayaway layaway;      // the layaway being paid
  double payment = 0;        // the amount paid, rounded to cents, with its sign reversed (0 or negative)
  std::string payment_text;  // payment as stored in EntryAmount
  std::string next_due;      // "MM-DD-YYYY", "XX-XX-XXXX" or a text beginning with "X"
};

enum class Step { Lookup, Amount, DueDate, Store, Menu };

Step AskLookup(Session& s, Payment& p) {
  SetStep(kStepPaymentLookup);
  switch (LookUpLayaway(s, "ENTER LAYAWAY", p.layaway)) {
    case Lookup::kMenu: return Step::Menu;
    case Lookup::kAgain: return Step::Lookup;
    case Lookup::kFound: return Step::Amount;
  }
  return Step::Menu;
}

// Whether the payment leaves nothing to pay: the layaway's entries with the payment as it is
// stored, added up and rounded as the payment record then prints them, come to 0.00 or less.
// Exactly the amount shown due settles the layaway; one cent less leaves that cent due.
bool PaidOff(const Payment& p) {
  DueSum left = p.layaway.due;
  left.Add(p.payment_text);
  return left.Settled();
}

// Whether every figure the payment changes still fits its field: the entry's amount, the daily
// cash total of "VRN.CMP" and ledger records 3 and 4. An amount that would overflow one is
// refused, never stored cut.
bool PaymentFits(const Payment& p) {
  CompanyTotals now;
  try {
    ReadCompanyTotals(now);
  } catch (const Failure&) {
    // A file that cannot be read is reported where the payment adds to it, as before.
  }
  return FitsField(p.payment, kNumberFieldWidth) &&
         FitsField(NumValue(now.CashDaily) - p.payment, kTextLineWidth) &&
         FitsField(LedgerAmountNow(kLedgerCharge) + p.payment, kNumberFieldWidth) &&
         FitsField(LedgerAmountNow(kLedgerCash) - p.payment, kNumberFieldWidth);
}

Step AskAmount(Session& s, Payment& p) {
  SetStep(kStepPaymentAmount);
  CenterText(s, 15, "Enter amount paid: ");
  auto [typed, status] = FieldEditorHere(s, "9999999999", "");
  switch (status) {
    case EditExit: return Step::Menu;
    case EditBack: return Step::Lookup;
    case EditEnter: break;
    default: s.scr.Bell(); return Step::Amount;
  }
  double amount = NumValue(typed);
  if (amount < 0) {
    // A negative payment would take money out of the till: refused.
    s.scr.Bell();
    return Step::Amount;
  }
  // Rounded to cents before anything uses it, so the entry, the cash total and both ledger
  // records move by the same amount.
  p.payment = 0.0 - RoundCentsValue(amount);
  p.payment_text = NumText(p.payment);
  if (!PaymentFits(p)) {
    s.scr.Bell();
    return Step::Amount;
  }
  if (PaidOff(p)) {
    p.next_due = kPaidOffDue;
    return Step::Store;
  }
  return Step::DueDate;
}

Step AskDueDate(Session& s, Payment& p) {
  SetStep(kStepPaymentDueDate);
  CenterText(s, 17, "Enter next due date (MM-DD-YYYY)");
  auto [typed, status] = FieldEditorHere(s, "X9-99-9999", "");
  switch (status) {
    case EditExit: return Step::Menu;
    case EditBack: return Step::Amount;
    case EditEnter: break;
    default: s.scr.Bell(); return Step::DueDate;
  }
  if (typed.empty() || (typed.size() < 10 && typed[0] != 'X')) {
    s.scr.Bell();
    return Step::DueDate;
  }
  p.next_due = typed;
  return Step::Store;
}

// The record's lines as a receipt (ticket format 3): the same values, each fitted to the width.
void PrintPaymentReceipt(Session& s, const LayawayClientRecord& r, const std::vector<std::pair<std::string, std::string>>& entries,
                         double due) {
  Printer& pr = s.printer;
  const int width = ReadReceiptWidth();
  BeginReceipt(pr);
  PrintReceiptHead(pr, s.cmp, width);
  ReceiptLines out(width);
  out.Centred("LAYAWAY PAYMENT RECORD");
  out.Pair(s.Date(), s.Time());
  out.Empty();
  out.Pair("ORIGINAL TICKET #:", r.LayTicketNo);
  out.Pair("SALESMAN:", r.LaySalesman);
  out.Wrapped("ORIGINAL DATE/TIME:");
  out.Pair(r.LayTicketDate, r.LayTicketTime);
  out.Empty();
  for (const std::string* text : {&r.LayClientName, &r.LayAddress, &r.LayCityStZip, &r.LayPhone})
    if (!Trimmed(*text).empty()) out.Wrapped(*text);
  out.Empty();
  for (const auto& [label, amount] : entries) out.Pair(label, amount);
  out.Pair("AMOUNT DUE:", Using(kMoneyTemplate, due));
  PrintReceiptLines(pr, out);
  EndReceipt(pr);
}

void PrintPaymentRecord(Session& s, const Payment& p) {
  SetStep(kStepPaymentRecord);
  const bool receipt = s.cmp.TicketFormat == kReceiptTicketFormat;
  Printer& pr = s.printer;
  if (!receipt) {
    for (int i = 0; i < 4; ++i) pr.PrintLine();
    pr.PrintLine(s.cmp.CompanyName + "   " + s.cmp.CompanyAddress);
    pr.PrintLine(s.cmp.CompanyCityStZip + "   " + s.cmp.CompanyPhone);
    pr.PrintLine();
    pr.PrintLine("LAYAWAY PAYMENT RECORD          " + s.Date() + "   " + s.Time());
  }

  OpenFiles clients = s.files.OpenLayawayClients();
  LayawayClientRecord r = s.files.ReadLayawayClient(p.layaway.position);
  if (!receipt) {
    pr.PrintLine();
    pr.PrintLine();
    pr.PrintLine("ORIGINAL TICKET #: " + r.LayTicketNo);
    pr.PrintLine("SALESMAN: " + r.LaySalesman);
    pr.PrintLine("ORIGINAL DATE/TIME: " + r.LayTicketDate + "   " + r.LayTicketTime);
    pr.PrintLine();
    pr.PrintLine(r.LayClientName);
    pr.PrintLine(r.LayAddress);
    pr.PrintLine(r.LayCityStZip);
    pr.PrintLine(r.LayPhone);
    pr.PrintLine();
    pr.PrintLine();
  }

  SetStep(kStepPaymentRecordEntries);
  OpenFiles entries = s.files.OpenLayawayEntries();
  DueSum due;
  bool first = true;  // the first entry of a layaway is its ticket amount
  std::vector<std::pair<std::string, std::string>> receipt_entries;  // label and amount
  for (int64_t n = 1; n <= s.files.LayawayEntryCount; ++n) {
    LayawayEntry e = s.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n);
    if (TicketValue(e.EntryTicketNo) != p.layaway.number) continue;
    const double amount = due.Add(e.EntryAmount);
    if (receipt)
      receipt_entries.emplace_back(first ? "ORIGINAL TICKET AMOUNT:" : "PAYMENT " + e.EntryDate,
                                   Using(kMoneyTemplate, amount));
    else if (first)
      pr.PrintLine("ORIGINAL TICKET AMOUNT: " + Using(kMoneyTemplate, amount));
    else
      pr.PrintLine("PAYMENT:    " + Using(kMoneyTemplate, amount) + "    " + e.EntryDate);
    first = false;
  }
  if (receipt) {
    PrintPaymentReceipt(s, r, receipt_entries, due.Amount());
    return;
  }
  pr.PrintLine("AMOUNT DUE: " + Using(kMoneyTemplate, due.Amount()));
  pr.PrintLine(Printer::kFormFeed);
}

// What a payment stores, worked out from the files before anything is written.
struct PaymentRecords {
  int64_t position = 0;        // the layaway's record of "LAYAWAY.CLI", found again when it moved
  LayawayClientRecord client;  // the layaway's record, its due date and last payment moved on
  int64_t entry_no = 0;        // the record of "LAYAWAY.DAT" the payment's entry goes to
  LayawayEntry entry;
  CompanyTotals company;       // the totals with the daily cash grown by the amount paid
  OpenFiles ledger;            // the ledger program is in use: its file, open for the staging
  LedgerLinkRecord charge, cash;  // the ledger link's charge and cash records after the payment
};

// A ledger-link record with an amount added, rounded to cents (a missing record counts as 0).
LedgerLinkRecord AddedTo(LedgerLinkRecord r, double amount) {
  r.LedgerAmount = RoundCents(NumValue(r.LedgerAmount) + amount);
  return r;
}

// Reads what the payment changes and works out the records it stores. With the ledger program in
// use its file is left open for the staging; the other files are closed.
PaymentRecords ReadPayment(Session& s, const Payment& p) {
  PaymentRecords r;
  r.position = p.layaway.position;
  OpenFiles clients = s.files.OpenLayawayClients();
  r.client = s.files.ReadLayawayClient(p.layaway.position);
  if (TicketValue(r.client.LayTicketNo) != p.layaway.number) {
    // Moved by a deletion in another program since it was shown: found again by its number.
    clients.Close();
    r.position = FindLayaway(s, p.layaway.number, clients);
    if (r.position == 0)
      throw Failure(FailureKind::kBadRecordNumber, "the layaway was deleted by another program");
    r.client = s.files.ReadLayawayClient(r.position);
  }
  r.client.LayDueDate = p.next_due;
  r.client.LayLastPayment = s.Date();
  OpenFiles entries = s.files.OpenLayawayEntries();
  r.entry_no = s.files.LayawayEntryCount + 1;
  r.entry = LayawayEntry{p.layaway.typed, p.payment_text, s.Date()};
  entries.Close();
  clients.Close();
  // A payment another program stored since the amount due was shown may leave this one paying
  // the layaway off: then no due date is kept, as the two made one after the other would leave it.
  DueSum left = AmountDue(s, p.layaway.number);
  left.Add(p.payment_text);
  if (left.Settled()) r.client.LayDueDate = kPaidOffDue;

  // The daily cash total grows by the amount paid.
  SetStep(kStepPaymentCash);
  r.company = s.cmp;
  ReadCompanyTotals(r.company);
  r.company.CashDaily = RoundCents(NumValue(r.company.CashDaily) - p.payment);

  // The ledger link moves the amount from the charge record to the cash record, when the ledger
  // program is in use.
  SetStep(kStepPaymentLedger);
  r.ledger = s.files.OpenExistingLedgerFile();
  if (!r.ledger) return r;  // no ledger program in use: the payment is complete without it
  r.charge = AddedTo(s.files.ReadLedger(kLedgerCharge), p.payment);
  r.cash = AddedTo(s.files.ReadLedger(kLedgerCash), -p.payment);
  return r;
}

// The payment is one step over the books: the layaway's record, its new entry, the daily cash
// total and the ledger link are stored together (or, after a stop, not at all) before the payment
// record prints, so a printer failure or a stop while printing leaves them whole. The totals in
// memory take the payment once its journal is complete.
Step Store(Session& s, Payment& p) {
  SetStep(kStepPaymentStore);
  std::string amount = Using(kPlainMoneyTemplate, -double(p.payment));
  amount.erase(0, amount.find_first_not_of(' '));
  ChangeSet step("PAYMENT OF " + amount + " ON LAYAWAY " + Trimmed(p.layaway.typed));
  // The records are read again under the step lock and stored before it is given back; the
  // payment record prints after.
  std::optional<ReadingStep> lock;
  lock.emplace();
  PaymentRecords r = ReadPayment(s, p);
  p.layaway.position = r.position;  // where the layaway is now, for the payment record
  StageRecord(step, kClientsFile, r.position, r.client);
  StageRecord(step, kEntriesFile, r.entry_no, r.entry);
  StageCompanyTotals(step, r.company);
  if (r.ledger) {
    s.files.WriteLedger(step, kLedgerCharge, r.charge);
    s.files.WriteLedger(step, kLedgerCash, r.cash);
  }
  r.ledger.Close();
  SetStep(kStepPaymentStore);
  try {
    step.Commit();
  } catch (...) {
    if (step.Journaled()) s.cmp = r.company;
    throw;
  }
  s.cmp = r.company;
  lock.reset();
  PrintPaymentRecord(s, p);
  return Step::Menu;
}

}  // namespace

void PaymentEntry(Session& s) {
  Payment p;
  Step at = Step::Lookup;
  while (at != Step::Menu) {
    switch (at) {
      case Step::Lookup: at = AskLookup(s, p); break;
      case Step::Amount: at = AskAmount(s, p); break;
      case Step::DueDate: at = AskDueDate(s, p); break;
      case Step::Store: at = Store(s, p); break;
      case Step::Menu: break;
    }
  }
}

}  // namespace vrn::layaway
