// The cash count of an end of day: the float kept in the drawer from the last close, the day's
// cash sales, the cash counted and the float left for the next day; what the drawer should hold
// and how far the count is over or short. The float and the last count are kept in "VRN.CSH",
// a small text file of their own written only within the close of the day (one journal step).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace vrn::shop {

// Amounts are whole cents, so the arithmetic of the count is exact.
struct CashCount {
  int64_t float_kept = 0;  // left in the drawer at the last close (0 before the first count)
  int64_t cash_sales = 0;  // the day's cash sales, CashDaily
  int64_t counted = 0;     // counted in the drawer now
  int64_t float_left = 0;  // left in the drawer for the next day
  int64_t Expected() const { return float_kept + cash_sales; }
  int64_t Difference() const { return counted - Expected(); }  // over above 0, short below
};

// A money value in whole cents (to the nearest cent) and back.
int64_t ToCents(double value);
double FromCents(int64_t cents);

// An amount of the count as typed ("450", "450.5", "450.25"): "" with cents set, or what is
// wrong with it (no plain number, below zero, more than two decimals, too large).
std::string ReadCashAmount(const std::string& typed, const std::string& what, int64_t& cents);

// What "VRN.CSH" holds: the float left at the last close and when that was ("" before any).
struct KeptCash {
  int64_t float_left = 0;
  std::string closed;  // "MM-DD-YYYY HH:MM:SS" of the last close with a count
};
// The file read: "" with kept set (all zero when there is no file), or what is wrong with it.
std::string ReadKeptCash(KeptCash& kept);
// The text "VRN.CSH" holds after a close with this count.
std::string KeptCashText(const CashCount& count, Clock& clock);

// "OVER", "SHORT" or "EVEN" for the difference.
std::string OverOrShort(const CashCount& count);
// The count as the report ends and the screen shows it: label at column 1, money at column 40.
std::vector<std::string> CashCountLines(const CashCount& count);

}  // namespace vrn::shop
