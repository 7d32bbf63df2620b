// The history, sales journal, backup and restore commands of VRN: their options, their messages
// and exit codes, over the history reader (history_file) and the archives (backup).
#include "vrn/history/commands.h"

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "platform/screen.h"
#include "vrn/history/backup.h"
#include "vrn/history/history_file.h"
#include "vrn/history/output.h"
#include "vrn/history/reprint.h"
#include "vrn/shop/csv.h"
#include "vrn/shop/shop_text.h"

namespace vrn::history {

namespace {

// Options of "history" and "export-history". Returns "" or what is wrong.
struct SearchOptions {
  // A bound of 0 in from_key or to_key means that end of the range was not given.
  HistoryFilter filter;
  bool print = false;     // history: to the printer
  bool tickets = false;   // export: one row per ticket
  std::string file;       // export: the CSV file ("" standard output)
};

// Sets key through DateKey, whose 0 marks a text that is no date; the returned message then names
// the option and quotes what was typed. With "" returned, key is a nonzero date key.
std::string DateOption(const std::string& name, const std::string& value, int& key) {
  key = DateKey(value);
  if (key == 0) return name + " takes a date MM-DD-YYYY (\"" + value + "\" is not one)";
  return "";
}

// Both commands share this reader. Only the rule table differs, so a filter option unknown to one
// command is refused by the rules and the callback need not check which command is running. The
// options start at args[2], after the program and command names.
std::string ParseSearch(const std::vector<std::string>& args, bool history, SearchOptions& o) {
  shop::OptionRules rules;
  rules.refusal = shop::OptionRules::Refusal::kQuotedEither;
  rules.options = {{"from"}, {"to"}};
  if (history) {
    rules.options.insert(rules.options.end(), {{"date"}, {"ticket"}, {"client"}, {"print", false}});
    rules.max_arguments = 0;
  } else {
    rules.options.push_back({"tickets", false});
    rules.max_arguments = 1;  // the CSV file
    rules.dash_arguments = false;
  }
  // Which options were seen is noted here and judged after the whole line is read, so the clash of
  // --date with --from or --to is found in whatever order they were typed.
  bool date = false, range = false;
  shop::OptionLine line;
  std::string e = shop::ReadOptions(args, 2, rules, line, [&](const std::string& name, const std::string& v) {
    const std::string a = "--" + name;
    if (name == "from" || name == "to" || name == "date") {
      int key;
      std::string e = DateOption(a, v, key);
      if (!e.empty()) return e;
      if (name == "date") {
        date = true;
        // One day is a range whose two ends are the same key, so the filter needs no separate case
        // for --date.
        o.filter.from_key = o.filter.to_key = key;
      } else {
        range = true;
        (name == "from" ? o.filter.from_key : o.filter.to_key) = key;
      }
    } else if (name == "ticket") {
      std::optional<double> n = shop::StrictNumber(v);
      // Only whole numbers from 1 up pass: "0" is below 1, and "12.5" fails because its integer
      // part 12 differs from 12.5.
      if (!n || *n < 1 || *n != double(int64_t(*n)))
        return "--ticket takes a ticket number (\"" + v + "\" is not one)";
      o.filter.ticket = *n;
    } else if (name == "client") {
      std::string cp437;
      if (std::string e = shop::ToCp437(v, cp437); !e.empty()) return "--client: " + e;
      // The piece is converted first and then trimmed and upper-cased in CP437, the character set
      // of the history's names. The emptiness check comes after the trim, so a value of blanks is
      // refused too.
      o.filter.client = shop::UpperCp437(shop::Trim(cp437));
      if (o.filter.client.empty()) return std::string("--client needs a piece of the client's name");
    } else if (name == "print") {
      o.print = true;
    } else if (name == "tickets") {
      o.tickets = true;
    }
    return std::string();
  });
  if (!e.empty()) return e;
  if (!line.arguments.empty()) o.file = line.arguments[0];
  if (date && range) return "--date cannot be given with --from or --to";
  // This relies on DateKey growing with the date: --from 03-15-2024 --to 03-01-2024 is refused,
  // while equal ends are a valid one-day range. An end left at 0 is open and skips the check.
  if (o.filter.from_key && o.filter.to_key && o.filter.from_key > o.filter.to_key)
    return "--from is after --to";
  return "";
}

// The options of "history" or "export-history" read, and a shop with a history here: false, with
// the message, when either is missing.
bool StartSearch(const std::vector<std::string>& args, bool history, shop::ShopContext& ctx,
                 SearchOptions& o) {
  const std::string cmd = args[1];
  // The options are checked before the folder, so a mistyped option is reported as such even where
  // there is no shop.
  std::string e = ParseSearch(args, history, o);
  if (!e.empty()) {
    ctx.err << "VRN " << cmd << ": " << e << "\n";
    return false;
  }
  if (!shop::NeedShop(ctx)) return false;
  if (FileExists(kHistoryFile)) return true;
  ctx.err << "VRN " << cmd << ": this shop has no history yet (no " << kHistoryFile << ")\n";
  return false;
}

// Damaged runs go to the error stream as they are found.
std::function<void(const DamagedRun&)> ReportDamage(const std::string& cmd, shop::ShopContext& ctx,
                                                    int& count) {
  // cmd is copied because callers pass a literal, whose temporary string would not outlive the
  // call. ctx and count are held by reference and must outlive the returned function.
  return [&ctx, cmd, &count](const DamagedRun& run) {
    ++count;
    ctx.err << "VRN " << cmd << ": " << DamageMessage(run) << "\n";
  };
}

// "YYYY-MM-DD" of "MM-DD-YYYY": the form every spreadsheet reads as a date.
std::string IsoDate(const std::string& d) { return d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2); }

}  // namespace

