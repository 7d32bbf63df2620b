// The maintenance operations: the checks, the records each change writes and the one place
// that writes them.
#include "vrn/maint/maint.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/files.h"
#include "platform/journal.h"
#include "numtext/numtext.h"
#include "vrn/maint/fields.h"
#include "vrn/shop/import.h"
#include "vrn/shop/shop_files.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/file_names.h"

namespace vrn::maint {

namespace {

using shop::FromCp437;
using shop::ReadAllClients;
using shop::ReadAllIndexEntries;
using shop::RecordFileText;
using shop::Trim;

// Takes stored code page 437 text and turns it to UTF-8 for a message.
std::string Quoted(const std::string& s) { return "\"" + FromCp437(s) + "\""; }
// Brings a stock number to the 20-character form of an index key, so two numbers compare equal
// here just when their index keys do.
std::string Key(std::string_view stock_no) { return FieldText(stock_no, 20); }
// True for an empty string as well as one of blanks only. A deleted item or client is told by this
// test on its stock number or name.
bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Removes the entry of key; inserts key for rec_no at its place in byte order (after equal keys).
void RemoveEntry(std::vector<InventoryIndexEntry>& entries, const std::string& key) {
  // Takes out every entry with the key, should the index hold it more than once. A key that is not
  // there changes nothing.
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [&](const InventoryIndexEntry& e) { return e.IndexKey == key; }),
                entries.end());
}
void InsertEntry(std::vector<InventoryIndexEntry>& entries, const std::string& key, int64_t rec_no) {
  // The entries must already be in key order for this search. Strings compare as unsigned bytes,
  // so code page 437 letters above 127 sort after the plain ones.
  auto at = std::upper_bound(entries.begin(), entries.end(), key,
                             [](const std::string& k, const InventoryIndexEntry& e) { return k < e.IndexKey; });
  entries.insert(at, InventoryIndexEntry{key, NumText(double(rec_no))});
}

// A change begun afresh, named as its journal step.
void Begin(PlannedChange& change, const char* step) {
  // Clears the lines, warnings and item count too, so a change used for an earlier operation
  // carries nothing into this one.
  change = {};
  change.step = ChangeSet(step);
}

void ItemWrite(PlannedChange& change, int64_t rec_no, const InventoryRecord& r) {
  StageRecord(change.step, kInventoryFile, rec_no, r);
}
void ClientWrite(PlannedChange& change, int64_t number, const ClientRecord& r) {
  StageRecord(change.step, kClientFile, number, r);
}

// What a record must hold whatever changed: a stock number, a department.
std::string CheckItem(const InventoryRecord& r) {
  if (Blank(r.StockNo)) return "the stock number is empty";
  // An empty department is tested as a blank, so it meets the same refusal as an unknown code.
  char d = r.Dept.empty() ? ' ' : r.Dept[0];
  if (DeptNumber(d) == 0) return "the item needs a department (one of A to Z or 0 to 9)";
  return "";
}

// A number as a 10-byte field stores it, or "" when it does not fit.
std::string Stored(double value) { return FieldStored(value, kNumberFieldWidth).value_or(""); }

std::string ItemName(const InventoryRecord& r) { return "item " + FromCp437(Trimmed(r.StockNo)); }

}  // namespace

void Apply(PlannedChange& change) {
  change.step.Commit();
  // A fresh set under the same name. The done lines and warnings are left alone, so the caller can
  // still show them after the commit.
  change.step = ChangeSet(change.step.Step());
}

std::optional<ItemAt> FindItem(std::string_view stock_no) {
  // A longer number would be cut to the index's 20 characters and find another item.
  if (Trimmed(stock_no).size() > 20) return std::nullopt;
  DataFiles files;
  OpenFiles held = files.OpenInventoryFiles();
  StockSearch found;
  FindStockNo(files, Key(stock_no), found);
  std::optional<ItemAt> out;
  // The record number comes from the index, so it is held against the record count before the
  // read. An entry that points outside the inventory file counts as not found.
  if (found.StockFound && found.StockRecNo >= 1 && found.StockRecNo <= files.InventoryCount)
    out = ItemAt{found.StockRecNo, files.ReadInventory(found.StockRecNo)};
  return out;
}

