// The shop commands of VRN: "init", "settings", the CSV imports and exports, the closes and
// "demo".
#include "vrn/shop_commands.h"
#include "vrn/history/backup.h"
#include "vrn/history/commands.h"
#include "vrn/history/output.h"
#include "vrn/shop/instructions.h"

#include <algorithm>
#include <optional>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/history_record.h"
#include "vrninc/receipt_width.h"
#include "vrninc/records.h"
#include "vrn/shop/cash_count.h"
#include "vrn/shop/close.h"
#include "vrn/shop/demo.h"
#include "vrn/shop/import.h"
#include "vrn/shop/journal_commands.h"
#include "vrn/shop/manager_code.h"
#include "vrn/shop/settings.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"

namespace vrn::shop {

namespace {

// The first value of "VRN.CLR" as the programs read it; empty when there is none.
std::string ColorAnswer() {
  if (!FileExists(kColorFile)) return "";
  std::string text = ReadWholeFile(kColorFile);
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  return Trim(line.substr(0, line.find(',')));
}

// What to do about a "VRN.CMP" that cannot be read whole.
std::string CompanyFileRepairHint(const Failure& f) {
  return std::string(kCompanyFile) + " cannot be read whole (" + f.what() +
         "); restore it from a backup copy of the shop's folder, or run VRN settings --repair to "
         "write the missing lines with their defaults";
}

// "VRN settings --repair": a short "VRN.CMP" gets its missing lines with the values of a new
// shop; the lines it has stay.
int RepairCompanyFile(ShopContext& ctx) {
  CompanyTotals t = NewShopTotals();
  int lines = CompanyTotals::kLines;
  try {
    ReadCompanyTotals(t);
  } catch (const CompanyFileShort& f) {
    lines = f.lines_read;
  }
  if (lines == CompanyTotals::kLines) {
    ctx.out << kCompanyFile << " holds all its 456 lines; nothing to repair.\n";
    return 0;
  }
  ChangeSet step(std::string("REPAIR OF ") + kCompanyFile);
  StageCompanyTotals(step, t);
  step.Commit();
  ctx.out << kCompanyFile << " held " << lines << " of its 456 lines; the missing ones now hold the values "
          << "of a new shop. Check the settings below.\n\n"
          << SettingsListing(t, ColorAnswer());
  return 0;
}

// "VRN settings --manager-code": a code set is asked first (one try; wrong codes count towards
// the lock-out as on the screens), then the new one twice, or with "" the code is removed. The
// codes are read on the terminal without echo; the lock is taken only for each check and the
// change, never while a code is typed.
int ManagerCodeCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  const char* cmd = "VRN settings --manager-code";
  size_t at = 2;
  while (args[at] != "--manager-code") ++at;
  std::optional<std::string> value;
  if (at + 1 < args.size()) value = args[at + 1];
  if (args.size() != at + 1 + (value ? 1 : 0) || at != 2) {
    ctx.err << cmd << " takes no other option (VRN settings --manager-code, or --manager-code \"\" to remove it)\n";
    return 1;
  }
  if (value && !value->empty()) {
    ctx.err << cmd << ": a code is never given on the command line (it would stay in the shell's history); "
                      "run VRN settings --manager-code and type it when asked. Nothing was changed\n";
    return 1;
  }
  if (!NeedShop(ctx)) return 1;
  auto ask = [&](const std::string& prompt) -> std::optional<std::string> {
    if (!ctx.read_secret) return std::nullopt;
    return ctx.read_secret(prompt);
  };
  auto no_terminal = [&] {
    ctx.err << cmd << ": the code is typed on the terminal; run this command there. Nothing was changed\n";
    return 1;
  };
  if (ManagerCodeSet()) {
    Devices dev = ctx.devices();
    if (int64_t left = LockoutLeft(*dev.clock); left > 0) {
      ctx.err << cmd << ": three wrong manager codes in a row; try again in " << left
              << " seconds. Nothing was changed\n";
      return 1;
    }
    std::optional<std::string> old = ask("Present manager code: ");
    if (!old) return no_terminal();
    CodeCheck c;
    {
      auto lock = TakeLock(ctx);
      if (!lock) return 1;
      c = TryManagerCode(UpperCp437(Trim(*old)), *dev.clock);
    }
    if (!c.right) {
      ctx.err << cmd << ": "
              << (c.locked_for > 0 ? "three wrong manager codes in a row; locked for " +
                                         std::to_string(c.locked_for) + " seconds"
                                   : "wrong manager code (" + std::to_string(c.tries_left) +
                                         " more before a lock-out of a minute)")
              << ". Nothing was changed\n";
      return 1;
    }
  }
  std::string code;
  if (!value) {
    std::optional<std::string> first = ask("New manager code: ");
    if (!first) return no_terminal();
    std::optional<std::string> again = ask("The new code again: ");
    if (!again) return no_terminal();
    code = UpperCp437(Trim(*first));
    if (code != UpperCp437(Trim(*again))) {
      ctx.err << cmd << ": the two codes typed differ. Nothing was changed\n";
      return 1;
    }
    if (std::string e = CheckNewCode(code); !e.empty()) {
      ctx.err << cmd << ": " << e << ". Nothing was changed\n";
      return 1;
    }
  } else if (!ManagerCodeSet()) {
    ctx.out << "No manager code is set; nothing to remove.\n";
    return 0;
  }
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  StoreManagerCode(code);
  ctx.out << (code.empty() ? "The manager code is removed: the back office, the maintenance screens and the "
                             "history's print open without one.\n"
                           : "The manager code is set: the back office, the maintenance screens and the "
                             "history's print ask for it. Only its hash is kept, in " +
                                 std::string(kManagerCodeFile) + ".\n");
  return 0;
}

}  // namespace

int SettingsCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  if (std::find(args.begin(), args.end(), "--manager-code") != args.end()) return ManagerCodeCommand(args, ctx);
  SettingsOptions o;
  std::string e = ParseSettingsOptions(args, 2, o, false);
  if (!e.empty()) {
    ctx.err << "VRN settings: " << e << "\n";
    return 1;
  }
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  if (o.repair) {
    if (o.ChangesAnything()) {
      ctx.err << "VRN settings: --repair takes no other option\n";
      return 1;
    }
    return RepairCompanyFile(ctx);
  }
  // Beside the counters: the settings are changed in "VRN.CMP" as it is under the step lock, and
  // written before the lock is given back, so every total a counter stored stays; the listing is
  // of the file as the step left it.
  std::string listing;
  {
    ReadingStep step;
    CompanyTotals t;
    try {
      ReadCompanyTotals(t);
    } catch (const Failure& f) {
      e = "VRN settings: " + CompanyFileRepairHint(f) + (o.ChangesAnything() ? "; nothing was changed" : "");
    }
    if (e.empty() && o.ChangesAnything()) {
      e = ApplySettings(o, t, false);
      if (!e.empty()) e = "VRN settings: " + e + "; nothing was changed";
      if (e.empty()) WriteSettings(o, t);
    }
    if (e.empty()) listing = SettingsListing(t, ColorAnswer());
  }
  if (!e.empty()) {
    ctx.err << e << "\n";
    return 1;
  }
  if (o.ChangesAnything()) ctx.out << "Settings changed; every total is as it was.\n\n";
  ctx.out << listing;
  return 0;
}

int ImportCommand(const std::vector<std::string>& args, ShopContext& ctx, bool items) {
  if (args.size() != 3) {
    ctx.err << "VRN " << args[1] << ": name one CSV file (VRN " << args[1] << " FILE.csv)\n";
    return 1;
  }
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  return items ? ImportItemsCommand(args[2], ctx.out, ctx.err)
               : ImportClientsCommand(args[2], ctx.out, ctx.err);
}

int ExportCommand(const std::vector<std::string>& args, ShopContext& ctx, bool items) {
  if (args.size() > 3) {
    ctx.err << "VRN " << args[1] << ": at most one output file\n";
    return 1;
  }
  const std::string file = args.size() == 3 ? args[2] : "";
  if (!history::CheckOutputName(args[1], file, ctx)) return 1;
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  history::CommandOutput out(file, ctx.out);
  {
    ReadingStep step;  // the records as the last step left them; written out after
    out.Buffer() = items ? ExportItemsText() : ExportClientsText();
  }
  out.Finish();
  return 0;
}

