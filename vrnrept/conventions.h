// What every report of the program shares: the location numbers of its steps, the inventory walk
// through the index, the inventory-type question and test, the keys read between records (pause
// and stop), the number columns, lines built by columns, and the five report families the menu
// dispatches to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numtext/numtext.h"
#include "vrninc/columns.h"
#include "toolkit/listing.h"
#include "toolkit/session.h"
#include "vrninc/records.h"
#include "vrnrept/report.h"

namespace vrn::report {

// Location numbers shown on the error screen, one per step of the program.
enum ReportStep : int {
  kStepPrepare = 2000,
  kStepMenu = 2010,
  kStepReportQuestion = 2011,
  kStepLevelQuestion = 2012,
  kStepOutputQuestion = 2013,
  kStepDispatch = 2014,
  kStepTypeQuestion = 2020,
  kStepCatalogPrint = 2100,
  kStepCatalogScreen = 2110,
  kStepDeptQuestion = 2200,
  kStepMasterPrint = 2210,
  kStepMasterScreen = 2220,
  kStepCompanyPrint = 2300,
  kStepSalesmanQuestion = 2310,
  kStepSalesmanPrint = 2320,
  kStepDeptReportQuestion = 2330,
  kStepDeptReportPrint = 2340,
  kStepCompanyScreen = 2350,
  kStepMinimumQuestion = 2400,
  kStepLabelQuestion = 2410,
  kStepClientPrint = 2420,
  kStepClientScreen = 2430,
  kStepReorderPrint = 2500,
  kStepReorderScreen = 2510,
};

// The five report families; each asks its own questions and returns to the menu when it ends,
// was stopped or was left with F1.
void CatalogReport(Session& s, ReportState& st);
void InventoryMasterReport(Session& s, ReportState& st);
void CompanyReport(Session& s, ReportState& st);
void ClientReport(Session& s, ReportState& st);
void ReorderReport(Session& s, ReportState& st);

inline bool Summary(const ReportState& st) { return st.DetailLevel == "S"; }
inline bool ToPrinter(const ReportState& st) { return st.OutputTarget == "P"; }

// The inventory in stock-number order: index entries 1 to IndexCount, each one's IndexRecNo
// read as a number and that record of "VRN.DAT" read. The index, which is read front to back, is
// read a run of entries at a time (at most kIndexRun entries held), so a long listing does not
// pay a read of the disk for every entry. Inventory records are read one at a time, except that
// when the index asks for the record right after the one before (an inventory kept in
// stock-number order) the next kDataRun records are read at once. Nothing writes the files while
// a report runs, so what is read ahead is what is on disk; what is held stays the same size
// whatever the size of the inventory. The files are opened by the constructor
// (OpenInventoryFiles) and closed by Close.
class InventoryWalk {
 public:
  static constexpr int64_t kIndexRun = 2048;  // index entries read at once (60 KB)
  static constexpr int64_t kDataRun = 64;     // inventory records read at once (15 KB)
  explicit InventoryWalk(DataFiles& files);
  // The next record; false after the last index entry.
  bool Next(InventoryRecord& record);
  // Closes the inventory files now (they close when the walk ends in any case).
  void Close();

