// Registering a charge ticket as a layaway, when the layaway program is installed beside the
// ticket program: the layaway's client record goes into "LAYAWAY.CLI" (into the last free slot,
// or after the last record) and its opening entry is appended to "LAYAWAY.TMP", which the layaway
// program takes into "LAYAWAY.DAT" when it next starts. The ticket number and amount are the
// sale's. A failure while the layaway is written ends the offer quietly as not registered; a
// client record already written is taken back, so no layaway is left without its opening entry.
// Every file call goes through the file layer.
#include <cstdint>

#include "platform/failure.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/completion_internal.h"

namespace vrn::ticket {

namespace {

constexpr const char* kRegisterPrompt = "Do you wish to register to layaway file (Y/N)? ";
constexpr const char* kDuePrompt = "Enter date first payment due (MM-DD-YYYY): ";
constexpr const char* kClientsFile = "LAYAWAY.CLI";
constexpr const char* kTempFile = "LAYAWAY.TMP";

// The layaway program is present when its program file can be opened for reading.
bool LayawayProgramPresent() {
  try {
    DiskFile f = DiskFile::Open("LAYAWAY.EXE", DiskFile::Mode::kRead);
    f.Close();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

enum class Answer { kRegister, kNotRegistered, kAskAgain };

// The register question and the first due date. kAskAgain starts the offer over.
Answer AskRegistration(Session& s, std::string& due_date) {
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  CenterText(s, 7, kRegisterPrompt);
  const std::string answer = FieldEditor(s, "X", "", 7, 64);
  if (s.EditStatus != EditEnter) {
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
    due_date = FieldEditor(s, "99-99-9999", "", 12, 62);
    if (s.EditStatus != EditEnter) return Answer::kAskAgain;  // without the bell
    if (due_date.size() >= 10) return Answer::kRegister;
    s.scr.Bell();
  }
}

// What the two files looked like before the layaway was written, to put them back.
struct Undo {
  bool client_written = false;  // the record of "LAYAWAY.CLI" may have been written
  int64_t slot = 0;             // its record number
  std::string old_record;       // the free slot as it was, when a slot was reused
  int64_t clients_size = 0;     // length of "LAYAWAY.CLI" before, when it was appended
  bool temp_known = false;      // temp_size holds the length of "LAYAWAY.TMP" before
  int64_t temp_size = 0;
};

// The length of a file; a missing file has none.
int64_t SizeOf(const char* name) {
  if (!FileExists(name)) return 0;
  return DiskFile::Open(name, DiskFile::Mode::kRead).Size();
}

// Cuts a file back to its first `size` bytes, written whole in the safe way.
void CutBack(const char* name, int64_t size) {
  if (!FileExists(name)) return;
  const std::string bytes = ReadWholeFile(name);
  if (int64_t(bytes.size()) > size) ReplaceFileAtomically(name, bytes.substr(0, size_t(size)));
}

// Takes back what a failed registration wrote. A failure of the repair itself goes on to the
// error screen: the layaway files may then hold a layaway without its opening entry.
void PutBack(Session& s, const Undo& u) {
  s.files.CloseAll();
  if (u.temp_known) CutBack(kTempFile, u.temp_size);
  if (u.client_written) {
    if (!u.old_record.empty()) {
      s.files.OpenLayawayClients();
      s.files.File(DataFiles::kLayawayClients).Write(u.slot, u.old_record);
    } else {
      CutBack(kClientsFile, u.clients_size);
    }
  }
  s.files.CloseAll();
}

void WriteLayaway(TicketProgram& p, const std::string& due_date, Undo& undo) {
  Session& s = p.s;
  const Sale& sale = p.sale;
  // The last free slot of "LAYAWAY.CLI" is taken; with none the record goes after the last.
  undo.clients_size = SizeOf(kClientsFile);
  s.files.OpenLayawayClients();
  const int64_t count = s.files.LayawayWorkCount;
  int64_t slot = 0;
  for (int64_t n = 1; n <= count; ++n) {
    if (NumValue(s.files.ReadLayawayClient(n).LayTicketNo) == 0) slot = n;
  }
  undo.slot = slot > 0 ? slot : count + 1;
  if (slot > 0) undo.old_record = s.files.File(DataFiles::kLayawayClients).Read(slot);

  LayawayClientRecord r;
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
  undo.client_written = true;  // from here a failure may have left part of the record
  s.files.WriteLayawayClient(undo.slot, r);
  s.files.CloseAll();

  undo.temp_size = SizeOf(kTempFile);
  undo.temp_known = true;
  s.files.OpenLayawayTemp();
  LayawayEntry e;
  e.EntryTicketNo = sale.TicketNo;
  e.EntryAmount = NumText(NumValue(sale.Total));
  e.EntryDate = s.Date();
  s.files.WriteLayawayEntry(DataFiles::kLayawayTemp, s.files.LayawayWorkCount + 1, e);
  ++s.files.LayawayWorkCount;
  s.files.CloseAll();
}

}  // namespace

bool OfferLayaway(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepLayaway);
  while (true) {
    if (!LayawayProgramPresent()) {
      s.files.CloseAll();
      return false;
    }
    Undo undo;
    try {
      s.files.CloseAll();
      if (p.sale.PaymentType != "2") return false;
      std::string due_date;
      const Answer a = AskRegistration(s, due_date);
      if (a == Answer::kAskAgain) continue;
      if (a == Answer::kNotRegistered) return false;
      WriteLayaway(p, due_date, undo);
      CenterText(s, 14, "LAYAWAY STORED.");
      return true;
    } catch (const Failure&) {
      // The offer keeps its own failures: no message, the ticket goes on unregistered.
      PutBack(s, undo);
      return false;
    }
  }
}

}  // namespace vrn::ticket