namespace {

// "--counted AMOUNT" and "--float AMOUNT" of close-day taken out of args: "" or what is wrong.
std::string TakeCashOptions(std::vector<std::string>& args, std::optional<CashInput>& cash) {
  std::optional<int64_t> counted, float_left;
  for (size_t i = 2; i < args.size();) {
    const bool is_counted = args[i] == "--counted", is_float = args[i] == "--float";
    if (!is_counted && !is_float) {
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return args[i] + " takes an amount of money (" + args[i] + " 450.25)";
    std::optional<int64_t>& into = is_counted ? counted : float_left;
    if (into) return args[i] + " is given twice";
    int64_t cents = 0;
    std::string e = ReadCashAmount(args[i + 1], args[i], cents);
    if (!e.empty()) return e;
    into = cents;
    args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
  }
  if (float_left && !counted) return "--float is given with --counted, the cash counted in the drawer";
  if (counted) cash = CashInput{*counted, float_left};
  return "";
}

}  // namespace

int CloseCommand(std::vector<std::string> args, ShopContext& ctx, Period period) {
  std::string backup_dir;
  bool backup = history::TakeBackupOption(args, 2, backup_dir);
  std::optional<CashInput> cash;
  if (period == Period::kDay) {
    if (std::string e = TakeCashOptions(args, cash); !e.empty()) {
      ctx.err << "VRN " << args[1] << ": " << e << "; nothing was closed\n";
      return 1;
    }
  }
  if (args.size() != 2) {
    ctx.err << "VRN " << args[1] << " takes no arguments but --backup [DIR]"
            << (period == Period::kDay ? ", --counted AMOUNT and --float AMOUNT" : "") << "\n";
    return 1;
  }
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  Devices dev = ctx.devices();
  if (backup) {
    try {
      std::string unsound;
      const std::string archive = history::WriteBackup(backup_dir, *dev.clock, &unsound);
      ctx.out << "Backed up the shop to " << archive << ".\n";
      history::WarnUnsoundBackup(args[1], unsound, ctx);
    } catch (const history::BackupError& x) {
      ctx.err << "VRN " << args[1] << ": the backup failed (" << x.what()
              << "); nothing was closed\n";
      return 1;
    }
  }
  // The day's close is printed at the counter; the others are lists.
  Printer printer(period == Period::kDay ? *dev.printer_port : dev.ListPort());
  return ClosePeriodCommand(period, printer, *dev.clock, ctx.out, ctx.err, cash ? &*cash : nullptr);
}

ShopOutcome DemoCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  if (args.size() != 3) {
    ctx.err << "VRN demo: name the directory of the demonstration shop (VRN demo DIR)\n";
    return {1, false};
  }
  if (!EnterDirectory(args[2])) {
    ctx.err << "VRN demo: cannot make or enter the directory " << args[2] << "\n";
    return {1, false};
  }
  if (IsShop()) {
    ctx.out << "Opening the shop in " << CurrentDir() << "\n";
    return {0, true};
  }
  if (!ExistingShopFiles().empty()) {
    ctx.err << "VRN demo: " << CurrentDir()
            << " holds part of a shop but no " << kCompanyFile << "; choose another directory\n";
    return {1, false};
  }
  int rc = InitShop(DemoSettings(), DemoFooter(), ctx);
  if (rc != 0) return {rc, false};
  auto lock = TakeLock(ctx);
  if (!lock) return {1, false};
  std::vector<InventoryRecord> items = DemoItems();
  std::vector<ClientRecord> clients = DemoClients();
  AddItems(items);
  AddClients(clients);
  ctx.out << "Made the demonstration shop in " << CurrentDir() << ": " << items.size() << " items, "
          << clients.size() << " clients.\n";
  return {0, true};
}

