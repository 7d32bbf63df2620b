// The view listings (every layaway with all its entries or with its amount remaining, on the
// screen or the printer) and the payments-due report of the layaways due by a date.
#include <string>

#include "layaway/layaway.h"
#include "layaway/layaway_files.h"
#include "layaway/layaway_screens.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"

namespace vrn::layaway {

namespace {

const std::string kDashes(79, '-');

enum class Form { kFull, kSummary };
enum class Output { kScreen, kPrinter };

// One run of a listing: where its lines go and the line counter of its page rule.
class Listing {
 public:
  Listing(Session& s, Form form, Output out) : s_(s), form_(form), out_(out) {}

  void Run();

 private:
  bool Full() const { return form_ == Form::kFull; }
  bool OnScreen() const { return out_ == Output::kScreen; }
  void Heading();
  void Line(const std::string& text);
  // After a line that may fill the page: a pause on the screen, a form feed on the printer.
  void PageRule();
  void ClientLine(const LayawayClientRecord& r);
  void Closing(float remaining);
  // The keyboard looked at without waiting: true for the stop key.
  bool StopKeyPressed(bool pause_on_other_keys);

  Session& s_;
  Form form_;
  Output out_;
  int counter_ = 0;  // lines put out since the last page break or pause
};

void Listing::Heading() {
  Screen& scr = s_.scr;
  if (Full() && OnScreen()) {
    scr.Clear();
    scr.ClearRow(25);
    CenterText(s_, 25, "ANY KEY TO PAUSE/RESUME or S TO STOP");
    scr.PrintAt(1, 1, "TICKET # /CLIENT NAME /AMOUNT");
    scr.PrintAt(2, 1, kDashes);
  } else if (Full()) {
    scr.Clear();
    scr.ClearRow(25);
    CenterText(s_, 25, " S to stop ");
    s_.printer.PrintLine(s_.cmp.CompanyName + "   LAYAWAY REPORT    " + s_.Date() + "  " + s_.Time());
    s_.printer.PrintLine(std::string(79, '='));
    s_.printer.PrintLine("TICKET # / CLIENT NAME  /AMOUNT");
    s_.printer.PrintLine(kDashes);
  } else if (OnScreen()) {
    scr.Clear();
    scr.PrintAt(1, 1, "TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE");
  } else {
    s_.printer.PrintLine("TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE");
  }
  if (OnScreen()) {
    scr.SetWindow(3, 20);
    scr.Locate(3, 1);
  }
}

void Listing::Line(const std::string& text) {
  if (OnScreen())
    s_.scr.PrintLine(text);
  else
    s_.printer.PrintLine(text);
}

void Listing::PageRule() {
  if (OnScreen()) {
    if (counter_ > 14) {
      s_.scr.PrintLine("PRESS ENTER");
      s_.con.WaitKey();  // any key goes on
      counter_ = 0;
    }
  } else if (counter_ > 54) {
    s_.printer.Print("\f");
    counter_ = 0;
  }
}

void Listing::ClientLine(const LayawayClientRecord& r) {
  if (!Full())
    Line(r.LayTicketNo + "  " + r.LayClientName + "   " + r.LayDueDate);
  else if (OnScreen())
    Line(r.LayTicketNo + "  " + r.LayClientName + "   NEXT DUE DATE: " + r.LayDueDate);
  else
    Line(r.LayTicketNo + "  " + r.LayClientName + "  NEXT DUE DATE: " + r.LayDueDate);
  // The full listing on the printer counts its closing lines only.
  if (!Full() || OnScreen()) ++counter_;
}

void Listing::Closing(float remaining) {
  if (Full() && OnScreen())
    Line(Using("    AMOUNT REMAINING:###,###.##", remaining));
  else
    Line(Using("   AMOUNT REMAINING: ###,###.##", remaining));
  Line(kDashes);
  counter_ += 2;
  PageRule();
}

bool Listing::StopKeyPressed(bool pause_on_other_keys) {
  std::string k = s_.con.PollKey();
  if (k == "S" || k == "s") return true;
  if (!k.empty() && pause_on_other_keys) s_.con.WaitKey();  // paused until one more key
  return false;
}

void Listing::Run() {
  SetStep(3420);
  Heading();
  s_.files.OpenLayawayClients();
  const int64_t layaways = s_.files.LayawayWorkCount;  // taken once, at the start
  s_.files.CloseAll();

  bool last = false;  // the stop key was seen: the current layaway is the last one
  for (int64_t pos = 1; pos <= layaways && !last; ++pos) {
    SetStep(3430);
    if (!Full() && StopKeyPressed(false)) last = true;
    s_.files.OpenLayawayClients();
    LayawayClientRecord r = s_.files.ReadLayawayClient(pos);
    const double number = TicketValue(r.LayTicketNo);
    ClientLine(r);
    s_.files.CloseAll();

    SetStep(3440);
    s_.files.OpenLayawayEntries();
    float remaining = 0;
    for (int64_t n = 1; n <= s_.files.LayawayEntryCount; ++n) {
      if (StopKeyPressed(Full() && OnScreen())) last = true;
      LayawayEntry e = s_.files.ReadLayawayEntry(DataFiles::kLayawayEntries, n);
      if (TicketValue(e.EntryTicketNo) == number) {
        double amount = NumValue(e.EntryAmount);
        remaining += float(amount);
        if (Full()) {
          Line("    " + e.EntryDate + "       " + Using("###,###.##", amount));
          if (OnScreen()) {
            ++counter_;
            PageRule();
          }
        }
      }
      // The full forms stop at once, after the record in hand; the summary forms finish the
      // layaway so that its amount remaining is whole.
      if (last && Full()) break;
    }
    s_.files.CloseAll();
    SetStep(3450);
    Closing(remaining);
  }

  SetStep(3460);
  if (OnScreen()) {
    s_.scr.ResetWindow();
    PressEnter(s_);
  } else {
    s_.printer.Print("\f");
    if (!Full()) PressEnter(s_);
  }
}

enum class Step { Form, Output, Menu };

struct ViewChoice {
  Form form = Form::kFull;
  Output out = Output::kScreen;
};

Step AskForm(Session& s, ViewChoice& v) {
  SetStep(3400);
  TitleScreen(s, "VIEW LAYAWAYS");
  CenterText(s, 5, "S-summary or F-full");
  std::string typed = FieldEditorHere(s, "X", "");
  if (s.EditStatus == EditExit) return Step::Menu;
  if (s.EditStatus != EditEnter || (typed != "S" && typed != "F")) {
    s.scr.Bell();
    return Step::Form;
  }
  v.form = typed == "S" ? Form::kSummary : Form::kFull;
  return Step::Output;
}

Step AskOutput(Session& s, ViewChoice& v) {
  SetStep(3410);
  CenterText(s, 7, "F1-EXIT  F3-SCREEN  F4-PRINTER ");
  FieldEditorHere(s, "X", "");
  switch (s.EditStatus) {
    case EditExit: return Step::Menu;
    case EditBack: return Step::Form;
    case EditScreen: Listing(s, v.form, Output::kScreen).Run(); return Step::Menu;
    case EditPrinter: Listing(s, v.form, Output::kPrinter).Run(); return Step::Menu;
    case EditEnter:
      // A typed character shows the full form on the screen, whatever the form answer was.
      Listing(s, Form::kFull, Output::kScreen).Run();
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

void StatusReport(Session& s) {
  std::string check;
  while (true) {
    SetStep(3500);
    TitleScreen(s, "LAYAWAY STATUS");
    CenterText(s, 5, "Enter date to check (MM-DD-YYYY): ");
    check = FieldEditorHere(s, "99-99-9999", "");
    if (s.EditStatus == EditExit) return;
    if (s.EditStatus == EditEnter) break;
    s.scr.Bell();
  }
  s.scr.PrintAt(6, 1, "PRINTING....");

  SetStep(3510);
  s.files.OpenLayawayClients();
  const float check_day = DayNumber(check);
  Printer& pr = s.printer;
  pr.PrintLine("PAYMENTS DUE AS OF " + check);
  pr.PrintLine(kDashes);
  for (int64_t n = 1; n <= s.files.LayawayWorkCount; ++n) {
    LayawayClientRecord r = s.files.ReadLayawayClient(n);
    if (r.LayDueDate[0] == 'X') continue;  // paid off, or no payment due
    if (DayNumber(r.LayDueDate) > check_day) continue;
    pr.PrintLine(r.LayTicketNo + "  " + r.LayClientName + "  " + r.LayPhone);
    pr.PrintLine("     DUE DATE: " + r.LayDueDate + "    LAST PAYMENT: " + r.LayLastPayment);
  }
  s.files.CloseAll();
  PressEnter(s);
  pr.Print("\f");
}

}  // namespace vrn::layaway
