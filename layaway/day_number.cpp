// Day numbers of date texts, for the payments-due report: 1 January 1984 is day 1.
#include <cctype>
#include <cmath>
#include <cstdint>

#include "layaway/layaway.h"
#include "numtext/numtext.h"

namespace vrn::layaway {

namespace {

// Days of the year before month m, plus d: the month lengths are added for every month below m
// up to eleven of them, so month 13 counts all eleven (334 days) and a day of 45 adds 45.
float DayOfYear(float m, float d) {
  static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
  float a = 0;
  for (int i = 0; i < 11; ++i)
    if (m > float(i + 1)) a += float(kLengths[i]);
  return a + d;
}

std::string_view Part(std::string_view text, size_t from, size_t len) {
  if (from >= text.size()) return {};
  return text.substr(from, len);
}

// The year when the text ends in exactly four digits, else -1.
int64_t FourDigitYear(std::string_view text) {
  size_t n = text.size();
  if (n < 4) return -1;
  for (size_t i = n - 4; i < n; ++i)
    if (!std::isdigit((unsigned char)text[i])) return -1;
  if (n > 4 && std::isdigit((unsigned char)text[n - 5])) return -1;
  return (text[n - 4] - '0') * 1000 + (text[n - 3] - '0') * 100 + (text[n - 2] - '0') * 10 +
         (text[n - 1] - '0');
}

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Leap years from year 1 to year y.
int64_t LeapYearsTo(int64_t y) { return y / 4 - y / 100 + y / 400; }

}  // namespace

float DayNumber(std::string_view date) {
  const float m = float(NumValue(Part(date, 0, 2)));
  const float d = float(NumValue(Part(date, 3, 2)));
  const int64_t year = FourDigitYear(date);
  if (year >= 2000) {
    // From 2000 on the century counts: the days of every year since 1984, then the day of the
    // year with the true leap day.
    int64_t before = 365 * (year - 1984) + LeapYearsTo(year - 1) - LeapYearsTo(1983);
    float a = DayOfYear(m, d);
    if (IsLeapYear(year) && m > 2) a += 1;
    return float(before) + a;
  }
  // The two-digit reading: only the last two characters of the text give the year.
  const float y = float(NumValue(date.size() >= 2 ? date.substr(date.size() - 2) : date));
  float a = DayOfYear(m, d);
  const float q = std::nearbyint(y - 84);
  if (std::fmod(q, 4.0f) == 0 && m > 2) a += 1;
  return (y - 84) * 365 + std::floor(y * 0.25f - 20.25f) + a;
}

}  // namespace vrn::layaway
