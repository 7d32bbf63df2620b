// Number text forms, reading back, cents rounding and templates.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "numtext/numtext.h"

namespace vrn {
namespace {

struct TextCase {
  double value;
  const char* text;
};

TEST(NumText, StandardForms) {
  const TextCase cases[] = {
      {0, " 0"},        {12, " 12"},          {0.5, " .5"},       {-0.25, "-.25"},
      {-0.5, "-.5"},    {1234.5, " 1234.5"},  {10.66, " 10.66"},  {-7, "-7"},
      {-0.0, " 0"},     // negative zero is zero, never "-0"
      {0.1 + 0.2, " .3"},  // 16 significant digits hide the binary tail
      {1e16, " 1D+16"}, // beyond 16 digits an exponent, which reads back
      {123456789012345.6, " 123456789012345.6"},
      {0.001, " .001"},
      {9.8, " 9.8"},      // not 9.800000000000001: the fewest digits that read back
      {RoundCentsValue(17.3), " 17.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumText(c.value), c.text) << c.value;
}

TEST(NumText, SinglePrecisionKeepsSevenDigits) {
  EXPECT_EQ(NumTextSingle(1234.5f), " 1234.5");
  EXPECT_EQ(NumTextSingle(12345678.0f), " 1.234568E+07");  // a salesman total loses digits
  EXPECT_EQ(NumTextSingle(0.1f), " .1");                     // not .1000000015
  EXPECT_EQ(NumberFormSingle(-3.0f), "-3 ");
  EXPECT_EQ(NumberForm(1), " 1 ");
}

struct ValueCase {
  const char* text;
  double value;
};

TEST(NumValue, LongestNumberAtTheFront) {
  const ValueCase cases[] = {
      {"", 0},          {"          ", 0},  {" 12", 12},       {" .5       ", 0.5},
      {"-.25", -0.25},  {"12ABC", 12},      {"  3.5.6", 3.5},  {"INF", 0},
      {"NAN", 0},       {"0X10", 0},        // never hexadecimal
      {"1e3", 1000},    {" 1D+16", 1e16},   {"1E", 1},         {"1E999", 1},  // no infinity
      {"+7", 7},        {"-", 0},           {".", 0},          {"1 2", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(NumValue(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::isfinite(NumValue("1E999")));
}

TEST(RoundCents, ExactRule) {
  const ValueCase cases[] = {
      {"", 0},          {"1.2349", 1.24},  {"1.2348", 1.23},  {"2.005", 2.01},
      {"0.0049", 0.01}, {"9.995", 10},     {"1.23489", 1.23}, {"-1", -1},
      {"-1.236", -1.24}, {"-1.235", -1.23}, {"10.6549", 10.66}, {"0.6549", 0.66},  // 0.49 of a cent rounds up
  };
  for (const auto& c : cases) EXPECT_EQ(RoundCents(std::string_view(c.text)), NumText(c.value)) << c.text;
  // Every value with 0.49 of a cent over a whole cent rounds up, and every whole cent stays,
  // however the binary sums fall.
  int wrong = 0;
  for (int k = 1; k <= 200000; ++k) {
    if (RoundCentsValue((k - 1) / 100.0 + 0.0049) != NumValue(NumText(k / 100.0))) ++wrong;
    if (RoundCentsValue(k / 100.0) != k / 100.0) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // The constant added is 0.0051 held in single precision (0.005100000184...), a hair more than
  // 0.0051: a value 1.5e-10 short of 0.49 of a cent still rounds up, one 2e-10 short does not.
  // With the exact 0.0051 both would stay at 0.
  EXPECT_EQ(RoundCentsValue(0.00489999985), 0.01);
  EXPECT_EQ(RoundCentsValue(0.0048999998), 0.0);
}

struct UsingCase {
  const char* tmpl;
  double value;
  const char* out;
};

TEST(Using, Templates) {
  const UsingCase cases[] = {
      {"###,###.##", 1234.5, "  1,234.50"},
      {"###,###.##", 0, "      0.00"},
      {"###,###.##", -1234.5, " -1,234.50"},
      {"###,###.##", 999999.99, "999,999.99"},
      {"  ###,###.##", 10.66, "       10.66"},
      {"######.##", 123456.789, "123456.79"},
      {"#####.###", 2.5, "    2.500"},
      {"$###,###.##", 7.25, "$      7.25"},
      {"### ", 42, " 42 "},
      {"#####", 12.5, "   13"},          // rounded half away from zero
      {"#####", -12.5, "  -13"},
      {"###.##", 2.675, "  2.68"},       // decimal rounding, not the binary value's 2.67
      {"###.##", 9.995, " 10.00"},       // the digits shown, not 9.99499999999999922
      {"#.####", 1.0 / 3, "0.3333"},
      {"##.##", 1e-300, " 0.00"},
      {"###.##", 0.1 + 0.2, "  0.30"},
      {"###.##", 0.5, "  0.50"},
      {"###.##", -0.001, "  0.00"},      // no minus on a value that shows as zero
      {"AMOUNT DUE: ###,###.##", 7.25, "AMOUNT DUE:       7.25"},
      {".##", 0.5, ".50"},
      // Too wide: widened with "%" and never cut into a number that looks right.
      {"###.##", 12345.6, "%12345.60"},
      {"###,###.##", 1234567, "%1,234,567.00"},
      {"###", -100, "%-100"},
  };
  for (const auto& c : cases) EXPECT_EQ(Using(c.tmpl, c.value), c.out) << c.tmpl << " " << c.value;
}

// A label or blanks written beside a named template give the bytes a template holding them gave,
// a widened figure too (the printouts moved their labels out of their templates).
TEST(Using, TextBesideATemplateIsTheTemplateWithTheText) {
  const struct {
    const char* before;
    const char* after;
    double value;
  } cases[] = {
      {"AMOUNT DUE: ", "", 7.25},
      {"PAYMENT:    ", "    ", -12.5},
      {"    AMOUNT REMAINING:", "", 1234567.891},  // widened with "%"
      {"$", "", 0},
      {" ", "  ", -0.001},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.before + Using(kMoneyTemplate, c.value) + c.after,
              Using(std::string(c.before) + std::string(kMoneyTemplate) + c.after, c.value))
        << c.before << c.value;
  // A whole number in so many positions is the template of that many "#".
  EXPECT_EQ(WholeText(42, 3), " 42");
  EXPECT_EQ(WholeText(12.5, 5), "   13");
  EXPECT_EQ(WholeText(1234567, 6), "%1234567");
}

// One rule of what fits a field, so a value is refused where it is typed instead of being cut
// when it is stored.
TEST(NumberFields, WhatFitsAField) {
  struct Case {
    double value;
    size_t width;
    bool fits;
  };
  const Case cases[] = {
      {999999999, 10, true},     // " 999999999"
      {9999999999, 10, false},   // " 9999999999" would be cut to " 999999999"
      {-99999999, 10, true},     // "-99999999"
      {-9999999989, 10, false},  // the quantity on hand of ten after a sale of 9999999999
      {999999.99, 10, true},
      {1234567.89, 10, false},   // 11 characters: the cents would be cut off
      {1234567.891, 10, false},  // stored rounded: still 11 characters
      {123456.784, 10, true},    // stored rounded to " 123456.78"
      {9999999999999.99, kTextLineWidth, true},
      {10000000000000.99, kTextLineWidth, false},  // cents rounding gives 10000000000001
      {99999999999999.99, kTextLineWidth, false},
      {1e16, kTextLineWidth, false},                // " 1D+16" is short, but not the value
      {1e300, 400, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FitsField(c.value, c.width), c.fits) << c.value;
  EXPECT_TRUE(FitsTemplate(kMoneyTemplate, 999999.99));
  EXPECT_FALSE(FitsTemplate(kMoneyTemplate, 999999.995));  // shows as 1,000,000.00
  EXPECT_TRUE(FitsTemplate(kMoneyTemplate, -99999.99));
  EXPECT_FALSE(FitsTemplate(kMoneyTemplate, -100000));     // the sign takes a position
}

TEST(NumberFields, WholeNumberReadsOnlyAPlainNumber) {
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"150", 150.0}, {" 150.00 ", 150.0}, {"-.5", -0.5}, {"+2", 2.0},
      {"1,250.00", std::nullopt},  // a comma is no part of a number
      {"$150.00", std::nullopt}, {"12a", std::nullopt}, {"1.2.3", std::nullopt},
      {"1E3", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {".", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(WholeNumber(text), value) << text;
}

}  // namespace
}  // namespace vrn
