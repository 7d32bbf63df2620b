// The client list: the clients whose purchases this year reach a typed minimum, in their record
// order, printed as a one-line list in condensed print or as mailing labels, or shown on the
// screen three rows a client (the summary screen form shows only the number of client records).
#include <optional>

#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"
#include "vrnrept/conventions.h"

namespace vrn::report {

namespace {

// The minimum question; the typed text, or nothing when left with F1. Every other way of
// leaving but a typed answer clears the screen and asks again.
std::optional<std::string> AskMinimum(Session& s, std::string_view prompt) {
  SetStep(kStepMinimumQuestion);
  while (true) {
    s.scr.Clear();
    s.scr.PrintAt(5, 15, prompt);
    std::string typed = FieldEditor(s, kNumberMask, "", 5, 59);
    if (s.EditStatus == EditExit) return std::nullopt;
    if (s.EditStatus == EditEnter) return typed;
    s.scr.Bell();
  }
}

// A blank record's empty purchases read as 0, and the minimum is read the same way ("-" is 0).
bool Listed(const ClientRecord& c, double minimum) { return NumValue(c.ClientPurchasesYTD) >= minimum; }

enum class LabelAnswer { Labels, List, Back, Exit };

LabelAnswer AskLabels(Session& s) {
  SetStep(kStepLabelQuestion);
  s.scr.PrintAt(7, 24, "PRINT IN MAIL LABEL FORM (Y/N)? ");
  while (true) {
    std::string typed = FieldEditor(s, "X", "", 7, 56);
    if (s.EditStatus == EditExit) return LabelAnswer::Exit;
    if (s.EditStatus == EditBack) return LabelAnswer::Back;
    if (s.EditStatus == EditEnter && typed == "Y") return LabelAnswer::Labels;
    if (s.EditStatus == EditEnter && typed == "N") return LabelAnswer::List;
    s.scr.Bell();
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

void PrintClients(Session& s, ReportState& st, double minimum, bool labels) {
  SetStep(kStepClientPrint);
  s.files.OpenClientFile();
  s.scr.PrintAt(11, 29, "NOW PRINTING CLIENT # ");
  ShowKeyHint(s, hints::kStopPrinting);
  Printer& p = s.printer;
  if (!labels) p.Print(kCondensed);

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
  s.files.Close(DataFiles::kClients);
  p.PrintLine(kEndWide);  // in both forms
}

void ShowClients(Session& s, ReportState& st, double minimum) {
  SetStep(kStepClientScreen);
  Screen& scr = s.scr;
  s.files.OpenClientFile();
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
      scr.PrintLine(Columns().Add(Using("#####", double(clients.Number()))).Blanks(2).Add(c.ClientName)
                        .Blanks(2).Add(c.ClientAddress).Text());
      scr.PrintLine(Columns().Add(c.ClientCityStZip).Blanks(2).Add(c.ClientPhone).Blanks(2)
                        .Add(Money10(c.ClientPurchasesYTD)).Text());
      scr.PrintLine(rule);
    });
  }
  s.files.Close(DataFiles::kClients);
  EndScreenList(s);
}

}  // namespace

void ClientReport(Session& s, ReportState& st) {
  if (!ToPrinter(st)) {
    std::optional<std::string> minimum = AskMinimum(s, "DISPLAY CLIENTS WITH PURCHASES OF AT LEAST: ");
    if (minimum) ShowClients(s, st, NumValue(*minimum));
    return;
  }
  while (true) {
    std::optional<std::string> minimum = AskMinimum(s, "PRINT CLIENTS WITH PURCHASES OF AT LEAST: ");
    if (!minimum) return;
    switch (AskLabels(s)) {
      case LabelAnswer::Exit:
        return;
      case LabelAnswer::Back:
        continue;  // the minimum question again
      case LabelAnswer::Labels:
        PrintClients(s, st, NumValue(*minimum), true);
        return;
      case LabelAnswer::List:
        PrintClients(s, st, NumValue(*minimum), false);
        return;
    }
  }
}

}  // namespace vrn::report
