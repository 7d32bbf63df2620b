// The shop commands of VRN: "init", "settings", the CSV imports and exports, the closes and
// "demo".
#include "vrn/shop_commands.h"
#include "vrn/history/backup.h"
#include "vrn/history/commands.h"
#include "vrn/history/output.h"
#include "vrn/shop/instructions.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/file_names.h"
#include "vrninc/history_record.h"
#include "vrninc/receipt_width.h"
#include "vrninc/records.h"
#include "vrn/shop/close.h"
#include "vrn/shop/demo.h"
#include "vrn/shop/import.h"
#include "vrn/shop/journal_commands.h"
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

}  // namespace

int SettingsCommand(const std::vector<std::string>& args, ShopContext& ctx) {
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
  CompanyTotals t;
  try {
    ReadCompanyTotals(t);
  } catch (const Failure& f) {
    ctx.err << "VRN settings: " << CompanyFileRepairHint(f)
            << (o.ChangesAnything() ? "; nothing was changed" : "") << "\n";
    return 1;
  }
  if (o.ChangesAnything()) {
    e = ApplySettings(o, t, false);
    if (!e.empty()) {
      ctx.err << "VRN settings: " << e << "; nothing was changed\n";
      return 1;
    }
    WriteSettings(o, t);
    ctx.out << "Settings changed; every total is as it was.\n\n";
  }
  ctx.out << SettingsListing(t, ColorAnswer());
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
  out.Buffer() = items ? ExportItemsText() : ExportClientsText();
  out.Finish();
  return 0;
}

int CloseCommand(std::vector<std::string> args, ShopContext& ctx, Period period) {
  std::string backup_dir;
  bool backup = history::TakeBackupOption(args, 2, backup_dir);
  if (args.size() != 2) {
    ctx.err << "VRN " << args[1] << " takes no arguments but --backup [DIR]\n";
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
  return ClosePeriodCommand(period, printer, *dev.clock, ctx.out, ctx.err);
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
