// The shop commands of VRN: the command table, "init", "settings", "demo" and the help text.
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

const char* const kCommands[] = {"init",         "settings",     "import-items", "import-clients",
                                 "export-items", "export-clients", "close-day",  "close-week",
                                 "close-month",  "close-year",   "demo",         "--help",
                                 "-h",           "help",         "history",      "export-history",
                                 "backup",       "restore",      "layaway-pending",
                                 "set-aside-journal"};

// The first value of "VRN.CLR" as the programs read it; empty when there is none.
std::string ColorAnswer() {
  if (!FileExists("VRN.CLR")) return "";
  std::string text = ReadWholeFile("VRN.CLR");
  std::string line = text.substr(0, text.find_first_of("\r\n"));
  return Trim(line.substr(0, line.find(',')));
}

// What to do about a "VRN.CMP" that cannot be read whole.
std::string CompanyFileRepairHint(const Failure& f) {
  return "VRN.CMP cannot be read whole (" + std::string(f.what()) +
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
    ctx.out << "VRN.CMP holds all its 456 lines; nothing to repair.\n";
    return 0;
  }
  ChangeSet step("REPAIR OF VRN.CMP");
  StageCompanyTotals(step, t);
  step.Commit();
  ctx.out << "VRN.CMP held " << lines << " of its 456 lines; the missing ones now hold the values "
          << "of a new shop. Check the settings below.\n\n"
          << SettingsListing(t, ColorAnswer());
  return 0;
}

