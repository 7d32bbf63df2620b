// What changed between two records, field by field, and a field's text as shown.
#include "vrn/maint/fields.h"

#include "vrn/shop/shop_text.h"

namespace vrn::maint {

namespace {
// Walks a field table and compares the two records on text padded to each field's width, so a
// difference in trailing blanks alone is no change. Fields that differ give one line each, in
// table order. The item and client versions differ only in the table they pass.
template <typename Rec>
std::vector<std::string> Changes(const std::vector<FieldInfo<Rec>>& fields, const Rec& before,
                                 const Rec& after) {
  std::vector<std::string> out;
  for (const auto& f : fields) {
    std::string a = FieldText(before.*(f.field), size_t(f.width));
    std::string b = FieldText(after.*(f.field), size_t(f.width));
    if (a == b) continue;
    out.push_back(std::string(f.column) + ": \"" + shop::FromCp437(ShownText(a, f.number)) + "\" -> \"" +
                  shop::FromCp437(ShownText(b, f.number)) + "\"");
  }
  return out;
}
}  // namespace

std::vector<std::string> FieldChanges(const InventoryRecord& before, const InventoryRecord& after) {
  return Changes(kItemFields, before, after);
}

std::vector<std::string> ClientFieldChanges(const ClientRecord& before, const ClientRecord& after) {
  return Changes(kClientFields, before, after);
}

std::string ShownText(const std::string& stored, bool number) {
  // Trim also takes off the blank in front of a number; text keeps its leading blanks.
  return number ? shop::Trim(stored) : Trimmed(stored);
}

}  // namespace vrn::maint