std::vector<ItemAt> SearchItems(std::string_view piece) {
  DataFiles files;
  OpenFiles held = files.OpenInventoryFiles();
  std::vector<ItemAt> out;
  // Going through the index and not the records gives the stock-number order, and leaves out
  // blanked records, which have no entry any more.
  for (int64_t n = 1; n <= files.IndexCount; ++n) {
    int64_t rec = RecordNumber(files.ReadIndex(n).IndexRecNo);
    if (rec < 1 || rec > files.InventoryCount) continue;
    InventoryRecord r = files.ReadInventory(rec);
    // The match is byte for byte, so capitals matter and the piece has to be in the code page of
    // the stored description.
    if (piece.empty() || r.Description.find(piece) != std::string::npos) out.push_back({rec, r});
  }
  return out;
}

std::string PlanItemChange(const ItemAt& old, const InventoryRecord& changed, PlannedChange& change) {
  Begin(change, "ITEM CHANGE");
  std::string e = CheckItem(changed);
  if (!e.empty()) return e;
  // The record as it is on disk now: its counters and reserved tail are kept as they are.
  DataFiles files;
  OpenFiles held = files.OpenInventoryFiles();
  // A record number past the end of the file is taken as a blank record, which the next test
  // refuses like a deleted one.
  InventoryRecord disk = old.rec_no <= files.InventoryCount ? files.ReadInventory(old.rec_no)
                                                            : InventoryRecord::Decode("");
  if (Blank(disk.StockNo) || Key(disk.StockNo) != Key(old.rec.StockNo))
    return "the item " + Quoted(Trimmed(old.rec.StockNo)) + " is no longer at its record; find it again";
  InventoryRecord r = changed;
  // The form may hold counters from before a sale, so they are taken from the disk record. This
  // has to come before the comparison below, or old counters would be listed as changes.
  for (auto f : kSoldFields) r.*f = disk.*f;
  r.InvReserved = disk.InvReserved;
  // Compared as index keys: a difference in trailing blanks alone does not count as a new number
  // and leaves the index alone.
  const bool moved = Key(r.StockNo) != Key(disk.StockNo);
  if (moved) {
    // Looked up only when the number changes, since an unchanged number would find this very item
    // and be refused.
    auto other = FindItem(r.StockNo);
    if (other) return "the stock number " + Quoted(Trimmed(r.StockNo)) + " is in use already (record " +
                      std::to_string(other->rec_no) + ")";
  }
  for (const auto& line : FieldChanges(disk, r)) change.done.push_back(ItemName(disk) + ": " + line);
  // Saving without a difference is a success with no writes, not an error. The caller can tell it
  // by the empty change.
  if (change.done.empty()) return "";
  // The record first, then the index: until the index is replaced, the old key finds the record.
  ItemWrite(change, old.rec_no, r);
  if (moved) {
    std::vector<InventoryIndexEntry> entries = ReadAllIndexEntries();
    // The old key comes from the disk record, the one the index was built on. The item keeps its
    // record number and only its place in the index changes.
    RemoveEntry(entries, Key(disk.StockNo));
    InsertEntry(entries, Key(r.StockNo), old.rec_no);
    change.step.Replace(kIndexFile, RecordFileText(entries));
  }
  return "";
}

