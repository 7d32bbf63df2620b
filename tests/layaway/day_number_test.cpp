// Day numbers of date texts for the payments-due report: the two-digit reading for 1901 to 1999
// and for two-digit years, the count on from 2000 for four-digit years.
#include <gtest/gtest.h>

#include "layaway/layaway.h"

namespace vrn::layaway {
namespace {

struct DayCase {
  const char* date;
  float day;
  const char* fault;
};
const DayCase kDays[] = {
    {"01-01-1984", 1, "the first day"},
    {"02-29-1988", 1521, "a leap day itself adds nothing extra"},
    {"03-01-1988", 1522, "the day after a leap day"},
    {"12-31-1993", 3653, "the end of a year"},
    {"01-01-1994", 3654, "the start of the next"},
    {"12-31-1999", 5844, "the last day of the two-digit reading"},
    {"01-01-1901", -30314, "the first day of the two-digit reading"},
    {"01-15-1901", -30300, "a date of 1901"},
    {"13-01-1990", 2527, "month 13 counts all eleven month lengths"},
    {"01-45-1990", 2237, "day 45 adds 45"},
    {"", -30681, "an empty text"},
    {"06-30-94", 3834, "a two-digit year"},
    {"01-15-01", -30300, "a two-digit year after 99 is still of the 1900s"},
    {"01-01-00", -30680, "year 00 has a 29 February"},
    // From 2000 on with four digits the century counts.
    {"01-01-2000", 5845, "the day after 12-31-1999"},
    {"02-29-2000", 5904, "2000 is a leap year"},
    {"03-01-2000", 5905, "after the leap day of 2000"},
    {"12-31-2000", 6210, "a leap year has 366 days"},
    {"01-01-2001", 6211, "the next year goes on"},
    {"01-15-2001", 6225, "later than every date of the 1900s"},
    {"02-28-2100", 42428, "2100 is not a leap year"},
    {"03-01-2100", 42429, "so 1 March follows 28 February"},
};

TEST(DayNumber, Table) {
  for (const DayCase& c : kDays) EXPECT_EQ(DayNumber(c.date), c.day) << c.date << ": " << c.fault;
}

TEST(DayNumber, ConsecutiveDaysAcrossTheCentury) {
  // Every day of 1999 to 2001 is one more than the day before.
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  float previous = DayNumber("12-31-1998");
  for (int year = 1999; year <= 2001; ++year)
    for (int m = 1; m <= 12; ++m) {
      int days = lengths[m - 1] + (m == 2 && year == 2000 ? 1 : 0);
      for (int d = 1; d <= days; ++d) {
        char text[40];
        std::snprintf(text, sizeof text, "%02d-%02d-%04d", m, d, year);
        float day = DayNumber(text);
        ASSERT_EQ(day, previous + 1) << text;
        previous = day;
      }
    }
}

}  // namespace
}  // namespace vrn::layaway
