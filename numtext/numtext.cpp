// Number text forms, reading numbers back, cents rounding and number templates.
#include "numtext/numtext.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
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

// Decimal rounding of |value| to `dec` places, half away from zero, on the digits its number
// text shows (the fewest that read back, at most 16), so 2.675 is 2.68 and 9.995 is 10.00, as a
// person reading the number expects. The digits land in `out` without leading zeros before the
// point; returns their count and sets `point` to the number of them before the decimal point.
// Long listings write a dozen numbers a record through templates, so this works in a fixed
// buffer without building strings.
int DecimalRound(double value, int dec, char* out, int& point) {
  char buf[40];
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  if (std::find(buf, r.ptr, 'e') - buf > 16)  // 16 digits or more: the 16 NumText shows
    r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 15);
  // buf is "d.ddddddddddddddde[+-]XX"
  const char* e = std::find(buf, r.ptr, 'e');
  int exp10 = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp10);
  char sig[17];  // the significant digits, at most 16
  int n = 0;
  for (const char* c = buf; c < e; ++c)
    if (*c != '.') sig[n++] = *c;
  // value = 0.sig * 10^(exp10 + 1): digit k of sig stands at decimal position exp10 - k.
  point = exp10 + 1;
  int lead = point < 0 ? -point : 0;  // zeros between the point and the first digit
  if (point < 0) point = 0;
  const int want = point + dec;  // digits kept
  int len = 0;
  for (int k = 0; k < want; ++k) {
    int at = k - lead;  // index into sig
    out[len++] = at >= 0 && at < n ? sig[at] : '0';
  }
  int next = want - lead;
  bool up = next >= 0 && next < n && sig[next] >= '5';
  if (up) {
    int i = len - 1;
    while (i >= 0 && out[i] == '9') out[i--] = '0';
    if (i >= 0) {
      ++out[i];
    } else {
      std::memmove(out + 1, out, size_t(len));
      out[0] = '1';
      ++len;
      ++point;
    }
  }
  // Drop zeros before the point.
  int skip = 0;
  while (skip < point && out[skip] == '0') ++skip;
  if (skip) {
    std::memmove(out, out + skip, size_t(len - skip));
    len -= skip;
    point -= skip;
  }
  return len;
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
  if (!std::isfinite(value)) value = 0;
  char digits[400];  // a double has at most 309 integer digits
  int point = 0;
  const int len = DecimalRound(value, std::min(dec, 60), digits, point);
  bool any_nonzero = false;
  for (int i = 0; i < len; ++i) any_nonzero = any_nonzero || digits[i] != '0';
  const bool negative = value < 0 && any_nonzero;

  // The integer part as it will stand: sign, digits with their commas, or a lone 0 below 1.
  char body[600];
  int blen = 0;
  if (negative) body[blen++] = '-';
  for (int i = 0; i < point; ++i) {
    if (commas && i > 0 && (point - i) % 3 == 0) body[blen++] = ',';
    body[blen++] = digits[i];
  }
  // A value below 1 shows its leading zero when there is room for it.
  if (point == 0 && blen + 1 <= int_positions) body[blen++] = '0';

  std::string out(tmpl.substr(0, start));  // short results stay in the string's own buffer
  if (blen > int_positions) {
    out += '%';  // too wide: widened, never cut
  } else {
    out.append(size_t(int_positions - blen), ' ');
  }
  out.append(body, size_t(blen));
  if (seen_point) {
    out += '.';
    out.append(digits + point, size_t(len - point));
    if (dec > 60) out.append(size_t(dec - 60), '0');
  }
  out.append(tmpl.substr(end));
  return out;
}

std::string WholeText(double value, int digits) { return Using(std::string(size_t(digits), '#'), value); }

std::optional<std::string> FieldStored(double value, size_t width) {
  // Cents rounding passes a value through 16 digits of text, so from 13 digits before the point
  // on a cent is no longer kept exactly (10000000000000.99 rounds to 10000000000001).
  if (!std::isfinite(value) || std::fabs(value) >= 1e13) return std::nullopt;
  std::string stored = RoundCents(value);
  if (stored.size() > width || stored.find_first_of("DE") != std::string::npos) return std::nullopt;
  return stored;
}

bool FitsField(double value, size_t width) { return FieldStored(value, width).has_value(); }

bool FitsTemplate(std::string_view tmpl, double value) {
  return std::isfinite(value) && Using(tmpl, value).size() == tmpl.size();
}

std::optional<double> WholeNumber(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  const std::string_view t = text.substr(a, b - a);
  size_t i = 0;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  size_t digits = 0, points = 0;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9') {
      ++digits;
    } else if (t[i] != '.' || ++points > 1) {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  return std::strtod(std::string(t).c_str(), nullptr);
}

}  // namespace vrn