 private:
  DataFiles& files_;
  OpenFiles open_;         // the inventory and its index, open while the walk lives
  int64_t next_ = 1;       // index entry to read next
  int64_t run_first_ = 0;  // entry number of the first entry in run_ (0: nothing read yet)
  int64_t run_count_ = 0;  // entries in run_
  std::string run_;        // the entries run_first_ to run_first_ + run_count_ - 1
  int64_t last_record_ = -1;  // record of "VRN.DAT" read last
  int64_t data_first_ = 0;    // record number of the first record in data_ (0: none held)
  int64_t data_count_ = 0;    // records in data_
  std::string data_;          // the records data_first_ to data_first_ + data_count_ - 1
};

// The inventory walk as a listing: show(record) for every record walked, the keyboard looked at
// between two records by the listing's keys.
template <typename Show>
void ListInventory(Listing& listing, InventoryWalk& walk, Show&& show) {
  WalkRecords<InventoryRecord>(listing, [&walk](InventoryRecord& r) { return walk.Next(r); },
                               std::forward<Show>(show));
}

// The steps of a report that asks one question before its listing, each returning the next.
enum class ListStep { Question, Listing, Menu };

// Runs the steps from the question: ask() and list() each return the step that follows.
template <typename Ask, typename List>
void RunListSteps(Ask&& ask, List&& list) {
  ListStep at = ListStep::Question;
  while (at != ListStep::Menu) at = at == ListStep::Question ? ask() : list();
}

// The inventory-type question of the catalog and the reorder report (rows 5 and 6). Sets
// st.TypeSelection and goes on to the listing; F1 goes back to the menu.
ListStep AskInventoryTypes(Session& s, ReportState& st);
// A report that asks the inventory-type question: the question, then its printed listing or its
// listing on the screen, as OutputTarget says; F1 at the question goes back to the menu.
using ReportListing = void (*)(Session&, ReportState&);
void TypedReport(Session& s, ReportState& st, ReportListing print, ReportListing show);
// A record passes when the selection is "ALL" or holds its Dept character anywhere.
bool PassesTypeSelection(std::string_view selection, const InventoryRecord& r);
// The department filter of the inventory master report: empty means every department.
bool PassesDepartments(std::string_view selection, const InventoryRecord& r);

// The keys between the records of the printed reports (every key but S ignored, S makes the
// record in hand the last one) and of the screen lists of the inventory (every key pauses until
// one more key, S too, and S then makes the record in hand the last one).
inline constexpr ListingKeys kPrintedKeys{PauseKeys::kNone, StopKey::kAfterRecord};
inline constexpr ListingKeys kInventoryScreenKeys{PauseKeys::kAnyKey, StopKey::kAfterRecord};

// Number columns: "###,###.##" (10 characters) and "  ###,###.##" (12), of a value or of a
// number text (blank reads as 0).
std::string Money10(double value);
std::string Money12(double value);
inline std::string Money10(const std::string& text) { return Money10(NumValue(text)); }
inline std::string Money12(const std::string& text) { return Money12(NumValue(text)); }

// The number columns of a long printed listing in one template. What a field shows depends on
// its text alone, and over an inventory the same texts come back again and again (quantities,
// sold counters, reorder figures, common prices and costs, in every column alike), so the
// columns keep the texts they wrote last in a table of kSlots places chosen by a hash of the
// text, and a text is read and laid into the template only when its place holds another one.
// A column is always exactly what the template gives for its text; the table (kSlots places of
// 32 bytes) stays the same size whatever the size of the inventory.
class NumberColumns {
 public:
  static constexpr size_t kSlots = 8192;
  explicit NumberColumns(std::string_view tmpl) : tmpl_(tmpl), slots_(kSlots) {}
  // The column of a field text. The text it returns stays valid until the next call, so each
  // column is added to its line before the next one is asked for.
  std::string_view operator()(const std::string& field);

 private:
  static constexpr size_t kShort = 15;  // longest field text and column a place holds
  struct Slot {
    uint8_t field_len = 0xff;  // length of the field text; 0xff: the place is empty
    uint8_t column_len = 0;    // length of its column
    char field[kShort];        // the field text last written from this place
    char column[kShort];       // what the template gave for it
  };
  std::string_view tmpl_;    // "###,###.##" or "  ###,###.##"
  std::vector<Slot> slots_;  // kSlots places
  std::string long_;         // the column of a text longer than a place holds, or too wide for one
};

// The end of a screen report: the whole 25-row screen as the text window, then the ENTER wait.
void EndScreenList(Session& s);

}  // namespace vrn::report
