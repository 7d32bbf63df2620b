// Number text forms, reading numbers back, cents rounding and number templates.
#include "toolkit/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vrn {

namespace {

// value rounded to `digits` significant digits: the digit string without trailing zeros and
// the decimal exponent of its first digit.
void Significant(double value, int digits, std::string& mant, int& exp10) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
  // buf is "d.ddddde+XX"
  std::string s(buf);
  size_t e = s.find('e');
  mant.clear();
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') mant += s[i];
  exp10 = std::atoi(s.c_str() + e + 1);
  while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
}

std::string Format(double value, int digits, char exp_letter) {
  if (value == 0 || !std::isfinite(value)) return " 0";
  std::string mant;
  int e;
  // A double holds a little under 16 decimal digits, so writing every value with 16 can show
  // its binary tail (9.8 as 9.800000000000001). The fewest digits that read back as the same
  // value are used instead; a value that needs more than 16 keeps 16 (0.1 + 0.2 as .3).
  int used = digits;
  if (exp_letter == 'D') {
    for (int d = 1; d < digits; ++d) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(value));
      if (std::strtod(buf, nullptr) == std::fabs(value)) {
        used = d;
        break;
      }
    }
  }
  Significant(value, used, mant, e);
  std::string out(1, value < 0 ? '-' : ' ');
  int n = int(mant.size());
  if (e >= digits || e < -digits - 1) {
    out += mant[0];
    if (n > 1) out += "." + mant.substr(1);
    char eb[16];
    std::snprintf(eb, sizeof eb, "%c%c%02d", exp_letter, e < 0 ? '-' : '+', std::abs(e));
    out += eb;
  } else if (e < 0) {
    out += '.';
    out.append(size_t(-e - 1), '0');
    out += mant;
  } else {
    if (n <= e + 1) {
      out += mant;
      out.append(size_t(e + 1 - n), '0');
    } else {
      out += mant.substr(0, size_t(e + 1));
      out += '.';
      out += mant.substr(size_t(e + 1));
    }
  }
  return out;
}

}  // namespace

std::string NumText(double value) { return Format(value, 16, 'D'); }
std::string NumTextSingle(float value) { return Format(double(value), 7, 'E'); }
std::string NumberForm(double value) { return NumText(value) + " "; }
std::string NumberFormSingle(float value) { return NumTextSingle(value) + " "; }

namespace {
// The general reading, exponents and values out of range included.
double NumValueGeneral(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string num;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) num += text[i++];
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') num += text[i++], ++digits;
  if (i < text.size() && text[i] == '.') {
    num += text[i++];
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') num += text[i++], ++digits;
  }
  if (digits == 0) return 0;
  double mantissa = std::strtod(num.c_str(), nullptr);
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    size_t j = i + 1;
    std::string ex = "e";
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ex += text[j++];
    size_t ed = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9' && ed < 6) ex += text[j++], ++ed;
    if (ed > 0) {
      double v = std::strtod((num + ex).c_str(), nullptr);
      if (std::isfinite(v)) return v;
    }
  }
  return mantissa;
}
}  // namespace

double NumValue(std::string_view text) {
  // The common case, a plain decimal number, is read in place (the same value as the general
  // reading, without building a copy of the text); everything else goes the general way.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t start = i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  const size_t body = i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  const bool exponent =
      i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd');
  if (!exponent) {
    double v = 0;
    std::from_chars_result r =
        std::from_chars(text.data() + body, text.data() + i, v, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == text.data() + i) return negative ? -v : v;
  }
  return NumValueGeneral(text.substr(start));
}

double RoundCentsValue(double value) {
  const double kAdd = double(0.0051f);  // 0.005100000184029341
  double sum = value + kAdd;
  // The sum passes through text of 16 significant digits (not the shortest text that reads
  // back): a sum a hair below a cent boundary, such as 2.0099999999999998, is snapped to 2.01
  // here and so does not lose its cent when cut.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15e", sum);
  double through_text = std::strtod(buf, nullptr);
  return std::floor(through_text * 100) / 100;
}

std::string RoundCents(double value) { return NumText(RoundCentsValue(value)); }
std::string RoundCents(std::string_view text) { return RoundCents(NumValue(text)); }

namespace {

// Decimal rounding of |value| to `dec` places, half away from zero, on the value's 15-digit
// decimal text (so 2.675 is 2.68, as a person reading it expects). Returns integer digits and
// fraction digits.
void DecimalRound(double value, int dec, std::string& int_part, std::string& frac_part) {
  // The same text as printf's "%.15e" (both are correctly rounded), at a fraction of its cost:
  // long listings write a dozen numbers a record through templates.
  char buf[512];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 15);
  std::string s(buf, r.ptr);
  size_t e = s.find('e');
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  int exp10 = std::atoi(s.c_str() + e + 1);
  // digits d0 d1 ... with value = 0.d0d1... * 10^(exp10 + 1)
  int point = exp10 + 1;  // digits before the point
  if (point < 0) {
    digits.insert(0, size_t(-point), '0');
    point = 0;
  }
  if (int(digits.size()) < point + dec + 1) digits.append(size_t(point + dec + 1 - int(digits.size())), '0');
  bool up = digits[size_t(point + dec)] >= '5';
  digits.resize(size_t(point + dec));
  if (up) {
    int i = int(digits.size()) - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++digits[size_t(i)];
    } else {
      digits.insert(0, "1");
      ++point;
    }
  }
  int_part = digits.substr(0, size_t(point));
  frac_part = digits.substr(size_t(point));
  size_t nz = int_part.find_first_not_of('0');
  int_part = nz == std::string::npos ? "" : int_part.substr(nz);
}

}  // namespace

std::string Using(std::string_view tmpl, double value) {
  // Find the field: from the first "#" (or a "." followed by "#"), a run of "#", "," and one ".".
  size_t start = std::string_view::npos;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] == '#' || (tmpl[i] == '.' && i + 1 < tmpl.size() && tmpl[i + 1] == '#')) {
      start = i;
      break;
    }
  }
  if (start == std::string_view::npos) return std::string(tmpl);
  size_t end = start;
  bool seen_point = false;
  int int_positions = 0, dec = 0;
  bool commas = false;
  while (end < tmpl.size()) {
    char c = tmpl[end];
    if (c == '#') {
      (seen_point ? dec : int_positions) += 1;
    } else if (c == ',' && !seen_point) {
      commas = true;
      ++int_positions;
    } else if (c == '.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
    ++end;
  }
  std::string int_digits, frac;
  DecimalRound(value, dec, int_digits, frac);
  bool negative = value < 0 && (int_digits.find_first_not_of('0') != std::string::npos ||
                                frac.find_first_not_of('0') != std::string::npos);
  std::string grouped;
  for (size_t i = 0; i < int_digits.size(); ++i) {
    if (commas && i > 0 && (int_digits.size() - i) % 3 == 0) grouped += ',';
    grouped += int_digits[i];
  }
  std::string body = (negative ? "-" : "") + grouped;
  // A value below 1 shows its leading zero when there is room for it.
  if (grouped.empty() && int(body.size()) + 1 <= int_positions) body += '0';
  std::string field;
  if (int(body.size()) > int_positions) {
    field = "%" + body;  // too wide: widened, never cut
  } else {
    field = std::string(size_t(int_positions) - body.size(), ' ') + body;
  }
  if (seen_point) field += "." + frac;
  return std::string(tmpl.substr(0, start)) + field + std::string(tmpl.substr(end));
}

}  // namespace vrn
