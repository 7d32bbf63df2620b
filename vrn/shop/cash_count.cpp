// The cash count's arithmetic in cents, its lines and the file of the float.
#include "vrn/shop/cash_count.h"

#include <cmath>

#include "numtext/numtext.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "vrninc/columns.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/file_names.h"

namespace vrn::shop {

namespace {

// The largest amount of a count: what the money template shows without widening.
constexpr double kMostCash = 999999.99;

// The lines of "VRN.CSH", each "WORD value" ended by CR LF.
constexpr const char* kFloatWord = "FLOAT ";
constexpr const char* kClosedWord = "CLOSED ";
constexpr const char* kExpectedWord = "EXPECTED ";
constexpr const char* kCountedWord = "COUNTED ";
constexpr const char* kDifferenceWord = "DIFFERENCE ";

std::string Money(int64_t cents) { return Using(kMoneyTemplate, FromCents(cents)); }
// The label starts at column 1 and the money template at column 40, so the figures line up under
// one another whatever the label.
std::string Line(const std::string& label, int64_t cents) {
  return Columns().Add(label).At(40, Money(cents)).Text();
}

}  // namespace

// Rounding, not truncation, keeps the cent: 0.29 * 100 comes out just below 29 in binary, and a
// plain cast would make it 28.
int64_t ToCents(double value) { return int64_t(std::llround(value * 100.0)); }
double FromCents(int64_t cents) { return double(cents) / 100.0; }

// The checks run in order and the first that fails gives the message; cents is written only after
// all have passed, so a refused amount leaves the caller's value as it was.
std::string ReadCashAmount(const std::string& typed, const std::string& what, int64_t& cents) {
  std::optional<double> v = WholeNumber(typed);
  if (!v) return what + " \"" + typed + "\" is not an amount of money";
  if (*v < 0) return what + " " + typed + " is below zero";
  if (*v > kMostCash) return what + " " + typed + " is more than a drawer holds";
  const size_t point = typed.find('.');
  if (point != std::string::npos) {
    // The decimals are counted in the typed text, not in the value: trailing blanks are left out,
    // so "450.25 " passes, while "450.250" is refused although it is the same amount.
    const std::string decimals = typed.substr(point + 1);
    if (decimals.find_first_not_of(' ') != std::string::npos &&
        decimals.substr(0, decimals.find_last_not_of(' ') + 1).size() > 2)
      return what + " " + typed + " has more than two decimals";
  }
  cents = ToCents(*v);
  return "";
}

// A missing file is no error: it leaves a float of 0 and no closing time, as before the first
// count.
std::string ReadKeptCash(KeptCash& kept) {
  kept = {};
  if (!PathExists(kCashCountFile)) return "";
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(kCashCountFile);
  } catch (const Failure& f) {
    return std::string(kCashCountFile) + " cannot be read (" + f.what() + ")";
  }
  bool has_float = false;
  for (const std::string& line : lines) {
    if (line.rfind(kFloatWord, 0) == 0) {
      std::optional<double> v = WholeNumber(line.substr(std::string(kFloatWord).size()));
      // Stopping here leaves has_float unset unless an earlier line gave a float, so a bad amount
      // ends in the message below instead of counting as 0.
      if (!v || *v < 0) break;
      kept.float_left = ToCents(*v);
      // The other words that KeptCashText writes match neither branch and are skipped.
      has_float = true;
    } else if (line.rfind(kClosedWord, 0) == 0) {
      kept.closed = line.substr(std::string(kClosedWord).size());
    }
  }
  if (!has_float)
    return std::string(kCashCountFile) + " holds no float (a line FLOAT and an amount); mend it, or remove it to "
                                          "start again from a float of 0";
  return "";
}

std::string KeptCashText(const CashCount& count, Clock& clock) {
  // Trim takes off the padding, so one blank, the word's own, stands before the value.
  auto line = [](const char* word, int64_t cents) { return word + Trim(RoundCents(FromCents(cents))) + "\r\n"; };
  std::string text = line(kFloatWord, count.float_left);
  text += std::string(kClosedWord) + clock.Date() + " " + clock.Time() + "\r\n";
  text += line(kExpectedWord, count.Expected());
  text += line(kCountedWord, count.counted);
  text += line(kDifferenceWord, count.Difference());
  return text;
}

std::string OverOrShort(const CashCount& count) {
  const int64_t d = count.Difference();
  // EVEN needs a difference of exactly 0, which whole cents make a sound test.
  return d > 0 ? "OVER" : d < 0 ? "SHORT" : "EVEN";
}

std::vector<std::string> CashCountLines(const CashCount& count) {
  const int64_t d = count.Difference();
  return {"CASH COUNT:",
          Line("FLOAT FROM THE LAST CLOSE: ", count.float_kept),
          Line("CASH SALES TODAY: ", count.cash_sales),
          Line("EXPECTED IN THE DRAWER: ", count.Expected()),
          Line("COUNTED IN THE DRAWER: ", count.counted),
          Line(OverOrShort(count) + ": ", d < 0 ? -d : d),
          Line("FLOAT LEFT IN THE DRAWER: ", count.float_left)};
}

}  // namespace vrn::shop
