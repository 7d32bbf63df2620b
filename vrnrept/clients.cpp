// The client list: the clients whose purchases this year reach a typed minimum, in their record
// order, printed as a one-line list in condensed print or as mailing labels, or shown on the
// screen three rows a client (the summary screen form shows only the number of client records).
#include "toolkit/field_editor.h"
#include "platform/devices.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// The steps of a client list run, each returning the next.
enum class ClientStep { Minimum, Labels, Print, Show, Menu };

struct ClientRun {
  double minimum = 0;  // the least purchases this year of a client listed
  bool labels = false; // printed as mailing labels, not as the one-line list
};

// The minimum question. Every other way of leaving but a typed answer or F1 clears the screen and
// asks again. The printed form goes on to the label question, the screen form to its listing.
ClientStep AskMinimum(Session& s, const ReportState& st, ClientRun& run) {
  SetStep(kStepMinimumQuestion);
  s.scr.Clear();
  s.scr.PrintAt(5, 15, ToPrinter(st) ? "PRINT CLIENTS WITH PURCHASES OF AT LEAST: "
                                     : "DISPLAY CLIENTS WITH PURCHASES OF AT LEAST: ");
  auto [typed, status] = FieldEditor(s, kNumberMask, "", 5, 59);
  if (status == EditExit) return ClientStep::Menu;
  if (status != EditEnter) {
    s.scr.Bell();
    return ClientStep::Minimum;
  }
  run.minimum = NumValue(typed);  // "-" reads as 0
  return ToPrinter(st) ? ClientStep::Labels : ClientStep::Show;
}

// A blank record's empty purchases read as 0.
bool Listed(const ClientRecord& c, double minimum) { return NumValue(c.ClientPurchasesYTD) >= minimum; }

// The label question of the printed form: Y labels, N the list, F2 the minimum question again.
ClientStep AskLabels(Session& s, ClientRun& run) {
  SetStep(kStepLabelQuestion);
  s.scr.PrintAt(7, 24, "PRINT IN MAIL LABEL FORM (Y/N)? ");
  while (true) {
    auto [typed, status] = FieldEditor(s, "X", "", 7, 56);
    if (status == EditExit) return ClientStep::Menu;
    if (status == EditBack) return ClientStep::Minimum;
    if (status == EditEnter && (typed == "Y" || typed == "N")) {
      run.labels = typed == "Y";
      return ClientStep::Print;
    }
    s.scr.Bell();  // asked again, the prompt as it stands
  }
}

// The client records 1 to ClientCount in file order, as a listing's walk.
class ClientWalk {
 public:
  explicit ClientWalk(DataFiles& files) : files_(files) {}
  bool operator()(ClientRecord& c) {
    if (next_ > files_.ClientCount) return false;
    number_ = next_++;
    c = files_.ReadClient(number_);
    return true;
  }
  int64_t Number() const { return number_; }  // record number of the client in hand

 private:
  DataFiles& files_;
  int64_t next_ = 1;
  int64_t number_ = 0;
};

// S ends a client list at once, without the client in hand; on the screen every other key pauses
// the list until one more key is pressed, on paper it is ignored.
constexpr ListingKeys kPrintedClientKeys{PauseKeys::kNone, StopKey::kAtOnce};
constexpr ListingKeys kClientScreenKeys{PauseKeys::kOtherKeys, StopKey::kAtOnce};

ClientStep PrintClients(Session& s, const ReportState& st, const ClientRun& run) {
  const double minimum = run.minimum;
  const bool labels = run.labels;
  SetStep(kStepClientPrint);
  OpenFiles held = s.files.OpenClientFile();
  s.scr.PrintAt(11, 29, "NOW PRINTING CLIENT # ");
  ShowKeyHint(s, hints::kStopPrinting);
  Printer& p = s.list_printer;
  if (!labels) p.Print(Printer::kCondensed);

  Listing listing(s, kPrintedClientKeys, st.RefreshMs);
  PrintedLines out(p, PrintedLines::kBlockBytes);
  ClientWalk clients(s.files);
  WalkRecords<ClientRecord>(listing, clients, [&](const ClientRecord& c) {
    if (!Listed(c, minimum)) return;
    if (labels) {
      // Six lines a label.
      out.Line(c.ClientName + "  ");
      out.Line(c.ClientAddress + "  ");
      out.Line(c.ClientCityStZip + "  ");
      out.Line("");
      out.Line("");
      out.Line("");
    } else {
      Columns(out.Open()).Add(c.ClientName).Blanks(2).Add(c.ClientAddress).Blanks(2).Add(c.ClientCityStZip)
          .Blanks(2).Add(c.ClientPhone).Blanks(2).Add(Money10(c.ClientPurchasesYTD));
      out.EndLine();
    }
  });
  out.Flush();
  held.Close();
  p.PrintLine(Printer::kEndCondensed);  // in both forms
  return ClientStep::Menu;
}

ClientStep ShowClients(Session& s, const ReportState& st, const ClientRun& run) {
  const double minimum = run.minimum;
  SetStep(kStepClientScreen);
  Screen& scr = s.scr;
  OpenFiles held = s.files.OpenClientFile();
  scr.Clear();
  scr.PrintAt(1, 1, "CLI#    NAME");
  scr.PrintAt(1, 39, "ADDRESS");
  scr.PrintAt(2, 1, "CITY");
  scr.PrintAt(2, 32, "PHONE          YTD SALES");
  scr.PrintAt(3, 1, std::string(79, '='));
  ShowKeyHint(s, hints::kPressPauseStop);
  scr.SetWindow(4, 22);

  if (Summary(st)) {
    // The count of every client record, whatever the minimum; nothing without records.
    if (s.files.ClientCount >= 1)
      scr.PrintAt(5, 1, "TOTAL # OF CLIENTS: " + NumberForm(double(s.files.ClientCount)));
  } else {
    Listing listing(s, kClientScreenKeys, st.RefreshMs);
    const std::string rule(79, '-');
    ClientWalk clients(s.files);
    WalkRecords<ClientRecord>(listing, clients, [&](const ClientRecord& c) {
      if (!Listed(c, minimum)) return;
      // The number shown is the record number in the file, not a count of the clients shown.
      scr.PrintLine(Columns().Add(WholeText(double(clients.Number()), 5)).Blanks(2).Add(c.ClientName)
                        .Blanks(2).Add(c.ClientAddress).Text());
      scr.PrintLine(Columns().Add(c.ClientCityStZip).Blanks(2).Add(c.ClientPhone).Blanks(2)
                        .Add(Money10(c.ClientPurchasesYTD)).Text());
      scr.PrintLine(rule);
    });
  }
  held.Close();
  EndScreenList(s);
  return ClientStep::Menu;
}

}  // namespace

void ClientReport(Session& s, ReportState& st) {
  ClientRun run;
  ClientStep at = ClientStep::Minimum;
  while (at != ClientStep::Menu) {
    switch (at) {
      case ClientStep::Minimum: at = AskMinimum(s, st, run); break;  // F1: Menu
      case ClientStep::Labels: at = AskLabels(s, run); break;        // F1: Menu; F2: Minimum
      case ClientStep::Print: at = PrintClients(s, st, run); break;
      case ClientStep::Show: at = ShowClients(s, st, run); break;
      case ClientStep::Menu: break;
    }
  }
}

}  // namespace vrn::report