namespace {

// The highest ticket number the shop has used: "LastTicketNo" of the old "VRN.CMP" (as far as it
// can be read), and the numbers of the layaway files and the history, which outlive a new shop.
double LastTicketUsed() {
  double last = 0;
  CompanyTotals old;
  try {
    ReadCompanyTotals(old);
  } catch (const Failure&) {
    // A short file still gives line 7 when it has it; a missing one gives nothing.
  }
  last = std::max(last, NumValue(old.LastTicketNo));
  // The layaway files are read as they are (none is made by looking).
  auto each = [&](const char* name, size_t length, auto number_of) {
    if (!FileExists(name)) return;
    const std::string bytes = ReadWholeFile(name);
    for (size_t at = 0; at + length <= bytes.size(); at += length)
      last = std::max(last, NumValue(number_of(std::string_view(bytes).substr(at, length))));
  };
  each(kLayawayClientsFile, LayawayClientRecord::kLength,
       [](std::string_view r) { return LayawayClientRecord::Decode(r).LayTicketNo; });
  for (const char* name : {kLayawayEntriesFile, kLayawayTempFile})
    each(name, LayawayEntry::kLength, [](std::string_view r) { return LayawayEntry::Decode(r).EntryTicketNo; });
  // The history's ticket records, read as the history search reads them (a comment that names
  // a ticket number is no record); a record damaged after its header still counts.
  if (FileExists(kHistoryFile)) {
    ScanHistory(
        kHistoryFile,
        [&](const HistoryEntry& e) {
          if (e.kind == HistoryEntry::Kind::kTicket) last = std::max(last, NumValue(e.ticket));
          return true;
        },
        [&](const DamagedRun& run) {
          for (const std::string& ticket : run.tickets) last = std::max(last, NumValue(ticket));
        });
  }
  return last;
}

}  // namespace

int InitShop(const SettingsOptions& o, const std::string& footer, ShopContext& ctx) {
  std::vector<std::string> existing = ExistingShopFiles();
  if (!existing.empty() && !o.force) {
    std::string list;
    for (const auto& f : existing) list += (list.empty() ? "" : ", ") + f;
    ctx.err << "VRN init: " << CurrentDir() << " holds a shop already (" << list
            << "); VRN init --force replaces it with a new, empty shop (its items, clients and "
               "totals are lost)\n";
    return 1;
  }
  CompanyTotals t = NewShopTotals();
  std::string e = ApplySettings(o, t, true);
  // Ticket numbers never go back while the history and the layaway files, which init keeps,
  // hold old ones: a new ticket 5 would add up with the old layaway 5.
  if (!e.empty()) {
    ctx.err << "VRN init: " << e << "; no shop was made\n";
    return 1;
  }
  std::string color = ColorAnswerOf(o);
  if (color.empty()) color = "Y";
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  if (double last = LastTicketUsed(); last > 0) t.LastTicketNo = NumText(last);
  {
    ChangeSet step("NEW SHOP (VRN INIT)");
    step.Replace(kColorFile, ColorFileText(color));
    step.Replace(kFooterFile, footer);
    step.Replace(kInventoryFile, "");
    step.Replace(kIndexFile, "");
    step.Replace(kClientFile, "");
    // A new shop's receipt width is the one given, or the default (no file).
    if (const int width = ReceiptWidthOf(o))
      step.Replace(kReceiptFile, ReceiptWidthFileText(width));
    else if (PathExists(kReceiptFile))
      step.Remove(kReceiptFile);
    StageCompanyTotals(step, t);
    step.Commit();
  }
  WriteMissingInstructionFiles();
  std::string warning = MakeLayawayLink(ctx.program_dir);
  ctx.out << "Made a shop in " << CurrentDir() << ".\n\n" << SettingsListing(t, color);
  if (!warning.empty()) ctx.err << "VRN init: note: " << warning << "\n";
  return 0;
}

int InitCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  SettingsOptions o;
  std::string e = ParseSettingsOptions(args, 2, o, true);
  if (!e.empty()) {
    ctx.err << "VRN init: " << e << "\n";
    return 1;
  }
  return InitShop(o, "", ctx);
}

}  // namespace vrn::shop
