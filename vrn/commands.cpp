// The command table of VRN and its dispatch, and "VRN --help" made from the table.
#include "vrn/commands.h"

#include <exception>
#include <functional>
#include <memory>

#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "vrn/history/commands.h"
#include "vrn/history/output.h"
#include "vrn/maint/commands.h"
#include "vrn/shop/close.h"
#include "vrn/shop/import.h"
#include "vrn/shop/journal_commands.h"
#include "vrn/shop/settings.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"
#include "vrn/shop_commands.h"

namespace vrn {

namespace {

using shop::ShopContext;
using shop::ShopOutcome;
using Args = std::vector<std::string>;
using Handler = ShopOutcome (*)(const Args&, ShopContext&);

// What the dispatch does before the handler runs.
enum class Start {
  kAsIs,        // nothing: the help; demo, which locks in its new folder; set-aside-journal,
                // which takes the lock without repairing
  kRepairHere,  // the lock, and the repair of the journal, when the folder is a shop or holds
                // a journal; the command checks for a shop itself
  kShopFirst,   // a shop here, else the message; then the lock and the repair
};

struct CommandRow {
  const char* name;       // args[1]; nullptr for lines of the help alone
  const char* chosen_by;  // a word of the command line that picks this row over the plain one of
                          // its name ("import-items --update"), or nullptr
  Start start;
  Handler handler;
  const char* usage;           // its lines of "VRN --help" ("" for another name of a command)
  bool tells_pending = false;  // names the charge tickets waiting for a layaway itself
};

template <int (*F)(const Args&, ShopContext&)>
ShopOutcome Code(const Args& args, ShopContext& ctx) {
  return {F(args, ctx), false};
}
template <shop::Period P>
ShopOutcome Close(const Args& args, ShopContext& ctx) {
  return {shop::CloseCommand(args, ctx, P), false};
}
template <bool Items>
ShopOutcome Import(const Args& args, ShopContext& ctx) {
  return {shop::ImportCommand(args, ctx, Items), false};
}
template <bool Items>
ShopOutcome Export(const Args& args, ShopContext& ctx) {
  return {shop::ExportCommand(args, ctx, Items), false};
}
ShopOutcome Help(const Args&, ShopContext& ctx) {
  ctx.out << HelpText();
  return {0, false};
}

using shop::Period;
constexpr Start kAsIs = Start::kAsIs, kRepair = Start::kRepairHere, kShop = Start::kShopFirst;

// In the order of "VRN --help".
const CommandRow kCommands[] = {
    {nullptr, nullptr, kAsIs, nullptr,
     "Usage:\n"
     "  VRN                          the main menu (ticket, report, layaway programs)\n"},
    {"init", nullptr, kRepair, Code<shop::InitCommand>,
     "  VRN init [OPTIONS] [--force] make the current directory a new, empty shop\n"},
    {"settings", nullptr, kRepair, Code<shop::SettingsCommand>,
     "  VRN settings [OPTIONS]       show the shop's settings; change those given\n"},
    {"import-items", nullptr, kRepair, Import<true>,
     "  VRN import-items FILE.csv    add items to the inventory and rebuild its index\n"},
    {"import-clients", nullptr, kRepair, Import<false>,
     "  VRN import-clients FILE.csv  add clients to the client file\n"},
    {"export-items", nullptr, kRepair, Export<true>,
     "  VRN export-items [FILE.csv]  the inventory as CSV (to FILE or standard output)\n"},
    {"export-clients", nullptr, kRepair, Export<false>,
     "  VRN export-clients [FILE.csv] the clients as CSV\n"},
    {"close-day", nullptr, kRepair, Close<Period::kDay>,
     "  VRN close-day [--counted AMOUNT [--float AMOUNT]]\n"
     "                               print the day's closing report, clear the day;\n"
     "                               with the cash counted in the drawer the report\n"
     "                               ends with the count: expected (the float kept\n"
     "                               plus the day's cash), counted, over or short;\n"
     "                               --float is the float left (default: the one kept)\n"},
    {"close-week", nullptr, kRepair, Close<Period::kWeek>,
     "  VRN close-week               ... the week\n"},
    {"close-month", nullptr, kRepair, Close<Period::kMonth>,
     "  VRN close-month              ... the month\n"},
    {"close-year", nullptr, kRepair, Close<Period::kYear>,
     "  VRN close-year               ... the year\n"},
    {"demo", nullptr, kAsIs, shop::DemoCommand,
     "  VRN demo DIR                 make a demonstration shop in DIR (or open the\n"
     "                               shop there) and start the menu in it\n"},
    {"layaway-pending", nullptr, kRepair, Code<shop::LayawayPendingCommand>,
     "  VRN layaway-pending          the charge tickets whose layaway registration\n"
     "                               was never made\n"
     "  VRN layaway-pending --drop TICKET  that ticket is not to be a layaway\n",
     true},
    {"set-aside-journal", nullptr, kAsIs, Code<shop::SetAsideJournalCommand>,
     "  VRN set-aside-journal        keep a VRN.JNL that cannot be finished as\n"
     "                               VRN.JNL.KEPT, so the shop can be used again\n"},
    {"history", nullptr, kRepair, Code<history::HistoryCommand>,
     "  VRN history [--ticket N] [--date MM-DD-YYYY] [--from MM-DD-YYYY]\n"
     "              [--to MM-DD-YYYY] [--client TEXT] [--print]\n"
     "                               the tickets (and comments) of VRN.HST that match,\n"
     "                               as they stand there, or printed marked COPY\n"},
    {"export-history", nullptr, kRepair, Code<history::ExportHistoryCommand>,
     "  VRN export-history [FILE.csv] [--from MM-DD-YYYY] [--to MM-DD-YYYY]\n"
     "              [--tickets]      the sales journal as CSV: a row per ticket line\n"
     "                               (date, time, ticket, client_name, salesman,\n"
     "                               quantity, stock_no, unit_price, tax_flag,\n"
     "                               line_total), or with --tickets a row per ticket\n"
     "                               (... subtotal, sales_tax, gst, total)\n"},
    {"backup", nullptr, kRepair, Code<history::BackupCommand>,
     "  VRN backup [DIR]             the shop's files as one archive\n"
     "                               DIR/VRN-YYYYMMDD-HHMMSS.tar.gz (DIR defaults to\n"
     "                               ../VRN-BACKUP)\n"
     "  VRN backup --list [DIR]      the backups in DIR, each checked whole (exit\n"
     "                               code 1 when any of them is damaged)\n"},
    {"restore", nullptr, kRepair, Code<history::RestoreCommand>,
     "  VRN restore ARCHIVE          put a backup back; the present files are moved\n"
     "                               into a folder VRN-OLD-YYYYMMDD-HHMMSS first\n"},
    {nullptr, nullptr, kAsIs, nullptr,
     "  close-day, close-week, close-month and close-year take --backup [DIR]: a\n"
     "  backup is made before anything is cleared.\n"},
    {"--help", nullptr, kAsIs, Help, "  VRN --help                   this text\n"},
    {"-h", nullptr, kAsIs, Help, ""},
    {"help", nullptr, kAsIs, Help, ""},

    {nullptr, nullptr, kAsIs, nullptr,
     "\n"
     "Keeping the shop (options named like the CSV columns):\n"},
    {"item", nullptr, kShop, Code<maint::ItemCommand>,
     "  VRN item STOCK_NO            show an item\n"
     "  VRN item STOCK_NO --price1 12.99 ...  change the fields given: --stock-no,\n"
     "                               --description, --qty-on-hand, --cost, --price1 to\n"
     "                               --price4, --vendor, --unit, --dept, --location,\n"
     "                               --reorder-point, --reorder-qty\n"},
    {"item-add", nullptr, kShop, Code<maint::ItemAddCommand>,
     "  VRN item-add --stock-no S --description D --dept A ...  add an item\n"},
    {"item-delete", nullptr, kShop, Code<maint::ItemDeleteCommand>,
     "  VRN item-delete STOCK_NO     remove an item from the index, blank its record\n"},
    {"receive", nullptr, kShop, Code<maint::ReceiveCommand>,
     "  VRN receive STOCK_NO QTY [--cost C]   add a delivery to the quantity on hand\n"
     "  VRN receive FILE.csv         the same from columns stock_no, qty, cost\n"},
    {"stock-take", nullptr, kShop, Code<maint::StockTakeCommand>,
     "  VRN stock-take FILE.csv      set counted quantities (columns stock_no,counted)\n"},
    {"price-change", nullptr, kShop, Code<maint::PriceChangeCommand>,
     "  VRN price-change (--dept D | --all | --stock-no S) --percent P [--yes]\n"
     "                               show the new prices; --yes prints and saves them\n"},
    {"client", nullptr, kShop, Code<maint::ClientCommand>,
     "  VRN client NUMBER [--name N --address A --city C --phone P]  show or change\n"},
    {"client-add", nullptr, kShop, Code<maint::ClientCommand>,
     "  VRN client-add --name N ...  add a client (its number is printed)\n"},
    {"client-delete", nullptr, kShop, Code<maint::ClientCommand>,
     "  VRN client-delete NUMBER     blank a client (other numbers stay)\n"},
    {"import-items", "--update", kShop, Code<maint::ImportUpdateCommand>,
     "  VRN import-items --update FILE.csv  change items by stock number, add others\n"},
    {"footer", nullptr, kShop, Code<maint::FooterCommand>,
     "  VRN footer [FILE.txt]        show the ticket footer, or replace it from a file\n"},
    {nullptr, nullptr, kAsIs, nullptr,
     "  Receiving lists, stock-take differences and price lists go to the printer\n"
     "  before anything is saved. The totals and sold counters are never changed.\n"},
};

// The row of the command of args: one whose chosen_by word is among its words first, else the
// plain row of its name; nullptr when there is none.
const CommandRow* FindCommand(const Args& args) {
  if (args.size() < 2) return nullptr;
  const CommandRow* plain = nullptr;
  for (const CommandRow& row : kCommands) {
    if (!row.name || args[1] != row.name) continue;
    if (!row.chosen_by) {
      if (!plain) plain = &row;
      continue;
    }
    for (size_t i = 2; i < args.size(); ++i)
      if (args[i] == row.chosen_by) return &row;
  }
  return plain;
}

}  // namespace

namespace {

// How a command holds the shop while it runs.
enum class Holds {
  kWhole,     // it replaces the shop or its journal: it has it to itself, refused while any other
              // program runs
  kBeside,    // it reads, or changes only in reading steps with no wait inside them: the run lock
              // shared for its run, the step lock only while it reads or stores
  kPerCheck,  // settings --manager-code: the run lock shared only for each check of a code and
              // for the change, never while a code is typed
};

Holds HoldsOf(const Args& args) {
  const std::string& cmd = args[1];
  for (const char* whole : {"init", "restore", "set-aside-journal"})
    if (cmd == whole) return Holds::kWhole;
  if (cmd == "settings")
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--manager-code") return Holds::kPerCheck;
      if (args[i] == "--repair") return Holds::kWhole;
    }
  return Holds::kBeside;
}

}  // namespace

