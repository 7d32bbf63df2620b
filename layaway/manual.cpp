// Manual layaway entry: a layaway typed in by hand (a ticket from before the system, or one not
// registered at the counter), saved straight into "LAYAWAY.CLI" and "LAYAWAY.DAT". A ticket
// waiting for registration ("LAYAWAY.PND") is taken off that list in the same step.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "platform/journal.h"
#include "layaway/layaway.h"
#include "layaway/layaway_screens.h"
#include "toolkit/field_editor.h"
#include "toolkit/form.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrninc/pending_layaway.h"

namespace vrn::layaway {

namespace {

// What Enter with nothing typed does at a field.
enum class OnEmpty {
  kBell,        // the bell, the same field again
  kSystemDate,  // today's date is taken and the next field follows
  kSystemTime,  // the time now is taken and the next field follows
  kKeep,        // the field keeps its text and the next field follows
};

struct Field {
  int row;             // screen row
  const char* prompt;
  const char* mask;
  OnEmpty on_empty;
};

enum Index { kTicket, kSalesman, kDate, kTime, kName, kAddress, kCity, kPhone, kDue, kAmount, kCount };

const std::string kText30(30, 'X');

const std::array<Field, kCount> kFields = {{
    {5, "TICKET #: ", "9999999999", OnEmpty::kBell},
    {6, "SALESMAN: ", "99", OnEmpty::kBell},
    {7, "TICKET DATE (MM-DD-YYYY): ", "99-99-9999", OnEmpty::kSystemDate},
    {8, "TICKET TIME (HR:MN:SC): ", "99:99:99", OnEmpty::kSystemTime},
    {9, "CLIENT NAME: ", kText30.c_str(), OnEmpty::kBell},
    {10, "ADDRESS: ", kText30.c_str(), OnEmpty::kBell},
    {11, "CITY/ST/ZIP: ", kText30.c_str(), OnEmpty::kBell},
    {12, "PHONE: ", "(999)999-9999", OnEmpty::kKeep},
    {13, "NEXT DUE DATE (MM-DD-YYYY): ", "99-99-9999", OnEmpty::kBell},
    {14, "TICKET AMOUNT: ", "XXXXXXXXXX", OnEmpty::kBell},
}};

using Texts = std::array<std::string, kCount>;  // the text of each field, as saved

// The form: each prompt ends in column 39, its field starts in column 40.
std::vector<FormField> Form() {
  std::vector<FormField> form;
  for (const Field& f : kFields) {
    const int length = int(std::string_view(f.prompt).size());
    form.push_back({f.prompt, f.row, 40 - length, 40, f.mask, "", true});
  }
  return form;
}

void DrawScreen(Session& s, const std::vector<FormField>& form) {
  TitleScreen(s, "MANUAL LAYAWAY ENTRY");
  DrawForm(s, form);
}

// The fields in order: F2 goes back a field (the bell at the first), F1 leaves; after the last
// one the form is filled. The ticket amount is stored as typed and read back as a number
// wherever amounts are added: a text that is not one number as a whole ("1,250.00" reads as 1,
// "$150.00" as 0) is refused with the bell.
FormRules Rules(Session& s) {
  FormRules rules;
  rules.bar = KeyBar::kLayaway;
  rules.wraps = false;
  rules.back_leaves = false;
  rules.asking = [](size_t i) { SetStep(kStepManualField + int(i)); };
  rules.check = [](size_t i, std::string& typed) {
    return i == kAmount && !WholeNumber(typed) ? std::string("not one number") : std::string();
  };
  rules.empty = [&s](size_t i, FormField& f) {
    switch (kFields[i].on_empty) {
      case OnEmpty::kBell: return false;
      case OnEmpty::kSystemDate: f.text = s.Date(); break;
      case OnEmpty::kSystemTime: f.text = s.Time(); break;
      case OnEmpty::kKeep: return true;
    }
    s.scr.PrintAt(f.row, f.field_col, f.text);
    return true;
  };
  return rules;
}

enum class Choice { kMenu, kBack, kSave };

Choice AskSave(Session& s) {
  while (true) {
    SetStep(kStepManualSave);
    CenterText(s, 20, "EXIT, BACK or SAVE");
    const EditStatus status = FieldEditorHere(s, "X", "").status;
    switch (status) {
      case EditExit: return Choice::kMenu;
      case EditBack: return Choice::kBack;
      case EditSave:
      case EditEnter: return Choice::kSave;
      default: s.scr.Bell();
    }
  }
}

// The layaway's client record and its opening entry are stored as one step: a layaway never
// stands without its entry.
void Save(Session& s, const Texts& t) {
  ReadingStep lock;  // the counts of the two files as they are when the step is made
  SetStep(kStepManualClients);
  ChangeSet step("MANUAL ENTRY OF LAYAWAY " + Trimmed(t[kTicket]));
  OpenFiles clients = s.files.OpenLayawayClients();
  LayawayClientRecord r;
  r.LayTicketNo = t[kTicket];
  r.LaySalesman = t[kSalesman];
  r.LayTicketDate = t[kDate];
  r.LayTicketTime = t[kTime];
  r.LayClientName = t[kName];
  r.LayAddress = t[kAddress];
  r.LayCityStZip = t[kCity];
  r.LayPhone = t[kPhone];
  r.LayDueDate = t[kDue];
  // LayLastPayment and LayReserved stay empty: blanks in the record.
  s.files.WriteLayawayClient(step, s.files.LayawayClientCount + 1, r);

  SetStep(kStepManualEntry);
  OpenFiles entries = s.files.OpenLayawayEntries();
  LayawayEntry e{t[kTicket], t[kAmount], t[kDate]};
  s.files.WriteLayawayEntry(step, DataFiles::kLayawayEntries, s.files.LayawayEntryCount + 1, e);
  entries.Close();
  clients.Close();
  // A charge ticket whose registration at the counter never completed is registered now.
  StagePendingRemoved(step, t[kTicket]);
  step.Commit();
}

}  // namespace

void ManualEntry(Session& s) {
  const FormRules rules = Rules(s);
  while (true) {
    std::vector<FormField> form = Form();
    DrawScreen(s, form);
    size_t first = 0;
    while (true) {
      if (EditForm(s, form, rules, first) == FormEnd::Exit) return;
      Choice c = AskSave(s);
      if (c == Choice::kMenu) return;
      if (c == Choice::kSave) break;
      first = kAmount;
    }
    Texts texts;
    for (size_t i = 0; i < kCount; ++i) texts[i] = form[i].text;
    Save(s, texts);
  }
}

}  // namespace vrn::layaway
