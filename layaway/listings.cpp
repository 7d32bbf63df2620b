// The view listings (every layaway with all its entries or with its amount remaining, on the
// screen or the printer) and the payments-due report of the layaways due by a date.
#include <string>

#include "layaway/layaway.h"
#include "layaway/layaway_files.h"
#include "layaway/layaway_screens.h"
#include "numtext/numtext.h"
#include "platform/devices.h"
#include "toolkit/field_editor.h"
#include "toolkit/listing.h"
#include "toolkit/screens.h"

namespace vrn::layaway {

namespace {

const std::string kDashes(79, '-');

enum class Form { kFull, kSummary };
enum class Output { kScreen, kPrinter };

// The full listing on the screen pauses on any key but S; the other listings ignore other keys.
// S ends the scan after the record in hand.
ListingKeys KeysOf(Form form, Output out) {
  if (form == Form::kFull && out == Output::kScreen) return {PauseKeys::kOtherKeys, StopKey::kAfterRecord};
  return {PauseKeys::kNone, StopKey::kAfterRecord};
}

// One run of a listing: where its lines go and the line counter of its page rule.
class LayawayListing {
 public:
  LayawayListing(Session& s, Form form, Output out)
      : s_(s), form_(form), out_(out), listing_(s, KeysOf(form, out)), printed_(s.list_printer) {}

  void Run();

 private:
  bool Full() const { return form_ == Form::kFull; }
  bool OnScreen() const { return out_ == Output::kScreen; }
  void Heading();
  void Line(const std::string& text);
  // After a line that may fill the page: a pause on the screen, a form feed on the printer.
  void PageRule();
  void ClientLine(const LayawayClientRecord& r);
  void Closing(double remaining);
  // The keyboard looked at without waiting: true for the stop key.
  bool StopKeyPressed() { return listing_.Between() != vrn::Listing::Turn::kGo; }

  Session& s_;
  Form form_;
  Output out_;
  vrn::Listing listing_;  // the keys between records and the page count
  PrintedLines printed_;  // the printed lines, line by line
};

void LayawayListing::Heading() {
  Screen& scr = s_.scr;
  if (Full() && OnScreen()) {
    scr.Clear();
    scr.ClearRow(25);
    ShowKeyHint(s_, hints::kAnyKeyPauseStop);
    scr.PrintAt(1, 1, "TICKET # /CLIENT NAME /AMOUNT");
    scr.PrintAt(2, 1, kDashes);
  } else if (Full()) {
    scr.Clear();
    scr.ClearRow(25);
    ShowKeyHint(s_, hints::kStopCentred);
    printed_.Line(s_.cmp.CompanyName + "   LAYAWAY REPORT    " + s_.Date() + "  " + s_.Time());
    printed_.Line(std::string(79, '='));
    printed_.Line("TICKET # / CLIENT NAME  /AMOUNT");
    printed_.Line(kDashes);
  } else if (OnScreen()) {
    scr.Clear();
    scr.PrintAt(1, 1, "TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE");
  } else {
    printed_.Line("TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE");
  }
  if (OnScreen()) {
    scr.SetWindow(3, 20);
    scr.Locate(3, 1);
  }
}

void LayawayListing::Line(const std::string& text) {
  if (OnScreen())
    s_.scr.PrintLine(text);
  else
    printed_.Line(text);
}

void LayawayListing::PageRule() {
  if (OnScreen()) {
    if (listing_.Lines() > 14) {
      s_.scr.PrintLine("PRESS ENTER");
      listing_.WaitKey();  // any key goes on
      listing_.NewPage();
    }
  } else if (listing_.Lines() > 54) {
    s_.list_printer.Print(Printer::kFormFeed);
    listing_.NewPage();
  }
}

void LayawayListing::ClientLine(const LayawayClientRecord& r) {
  if (!Full())
    Line(r.LayTicketNo + "  " + r.LayClientName + "   " + r.LayDueDate);
  else if (OnScreen())
    Line(r.LayTicketNo + "  " + r.LayClientName + "   NEXT DUE DATE: " + r.LayDueDate);
  else
    Line(r.LayTicketNo + "  " + r.LayClientName + "  NEXT DUE DATE: " + r.LayDueDate);
  // The full listing on the printer counts its closing lines only.
  if (!Full() || OnScreen()) listing_.Count();
}

void LayawayListing::Closing(double remaining) {
  if (Full() && OnScreen())
    Line("    AMOUNT REMAINING:" + Using(kMoneyTemplate, remaining));
  else
    Line("   AMOUNT REMAINING: " + Using(kMoneyTemplate, remaining));
  Line(kDashes);
  listing_.Count(2);
  PageRule();
}

void LayawayListing::Run() {
  SetStep(kStepListingStart);
  Heading();
  const int64_t layaways = [&] {
    OpenFiles clients = s_.files.OpenLayawayClients();
    return s_.files.LayawayClientCount;  // taken once, at the start
  }();

  bool last = false;  // the stop key was seen: the current layaway is the last one
  for (int64_t pos = 1; pos <= layaways && !last; ++pos) {
    SetStep(kStepListingClient);
    if (!Full() && StopKeyPressed()) last = true;
    OpenFiles clients = s_.files.OpenLayawayClients();
    LayawayClientRecord r = s_.files.ReadLayawayClient(pos);
    const double number = TicketValue(r.LayTicketNo);
    ClientLine(r);
    clients.Close();

    SetStep(kStepListingEntries);
    OpenFiles entries = s_.files.OpenLayawayEntries();
    DueSum remaining;
    for (int64_t n = 1; n <= s_.files.LayawayEntryCount; ++n) {
      if (StopKeyPressed()) last = true;
      LayawayEntry e = s_.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n);
      if (TicketValue(e.EntryTicketNo) == number) {
        const double amount = remaining.Add(e.EntryAmount);
        if (Full()) {
          Line("    " + e.EntryDate + "       " + Using(kMoneyTemplate, amount));
          if (OnScreen()) {
            listing_.Count();
            PageRule();
          }
        }
      }
      // The full forms stop at once, after the record in hand; the summary forms finish the
      // layaway so that its amount remaining is whole.
      if (last && Full()) break;
    }
    entries.Close();
    SetStep(kStepListingClosing);
    Closing(remaining.Amount());
  }

