// Keeping the shop: finding, changing, adding and deleting items and clients, receiving stock,
// stock taking, price changes and the ticket footer. The commands and the maintenance screens
// both work through these operations. Each operation first checks everything and works out the
// records it will write (a PlannedChange), changing nothing; Apply then writes them as one step
// of the crash journal. Beside the counters a caller plans and applies under one ReadingStep, so
// that what it writes is worked out from the records as the last step left them.
// Only the fields an operation is about change: the running totals "VRN.CMP" are never
// written here, and the sold counters of an item are carried over byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/journal.h"
#include "vrninc/records.h"

namespace vrn::maint {

// What an operation will write, and the lines saying what it changed. The writes are the
// changes of the journal step itself (record images in place, whole files replaced), named as the
// journal names the step ("RECEIVING"); nothing is written before Apply commits them.
struct PlannedChange {
  ChangeSet step{"MAINTENANCE"};   // the writes, in the order they are made
  std::vector<std::string> done;   // what changed, one line each (UTF-8, as every message)
  std::string warning;             // what the user should know of the change once saved, or ""
  std::string screen_warning;      // the same for a screen's message line (78 characters)
  size_t items = 0;                // items whose record a price change rewrites
  bool Empty() const { return step.Empty(); }
};

// Commits a planned change as one step of the crash journal. Interrupted anywhere, the shop holds
// the files as they were before or, once the next program or command has finished the journal, as
// they are after. The writes keep an order that is safe even without the journal (see each Plan
// function). Once committed the step's bytes are let go of (change.step is empty after).
void Apply(PlannedChange& change);

// An item with its record number in "VRN.DAT".
struct ItemAt {
  int64_t rec_no = 0;
  InventoryRecord rec;
};

// The item of a stock number through the index; none when it is not there.
std::optional<ItemAt> FindItem(std::string_view stock_no);
// Items whose description holds the piece (every item for an empty piece), in stock-number order.
std::vector<ItemAt> SearchItems(std::string_view piece);

// The changes below return "" and fill change, or return what is wrong and leave change empty.
// Messages are UTF-8 text, a stored text in them turned from code page 437 as it is put in; the
// screens turn them back for their message line.

// The item at old.rec_no becomes changed. A new stock number must be free; the index is
// rewritten only when the stock number changes (its entry moved to keep the order). The sold
// counters and the reserved tail are those of the record on disk.
std::string PlanItemChange(const ItemAt& old, const InventoryRecord& changed, PlannedChange& change);
// A new item appended to "VRN.DAT" and its entry put in its place in the index.
std::string PlanItemAdd(const InventoryRecord& item, PlannedChange& change);
// The item's index entry removed and its record blanked.
std::string PlanItemDelete(std::string_view stock_no, PlannedChange& change);

// "import-items --update": the changed items rewritten in place, the new ones appended, and
// the index given the new items' entries in their places (existing entries stay as they are).
struct ItemRowChange {
  int64_t rec_no = 0;   // 0 for a new item
  InventoryRecord rec;  // as it is to be written
};
std::string PlanItemUpdates(const std::vector<ItemRowChange>& rows, PlannedChange& change);

// A line of a delivery, a count or a price change as the printed lists show it.
struct ListLine {
  std::string stock_no, description;  // as stored (code page 437)
  double before = 0;                  // on hand before (receive, stock take)
  double qty = 0;                     // received, or counted
  double cost = 0;                    // unit cost after the change
  std::array<double, 4> old_prices{}, new_prices{};  // price change: levels 1 to 4
};

// A delivery line: a stock number, the quantity received and perhaps a new unit cost.
struct Receipt {
  std::string stock_no;
  std::string qty;   // as typed
  std::string cost;  // as typed; empty keeps the item's cost
  int line = 0;      // line of a CSV file (0 from the screen or the command line)
};
// Adds each quantity to the item's QtyOnHand (rounded to cents) and sets the new cost when one
// is given; several lines for one item add up. lines: the receiving list.
std::string PlanReceive(const std::vector<Receipt>& receipts, PlannedChange& change,
                        std::vector<ListLine>& lines);

// A counted quantity.
struct Count {
  std::string stock_no;
  std::string counted;  // as typed
  int line = 0;
};
// Sets each counted item's QtyOnHand to the count; items not counted are untouched. A stock
// number counted twice is refused (add the counts into one line). lines: the differences.
std::string PlanStockTake(const std::vector<Count>& counts, PlannedChange& change,
                          std::vector<ListLine>& lines);

// Which items a price change is for.
struct PriceScope {
  enum Kind { kItem, kDept, kAll } kind = kAll;
  std::string value;  // the stock number or the department code
};
// Every price level of the items in scope multiplied by 1 + percent / 100 and rounded to cents
// with RoundCents. A price that would fall below zero or not fit its field is refused. The
// inventory is read a block at a time and the changed records are written in runs of record
// order (a change of every item is a few large writes); lines are in stock-number order.
std::string PlanPriceChange(const PriceScope& scope, const std::string& percent, PlannedChange& change,
                            std::vector<ListLine>& lines);

// A client by number 1 to ClientCount; none when there is no such record.
std::optional<ClientRecord> FindClient(int64_t number);
// Client numbers whose name holds the piece, blanked records left out.
std::vector<int64_t> SearchClients(std::string_view piece);
// Client number's record becomes changed (its purchases and reserved tail stay as on disk).
std::string PlanClientChange(int64_t number, const ClientRecord& changed, PlannedChange& change);
// A new client appended; number is set to its client number.
std::string PlanClientAdd(const ClientRecord& client, PlannedChange& change, int64_t& number);
// The client's record blanked, so no other client's number changes.
std::string PlanClientDelete(int64_t number, PlannedChange& change);

// The lines of a text, ended by LF or CR LF (a last line without an end counts too).
std::vector<std::string> TextLines(const std::string& text);
// The footer "VRN.TKT" as lines (line ends removed).
std::vector<std::string> FooterLines();
// "VRN.TKT" replaced by these lines (code page 437 text), each ended by CR LF.
std::string PlanFooter(const std::vector<std::string>& lines, PlannedChange& change);

// A quantity or money amount as typed: a plain number, or what is wrong with it (not a number,
// or too large for any field).
std::string ReadAmount(const std::string& text, const char* what, double& value);

// A new unit cost as typed: a number from 0 that fits the item's cost field, or what is wrong.
std::string ReadCost(const std::string& text, double& value);

// A stock number as typed or read from a file, in the form the index holds it (capitals, code
// page 437, no trailing blanks): "" with stock_no set, or what is wrong with it, by the checks
// of the import (empty, longer than the index's 20 characters, a character the counter's prompt
// cannot type). FindItem finds nothing for a number longer than 20 characters.
std::string ReadStockNo(const std::string& typed, std::string& stock_no);

// ---- Records changed on a screen beside other programs ----------------------------------------
// A screen shows a record, waits for the user's keys and saves later, while the counters and
// other screens go on changing the files. These are worked out under the step lock of the save
// (a ReadingStep held by the caller around the plan and its Apply), from the record as the files
// hold it then: a field the user changed takes the user's value, every other field the file's (a
// sale made meanwhile lowered the on hand and raised the sold counters: that stays). A record
// deleted meanwhile, or given another stock number, is refused with what happened and nothing is
// changed. With nothing changed meanwhile they write what the Plan functions above write.

// The item shown (its record number and record when the form opened) saved as edited on the form.
std::string PlanShownItemChange(const ItemAt& shown, const InventoryRecord& edited, PlannedChange& change);
// The item shown deleted; refused when it was deleted (or renumbered) meanwhile.
std::string PlanShownItemDelete(const ItemAt& shown, PlannedChange& change);
// Client number's record, shown as shown, saved as edited on the form.
std::string PlanShownClientChange(int64_t number, const ClientRecord& shown, const ClientRecord& edited,
                                  PlannedChange& change);
// The footer edited from the lines shown; refused when the footer was changed meanwhile (the
// footer is one text, so neither version is taken over the other).
std::string PlanShownFooter(const std::vector<std::string>& shown, const std::vector<std::string>& lines,
                            PlannedChange& change);

}  // namespace vrn::maint
