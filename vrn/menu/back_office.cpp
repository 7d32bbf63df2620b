// The back office screens: one function per screen, each returning the next step.
#include "vrn/menu/back_office.h"

#include <sstream>
#include <vector>

#include "numtext/numtext.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "toolkit/colors.h"
#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "vrn/history/backup.h"
#include "vrn/shop/cash_count.h"
#include "vrn/shop/close.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/columns.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"

namespace vrn::menu {

namespace {

constexpr int kValueCol = 40;    // figures and fields of the end of day
constexpr const char* kDefaultExportDir = "../VRN-EXPORT";
const std::string kFolderMask(58, 'x');

enum class Step { kMenu, kEndOfDay, kBackup, kRestore, kExports, kLeave };

struct Office {
  Session& s;
  const shop::LockTaker& lock;
  const CommandRunner& run;
  std::string note;  // what the last screen did, said on the back office menu
  bool note_said = false;  // the note is what a command said (shown as it is)
  void Tell(const std::string& said) {
    note = said;
    note_said = true;
  }
};


// A text (UTF-8) as the screen shows it. The screens' own words are put in capitals; what a
// command said is shown as it said it, so a folder's name keeps its small letters.
std::string Shown(const std::string& text, bool capitals = false) {
  std::string cp437;
  if (!shop::ToCp437(text, cp437).empty()) cp437 = text;
  return capitals ? shop::UpperCp437(cp437) : cp437;
}

void Message(Session& s, const std::string& text) {
  KeepingMessage(s, Shown(text, true));
}

// What a command said, on the message line.
void Said(Session& s, const std::string& text) { KeepingMessage(s, Shown(text)); }

void Refuse(Session& s, const std::string& why) {
  s.scr.Bell();
  Message(s, why);
}

// A command of VRN run for a screen: what it said, and whether it was done.
struct Ran {
  bool done = false;
  std::vector<std::string> lines;  // what it wrote, its errors first
  std::string First() const { return lines.empty() ? "" : lines.front(); }
};

Ran Run(Office& o, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  shop::ShopContext ctx{out, err, ".", [&o] { return o.s.dev; }, o.lock};
  Ran r;
  try {
    r.done = o.run && o.run(args, ctx) == 0;
  } catch (const Failure& f) {
    FailureText why = DescribeFailure(f);
    err << why.what << "; " << why.todo << "\n";
    r.done = false;
  }
  std::istringstream text(err.str() + out.str());
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) r.lines.push_back(line);
  // "VRN close-day: ..." in the command's words: the screen says what follows.
  for (std::string& line : r.lines)
    if (line.rfind("VRN ", 0) == 0 && line.find(": ") != std::string::npos) line = line.substr(line.find(": ") + 2);
  return r;
}

// What a command said, on the rows from row (to 21), then the message line.
void ShowRan(Session& s, const Ran& r, int row) {
  for (const std::string& line : r.lines)
    for (const std::string& piece : WrapRows(Shown(line), 76))
      if (row <= 21) s.scr.PrintAt(row++, 3, piece);
  if (!r.done) s.scr.Bell();
}

// A folder typed (ENTER alone: the default); none after F1 or F2.
std::optional<std::string> AskFolder(Session& s, int row, const char* label, const std::string& fallback) {
  s.scr.PrintAt(row, 3, label);
  s.scr.PrintAt(row + 1, 3, "ENTER ALONE: " + fallback);
  FieldAnswer a = FieldEditor(s, kFolderMask, "", row, 20);
  if (a.status == EditEmpty) return fallback;
  if (a.status != EditEnter) return std::nullopt;
  std::string dir = shop::Trim(a.text);
  return dir.empty() ? fallback : dir;
}

std::string Money(double value) { return Using(kMoneyTemplate, value); }
std::string MoneyOf(const std::string& text) { return Money(NumValue(text)); }
std::string Cents(int64_t cents) { return Money(shop::FromCents(cents)); }

void Figure(Session& s, int row, const std::string& label, const std::string& value) {
  s.scr.PrintAt(row, 3, label);
  s.scr.PrintAt(row, kValueCol, value);
}

// ---- The back office menu --------------------------------------------------------------------

Step OfficeMenu(Office& o) {
  Session& s = o.s;
  DrawKeepingFrame(s, "BACK OFFICE");
  s.scr.PrintAt(7, 25, "E  END OF DAY (CASH COUNT, CLOSE)");
  s.scr.PrintAt(9, 25, "B  BACKUP");
  s.scr.PrintAt(11, 25, "R  RESTORE A BACKUP");
  s.scr.PrintAt(13, 25, "X  EXPORTS");
  s.scr.PrintAt(15, 25, "Q  BACK TO THE MAIN MENU");
  s.scr.PrintAt(18, 31, "ENTER YOUR CHOICE: ");
  if (o.note_said) Said(s, o.note);
  else Message(s, o.note);
  o.note.clear();
  o.note_said = false;
  while (true) {
    FieldAnswer a = FieldEditor(s, "X", "", 18, 50);
    if (a.status == EditExit) return Step::kLeave;
    if (a.status == EditEnter && a.text.size() == 1) {
      switch (a.text[0]) {
        case 'E': return Step::kEndOfDay;
        case 'B': return Step::kBackup;
        case 'R': return Step::kRestore;
        case 'X': return Step::kExports;
        case 'Q': return Step::kLeave;
        default: break;
      }
    }
    s.scr.Bell();
  }
}

// ---- End of day --------------------------------------------------------------------------------

// The day's figures as "VRN.CMP" holds them now, rows 5 to 13.
void DayFigures(Session& s, const CompanyTotals& t) {
  Figure(s, 5, "SALES TODAY (WITH TAX):", MoneyOf(t.SalesDaily));
  Figure(s, 6, "  CASH:", MoneyOf(t.CashDaily));
  Figure(s, 7, "  CHARGE:", MoneyOf(t.ChargeDaily));
  Figure(s, 8, "  CARD:", MoneyOf(t.CardDaily));
  Figure(s, 9, "TAXABLE SALES TODAY:", MoneyOf(t.TaxableDaily));
  Figure(s, 10, "NON-TAXABLE SALES TODAY:", MoneyOf(t.NonTaxableDaily));
  Figure(s, 11, "TAX AND GST TODAY:",
         Money(NumValue(t.SalesDaily) - NumValue(t.TaxableDaily) - NumValue(t.NonTaxableDaily)));
  Figure(s, 12, "SALES TAX THIS YEAR:", MoneyOf(t.SalesTaxYTD));
  Figure(s, 13, "GST THIS YEAR:", MoneyOf(t.GstYTD));
}

// An amount of the count typed at its row; none after F1 or F2 (back is true for F2).
std::optional<std::string> AskAmount(Session& s, int row, const std::string& initial, const std::string& what,
                                     int64_t& cents, bool& back) {
  while (true) {
    FieldAnswer a = FieldEditor(s, "9999999999", initial, row, kValueCol);
    if (a.status == EditExit || a.status == EditBack) {
      back = a.status == EditBack;
      return std::nullopt;
    }
    std::string typed = a.status == EditEmpty ? initial : shop::Trim(a.text);
    if (a.status != EditEnter && a.status != EditEmpty) {
      s.scr.Bell();
      continue;
    }
    std::string e = shop::ReadCashAmount(typed, what, cents);
    if (e.empty()) {
      Message(s, "");
      return typed;
    }
    Refuse(s, e);
  }
}

// A command that was not done: why, whole, on the rows of the screen titled title from row (what
// to do and that nothing was changed are longer than the message row), until ENTER; back at the
// menu, which says it in short when tell.
Step NotDone(Office& o, const char* title, const Ran& r, int row, bool tell) {
  DrawKeepingFrame(o.s, title);
  ShowRan(o.s, r, row);
  PressEnter(o.s);
  if (tell) o.Tell(r.First());
  return Step::kMenu;
}

// A close that was not made (the printer, another close under way).
Step CloseRefused(Office& o, const Ran& r) { return NotDone(o, "END OF DAY", r, 5, true); }

Step EndOfDay(Office& o) {
  Session& s = o.s;
  CompanyTotals t;
  shop::KeptCash kept;
  try {
    ReadCompanyTotals(t);
  } catch (const Failure& f) {
    o.note = std::string(kCompanyFile) + " cannot be read whole (" + f.what() + "); nothing was closed";
    return Step::kMenu;
  }
  if (std::string e = shop::ReadKeptCash(kept); !e.empty()) {
    o.note = e;
    return Step::kMenu;
  }
  DrawKeepingFrame(s, "END OF DAY");
  DayFigures(s, t);
  shop::CashCount count{kept.float_left, shop::ToCents(NumValue(t.CashDaily)), 0, kept.float_left};
  Figure(s, 15, "FLOAT FROM THE LAST CLOSE:", Cents(count.float_kept));
  s.scr.PrintAt(16, 3, "CASH COUNTED IN THE DRAWER:");
  s.scr.PrintAt(17, 3, "FLOAT LEFT IN THE DRAWER:");
  const std::string kept_text = shop::Trim(RoundCents(shop::FromCents(kept.float_left)));
  std::string counted, left;
  bool back = false;
  // The count, then the float: F2 at the float goes back to the count, at the count out.
  for (bool asking_float = false;;) {
    if (!asking_float) {
      auto c = AskAmount(s, 16, counted, "the cash counted", count.counted, back);
      if (!c) return Step::kMenu;
      counted = *c;
      asking_float = true;
      continue;
    }
    auto f = AskAmount(s, 17, left.empty() ? kept_text : left, "the float left", count.float_left, back);
    if (!f) {
      if (!back) return Step::kMenu;
      asking_float = false;
      continue;
    }
    left = *f;
    if (count.float_left > count.counted) {
      Refuse(s, "the float left is more than the cash counted");
      continue;
    }
    break;
  }
  Figure(s, 18, "EXPECTED (FLOAT AND CASH SALES):", Cents(count.Expected()));
  const int64_t d = count.Difference();
  Figure(s, 19, shop::OverOrShort(count) + ":", Cents(d < 0 ? -d : d));
  if (AskYesNo(s, 20, 3, "PRINT THE CLOSING REPORT AND CLEAR THE DAY (Y/N)? ") != YesNo::kYes) {
    o.note = "nothing was closed";
    return Step::kMenu;
  }
  Ran r = Run(o, {"VRN", "close-day", "--counted", counted, "--float", left});
  if (!r.done) return CloseRefused(o, r);
  o.Tell(r.lines.size() > 1 ? r.lines.back() : r.First());  // the count's line
  // The week, month and year the day ends, each asked on its own.
  for (shop::Period p : shop::ClosesDue(*s.dev.clock)) {
    DrawKeepingFrame(s, "END OF DAY");
    ShowRan(s, r, 5);
    const std::string word = shop::UpperCp437(shop::PeriodWord(p));
    YesNo a = AskYesNo(s, 20, 3, "THE " + word + " ENDS TODAY: CLOSE THE " + word + " TOO (Y/N)? ");
    if (a != YesNo::kYes) break;
    const std::string cmd = std::string("close-") + shop::PeriodWord(p);
    r = Run(o, {"VRN", cmd});
    if (!r.done) return CloseRefused(o, r);
    o.Tell(r.First());
  }
  return Step::kMenu;
}

// ---- Backups -----------------------------------------------------------------------------------

// The backups of a folder from row, one a line, numbered; the rows it took.
void ListBackupRows(Session& s, const std::vector<history::ListedBackup>& backups, int row, int last_row) {
  if (backups.empty()) s.scr.PrintAt(row, 3, "NO BACKUPS IN THIS FOLDER.");
  // The newest that fit, in order.
  const size_t fit = size_t(last_row - row + 1);
  const size_t first = backups.size() > fit ? backups.size() - fit : 0;
  for (size_t i = first; i < backups.size(); ++i) {
    const auto& b = backups[i];
    std::string line = WholeText(double(i + 1), 3) + "  " + b.name + "  " + b.made + "  " +
                       (b.damage.empty() ? "WHOLE" : "DAMAGED");
    s.scr.PrintAt(row++, 3, line.substr(0, 76));
  }
}

std::optional<std::vector<history::ListedBackup>> Backups(Office& o, const std::string& dir) {
  try {
    return history::ListBackups(dir);
  } catch (const history::BackupError& x) {
    Refuse(o.s, x.what());
    return std::nullopt;
  }
}

Step Backup(Office& o) {
  Session& s = o.s;
  DrawKeepingFrame(s, "BACKUP");
  auto dir = AskFolder(s, 5, "BACKUP FOLDER:", history::kDefaultBackupDir);
  if (!dir) return Step::kMenu;
  Ran r = Run(o, {"VRN", "backup", *dir});
  DrawKeepingFrame(s, "BACKUP");
  ShowRan(s, r, 5);
  s.scr.PrintAt(8, 3, "THE BACKUPS IN " + shop::UpperCp437(*dir).substr(0, 60) + ":");
  if (auto backups = Backups(o, *dir)) ListBackupRows(s, *backups, 9, 21);
  if (r.done) Said(s, r.First());
  PressEnter(s);
  return Step::kMenu;
}

Step Restore(Office& o) {
  Session& s = o.s;
  DrawKeepingFrame(s, "RESTORE A BACKUP");
  auto dir = AskFolder(s, 5, "BACKUP FOLDER:", history::kDefaultBackupDir);
  if (!dir) return Step::kMenu;
  auto backups = Backups(o, *dir);
  if (!backups || backups->empty()) {
    o.note = backups ? "there are no backups in " + *dir : "the backup folder " + *dir + " cannot be read";
    if (backups) s.scr.Bell();
    return Step::kMenu;
  }
  std::string why;  // the last number refused
  while (true) {
    DrawKeepingFrame(s, "RESTORE A BACKUP");
    ListBackupRows(s, *backups, 5, 17);
    Message(s, why);
    s.scr.PrintAt(19, 3, "NUMBER OF THE BACKUP TO RESTORE: ");
    FieldAnswer a = FieldEditor(s, "999", "", 19, 36);
    if (a.status == EditExit || a.status == EditBack) return Step::kMenu;
    std::optional<double> n = WholeNumber(a.text);
    if (!n || *n < 1 || *n > double(backups->size()) || *n != double(int64_t(*n))) {
      s.scr.Bell();
      why = "type the number of a backup of the list";
      continue;
    }
    const history::ListedBackup& b = (*backups)[size_t(*n) - 1];
    if (!b.damage.empty()) {
      s.scr.Bell();
      why = b.name + " is damaged and cannot be restored";
      continue;
    }
    DrawKeepingFrame(s, "RESTORE A BACKUP");
    s.scr.PrintAt(6, 3, "RESTORE " + b.name + " OF " + b.made + ":");
    s.scr.PrintAt(8, 3, "THE PRESENT FILES OF THE SHOP ARE MOVED INTO THE FOLDER");
    s.scr.PrintAt(9, 5, history::AsideFolderName(*s.dev.clock) + " (KEPT THERE), AND THE " + std::to_string(b.files));
    s.scr.PrintAt(10, 3, "FILES OF THE BACKUP TAKE THEIR PLACE. EVERY SALE SINCE THE BACKUP IS THEN");
    s.scr.PrintAt(11, 3, "ONLY IN THAT FOLDER.");
    if (AskYesNo(s, 14, 3, "RESTORE THIS BACKUP (Y/N)? ") != YesNo::kYes) {
      o.note = "nothing was restored";
      return Step::kMenu;
    }
    Ran r = Run(o, {"VRN", "restore", b.path});
    ReadColorFile(s);  // the backup's colours
    // Why not, whole: which program keeps the shop, that nothing was changed.
    if (!r.done) return NotDone(o, "RESTORE A BACKUP", r, 6, false);
    o.Tell(r.First());
    return Step::kMenu;
  }
}

// ---- Exports -----------------------------------------------------------------------------------

// "YYYYMMDD-HHMMSS" of the clock, for the names of the files written.
std::string Stamp(Clock& clock) {
  const std::string d = clock.Date(), t = clock.Time();
  return d.substr(6, 4) + d.substr(0, 2) + d.substr(3, 2) + "-" + t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 2);
}