std::string PlanItemAdd(const InventoryRecord& item, PlannedChange& change) {
  Begin(change, "NEW ITEM");
  std::string e = CheckItem(item);
  if (!e.empty()) return e;
  if (auto other = FindItem(item.StockNo))
    return "the stock number " + Quoted(Trimmed(item.StockNo)) + " is in use already (record " +
           std::to_string(other->rec_no) + ")";
  DataFiles files;
  OpenFiles held = files.OpenInventoryFiles();
  // Record numbers start at 1, so the new item follows the last record: with 120 records it
  // becomes 121. The number holds only while no other program appends before Apply.
  int64_t rec_no = files.InventoryCount + 1;
  // The record is appended first: a record the index does not name yet harms nothing.
  ItemWrite(change, rec_no, item);
  std::vector<InventoryIndexEntry> entries = ReadAllIndexEntries();
  InsertEntry(entries, Key(item.StockNo), rec_no);
  change.step.Replace(kIndexFile, RecordFileText(entries));
  change.done.push_back("Added " + ItemName(item) + " \"" + FromCp437(Trimmed(item.Description)) +
                        "\" as record " + std::to_string(rec_no) + " of " + kInventoryFile + ".");
  return "";
}

std::string PlanItemUpdates(const std::vector<ItemRowChange>& rows, PlannedChange& change) {
  Begin(change, "ITEM IMPORT");
  DataFiles files;
  OpenFiles held = files.OpenInventoryFiles();
  int64_t next = files.InventoryCount + 1;
  // Runs parallel to rows: disk[i] is the stored record of rows[i]. New rows get an empty record
  // as a placeholder so that the positions stay in step.
  std::vector<InventoryRecord> disk;
  for (const auto& row : rows)
    disk.push_back(row.rec_no >= 1 && row.rec_no <= files.InventoryCount ? files.ReadInventory(row.rec_no)
                                                                         : InventoryRecord{});
  std::vector<InventoryIndexEntry> entries = ReadAllIndexEntries();
  int added = 0, changed = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    InventoryRecord r = rows[i].rec;
    std::string e = CheckItem(r);
    if (!e.empty()) return e;
    if (rows[i].rec_no == 0) {
      ItemWrite(change, next, r);
      // The new entries gather in memory while the records are numbered one after another: with
      // 120 records, two new rows become 121 and 122.
      InsertEntry(entries, Key(r.StockNo), next);
      ++next;
      ++added;
      continue;
    }
    for (auto f : kSoldFields) r.*f = disk[i].*f;
    r.InvReserved = disk[i].InvReserved;
    // An update may not change a stock number, which is why the existing index entries can stay. A
    // row whose record number lies outside the file is refused here too, its disk record being
    // empty.
    if (Key(r.StockNo) != Key(disk[i].StockNo)) return ItemName(r) + " is no longer at its record";
    std::vector<std::string> lines = FieldChanges(disk[i], r);
    // Rows equal to the disk record are neither written nor counted as changed.
    if (lines.empty()) continue;
    ++changed;
    for (const auto& l : lines) change.done.push_back(ItemName(r) + ": " + l);
    ItemWrite(change, rows[i].rec_no, r);
  }
  // The index is replaced once, after all the records are in the step, and only when new items
  // need entries.
  if (added > 0) change.step.Replace(kIndexFile, RecordFileText(entries));
  change.done.push_back("Changed " + std::to_string(changed) + " items, added " + std::to_string(added) +
                        " items" + (added > 0 ? "; " + std::string(kIndexFile) + " holds their entries." : "."));
  return "";
}

std::string PlanItemDelete(std::string_view stock_no, PlannedChange& change) {
  Begin(change, "ITEM DELETION");
  auto item = FindItem(stock_no);
  if (!item) return "the stock number " + Quoted(Trimmed(stock_no)) + " is not in the inventory";
  // The index entry goes first: a blanked record that the index still named would be sold.
  std::vector<InventoryIndexEntry> entries = ReadAllIndexEntries();
  // The key is taken from the stored record and not from the argument, so it is in the form the
  // index holds.
  RemoveEntry(entries, Key(item->rec.StockNo));
  change.step.Replace(kIndexFile, RecordFileText(entries));
  // The blank record keeps its place in the file. Removing it would shift the later records and
  // make their index entries point to the wrong items.
  ItemWrite(change, item->rec_no, InventoryRecord::Decode(""));
  change.done.push_back("Deleted " + ItemName(item->rec) + " \"" +
                        FromCp437(Trimmed(item->rec.Description)) + "\": its index entry removed, record " +
                        std::to_string(item->rec_no) + " of " + kInventoryFile + " blanked.");
  return "";
}