// "VRN settings": the listing, or the changes then the listing.
int Settings(std::vector<std::string> args, ShopContext& ctx) {
  bool repair = false;
  for (size_t i = 2; i < args.size(); ++i)
    if (args[i] == "--repair") {
      repair = true;
      args.erase(args.begin() + long(i));
      break;
    }
  SettingsOptions o;
  std::string e = ParseSettingsOptions(args, 2, o, false, true);
  if (!e.empty()) {
    ctx.err << "VRN settings: " << e << "\n";
    return 1;
  }
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  if (repair) {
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

int Import(const std::vector<std::string>& args, ShopContext& ctx, bool items) {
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

int Export(const std::vector<std::string>& args, ShopContext& ctx, bool items) {
  if (args.size() > 3) {
    ctx.err << "VRN " << args[1] << ": at most one output file\n";
    return 1;
  }
  const std::string file = args.size() == 3 ? args[2] : "";
  if (!history::CheckOutputName(args[1], file, ctx)) return 1;
  if (!NeedShop(ctx)) return 1;
  auto lock = TakeLock(ctx);
  if (!lock) return 1;
  return history::WithOutputChecked(args[1], file, ctx, [&] {
    history::CommandOutput out(file, ctx.out);
    out.Buffer() = items ? ExportItemsText() : ExportClientsText();
    out.Finish();
    return 0;
  });
}

int Close(std::vector<std::string> args, ShopContext& ctx, Period period) {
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
  Printer printer(*dev.printer_port);
  return ClosePeriodCommand(period, printer, *dev.clock, ctx.out, ctx.err);
}

ShopOutcome Demo(const std::vector<std::string>& args, ShopContext& ctx) {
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
            << " holds part of a shop but no VRN.CMP; choose another directory\n";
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
  each("LAYAWAY.CLI", LayawayClientRecord::kLength,
       [](std::string_view r) { return LayawayClientRecord::Decode(r).LayTicketNo; });
  for (const char* name : {"LAYAWAY.DAT", "LAYAWAY.TMP"})
    each(name, LayawayEntry::kLength, [](std::string_view r) { return LayawayEntry::Decode(r).EntryTicketNo; });
  if (FileExists("VRN.HST")) {
    const std::string history = ReadWholeFile("VRN.HST");
    const std::string mark = "TICKET #: ";
    for (size_t at = history.find(mark); at != std::string::npos; at = history.find(mark, at + 1))
      last = std::max(last, NumValue(std::string_view(history).substr(at + mark.size(), 12)));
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
    step.Replace("VRN.CLR", ColorFileText(color));
    step.Replace("VRN.TKT", footer);
    step.Replace("VRN.DAT", "");
    step.Replace("VRN.ISM", "");
    step.Replace("VRN.CLI", "");
    StageCompanyTotals(step, t);
    step.Commit();
  }
  WriteMissingInstructionFiles();
  std::string warning = MakeLayawayLink(ctx.program_dir);
  ctx.out << "Made a shop in " << CurrentDir() << ".\n\n" << SettingsListing(t, color);
  if (!warning.empty()) ctx.err << "VRN init: note: " << warning << "\n";
  return 0;
}

ShopOutcome RunShopCommand(const std::vector<std::string>& args, ShopContext& ctx) {
  bool known = false;
  for (const char* c : kCommands) known = known || (args.size() >= 2 && args[1] == c);
  if (!known) {
    ctx.err << "VRN: unknown command \"" << (args.size() > 1 ? args[1] : "") << "\"; VRN --help lists the commands\n";
    return {1, false};
  }
  const std::string& cmd = args[1];
  // Every command run in a shop, the read-only ones too, holds the lock from here to its end and
  // repairs first. The lock is taken once: the command's own TakeLock calls get the same holder.
  // "demo" changes to its directory first and locks there. A journal left without "VRN.CMP" (a
  // restore stopped between moving the present files aside and the backup's into place) is a
  // shop to be repaired too.
  std::shared_ptr<void> held;
  const auto take = ctx.lock;
  struct Restore {
    ShopContext& ctx;
    std::function<std::shared_ptr<void>()> take;
    ~Restore() { ctx.lock = take; }
  } restore{ctx, take};
  ctx.lock = [&held, take]() -> std::shared_ptr<void> {
    if (!held) held = take ? take() : std::make_shared<int>(0);
    return held;
  };
  // Setting the journal aside is what the owner does when the repair cannot be made: it takes
  // the lock without repairing.
  if (cmd == "set-aside-journal") return {SetAsideJournalCommand(args, ctx), false};
  if (cmd == "layaway-pending") ctx.pending_told = true;  // the command lists them itself
  const bool help = cmd == "--help" || cmd == "-h" || cmd == "help";
  if (!help && cmd != "demo" && (IsShop() || FileExists(kJournalFile)) && !TakeLock(ctx))
    return {1, false};
  try {
    if (help) {
      ctx.out << HelpText();
      return {0, false};
    }
    if (cmd == "init") {
      SettingsOptions o;
      std::string e = ParseSettingsOptions(args, 2, o, true, false);
      if (!e.empty()) {
        ctx.err << "VRN init: " << e << "\n";
        return {1, false};
      }
      return {InitShop(o, "", ctx), false};
    }
    if (cmd == "settings") return {Settings(args, ctx), false};
    if (cmd == "import-items") return {Import(args, ctx, true), false};
    if (cmd == "import-clients") return {Import(args, ctx, false), false};
    if (cmd == "export-items") return {Export(args, ctx, true), false};
    if (cmd == "export-clients") return {Export(args, ctx, false), false};
    if (cmd == "close-day") return {Close(args, ctx, Period::kDay), false};
    if (cmd == "close-week") return {Close(args, ctx, Period::kWeek), false};
    if (cmd == "close-month") return {Close(args, ctx, Period::kMonth), false};
    if (cmd == "close-year") return {Close(args, ctx, Period::kYear), false};
    if (cmd == "demo") return Demo(args, ctx);
    if (cmd == "history") return {history::HistoryCommand(args, ctx), false};
    if (cmd == "export-history") return {history::ExportHistoryCommand(args, ctx), false};
    if (cmd == "backup") return {history::BackupCommand(args, ctx), false};
    if (cmd == "restore") return {history::RestoreCommand(args, ctx), false};
    if (cmd == "layaway-pending") return {LayawayPendingCommand(args, ctx), false};
  } catch (const Failure& f) {
    ctx.err << CommandFailure(cmd, f, FileExists(kJournalFile)) << "\n";
    return {1, false};
  } catch (const std::exception& x) {
    ctx.err << "VRN " << cmd << ": " << x.what() << "\n";
    return {1, false};
  }
  return {1, false};
}

std::string HelpText() {
  // The column names, wrapped at 80 columns under their label.
  auto columns = [](const std::vector<std::string>& names) {
    std::string out, line;
    for (size_t i = 0; i < names.size(); ++i) {
      std::string piece = names[i] + (i + 1 < names.size() ? "," : "");
      if (line.size() + piece.size() > 68) {
        out += line + "\n           ";
        line.clear();
      }
      line += piece;
    }
    return out + line;
  };
  std::string items = columns(ItemColumns()), clients = columns(ClientColumns());
  std::string h;
  h += "Usage:\n"
       "  VRN                          the main menu (ticket, report, layaway programs)\n"
       "  VRN init [OPTIONS] [--force] make the current directory a new, empty shop\n"
       "  VRN settings [OPTIONS]       show the shop's settings; change those given\n"
       "  VRN import-items FILE.csv    add items to the inventory and rebuild its index\n"
       "  VRN import-clients FILE.csv  add clients to the client file\n"
       "  VRN export-items [FILE.csv]  the inventory as CSV (to FILE or standard output)\n"
       "  VRN export-clients [FILE.csv] the clients as CSV\n"
       "  VRN close-day                print the day's closing report, clear the day\n"
       "  VRN close-week               ... the week\n"
       "  VRN close-month              ... the month\n"
       "  VRN close-year               ... the year\n"
       "  VRN demo DIR                 make a demonstration shop in DIR (or open the\n"
       "                               shop there) and start the menu in it\n"
       "  VRN layaway-pending          the charge tickets whose layaway registration\n"
       "                               was never made\n"
       "  VRN layaway-pending --drop TICKET  that ticket is not to be a layaway\n"
       "  VRN set-aside-journal        keep a VRN.JNL that cannot be finished as\n"
       "                               VRN.JNL.KEPT, so the shop can be used again\n" +
       history::HistoryHelpText() +
       "  VRN --help                   this text\n"
       "\n"
       "Keeping the shop (options named like the CSV columns):\n"
       "  VRN item STOCK_NO            show an item\n"
       "  VRN item STOCK_NO --price1 12.99 ...  change the fields given: --stock-no,\n"
       "                               --description, --qty-on-hand, --cost, --price1 to\n"
       "                               --price4, --vendor, --unit, --dept, --location,\n"
       "                               --reorder-point, --reorder-qty\n"
       "  VRN item-add --stock-no S --description D --dept A ...  add an item\n"
       "  VRN item-delete STOCK_NO     remove an item from the index, blank its record\n"
       "  VRN receive STOCK_NO QTY [--cost C]   add a delivery to the quantity on hand\n"
       "  VRN receive FILE.csv         the same from columns stock_no, qty, cost\n"
       "  VRN stock-take FILE.csv      set counted quantities (columns stock_no,counted)\n"
       "  VRN price-change (--dept D | --all | --stock-no S) --percent P [--yes]\n"
       "                               show the new prices; --yes prints and saves them\n"
       "  VRN client NUMBER [--name N --address A --city C --phone P]  show or change\n"
       "  VRN client-add --name N ...  add a client (its number is printed)\n"
       "  VRN client-delete NUMBER     blank a client (other numbers stay)\n"
       "  VRN import-items --update FILE.csv  change items by stock number, add others\n"
       "  VRN footer [FILE.txt]        show the ticket footer, or replace it from a file\n"
       "  Receiving lists, stock-take differences and price lists go to the printer\n"
       "  before anything is saved. The totals and sold counters are never changed.\n"
       "\n"
       "Every command works on the shop in the current directory.\n"
       "\n"
       "Settings of init and settings (what init is not given it sets to: name MY SHOP,\n"
       "sales tax 0, no tax states, drawer N, port 1, code 7, quick entry N, history Y,\n"
       "ticket format 1, GST 0, colour Y):\n";
  h += SettingsOptionsHelp();
  h += "  --force                init only: replace an existing shop (its settings,\n"
       "                         totals, items and clients; history and layaway files\n"
       "                         are left)\n"
       "  settings only: --state CODE=PERCENT changes that state's percent or adds it;\n"
       "  --repair gives a VRN.CMP cut short its missing lines with the values of a\n"
       "  new shop (or restore it from a backup copy of the shop's folder);\n"
       "  --remove-state CODE removes a state (only one that collected no tax).\n"
       "  Texts may hold any character the shop's screen shows; --gst-reg may not hold\n"
       "  a comma or a double quote.\n"
       "\n"
       "CSV files: the first line names the columns, in any order (case and blanks do\n"
       "not matter); a field in double quotes may hold commas, \"\" stands for a quote.\n"
       "  items:   " + items + "\n"
       "           required: stock_no, description, dept. stock_no: up to 20\n"
       "           characters the counter can type (letters, digits, blanks, ! to @),\n"
       "           not already in the shop; dept: A-Z or 0-9; description up to 30,\n"
       "           vendor 10, unit 3, location 10 characters; the other columns are\n"
       "           plain numbers (12.50, -3; blank is 0).\n"
       "  clients: " + clients + "\n"
       "           required: name. name, address and city_st_zip up to 30 characters,\n"
       "           phone up to 13 (e.g. (217)555-0100), purchases_ytd a number.\n"
       "  Letters are stored in capitals, as the counter types them, so that the\n"
       "  ticket program's description and client-name searches find them.\n"
       "  An import checks the whole file first: any fault is reported with its line\n"
       "  and column, and nothing is written. Exports write the same columns.\n"
       "\n"
       "Closes: the report goes to the printer (VRN_PRINTER, or LPT1.PRN in the shop).\n"
       "  close-day   daily sales, cash, charge, card, taxable and non-taxable sales,\n"
       "              the departments' day, the items' sold today\n"
       "  close-week  the week-to-date sales, taxable, non-taxable, departments,\n"
       "              items' sold\n"
       "  close-month the month-to-date ones, and the salesmen's sales\n"
       "  close-year  the year-to-date ones, sales tax, GST, each tax state's tax, the\n"
       "              cost of goods sold, and the clients' purchases\n"
       "  Each close clears only its own period: at the end of a month, run close-day,\n"
       "  close-week if the week ends too, then close-month. The ticket number stays.\n"
       "\n"
       "Exit status: 0 done, 1 failed (with a message saying why).\n";
  return h;
}

}  // namespace vrn::shop