  SetStep(kStepListingEnd);
  if (OnScreen()) {
    s_.scr.ResetWindow();
    PressEnter(s_);
  } else {
    s_.list_printer.Print(Printer::kFormFeed);
    if (!Full()) PressEnter(s_);
  }
}

enum class Step { Form, Output, Menu };

struct ViewChoice {
  Form form = Form::kFull;
  Output out = Output::kScreen;
};

Step AskForm(Session& s, ViewChoice& v) {
  SetStep(kStepListingForm);
  TitleScreen(s, "VIEW LAYAWAYS");
  CenterText(s, 5, "S-summary or F-full");
  auto [typed, status] = FieldEditorHere(s, "X", "");
  if (status == EditExit) return Step::Menu;
  if (status != EditEnter || (typed != "S" && typed != "F")) {
    s.scr.Bell();
    return Step::Form;
  }
  v.form = typed == "S" ? Form::kSummary : Form::kFull;
  return Step::Output;
}

Step AskOutput(Session& s, ViewChoice& v) {
  SetStep(kStepListingOutput);
  ShowKeyHint(s, hints::kExitScreenPrinter);
  const EditStatus status = FieldEditorHere(s, "X", "").status;
  switch (status) {
    case EditExit: return Step::Menu;
    case EditBack: return Step::Form;
    case EditScreen: LayawayListing(s, v.form, Output::kScreen).Run(); return Step::Menu;
    case EditPrinter: LayawayListing(s, v.form, Output::kPrinter).Run(); return Step::Menu;
    case EditEnter:
      // A typed character shows the full form on the screen, whatever the form answer was.
      LayawayListing(s, Form::kFull, Output::kScreen).Run();
      return Step::Menu;
    default: s.scr.Bell(); return Step::Output;
  }
}

}  // namespace

void ViewLayaways(Session& s) {
  ViewChoice v;
  Step at = Step::Form;
  while (at != Step::Menu) at = at == Step::Form ? AskForm(s, v) : AskOutput(s, v);
}

namespace {

enum class StatusStep { Date, Print, Menu };

// The date question. Any function key but F1, or ENTER with nothing typed, sounds the bell and
// starts it afresh; the typed date is taken as typed, even when shorter than 10 characters.
StatusStep AskCheckDate(Session& s, std::string& check) {
  SetStep(kStepStatusDate);
  TitleScreen(s, "LAYAWAY STATUS");
  CenterText(s, 5, "Enter date to check (MM-DD-YYYY): ");
  const auto [typed, status] = FieldEditorHere(s, "99-99-9999", "");
  check = typed;
  if (status == EditExit) return StatusStep::Menu;
  if (status == EditEnter) return StatusStep::Print;
  s.scr.Bell();
  return StatusStep::Date;
}

// The layaways due on or before the check date, then the pause and the form feed.
StatusStep PrintDue(Session& s, const std::string& check) {
  s.scr.PrintAt(6, 1, "PRINTING....");
  SetStep(kStepStatusPrint);
  OpenFiles clients = s.files.OpenLayawayClients();
  const float check_day = DayNumber(check);
  PrintedLines pr(s.list_printer);  // line by line
  pr.Line("PAYMENTS DUE AS OF " + check);
  pr.Line(kDashes);
  for (int64_t n = 1; n <= s.files.LayawayClientCount; ++n) {
    LayawayClientRecord r = s.files.ReadLayawayClient(n);
    if (r.LayDueDate[0] == 'X') continue;  // paid off, or no payment due
    if (DayNumber(r.LayDueDate) > check_day) continue;
    pr.Line(r.LayTicketNo + "  " + r.LayClientName + "  " + r.LayPhone);
    pr.Line("     DUE DATE: " + r.LayDueDate + "    LAST PAYMENT: " + r.LayLastPayment);
  }
  clients.Close();
  PressEnter(s);
  s.list_printer.Print(Printer::kFormFeed);
  return StatusStep::Menu;
}

}  // namespace

void StatusReport(Session& s) {
  std::string check;  // the check date as typed
  StatusStep at = StatusStep::Date;
  while (at != StatusStep::Menu) at = at == StatusStep::Date ? AskCheckDate(s, check) : PrintDue(s, check);
}

}  // namespace vrn::layaway