std::string ReadAmount(const std::string& text, const char* what, double& value) {
  auto n = shop::StrictNumber(text);
  if (!n) return std::string("the ") + what + " \"" + text + "\" is not a number (write digits with at most one point, e.g. 12.50)";
  // A first limit by the widest field only; callers check the narrower field the amount is meant
  // for. value is set only when both checks pass.
  std::string e = shop::NumberFieldFault(*n, kTextLineWidth);
  if (!e.empty()) return std::string("the ") + what + " \"" + shop::Trim(text) + "\" is too large";
  value = *n;
  return "";
}

std::string ReadCost(const std::string& text, double& value) {
  // value is already set when one of the checks below refuses the cost, so a caller may use it
  // only after an empty answer.
  std::string e = ReadAmount(text, "cost", value);
  if (!e.empty()) return e;
  const std::string t = shop::Trim(text);
  if (value < 0) return "the cost " + t + " is below zero; a cost is 0 or more";
  // The second and narrower limit: ReadAmount let through what fits a text line, while the cost
  // has to fit a number field.
  e = shop::NumberFieldFault(value, kNumberFieldWidth);
  if (!e.empty()) return "the cost " + t + " " + e;
  return "";
}

std::string ReadStockNo(const std::string& typed, std::string& stock_no) {
  // A scratch record: the typed text goes through the import's own column setter, so a number
  // typed here and one imported pass the same checks.
  InventoryRecord probe;
  std::string e = shop::SetItemColumn("stock_no", typed, probe);
  if (!e.empty()) {
    // The import's messages begin in different ways. One that already names the stock number goes
    // out as it is, one that begins with the quoted value gets the words in front, and others get
    // a colon as well.
    if (e.rfind("the stock number", 0) == 0) return e;
    return (e[0] == '"' ? "the stock number " : "the stock number: ") + e;
  }
  stock_no = Trimmed(probe.StockNo);
  return "";
}

namespace {

// The place a line came from, for messages: "line 3: " of a file, or nothing.
std::string Where(int line) { return line > 0 ? "line " + std::to_string(line) + ": " : ""; }

// The items being changed by a list operation, each read once.
struct Working {
  std::map<int64_t, InventoryRecord> recs;  // record number -> record as it will be written
  std::vector<int64_t> order;               // record numbers in the order first named
  InventoryRecord& Get(const ItemAt& item) {
    // emplace leaves a record already present as it is. A second line for an item therefore gets
    // the copy changed by the first, and the record just read from disk is dropped.
    auto [it, added] = recs.emplace(item.rec_no, item.rec);
    if (added) order.push_back(item.rec_no);
    return it->second;
  }
  void Write(PlannedChange& change) const {
    // One write for each item, with its final values, however many lines named it.
    for (int64_t n : order) ItemWrite(change, n, recs.at(n));
  }
};

}  // namespace

