// Registering a charge ticket as a layaway, when the layaway program is installed beside the
// ticket program: the layaway's client record goes into "LAYAWAY.CLI" (into the last free slot,
// or after the last record) and its opening entry is appended to "LAYAWAY.TMP", which the layaway
// program takes into "LAYAWAY.DAT" when it next starts. The ticket number and amount are the
// sale's. The two records are one step of the crash journal, which also takes the ticket out of
// the tickets waiting for registration ("LAYAWAY.PND", where the sale's own step put it); the
// clerk's "N" takes it out in a step of its own. A failure before its journal is complete ends
// the offer as not registered with "LAYAWAY NOT STORED" and the kind of failure, the ticket
// staying named at every start; one after it goes to the error screen, the layaway being stored
// by the next step or start.
#include <cstdint>

#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrninc/file_names.h"
#include "vrninc/pending_layaway.h"
#include "vrntkt/completion_internal.h"

namespace vrn::ticket {

namespace {

constexpr const char* kRegisterPrompt = "Do you wish to register to layaway file (Y/N)? ";
constexpr const char* kDuePrompt = "Enter date first payment due (MM-DD-YYYY): ";
constexpr const char* kClientsFile = kLayawayClientsFile;
constexpr const char* kTempFile = kLayawayTempFile;

// The layaway program is present when its program file can be opened for reading.
bool LayawayProgramPresent() { return FileOpensForReading(kLayawayProgramFile); }

enum class Answer { kRegister, kNotRegistered, kAskAgain };

// The register question and the first due date. kAskAgain starts the offer over.
Answer AskRegistration(Session& s, std::string& due_date) {
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  CenterText(s, 7, kRegisterPrompt);
  const auto [answer, status] = FieldEditor(s, "X", "", 7, 64);
  if (status != EditEnter) {
    s.scr.Bell();
    return Answer::kAskAgain;
  }
  if (answer == "N") return Answer::kNotRegistered;
  if (answer != "Y") {
    s.scr.Bell();
    return Answer::kAskAgain;
  }
  while (true) {
    CenterText(s, 12, kDuePrompt);
    const FieldAnswer due = FieldEditor(s, "99-99-9999", "", 12, 62);
    due_date = due.text;
    if (due.status != EditEnter) return Answer::kAskAgain;  // without the bell
    if (due_date.size() >= 10) return Answer::kRegister;
    s.scr.Bell();
  }
}

// The layaway's client record and its opening entry, worked out from the sale and the files as
// they are, then written as one step of the crash journal: a layaway never stands without its
// entry, nor an entry without its layaway.
struct Registration {
  int64_t slot = 0;        // the record of "LAYAWAY.CLI" taken: the last free one, or after the last
  LayawayClientRecord client;
  int64_t entry_no = 0;    // the record of "LAYAWAY.TMP" the opening entry goes to: after the last
  LayawayEntry entry;
};

Registration RegistrationOf(TicketProgram& p, const std::string& due_date) {
  Session& s = p.s;
  const Sale& sale = p.sale;
  Registration g;
  OpenFiles clients = s.files.OpenLayawayClients();
  const int64_t count = s.files.LayawayClientCount;
  g.slot = count + 1;
  for (int64_t n = 1; n <= count; ++n) {
    if (NumValue(s.files.ReadLayawayClient(n).LayTicketNo) == 0) g.slot = n;
  }
  LayawayClientRecord& r = g.client;
  r.LayTicketNo = sale.TicketNo;   // the number printed on this ticket
  r.LaySalesman = sale.SalesmanNo;  // cut to two characters by the field
  r.LayTicketDate = s.Date();
  r.LayTicketTime = s.Time();
  r.LayClientName = sale.ClientName;
  r.LayAddress = sale.ClientAddress;
  r.LayCityStZip = sale.ClientCityStZip;
  r.LayPhone = sale.ClientPhone;
  r.LayDueDate = due_date;
  r.LayLastPayment = "";
  r.LayReserved = "";
  OpenFiles temp = s.files.OpenLayawayTemp();
  g.entry_no = s.files.LayawayTempCount + 1;
  g.entry.EntryTicketNo = sale.TicketNo;
  g.entry.EntryAmount = NumText(NumValue(sale.Total));
  g.entry.EntryDate = s.Date();
  return g;
}

void WriteLayaway(TicketProgram& p, const std::string& due_date, ChangeSet& step) {
  ReadingStep lock;  // the free slot and the counts as they are when the step is made
  const Registration g = RegistrationOf(p, due_date);
  StageRecord(step, kClientsFile, g.slot, g.client);
  StageRecord(step, kTempFile, g.entry_no, g.entry);
  StagePendingRemoved(step, p.sale.TicketNo);
  step.Commit();
}

std::string TicketNumber(const Sale& sale) {
  std::string number = Trimmed(sale.TicketNo);
  number.erase(0, number.find_first_not_of(' '));
  return number;
}

std::string TotalText(const Sale& sale) {
  std::string total = Using(kPlainMoneyTemplate, NumValue(sale.Total));
  total.erase(0, total.find_first_not_of(' '));
  return total;
}

// The name of the registration in the repair line: enough for the clerk to type it in by hand.
std::string RegistrationName(const Sale& sale) {
  return "LAYAWAY OF TICKET " + TicketNumber(sale) + " FOR " + TotalText(sale);
}

// "N" at the offer: the ticket no longer waits for registration. Failing before its journal is
// complete, the ticket stays named at the next start, where it can still be dropped.
void DeclineRegistration(const Sale& sale) {
  ChangeSet step("NO LAYAWAY FOR TICKET " + TicketNumber(sale));
  ReadingStep lock;
  if (!StagePendingRemoved(step, sale.TicketNo)) return;
  try {
    step.Commit();
  } catch (const Failure&) {
    if (step.Journaled()) throw;
  }
}

}  // namespace

void StageLayawayPending(const Sale& sale, const std::string& date, ChangeSet& step) {
  if (sale.PaymentType != "2" || !LayawayProgramPresent()) return;
  StagePendingAdded(step, {TicketNumber(sale), TotalText(sale), date, Trimmed(sale.ClientName)});
}

bool OfferLayaway(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepLayaway);
  while (true) {
    if (!LayawayProgramPresent()) return false;
    ChangeSet step(RegistrationName(p.sale));
    try {
      if (p.sale.PaymentType != "2") return false;
      std::string due_date;
      const Answer a = AskRegistration(s, due_date);
      if (a == Answer::kAskAgain) continue;
      if (a == Answer::kNotRegistered) break;
      WriteLayaway(p, due_date, step);
      CenterText(s, 14, "LAYAWAY STORED.");
      return true;
    } catch (const Failure& f) {
      // Its journal complete, the layaway is stored by the next step or start: the error screen
      // tells what failed.
      if (step.Journaled()) throw;
      // Nothing was stored: the clerk is told, with the kind of failure, and the ticket (already
      // recorded) goes on unregistered.
      s.scr.Bell();
      CenterText(s, 14, "LAYAWAY NOT STORED");
      CenterText(s, 15, FailureWords(f.kind));
      CenterText(s, 16, "REGISTER IT LATER BY MANUAL ENTRY IN THE LAYAWAY PROGRAM.");
      PressEnter(s);
      return false;
    }
  }
  // Out of the offer's handler: a failure of this step after its journal is complete goes to the
  // error screen, not to "LAYAWAY NOT STORED".
  DeclineRegistration(p.sale);
  return false;
}

}  // namespace vrn::ticket
