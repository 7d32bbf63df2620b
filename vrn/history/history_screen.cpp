// The ticket history screens, one function per screen returning the next step: the search
// questions, the list of matches, and one entry shown and printed. Only where each match stands
// in the file is kept (16 bytes a match); the lines of a page are read back when it is drawn.
#include "vrn/history/history_screen.h"

#include <cstdint>
#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "toolkit/form.h"
#include "toolkit/listing.h"
#include "toolkit/screens.h"
#include "vrn/history/history_file.h"
#include "vrn/history/reprint.h"
#include "vrninc/file_names.h"

namespace vrn::history {

namespace {

constexpr int kLabelCol = 12;    // column of the search questions
constexpr int kFieldCol = 47;    // column of their fields
constexpr int kListTop = 4;      // first row of a page of the list
constexpr int kPageRows = 17;    // entries on a page of the list
constexpr int kShowRows = 21;    // lines of an entry shown at a time (rows 1 to 21)
constexpr int kMessageRow = 22;  // row of what the screen has to say
constexpr int kPromptRow = 24;   // row of the question of the list and of the entry
const std::string kBlankRow(79, ' ');  // clears a row

// What the keys do on each screen.
constexpr KeyHint kSearchKeys{15, kLabelCol, "ENTER keeps a value, F5 clears it, F6 searches now."};
constexpr KeyHint kSearchAll{16, kLabelCol, "Nothing given lists every ticket and comment."};
constexpr KeyHint kListKeys{kPromptRow, 1, "LINE TO SHOW (ENTER NEXT PAGE, F2 PAGE BEFORE): "};
constexpr KeyHint kShowKeys{kPromptRow, 1, "F4 PRINT A COPY, F2 BACK TO THE LIST, F1 EXIT: "};

enum class Step { kTicket, kFrom, kTo, kClient, kSearch, kList, kShow, kLeave };

struct Match {
  int64_t offset;  // where the entry begins in the file
  int64_t length;  // its bytes
};

struct HistoryScreen {
  Session& s;
  // The search questions, a field for each of the first steps in their order, with the answers
  // as shown in their fields.
  std::vector<FormField> search;
  std::vector<Match> matches;  // in file order; the list shows them from the last
  int damaged = 0;             // runs of lines that are no whole entry
  size_t page = 0;             // page of the list shown, 0 the newest
  size_t chosen = 0;           // index into matches of the entry shown
  bool search_shown = false;   // the search questions are on the screen
  PrintGuard may_print;        // asked before a copy is printed
};

void Message(Session& s, const std::string& text) {
  s.scr.PrintAt(kMessageRow, 1, kBlankRow);
  if (text.empty()) return;
  s.Field();
  s.scr.PrintAt(kMessageRow, 1, text.substr(0, 79));
  s.Normal();
}

std::vector<FormField> SearchForm() {
  return {
      {"TICKET NUMBER:", 6, kLabelCol, kFieldCol, "9999999999", ""},
      {"FROM DATE (MM-DD-YYYY):", 8, kLabelCol, kFieldCol, "99-99-9999", ""},
      {"TO DATE (MM-DD-YYYY):", 10, kLabelCol, kFieldCol, "99-99-9999", ""},
      {"CLIENT NAME OR PART OF IT:", 12, kLabelCol, kFieldCol, std::string(30, 'X'), ""},
  };
}

// The answer of a search question.
const std::string& Answer(const HistoryScreen& h, Step question) { return h.search[size_t(question)].text; }

void DrawSearch(HistoryScreen& h) {
  Session& s = h.s;
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.ClearRow(25);
  DrawBox(s, 1, 1, 3, 80, 1);
  CenterText(s, 2, "TICKET HISTORY");
  DrawForm(s, h.search);
  ShowKeyHint(s, kSearchKeys);
  ShowKeyHint(s, kSearchAll);
  h.search_shown = true;
}

// The search questions from the one of this step: ENTER keeps a value, F5 clears it, F6 searches
// at once, F2 goes back a question (the bell at the first), F1 leaves. A wrong answer sounds the
// bell and asks again: a ticket number is digits and at least 1, a date a valid date; a client
// name loses its trailing blanks. Returns the step after them.
Step AskSearch(HistoryScreen& h, Step step) {
  FormRules rules;
  rules.wraps = false;
  rules.back_leaves = false;
  rules.skip_clears = true;
  rules.check = [](size_t question, std::string& typed) {
    bool good = true;
    if (Step(question) == Step::kTicket) {
      good = typed.find_first_not_of("0123456789") == std::string::npos && NumValue(typed) >= 1;
    } else if (Step(question) == Step::kFrom || Step(question) == Step::kTo) {
      good = DateKey(typed) != 0;
    } else {
      size_t end = typed.find_last_not_of(' ');
      typed = end == std::string::npos ? "" : typed.substr(0, end + 1);
    }
    return good ? std::string() : std::string("not a ticket number or date");
  };
  rules.save = [] { return std::string(); };  // F6: the search, with the answers so far
  return EditForm(h.s, h.search, rules, size_t(step)) == FormEnd::Exit ? Step::kLeave : Step::kSearch;
}

Step Search(HistoryScreen& h) {
  Session& s = h.s;
  HistoryFilter filter;
  const std::string& ticket = Answer(h, Step::kTicket);
  const std::string& from = Answer(h, Step::kFrom);
  const std::string& to = Answer(h, Step::kTo);
  if (!ticket.empty()) filter.ticket = NumValue(ticket);
  filter.from_key = from.empty() ? 0 : DateKey(from);
  filter.to_key = to.empty() ? 0 : DateKey(to);
  filter.client = Answer(h, Step::kClient);
  if (filter.from_key && filter.to_key && filter.from_key > filter.to_key) {
    s.scr.Bell();
    Message(s, "THE FROM DATE IS AFTER THE TO DATE.");
    return Step::kFrom;
  }
  if (!FileExists(kHistoryFile)) {
    s.scr.Bell();
    Message(s, "THIS SHOP HAS NO HISTORY YET (NO " + std::string(kHistoryFile) + ").");
    return Step::kTicket;
  }
  Message(s, "SEARCHING...");
  s.con.Refresh();
  h.matches.clear();
  h.damaged = 0;
  ScanHistory(
      kHistoryFile,
      [&](const HistoryEntry& e) {
        if (filter.Matches(e)) h.matches.push_back({e.offset, int64_t(e.text.size())});
        return true;
      },
      [&](const DamagedRun&) { ++h.damaged; });
  if (h.matches.empty()) {
    s.scr.Bell();
    Message(s, "NOTHING IN THE HISTORY MATCHES.");
    return Step::kTicket;
  }
  h.page = 0;
  return Step::kList;
}

// The entry at a match, read back from the file; nothing when the file no longer holds it.
std::optional<HistoryEntry> ReadMatch(const Match& m) {
  DiskFile f = DiskFile::Open(kHistoryFile, DiskFile::Mode::kRead);
  std::string text = f.ReadAt(m.offset, size_t(m.length));
  f.Close();
  return ParseEntry(text);
}

// The list's line of one entry.
std::string ListLine(int number, const std::optional<HistoryEntry>& e) {
  std::string n = std::to_string(number);
  std::string line = std::string(2 - std::min<size_t>(2, n.size()), ' ') + n + "  ";
  if (!e) return line + "(NO LONGER IN " + kHistoryFile + " AS IT WAS)";
  line += e->date + "  ";
  if (e->kind == HistoryEntry::Kind::kComment) return (line + "COMMENT: " + e->comment).substr(0, 79);
  std::string ticket = e->ticket.size() < 8 ? std::string(8 - e->ticket.size(), ' ') + e->ticket : e->ticket;
  std::string client = e->client_name.substr(0, 30);
  client.resize(30, ' ');
  return line + e->time + "  " + ticket + "  " + client + " " + Using(kMoneyTemplate, NumValue(e->total));
}

// Index into matches of the entry on a line of a page (lines from 1): the newest first.
size_t MatchOnLine(const HistoryScreen& h, size_t page, int line) {
  return h.matches.size() - 1 - (page * kPageRows + size_t(line - 1));
}
size_t Pages(const HistoryScreen& h) { return (h.matches.size() + kPageRows - 1) / kPageRows; }
int LinesOnPage(const HistoryScreen& h, size_t page) {
  return int(std::min<size_t>(kPageRows, h.matches.size() - page * kPageRows));
}

void DrawListPage(HistoryScreen& h) {
  Session& s = h.s;
  h.search_shown = false;
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.ClearRow(25);
  s.scr.PrintAt(1, 1, " #  DATE        TIME      TICKET #  CLIENT NAME                         TOTAL");
  s.scr.PrintAt(2, 1, std::string(79, '='));
  const int lines = LinesOnPage(h, h.page);
  for (int line = 1; line <= lines; ++line)
    s.scr.PrintAt(kListTop + line - 1, 1, ListLine(line, ReadMatch(h.matches[MatchOnLine(h, h.page, line)])));
  std::string foot = "PAGE " + std::to_string(h.page + 1) + " OF " + std::to_string(Pages(h)) + ", " +
                     std::to_string(h.matches.size()) + " FOUND, THE NEWEST FIRST";
  if (h.damaged > 0)
    foot += "; " + std::to_string(h.damaged) + " DAMAGED PART(S) OF " + kHistoryFile + " SKIPPED";
  s.scr.PrintAt(kMessageRow, 1, foot.substr(0, 79));
}

Step List(HistoryScreen& h) {
  Session& s = h.s;
  DrawListPage(h);
  while (true) {
    s.scr.PrintAt(kPromptRow, 1, kBlankRow);
    ShowKeyHint(s, kListKeys);
    auto [typed, status] = FieldEditor(s, "99", "", kPromptRow, 1 + int(kListKeys.text.size()));
    switch (status) {
      case EditExit: return Step::kLeave;
      case EditBack:
        if (h.page == 0) return Step::kTicket;
        --h.page;
        return Step::kList;
      case EditEmpty:
        if (h.page + 1 < Pages(h)) {
          ++h.page;
          return Step::kList;
        }
        break;  // the last page: nothing after it
      case EditEnter: {
        int line = typed.find_first_not_of("0123456789") == std::string::npos ? int(NumValue(typed)) : 0;
        if (line >= 1 && line <= LinesOnPage(h, h.page)) {
          h.chosen = MatchOnLine(h, h.page, line);
          return Step::kShow;
        }
        break;
      }
      default: break;
    }
    s.scr.Bell();
  }
}

Step Show(HistoryScreen& h) {
  Session& s = h.s;
  std::optional<HistoryEntry> e = ReadMatch(h.matches[h.chosen]);
  if (!e) {
    s.scr.Bell();
    return Step::kList;
  }
  const std::vector<std::string_view> lines = EntryLines(e->text);
  size_t top = 0;  // first line shown
  std::string message;
  while (true) {
    s.Normal();
    s.scr.ResetWindow();
    s.scr.Clear();
    s.scr.ClearRow(25);
    for (int row = 1; row <= kShowRows && top + size_t(row - 1) < lines.size(); ++row)
      s.scr.PrintAt(row, 1, lines[top + size_t(row - 1)].substr(0, 80));
    const bool more = top + kShowRows < lines.size();
    Message(s, !message.empty() ? message : more ? "MORE BELOW: ENTER SHOWS THE NEXT LINES." : "");
    message.clear();
    ShowKeyHint(s, kShowKeys);
    const EditStatus status = FieldEditor(s, "X", "", kPromptRow, 1 + int(kShowKeys.text.size())).status;
    switch (status) {
      case EditExit: return Step::kLeave;
      case EditBack: return Step::kList;
      case EditPrinter:
        if (h.may_print) {
          if (std::optional<std::string> why = h.may_print(s)) {
            message = *why;
            continue;
          }
        }
        try {
          CopyPrinter copy(s.printer);
          copy.Add(*e);
          copy.Finish();
          message = "PRINTED, MARKED COPY.";
        } catch (const Failure& f) {
          s.printer.EndJob();
          ErrorScreen(s, f);
        }
        continue;
      case EditEmpty:
        if (more) {
          top += kShowRows;
          continue;
        }
        if (top > 0) {
          top = 0;  // back to the top of a long entry
          continue;
        }
        break;
      default: break;
    }
    s.scr.Bell();
  }
}

// Runs one step of the chain and returns the one after it.
Step Next(HistoryScreen& h, Step step) {
  switch (step) {
    case Step::kTicket:
    case Step::kFrom:
    case Step::kTo:
    case Step::kClient:
      if (!h.search_shown) DrawSearch(h);
      return AskSearch(h, step);
    case Step::kSearch: return Search(h);
    case Step::kList: return List(h);
    case Step::kShow: return Show(h);
    case Step::kLeave: break;
  }
  return Step::kLeave;
}

}  // namespace

void TicketHistory(Session& s, const PrintGuard& may_print) {
  HistoryScreen h{s, SearchForm(), {}, 0, 0, 0, false, may_print};
  Step step = Step::kTicket;
  while (step != Step::kLeave) {
    try {
      step = Next(h, step);
    } catch (const Failure& f) {
      // A file that cannot be read: the error screen, then back to the menu.
      s.printer.EndJob();
      ErrorScreen(s, f);
      step = Step::kLeave;
    }
  }
}

}  // namespace vrn::history