ShopOutcome RunCommand(const Args& args, ShopContext& ctx) {
  const CommandRow* row = FindCommand(args);
  if (!row) {
    ctx.err << "VRN: unknown command \"" << (args.size() > 1 ? args[1] : "")
            << "\"; VRN --help lists the commands\n";
    return {1, false};
  }
  const std::string& cmd = args[1];
  // Every command run in a shop, the read-only ones too, holds the lock from here to its end and
  // repairs first. The lock is taken once: the command's own TakeLock calls get the same holder.
  // A journal left without "VRN.CMP" (a restore stopped between moving the present files aside
  // and the backup's into place) is a shop to be repaired too.
  std::shared_ptr<void> held;
  const auto take = ctx.lock;
  struct Restore {
    ShopContext& ctx;
    std::function<std::shared_ptr<void>()> take;
    ~Restore() { ctx.lock = take; }
  } restore{ctx, take};
  // A command that replaces the shop has it to itself and says which kind of program keeps it
  // from that. Every other one holds the run lock shared beside the counters; its reading and
  // its steps take the step lock themselves, only while they read and store. None holds the
  // step lock for its run: a close waits for its printer, the manager code for its keys.
  const Holds holds = HoldsOf(args);
  const auto take_whole = ctx.lock_whole;
  ctx.lock = [&held, take, take_whole, holds, &ctx, &cmd]() -> std::shared_ptr<void> {
    if (held) return held;
    std::shared_ptr<void> l;
    if (!take) {
      l = std::make_shared<int>(0);
    } else if (holds == Holds::kWhole && take_whole) {
      std::string holder;
      l = take_whole(holder);
      if (!l) {
        ctx.busy = cmd + " needs the shop to itself, and " + holder +
                   " is running in this directory; leave it first";
        return nullptr;
      }
    } else {
      l = take();
      if (!l) return nullptr;
    }
    // Held to the command's end, but for the manager code, whose lock goes with each check.
    if (holds != Holds::kPerCheck) held = l;
    return l;
  };
  if (row->tells_pending) ctx.pending_told = true;
  switch (row->start) {
    case Start::kAsIs:
      break;
    case Start::kRepairHere:
      if (holds == Holds::kPerCheck) break;  // the lock is taken after each code is typed
      if ((shop::IsShop() || FileExists(kJournalFile)) && !shop::TakeLock(ctx)) return {1, false};
      break;
    case Start::kShopFirst:
      if (!shop::NeedShop(ctx) || !shop::TakeLock(ctx)) return {1, false};
      break;
  }
  try {
    return row->handler(args, ctx);
  } catch (const history::OutputFailed& f) {
    ctx.err << history::OutputFailureMessage(cmd, f) << "\n";
  } catch (const Failure& f) {
    ctx.err << shop::CommandFailure(cmd, f, FileExists(kJournalFile)) << "\n";
  } catch (const std::exception& x) {
    ctx.err << "VRN " << cmd << ": " << x.what() << "\n";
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
  std::string h;
  for (const CommandRow& row : kCommands) h += row.usage;
  h += "\n"
       "Every command works on the shop in the current directory.\n"
       "\n"
       "Settings of init and settings (what init is not given it sets to: name MY SHOP,\n"
       "sales tax 0, no tax states, drawer N, port 1, code 7, quick entry N, history Y,\n"
       "ticket format 1, GST 0, colour Y):\n";
  h += shop::SettingsOptionsHelp();
  h += "  --force                init only: replace an existing shop (its settings,\n"
       "                         totals, items and clients; history and layaway files\n"
       "                         are left)\n"
       "  settings only: --state CODE=PERCENT changes that state's percent or adds it;\n"
       "  --repair gives a VRN.CMP cut short its missing lines with the values of a\n"
       "  new shop (or restore it from a backup copy of the shop's folder);\n"
       "  --remove-state CODE removes a state (only one that collected no tax).\n"
       "  --manager-code (alone) asks on the terminal for the present manager code, if\n"
       "  one is set, then for the new one twice; --manager-code \"\" removes it. The\n"
       "  back office, the maintenance screens and the history's print then ask for it.\n"
       "  Texts may hold any character the shop's screen shows; --gst-reg may not hold\n"
       "  a comma or a double quote.\n"
       "\n"
       "CSV files: the first line names the columns, in any order (case and blanks do\n"
       "not matter); a field in double quotes may hold commas, \"\" stands for a quote.\n"
       "  items:   " + columns(shop::ItemColumns()) + "\n"
       "           required: stock_no, description, dept. stock_no: up to 20\n"
       "           characters the counter can type (letters, digits, blanks, ! to @),\n"
       "           not already in the shop; dept: A-Z or 0-9; description up to 30,\n"
       "           vendor 10, unit 3, location 10 characters; the other columns are\n"
       "           plain numbers (12.50, -3; blank is 0).\n"
       "  clients: " + columns(shop::ClientColumns()) + "\n"
       "           required: name. name, address and city_st_zip up to 30 characters,\n"
       "           phone up to 13 (e.g. (217)555-0100), purchases_ytd a number.\n"
       "  Letters are stored in capitals, as the counter types them, so that the\n"
       "  ticket program's description and client-name searches find them.\n"
       "  An import checks the whole file first: any fault is reported with its line\n"
       "  and column, and nothing is written. Exports write the same columns.\n"
       "\n"
       "Closes: the report goes to the printer (VRN_PRINTER, or LPT1.PRN in the shop;\n"
       "  a close other than close-day to VRN_LIST_PRINTER when it is set).\n"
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

}  // namespace vrn