namespace {
// "history" once its options are read: the matching entries to standard output, or printed.
int ListHistory(const SearchOptions& o, shop::ShopContext& ctx) {
  std::unique_ptr<Printer> printer;
  std::unique_ptr<CopyPrinter> copies;
  Devices dev{};
  // The devices are asked for only with --print, so a plain listing does not depend on a printer.
  if (o.print) {
    dev = ctx.devices();
    printer = std::make_unique<Printer>(*dev.printer_port);
    copies = std::make_unique<CopyPrinter>(*printer);
  }
  int found = 0, damaged = 0;
  CommandOutput out("", ctx.out);
  std::string printer_failure;  // what the printer said when it failed
  ScanHistory(
      kHistoryFile,
      [&](const HistoryEntry& entry) {
        // Returning true from this callback goes on to the next entry; false ends the scan.
        if (!o.filter.Matches(entry)) return true;
        ++found;
        if (copies) {
          try {
            copies->Add(entry);
          } catch (const Failure& f) {
            // The failure is kept as text rather than thrown through the scan, so that it can be
            // reported below together with one from Finish.
            printer_failure = f.what();
            return false;  // nothing more is printed
          }
        } else {
          out.Buffer() += shop::LettersToUtf8(entry.text);  // as it stands, its letters in UTF-8
          out.MaybeFlush();
        }
        return true;
      },
      ReportDamage("history", ctx, damaged));
  out.Finish();
  // No match is exit code 1, so a script can tell it from a listing. It is decided before Finish,
  // so an empty print job is not finished.
  if (found == 0) {
    ctx.err << "VRN history: no entry of " << kHistoryFile << " matches\n";
    return 1;
  }
  if (copies) {
    try {
      // Finish can fail as well as Add, and it is skipped once an entry has failed. Either way the
      // reason lands in printer_failure and takes the one path below.
      if (printer_failure.empty()) copies->Finish();
    } catch (const Failure& f) {
      printer_failure = f.what();
    }
    if (!printer_failure.empty()) {
      printer->EndJob();
      ctx.err << "VRN history: the printer failed (" << printer_failure
              << "); make it ready and print again\n";
      return 1;
    }
    ctx.out << "Printed " << found << (found == 1 ? " entry" : " entries")
            << ", each marked COPY.\n";
  }
  return 0;
}

// "export-history" once its options are read: the CSV to the file or standard output.
int ExportHistory(const SearchOptions& o, shop::ShopContext& ctx) {
  CommandOutput sink(o.file, ctx.out);
  // Rows are appended straight to the sink's own buffer; the reference is good only while sink
  // lives.
  std::string& out = sink.Buffer();
  // The heading goes out before the scan, so an export that matches nothing still gives a CSV with
  // its column names and exit code 0, unlike "history".
  if (o.tickets)
    out += shop::CsvLine({"date", "time", "ticket", "client_name", "salesman", "subtotal",
                          "sales_tax", "gst", "total"});
  else
    out += shop::CsvLine({"date", "time", "ticket", "client_name", "salesman", "quantity",
                          "stock_no", "unit_price", "tax_flag", "line_total"});
  int tickets = 0, rows = 0, damaged = 0;
  HistoryFilter filter = o.filter;
  ScanHistory(
      kHistoryFile,
      [&](const HistoryEntry& t) {
        // Entries that are not tickets are passed over before anything is counted.
        if (t.kind != HistoryEntry::Kind::kTicket || !filter.Matches(t)) return true;
        ++tickets;
        const std::string date = IsoDate(t.date),
                          client = shop::SpreadsheetText(Cp437ToUtf8(t.client_name)),
                          salesman = shop::SpreadsheetText(Cp437ToUtf8(t.salesman));
        // Two tickets of three items and one item give 2 rows with --tickets and 4 without. A
        // ticket with no items counts as a ticket but adds no row in the item form.
        if (o.tickets) {
          out += shop::CsvLine({date, t.time, t.ticket, client, salesman, t.subtotal, t.sales_tax,
                                t.gst, t.total});
          ++rows;
        } else {
          for (const HistoryItem& i : t.items) {
            out += shop::CsvLine({date, t.time, t.ticket, client, salesman, i.qty,
                                  shop::SpreadsheetText(Cp437ToUtf8(i.stock_no)), i.unit_price,
                                  shop::SpreadsheetText(Cp437ToUtf8(i.tax_flag)), i.line_total});
            ++rows;
          }
        }
        sink.MaybeFlush();
        return true;
      },
      ReportDamage("export-history", ctx, damaged));
  sink.Finish();
  // Told only when a file was named; on standard output this line would end up inside the CSV.
  if (!o.file.empty())
    ctx.out << "Wrote " << rows << " rows of " << tickets << " tickets to " << o.file << ".\n";
  // Damage is a note on the error stream and leaves the exit code at 0, since the readable tickets
  // were exported.
  if (damaged > 0)
    ctx.err << "VRN export-history: " << damaged
            << (damaged == 1 ? " damaged or cut-off part of the history was left out (see above)\n"
                             : " damaged or cut-off parts of the history were left out (see above)\n");
  return 0;
}
}  // namespace

