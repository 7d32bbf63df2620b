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

void PrintClients(Session& s, ReportState& st, double minimum, bool labels) {
  SetStep(kStepClientPrint);
  s.files.OpenClientFile();
  s.scr.PrintAt(11, 29, "NOW PRINTING CLIENT # ");
  s.scr.PrintAt(25, 28, "Press S to stop printing.");
  Printer& p = s.printer;
  if (!labels) p.Print(kCondensed);

  ListingKeys keys(s, st.RefreshMs);
  PrintBlock out(p);
  for (int64_t n = 1; n <= s.files.ClientCount; ++n) {
    if (keys.StopPressed()) break;  // at once, without the client in hand
    ClientRecord c = s.files.ReadClient(n);
    if (!Listed(c, minimum)) continue;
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
  }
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
  scr.PrintAt(25, 24, "Press P to pause/resume, S to stop");
  scr.SetWindow(4, 22);

  if (Summary(st)) {
    // The count of every client record, whatever the minimum; nothing without records.
    if (s.files.ClientCount >= 1)
      scr.PrintAt(5, 1, "TOTAL # OF CLIENTS: " + NumberForm(double(s.files.ClientCount)));
  } else {
    ListingKeys keys(s, st.RefreshMs);
    const std::string rule(79, '-');
    for (int64_t n = 1; n <= s.files.ClientCount; ++n) {
      std::string k = keys.Poll();
      if (IsStopKey(k)) break;          // at once, without the client in hand
      if (!k.empty()) s.con.WaitKey();  // any other key pauses until one more key
      ClientRecord c = s.files.ReadClient(n);
      if (!Listed(c, minimum)) continue;
      // The number shown is the record number in the file, not a count of the clients shown.
      scr.PrintLine(Columns().Add(Using("#####", double(n))).Blanks(2).Add(c.ClientName).Blanks(2)
                        .Add(c.ClientAddress).Text());
      scr.PrintLine(Columns().Add(c.ClientCityStZip).Blanks(2).Add(c.ClientPhone).Blanks(2)
                        .Add(Money10(c.ClientPurchasesYTD)).Text());
      scr.PrintLine(rule);
    }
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