std::string PlanReceive(const std::vector<Receipt>& receipts, PlannedChange& change,
                        std::vector<ListLine>& lines) {
  Begin(change, "RECEIVING");
  lines.clear();
  Working w;
  for (const auto& rc : receipts) {
    auto item = FindItem(rc.stock_no);
    if (!item) return Where(rc.line) + "the stock number " + Quoted(Trim(rc.stock_no)) + " is not in the inventory";
    double qty = 0, cost = 0;
    std::string e = ReadAmount(rc.qty, "quantity", qty);
    // A blank cost is not an error: cost stays unused and the item keeps the one it has.
    if (e.empty() && !Trim(rc.cost).empty()) e = ReadCost(rc.cost, cost);
    if (!e.empty()) return Where(rc.line) + e;
    InventoryRecord& r = w.Get(*item);
    // Read from the working copy, so it includes earlier lines of this delivery. With 5 on hand,
    // lines of 3 and 2 give before 5 and then 8, and the item ends at 10.
    double before = NumValue(r.QtyOnHand);
    std::string on_hand = Stored(before + qty);
    // Stored answers with an empty text when the sum is too wide for the field. The whole delivery
    // is then refused, not just this line.
    if (on_hand.empty()) return Where(rc.line) + "the quantity on hand of " + ItemName(r) + " would not fit its field";
    r.QtyOnHand = on_hand;
    if (!Trim(rc.cost).empty()) r.Cost = Stored(cost);
    lines.push_back({r.StockNo, r.Description, before, NumValue(RoundCents(qty)), NumValue(r.Cost), {}, {}});
    change.done.push_back("Received " + Trim(RoundCents(qty)) + " of " + ItemName(r) + ": on hand " +
                          Trim(NumText(before)) + " -> " + Trim(r.QtyOnHand) +
                          (Trim(rc.cost).empty() ? "" : ", cost " + Trim(r.Cost)) + ".");
  }
  // The records enter the step only here, after the last line has passed, so a bad line anywhere
  // leaves no write behind.
  w.Write(change);
  return "";
}

std::string PlanStockTake(const std::vector<Count>& counts, PlannedChange& change,
                          std::vector<ListLine>& lines) {
  Begin(change, "STOCK TAKE");
  lines.clear();
  Working w;
  // Keyed by record and not by the typed text, so two spellings that find the same item count as a
  // repeat.
  std::map<int64_t, int> counted_on;  // record number -> line (or 0) it was counted on
  for (const auto& c : counts) {
    auto item = FindItem(c.stock_no);
    if (!item) return Where(c.line) + "the stock number " + Quoted(Trim(c.stock_no)) + " is not in the inventory";
    auto [seen, added] = counted_on.emplace(item->rec_no, c.line);
    if (!added)
      return Where(c.line) + ItemName(item->rec) + " is counted " +
             (seen->second > 0 ? "on line " + std::to_string(seen->second) : std::string("before")) +
             " too; add its counts into one line";
    double n = 0;
    std::string e = ReadAmount(c.counted, "counted quantity", n);
    if (e.empty() && n < 0) e = "the counted quantity " + c.counted + " is below zero";
    std::string stored = Stored(n);
    if (e.empty() && stored.empty()) e = "the counted quantity " + c.counted + " does not fit its field";
    if (!e.empty()) return Where(c.line) + e;
    const InventoryRecord& r = item->rec;
    double before = NumValue(r.QtyOnHand);
    // Listed before the test below, so the printed list shows the items whose count agreed as
    // well.
    lines.push_back({r.StockNo, r.Description, before, NumValue(stored), NumValue(r.Cost), {}, {}});
    // The numbers are compared, not their texts, so an on hand stored in another layout is not
    // rewritten for that alone. The count is taken as the field would hold it.
    if (NumValue(stored) == before) continue;  // the count agrees: the record stays as it is
    w.Get(*item).QtyOnHand = stored;
    change.done.push_back("Counted " + ItemName(r) + ": on hand " + Trim(NumText(before)) + " -> " + Trim(stored) + ".");
  }
  w.Write(change);
  return "";
}