int HistoryCommand(const std::vector<std::string>& args, shop::ShopContext& ctx) {
  SearchOptions o;
  if (!StartSearch(args, true, ctx, o)) return 1;
  return ListHistory(o, ctx);
}

int ExportHistoryCommand(const std::vector<std::string>& args, shop::ShopContext& ctx) {
  SearchOptions o;
  if (!StartSearch(args, false, ctx, o)) return 1;
  // The name must be checked before ExportHistory, which opens the output at its start.
  if (!CheckOutputName("export-history", o.file, ctx)) return 1;
  return ExportHistory(o, ctx);
}

// True when cmd may write to file; an empty name stands for standard output and passes. Otherwise
// the reason has already been written to the error stream, and the caller only has to return its
// exit code.
bool CheckOutputName(const std::string& cmd, const std::string& file, shop::ShopContext& ctx) {
  if (file.empty()) return true;
  if (IsShopFile(file)) {
    ctx.err << "VRN " << cmd << ": " << file << " is one of the shop's own files; name another\n";
    return false;
  }
  std::string refusal = Refusal(cmd, file);
  if (refusal.empty()) return true;
  ctx.err << refusal << "\n";
  return false;
}

int BackupCommand(const std::vector<std::string>& args, shop::ShopContext& ctx) {
  // --list counts only directly after the command, and first is then the index where the folder
  // may stand. "VRN backup --list /mnt/usb" has four args and first 3, so the folder is args[3].
  bool list = args.size() >= 3 && args[2] == "--list";
  size_t first = list ? 3 : 2;
  // A last word starting with "--" is refused, so a mistyped option does not become the name of a
  // new backup folder.
  if (args.size() > first + 1 || (args.size() == first + 1 && args[first].rfind("--", 0) == 0)) {
    ctx.err << "VRN backup: name at most one folder (VRN backup [DIR], VRN backup --list [DIR])\n";
    return 1;
  }
  std::string dir = args.size() == first + 1 ? args[first] : kDefaultBackupDir;
  try {
    // Listing only reads archives, so it needs neither a shop here nor the lock.
    if (list) {
      // Exit code 1 when any archive listed cannot be restored, so a script checking the
      // backups learns of the bad one among good ones.
      std::vector<ListedBackup> backups = ListBackups(dir);
      if (backups.empty()) ctx.out << "No backups in " << dir << ".\n";
      int damaged = 0;
      for (const ListedBackup& b : backups) {
        // No files together with damage means ReadArchive threw and there are no counts to show.
        // An archive that was read whole but holds unsound records has its counts, and is marked
        // DAMAGED in the other branch.
        if (b.files == 0 && !b.damage.empty()) {
          ctx.out << b.name << "  DAMAGED: " << b.damage << "\n";
        } else {
          ctx.out << b.name << "  " << b.files << " files, " << b.bytes << " bytes: "
                  << (b.damage.empty() ? "whole" : "DAMAGED: " + b.damage) << "\n";
        }
        if (!b.damage.empty()) ++damaged;
      }
      if (damaged > 0)
        ctx.err << "VRN backup: " << damaged << " of the " << backups.size()
                << " backups listed are damaged and cannot be restored\n";
      return damaged > 0 ? 1 : 0;
    }
    if (!shop::NeedShop(ctx)) return 1;
    // The lock is held by this variable until the try block is left, so it covers the whole of
    // WriteBackup.
    auto lock = shop::TakeLock(ctx);
    if (!lock) return 1;
    Devices dev = ctx.devices();
    std::string unsound;
    std::string path;
    {
      ReadingStep step;  // the files as the last step left them, no step of another program between
      path = WriteBackup(dir, *dev.clock, &unsound);
    }
    ctx.out << "Backed up the shop to " << path << ".\n";
    // An unsound shop is still backed up and the exit code stays 0; the warning is the only sign
    // of it here.
    WarnUnsoundBackup("backup", unsound, ctx);
    // Only BackupError is caught below; a Failure passes on to the dispatch that runs the
    // commands.
    return 0;
  } catch (const BackupError& x) {
    ctx.err << "VRN backup: " << x.what() << "\n";
    return 1;
  }
}

