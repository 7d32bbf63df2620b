// Number text: how every money value, quantity and count of the system is written, read back,
// rounded to cents and laid into fixed-width fields by templates. This is the one place that
// formats numbers; screens, printouts and record fields all go through it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vrn {

// The short decimal text of a number: a leading blank for zero and positive values, a minus sign
// for negative ones, no zero before the point of a value below 1, no trailing zeros and no point
// for whole numbers (0.5 -> " .5", 12 -> " 12", -0.25 -> "-.25"). At most 16 significant digits
// (7 for NumTextSingle); values beyond that range are written with an exponent ("D+17" for
// double precision, "E+07" for single precision), which reads back with NumValue.
std::string NumText(double value);
std::string NumTextSingle(float value);

// A number as a line on its own shows it: NumText followed by one blank (" 12 ", "-3 ").
std::string NumberForm(double value);
std::string NumberFormSingle(float value);

// Reads a number back: leading blanks skipped, then the longest valid decimal number at the front
// (sign, digits, point, digits, an exponent with E or D); nothing valid reads as 0. Texts such as
// "INF", "NAN" or "0X10" read as 0 or as their leading digits, never as infinity, NaN or
// hexadecimal; an exponent too large for a number is not taken.
double NumValue(std::string_view text);

// Money rounding: adds 0.0051 (in single precision, exactly 0.005100000184029341), passes the sum
// through 16-digit text, multiplies by 100, takes the whole number at or below, divides by 100.
// A remainder of 0.49 of a cent rounds up; negative values are cut down to the cent below after
// the addition (-1.235 -> -1.23, -1.236 -> -1.24).
std::string RoundCents(std::string_view text);
std::string RoundCents(double value);
double RoundCentsValue(double value);

// Writes a value through a number template such as "###,###.##", "$###,###.##", "#####.###",
// "### " or "AMOUNT DUE: ###,###.##". Each "#" is a digit position; one "." places the decimal
// point and the value is rounded to the "#" after it, half away from zero, on the decimal digits
// its number text shows (9.995 prints as 10.00, 2.675 as 2.68); a "," among the positions before the point groups the integer digits in threes and counts
// as a position; the number is right-aligned with a minus sign before its first digit; every
// other character is written unchanged. A value too wide for its positions is never cut: the
// field is written as "%" followed by the whole number, so the output is wider than the template
// and no wrong number can look right.
std::string Using(std::string_view tmpl, double value);

// Whether a value fits a number field of `width` characters as it is stored there: rounded to
// cents, its number text holds no exponent and is no longer than the field, and the cents are
// kept exactly (below 10000000000000). Nothing stored is
// ever cut, so a value that does not fit is refused where it is typed (" 999999999" and
// "-99999999" fit a 10-character field; " 9999999999" and " 1234567.89" do not).
bool FitsField(double value, size_t width);
// The text a number field of `width` characters stores for the value (RoundCents), or none when
// it does not fit as FitsField says.
std::optional<std::string> FieldStored(double value, size_t width);
// The field of a record file's number ("VRN.DAT", "VRN.CLI", the ledger link, layaway entries).
constexpr size_t kNumberFieldWidth = 10;
// The field of a money line of a text file ("VRN.CMP"): 15 digits and the point after the sign,
// the most cents rounding keeps to the cent.
constexpr size_t kTextLineWidth = 17;
// The number templates of the programs, one name each. What stands beside a figure on a line (a
// label, blanks, "$") is written beside the template's text, never copied into a template.
// The money template: every money figure of the screens, tickets, reports, lists and layaway
// printouts, and the ticket's quantities.
inline constexpr std::string_view kMoneyTemplate = "###,###.##";
// The money template of the 12-character columns of the wide reports (two blanks, then money).
inline constexpr std::string_view kWideMoneyTemplate = "  ###,###.##";
// Money without thousands groups: the amount of a layaway as registered and as a payment shows it.
inline constexpr std::string_view kPlainMoneyTemplate = "#######.##";
// A unit price or a quantity on hand in nine characters.
inline constexpr std::string_view kShortMoneyTemplate = "######.##";
// A unit price to the thousandth.
inline constexpr std::string_view kThousandthsTemplate = "#####.###";
// A quantity on hand in the stock search list.
inline constexpr std::string_view kQuantityTemplate = "#####.##";
// A whole number (a count, a client or salesman number) right-aligned in `digits` positions: the
// template of that many "#".
std::string WholeText(double value, int digits);
// Whether a value is written through a number template without widening it ("%").
bool FitsTemplate(std::string_view tmpl, double value);

// The value of a text that is one plain decimal number as a whole, blanks around it aside: an
// optional sign, digits with at most one point ("12", "-.5", " 150.00 "). Anything else, such as
// "1,250.00", "$150.00", "1E3" or an empty text, has no value.
std::optional<double> WholeNumber(std::string_view text);

}  // namespace vrn