namespace {

// The changed records of a block of "VRN.DAT" (bytes, its first record first) as runs of record
// writes: records a few apart are joined with the unchanged ones between them (written back as
// they are), so that a change of many records is a few large writes.
void AddRuns(const std::string& bytes, int64_t first, const std::vector<size_t>& changed, PlannedChange& change) {
  // The distance allowed is kJoin + 1, as 16 records between two changed ones put them 17 apart.
  // Positions 3, 20 and 40 give two runs: 3 to 20, and 40 alone.
  constexpr size_t kJoin = 16;  // unchanged records between two changed ones that still join them
  const size_t len = InventoryRecord::kLength;
  // changed must be in rising order. Each pass takes one run, from changed[i] to changed[j], and
  // goes on after it.
  for (size_t i = 0; i < changed.size();) {
    size_t j = i;
    while (j + 1 < changed.size() && changed[j + 1] - changed[j] <= kJoin + 1) ++j;
    // Records count from 1 and the positions in changed from 0. With first 4097 and position 2 the
    // run starts at record 4099, which is 4098 record lengths into the file.
    change.step.Write(kInventoryFile, (first + int64_t(changed[i]) - 1) * int64_t(len),
                      std::string_view(bytes).substr(changed[i] * len, (changed[j] - changed[i] + 1) * len));
    i = j + 1;
  }
}

}  // namespace

std::string PlanPriceChange(const PriceScope& scope, const std::string& percent, PlannedChange& change,
                            std::vector<ListLine>& lines) {
  Begin(change, "PRICE CHANGE");
  lines.clear();
  double p = 0;
  std::string e = ReadAmount(percent, "percent", p);
  if (!e.empty()) return e;
  // Exactly -100 is let through and makes the prices zero.
  if (p < -100) return "the percent " + percent + " would make the prices negative";
  if (scope.kind == PriceScope::kDept && (scope.value.size() != 1 || DeptNumber(scope.value[0]) == 0))
    return "\"" + scope.value + "\" is not a department (one of A to Z or 0 to 9)";
  // The items in scope in stock-number order (the list's), by their records.
  std::vector<int64_t> order;
  int64_t count = 0;
  if (scope.kind == PriceScope::kItem) {
    auto item = FindItem(scope.value);
    if (!item) return "the stock number " + Quoted(Trim(scope.value)) + " is not in the inventory";
    order.push_back(item->rec_no);
    // The reading below can stop at this record, and line_of needs no room beyond it. The records
    // before it are read but stay out of scope.
    count = item->rec_no;
  } else {
    DataFiles files;
    OpenFiles held = files.OpenInventoryFiles();
    count = files.InventoryCount;
    order.reserve(size_t(files.IndexCount));
    for (int64_t n = 1; n <= files.IndexCount; ++n) {
      int64_t rec = RecordNumber(files.ReadIndex(n).IndexRecNo);
      // Numbers outside the file are dropped here, since each one in order is used below as a
      // position in line_of.
      if (rec >= 1 && rec <= count) order.push_back(rec);
    }
  }
  // Three meanings in turn: -1 is out of scope, 0 first just marks a record as in scope, and once
  // the record is read the value is its position in by_record. Place 0 is unused, as records count
  // from 1.
  std::vector<int32_t> line_of(size_t(count + 1), -1);  // record -> its line in record order
  for (int64_t rec : order) line_of[size_t(rec)] = 0;
  // The records are read and changed a block at a time in record order, and the new records go
  // into the writes at once, so that no record is held twice.
  const size_t len = InventoryRecord::kLength, block = 4096;
  std::vector<ListLine> by_record;
  DiskFile dat = DiskFile::Open(kInventoryFile, DiskFile::Mode::kRead);
  for (int64_t at = 1; at <= count; at += int64_t(block)) {
    std::string bytes = dat.ReadAt((at - 1) * int64_t(len), block * len);
    std::vector<size_t> changed;  // records of the block, from 0
    // The first test stops at the last whole record if fewer bytes came back than asked for; the
    // second keeps to the records counted at the start.
    for (size_t i = 0; (i + 1) * len <= bytes.size() && at + int64_t(i) <= count; ++i) {
      const int64_t rec_no = at + int64_t(i);
      if (line_of[size_t(rec_no)] < 0) continue;
      InventoryRecord r = InventoryRecord::Decode(std::string_view(bytes).substr(i * len, len));
      if (scope.kind == PriceScope::kDept && r.Dept != scope.value) {
        // The department is known only now that the record is read. Back at -1, the item is passed
        // over in the ranking below.
        line_of[size_t(rec_no)] = -1;
        continue;
      }
      ListLine line{Trimmed(r.StockNo), Trimmed(r.Description), 0, 0, NumValue(r.Cost), {}, {}};
      bool any = false;
      for (size_t k = 0; k < 4; ++k) {
        std::string& field = r.*kPriceFields[k];
        // A copy, because field refers into the record and is overwritten further down.
        const std::string old = field;
        const double v = NumValue(old);
        std::string now = old;
        // A price of zero keeps its stored text untouched. Others are multiplied: 20.00 by 10
        // percent gives 22.00.
        if (v != 0) {
          now = Stored(v * (1 + p / 100));
          if (now.empty()) return ItemName(r) + ": the new price of " + Trim(NumText(v)) + " would not fit its field";
        }
        line.old_prices[k] = v;
        line.new_prices[k] = NumValue(now);
        // Compared as padded fields, so a difference in trailing blanks is no change. A price that
        // rounds back to itself is none either: 0.04 raised by 1 percent is 0.0404 and stays 0.04.
        if (FieldText(now, 10) != FieldText(old, 10)) {
          field = now;
          any = true;
        }
      }
      // Set before the push, while the size is still the position the new line will get.
      line_of[size_t(rec_no)] = int32_t(by_record.size());
      // An item in scope is listed even when none of its prices change; only the write is skipped.
      by_record.push_back(std::move(line));
      if (!any) continue;
      // The new record has to be exactly len bytes long, or the records after it in the block
      // would shift.
      bytes.replace(i * len, len, r.Encode());
      changed.push_back(i);
    }
    AddRuns(bytes, at, changed, change);
    change.items += changed.size();
  }
  // Into stock-number order in place: each line is moved to its rank along the cycles of the
  // permutation, so the list is never held twice.
  std::vector<uint32_t> rank(by_record.size());
  uint32_t next = 0;
  for (int64_t rec : order)
    if (int32_t at = line_of[size_t(rec)]; at >= 0) {
      // Records 7, 3, 5 in stock-number order were read as 3, 5, 7, so their lines get the ranks
      // 1, 2, 0.
      rank[size_t(at)] = next++;
      line_of[size_t(rec)] = -1;  // an index that names a record twice lists it once
    }
  for (size_t i = 0; i < by_record.size(); ++i)
    while (rank[i] != i) {
      std::swap(by_record[i], by_record[rank[i]]);
      std::swap(rank[i], rank[rank[i]]);
    }
  lines = std::move(by_record);
  // The list of old and new prices says what changed item by item; the change says it once.
  if (change.items > 0)
    change.done.push_back("Changed the prices of " + std::to_string(change.items) + " of " +
                          std::to_string(lines.size()) + " items by " + Trim(NumText(p)) + " percent.");
  // When no price changed, the change is empty and has no done line, though lines still holds the
  // items in scope.
  return "";
}