void WarnUnsoundBackup(const std::string& command, const std::string& unsound, shop::ShopContext& ctx) {
  if (unsound.empty()) return;
  ctx.err << "VRN " << command << ": note: the shop's " << unsound
          << "; VRN restore refuses this backup until the file is mended and backed up again\n";
}

// Unlike backup, this does not ask for a shop first: RestoreBackup moves aside whichever shop
// files are present, and there may be none.
int RestoreCommand(const std::vector<std::string>& args, shop::ShopContext& ctx) {
  if (args.size() != 3) {
    ctx.err << "VRN restore: name one backup archive (VRN restore ARCHIVE)\n";
    return 1;
  }
  auto lock = shop::TakeLock(ctx);
  if (!lock) return 1;
  try {
    Devices dev = ctx.devices();
    std::string aside = RestoreBackup(args[2], *dev.clock);
    ctx.out << "Restored the shop from " << args[2] << "; the files it replaced are in " << aside
            << ".\n";
    return 0;
  } catch (const BackupError& x) {
    // "nothing was changed" holds because RestoreBackup throws BackupError only before its journal
    // is complete. A Failure after that is not caught here, as the moves are then finished by the
    // next start and this message would be untrue.
    ctx.err << "VRN restore: " << x.what() << "; nothing was changed\n";
    return 1;
  }
}

// Cuts "--backup" and its folder out of args, so the command's own option reader does not meet
// them. Returns whether it was there; dir is left untouched when it was not. Only the first
// "--backup" at or after first is taken out.
bool TakeBackupOption(std::vector<std::string>& args, size_t first, std::string& dir) {
  for (size_t i = first; i < args.size(); ++i) {
    if (args[i] != "--backup") continue;
    dir = kDefaultBackupDir;
    size_t end = i + 1;
    // The next word is the folder unless it starts with "--", so an argument meant for the command
    // itself must not directly follow a bare --backup. From "--backup /mnt/usb --print", dir is
    // "/mnt/usb" and "--print" stays in args.
    if (end < args.size() && args[end].rfind("--", 0) != 0) dir = args[end++];
    args.erase(args.begin() + long(i), args.begin() + long(end));
    return true;
  }
  return false;
}

}  // namespace vrn::history
