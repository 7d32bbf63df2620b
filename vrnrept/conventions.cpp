// The inventory walk, the type question and tests, and the number columns of the report program.
#include "vrnrept/conventions.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"

namespace vrn::report {

InventoryWalk::InventoryWalk(DataFiles& files) : files_(files), open_(files.OpenInventoryFiles()) {}

bool InventoryWalk::Next(InventoryRecord& record) {
  if (next_ > files_.IndexCount) return false;
  // A new run is read at the first call and whenever next_ passes the end of the held one; the
  // last run is cut to what is left. With 5000 entries the runs are 1 to 2048, 2049 to 4096 and
  // 4097 to 5000 (904 entries).
  if (run_first_ == 0 || next_ >= run_first_ + run_count_) {
    run_first_ = next_;
    run_count_ = std::min(kIndexRun, files_.IndexCount - next_ + 1);
    run_ = files_.File(DataFiles::kIndex).ReadRun(run_first_, run_count_);
  }
  const size_t at = size_t(next_ - run_first_) * InventoryIndexEntry::kLength;
  InventoryIndexEntry entry =
      InventoryIndexEntry::Decode(std::string_view(run_).substr(at, InventoryIndexEntry::kLength));
  ++next_;
  // No test is made on the entry: an index out of step with "VRN.DAT" lists what it points at,
  // and an entry pointing at record 0 fails as a bad record number.
  const int64_t n = RecordNumber(entry.IndexRecNo);
  const bool held = data_first_ > 0 && n >= data_first_ && n < data_first_ + data_count_;
  // Records 7, 8, 9 in a row: 7 is read alone, 8 follows it and brings in 8 to 71, and 9 to 71
  // then come from data_. The test n >= 1 matters at the start, when last_record_ is -1 and record
  // 0 would otherwise count as the next one.
  if (!held && n >= 1 && n == last_record_ + 1 && n <= files_.InventoryCount) {
    data_first_ = n;
    data_count_ = std::min(kDataRun, files_.InventoryCount - n + 1);
    data_ = files_.File(DataFiles::kInventory).ReadRun(data_first_, data_count_);
  }
  // Tested again because the block may just have been replaced. A record outside it is read alone
  // and leaves the block in place for later entries that fall within it.
  if (data_first_ > 0 && n >= data_first_ && n < data_first_ + data_count_) {
    const size_t at = size_t(n - data_first_) * InventoryRecord::kLength;
    record = InventoryRecord::Decode(std::string_view(data_).substr(at, InventoryRecord::kLength));
  } else {
    record = files_.ReadInventory(n);
  }
  // Set for records taken from the block too, so that 72 after 71 starts the next block.
  last_record_ = n;
  return true;
}

void InventoryWalk::Close() { open_.Close(); }

ListStep AskInventoryTypes(Session& s, ReportState& st) {
  SetStep(kStepTypeQuestion);
  s.scr.PrintAt(5, 16, "Enter inventory types (A-Z,0-9 or ENTER for all):");
  while (true) {
    auto [typed, status] = FieldEditor(s, std::string(36, 'X'), "", 6, 23);
    switch (status) {
      case EditExit:
        return ListStep::Menu;
      case EditEmpty:
        // The same text typed by hand also means every type, while "LA" selects only departments L
        // and A.
        st.TypeSelection = "ALL";
        return ListStep::Listing;
      case EditEnter:
        st.TypeSelection = typed;
        return ListStep::Listing;
      default:
        s.scr.Bell();  // asked again without clearing the screen
    }
  }
}

void TypedReport(Session& s, ReportState& st, ReportListing print, ReportListing show) {
  RunListSteps([&] { return AskInventoryTypes(s, st); },
               [&] {
                 (ToPrinter(st) ? print : show)(s, st);
                 return ListStep::Menu;
               });
}

bool PassesTypeSelection(std::string_view selection, const InventoryRecord& r) {
  if (selection == "ALL") return true;
  // An empty Dept counts as a blank, so it passes only if the selection itself holds a blank.
  return selection.find(r.Dept.empty() ? ' ' : r.Dept[0]) != std::string_view::npos;
}

bool PassesDepartments(std::string_view selection, const InventoryRecord& r) {
  if (selection.empty()) return true;
  return selection.find(r.Dept.empty() ? ' ' : r.Dept[0]) != std::string_view::npos;
}

std::string Money10(double value) { return Using(kMoneyTemplate, value); }
std::string Money12(double value) { return Using(kWideMoneyTemplate, value); }

std::string_view NumberColumns::operator()(const std::string& field) {
  if (field.size() > kShort) return long_ = Using(tmpl_, NumValue(field));
  Slot& slot = slots_[std::hash<std::string_view>{}(field) % kSlots];
  // Two texts can share a place, so length and bytes are both compared. The 0xff of an empty place
  // matches no text, since those reaching this test have at most 15 characters.
  if (slot.field_len != field.size() || std::memcmp(slot.field, field.data(), field.size()) != 0) {
    std::string column = Using(tmpl_, NumValue(field));
    if (column.size() > kShort) return long_ = std::move(column);  // not kept: the place keeps its own
    slot.field_len = uint8_t(field.size());
    std::memcpy(slot.field, field.data(), field.size());
    slot.column_len = uint8_t(column.size());
    std::memcpy(slot.column, column.data(), column.size());
  }
  return std::string_view(slot.column, slot.column_len);
}

void EndScreenList(Session& s) {
  // The listing may have narrowed the window, as ShowMaster does to rows 6 to 22.
  s.scr.SetWindow(1, 25);
  PressEnter(s);
}

}  // namespace vrn::report
