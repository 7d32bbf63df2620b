// Saving a record a screen showed a while ago: the record as the files hold it at the save, the
// fields the user changed put over it, then the ordinary plan of maint.cpp.
#include <optional>

#include "vrn/maint/fields.h"
#include "vrn/maint/maint.h"
#include "vrn/shop/shop_text.h"

namespace vrn::maint {

namespace {

std::string Quoted(const std::string& stored) { return "\"" + shop::FromCp437(Trimmed(stored)) + "\""; }

// The record on file with each field the user changed (the edited text differs from the shown
// one) taken from the form; the fields nobody may change are the file's anyway.
template <typename Rec>
Rec Merged(const std::vector<FieldInfo<Rec>>& fields, const Rec& shown, const Rec& edited, const Rec& now) {
  Rec out = now;
  for (const auto& f : fields)
    if (f.changeable && edited.*(f.field) != shown.*(f.field)) out.*(f.field) = edited.*(f.field);
  return out;
}

// The item shown as it is on file now: "" with now set, or why it cannot be saved.
std::string ItemNow(const ItemAt& shown, ItemAt& now) {
  std::optional<ItemAt> found = FindItem(shown.rec.StockNo);
  if (found && found->rec_no == shown.rec_no) {
    now = *found;
    return "";
  }
  const std::string name = "item " + Quoted(shown.rec.StockNo);
  if (found) return name + " was deleted and added again meanwhile; find it again";
  // Its record may hold it under another stock number given meanwhile.
  std::optional<ItemAt> moved;
  for (const ItemAt& it : SearchItems(""))
    if (it.rec_no == shown.rec_no) moved = it;
  if (moved) return name + " got the stock number " + Quoted(moved->rec.StockNo) + " meanwhile; find it again";
  return name + " was deleted meanwhile; nothing was changed";
}

}  // namespace

std::string PlanShownItemChange(const ItemAt& shown, const InventoryRecord& edited, PlannedChange& change) {
  change = {};
  ItemAt now;
  if (std::string e = ItemNow(shown, now); !e.empty()) return e;
  return PlanItemChange(now, Merged(kItemFields, shown.rec, edited, now.rec), change);
}

std::string PlanShownItemDelete(const ItemAt& shown, PlannedChange& change) {
  change = {};
  ItemAt now;
  if (std::string e = ItemNow(shown, now); !e.empty()) return e;
  return PlanItemDelete(now.rec.StockNo, change);
}

std::string PlanShownClientChange(int64_t number, const ClientRecord& shown, const ClientRecord& edited,
                                  PlannedChange& change) {
  change = {};
  std::optional<ClientRecord> now = FindClient(number);
  if (!now || Trimmed(now->ClientName).empty())
    return "client " + std::to_string(number) + " was deleted meanwhile; nothing was changed";
  return PlanClientChange(number, Merged(kClientFields, shown, edited, *now), change);
}

std::string PlanShownFooter(const std::vector<std::string>& shown, const std::vector<std::string>& lines,
                            PlannedChange& change) {
  change = {};
  if (FooterLines() != shown) return "the footer was changed meanwhile; nothing was saved (F1, then open it again)";
  return PlanFooter(lines, change);
}

}  // namespace vrn::maint