std::optional<ClientRecord> FindClient(int64_t number) {
  DataFiles files;
  OpenFiles held = files.OpenClientFile();
  std::optional<ClientRecord> out;
  // A deleted client still has its record and is returned blank, so callers that need a live
  // client test the name.
  if (number >= 1 && number <= files.ClientCount) out = files.ReadClient(number);
  return out;
}

std::vector<int64_t> SearchClients(std::string_view piece) {
  std::vector<int64_t> out;
  std::vector<ClientRecord> all = ReadAllClients();
  for (size_t i = 0; i < all.size(); ++i) {
    // Skipped but still counted by i, so the numbers of the clients after it stay right.
    if (Blank(all[i].ClientName)) continue;
    if (piece.empty() || all[i].ClientName.find(piece) != std::string::npos) out.push_back(int64_t(i + 1));
  }
  return out;
}

namespace {
std::string ClientName(int64_t number) { return "client " + std::to_string(number); }
// A name the ticket program would take as a client number, as the import warns of it.
void WarnOfName(const ClientRecord& r, int64_t number, PlannedChange& change) {
  change.warning = shop::ClientNameWarning(r.ClientName, number);
  change.screen_warning = shop::ClientNameScreenWarning(r.ClientName, number);
}
}  // namespace

std::string PlanClientChange(int64_t number, const ClientRecord& changed, PlannedChange& change) {
  Begin(change, "CLIENT CHANGE");
  auto disk = FindClient(number);
  if (!disk) return "there is no client number " + std::to_string(number);
  if (Blank(disk->ClientName)) return ClientName(number) + " was deleted; add a new client instead";
  if (Blank(changed.ClientName)) return "the client name is empty";
  ClientRecord r = changed;
  // Both fields are restored before the comparison, so a form opened before a sale neither undoes
  // the purchases nor reports them as changed.
  r.ClientPurchasesYTD = disk->ClientPurchasesYTD;
  r.ClientReserved = disk->ClientReserved;
  for (const auto& line : ClientFieldChanges(*disk, r)) change.done.push_back(ClientName(number) + ": " + line);
  if (change.done.empty()) return "";
  ClientWrite(change, number, r);
  // A name the user left alone brings no warning, even if it would have earned one when it was
  // entered.
  if (Trimmed(r.ClientName) != Trimmed(disk->ClientName)) WarnOfName(r, number, change);
  return "";
}

