// The number columns of the long printed listings: a column kept from an earlier record must be
// exactly what the template gives for the text in hand, whether the text was seen before, shares
// its place in the table with other texts, or is too long for a place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numtext/numtext.h"
#include "toolkit/startup.h"
#include "vrnrept/conventions.h"

namespace vrn::report {
namespace {

std::string Direct(const std::string& field) { return Using(kWideMoneyTemplate, NumValue(field)); }

TEST(NumberColumns, EveryTextGivesItsOwnColumn) {
  // Three times as many texts as the table has places, twice over in two orders: texts that
  // share a place take turns in it, and none may come back with another text's column.
  std::vector<std::string> fields;
  for (size_t i = 0; i < 3 * NumberColumns::kSlots; ++i) fields.push_back(NumText(double(i) / 4 - 50));
  NumberColumns col(kWideMoneyTemplate);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t k = 0; k < fields.size(); ++k) {
      const std::string& f = fields[pass == 0 ? k : fields.size() - 1 - k];
      ASSERT_EQ(std::string(col(f)), Direct(f)) << "text '" << f << "' pass " << pass;
    }
  }
}

TEST(NumberColumns, TextsOfOneValueAndTextsTooLongForAPlace) {
  struct Case {
    std::string field;   // the field text
    std::string column;  // what the template gives for it
  };
  const Case cases[] = {
      {" 1234.5", "    1,234.50"},
      {" 1234.5    ", "    1,234.50"},  // the same value stored at its field width
      {"", "        0.00"},             // an empty field reads as 0
      {"-.25", "       -0.25"},
      {" 12.345678901234567", Direct(" 12.345678901234567")},  // longer than a place holds
      {" 123456789012", Direct(" 123456789012")},              // too wide: the widened column
      {" 1234.5", "    1,234.50"},  // again after the long ones: still its own column
      {" 123456789012", Direct(" 123456789012")},
  };
  ASSERT_GT(Direct(" 123456789012").size(), 15u);  // the widened column does not fit a place
  NumberColumns col(kWideMoneyTemplate);
  for (const auto& c : cases) EXPECT_EQ(std::string(col(c.field)), c.column) << "'" << c.field << "'";
}

}  // namespace
}  // namespace vrn::report