Step Exports(Office& o) {
  Session& s = o.s;
  DrawKeepingFrame(s, "EXPORTS");
  s.scr.PrintAt(5, 3, "I  THE ITEMS      C  THE CLIENTS      S  THE SALES JOURNAL");
  s.scr.PrintAt(7, 3, "EXPORT WHAT: ");
  char what = 0;
  while (!what) {
    FieldAnswer a = FieldEditor(s, "X", "", 7, 16);
    if (a.status == EditExit || a.status == EditBack) return Step::kMenu;
    if (a.text == "I" || a.text == "C" || a.text == "S") what = a.text[0];
    else s.scr.Bell();
  }
  auto dir = AskFolder(s, 9, "TO THE FOLDER:", kDefaultExportDir);
  if (!dir) return Step::kMenu;
  std::vector<std::string> range;
  if (what == 'S') {
    s.scr.PrintAt(12, 3, "FROM DATE (MM-DD-YYYY, ENTER ALONE: THE FIRST):");
    s.scr.PrintAt(13, 3, "TO DATE (MM-DD-YYYY, ENTER ALONE: THE LAST):");
    s.scr.PrintAt(14, 3, "L A ROW PER TICKET LINE, T A ROW PER TICKET:");
    const char* options[] = {"--from", "--to"};
    for (int i = 0; i < 2; ++i) {
      FieldAnswer a = FieldEditor(s, "99-99-9999", "", 12 + i, 52);
      if (a.status == EditExit || a.status == EditBack) return Step::kMenu;
      if (a.status == EditEnter) range.insert(range.end(), {options[i], a.text});
    }
    while (true) {
      FieldAnswer a = FieldEditor(s, "X", "", 14, 52);
      if (a.status == EditExit || a.status == EditBack) return Step::kMenu;
      if (a.text == "T") range.push_back("--tickets");
      if (a.text == "T" || a.text == "L") break;
      s.scr.Bell();
    }
  }
  const std::string name = std::string(what == 'I' ? "ITEMS-" : what == 'C' ? "CLIENTS-" : "SALES-") +
                           Stamp(*s.dev.clock) + ".csv";
  const std::string file = *dir + "/" + name;
  try {
    MakeDirectories(*dir);
  } catch (const Failure& f) {
    Refuse(s, "the folder " + *dir + " cannot be made: " + DescribeFailure(f).what);
    PressEnter(s);
    return Step::kMenu;
  }
  std::vector<std::string> args{"VRN", what == 'I' ? "export-items" : what == 'C' ? "export-clients" : "export-history",
                                file};
  args.insert(args.end(), range.begin(), range.end());
  Ran r = Run(o, args);
  if (r.done && what != 'S') r.lines.push_back("Wrote " + file + ".");
  DrawKeepingFrame(s, "EXPORTS");
  ShowRan(s, r, 5);
  Said(s, r.done ? "THE FILE WRITTEN: " + file : "NOTHING WAS WRITTEN");
  PressEnter(s);
  return Step::kMenu;
}

Step Next(Office& o, Step step) {
  switch (step) {
    case Step::kMenu: return OfficeMenu(o);
    case Step::kEndOfDay: return EndOfDay(o);
    case Step::kBackup: return Backup(o);
    case Step::kRestore: return Restore(o);
    case Step::kExports: return Exports(o);
    case Step::kLeave: break;
  }
  return Step::kLeave;
}

}  // namespace

std::string BackOffice(Session& s, const shop::LockTaker& lock, const CommandRunner& run) {
  if (!FileExists(kCompanyFile)) return "NO SHOP IS SET UP HERE: RUN VRN init FIRST.";
  shop::Gate gate = shop::AskManagerCode(s, lock, "BACK OFFICE");
  if (!gate.open) return gate.message;
  Office o{s, lock, run, ""};
  Step step = Step::kMenu;
  while (step != Step::kLeave) {
    try {
      step = Next(o, step);
    } catch (const Failure& f) {
      s.printer.EndJob();
      ErrorScreen(s, f);
      step = Step::kMenu;
    }
  }
  return "";
}

}  // namespace vrn::menu