std::string PlanClientAdd(const ClientRecord& client, PlannedChange& change, int64_t& number) {
  Begin(change, "NEW CLIENT");
  if (Blank(client.ClientName)) return "the client name is empty";
  DataFiles files;
  OpenFiles held = files.OpenClientFile();
  // Blanked records are part of ClientCount, so the number of a deleted client is not given out
  // again.
  number = files.ClientCount + 1;
  ClientWrite(change, number, client);
  change.done.push_back("Added client number " + std::to_string(number) + ", \"" +
                        FromCp437(Trimmed(client.ClientName)) + "\".");
  WarnOfName(client, number, change);
  return "";
}

std::string PlanClientDelete(int64_t number, PlannedChange& change) {
  Begin(change, "CLIENT DELETION");
  auto disk = FindClient(number);
  if (!disk) return "there is no client number " + std::to_string(number);
  if (Blank(disk->ClientName)) return ClientName(number) + " is deleted already";
  ClientWrite(change, number, ClientRecord::Decode(""));
  change.done.push_back("Deleted client number " + std::to_string(number) + ", \"" +
                        FromCp437(Trimmed(disk->ClientName)) +
                        "\": its record is blank; the other clients keep their numbers.");
  return "";
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  // A line end at the very end of the text opens no further line, while an empty line in the
  // middle is kept: "a", LF, LF, "b" gives three lines. An empty text gives none.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    // Steps over the LF. After a last line without one this lies past the end of the text, which
    // ends the loop.
    at = end + 1;
  }
  return out;
}

std::vector<std::string> FooterLines() {
  // A shop without a footer file is treated as having a footer of no lines.
  return FileExists(kFooterFile) ? TextLines(ReadWholeFile(kFooterFile)) : std::vector<std::string>{};
}

std::string PlanFooter(const std::vector<std::string>& lines, PlannedChange& change) {
  Begin(change, "TICKET FOOTER CHANGE");
  std::string text;
  for (const auto& l : lines) {
    // A line break inside a line would come back from TextLines as two lines, so it is refused
    // before anything enters the step.
    if (l.find_first_of("\r\n") != std::string::npos) return "a footer line holds a line break";
    text += l + "\r\n";
  }
  // The whole text is replaced without comparing it to the old one, so saving an unchanged footer
  // is a write as well.
  change.step.Replace(kFooterFile, text);
  change.done.push_back("The ticket footer " + std::string(kFooterFile) + " now holds " + std::to_string(lines.size()) + " lines.");
  return "";
}

}  // namespace vrn::maint
