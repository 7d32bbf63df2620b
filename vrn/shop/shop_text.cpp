// UTF-8 to code page 437 and back, strict numbers, trimming and upper case.
#include "vrn/shop/shop_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/failure.h"
#include "platform/journal.h"
#include "platform/screen.h"
#include "numtext/numtext.h"

namespace vrn::shop {

namespace {

// The code page 437 byte of each Unicode character that has one (bytes 128 to 255; the bytes
// below 128 are plain ASCII here, since the control range is refused anyway).
const std::map<char32_t, uint8_t>& ReverseTable() {
  static const std::map<char32_t, uint8_t> table = [] {
    std::map<char32_t, uint8_t> t;
    // Filled once, on first use; emplace keeps the lowest byte if two were to give the same
    // character.
    for (int b = 128; b < 256; ++b) t.emplace(Cp437ToUnicode(uint8_t(b)), uint8_t(b));
    return t;
  }();
  return table;
}

// The capital of a small letter of code page 437's repertoire: Latin-1 and Greek small letters
// lie 0x20 above their capitals (the final sigma and the division sign aside); 0 for any other.
char32_t CapitalOf(char32_t cp) {
  // The range ends at U+00FE because U+00FF has no capital 0x20 below it: U+00DF is the sharp s, a
  // small letter itself.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp >= 0x3B1 && cp <= 0x3C9 && cp != 0x3C2) return cp - 0x20;
  return 0;
}

std::string CodePoint(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
  return buf;
}

}  // namespace

// Decodes one character at a time and stops at the first fault. By then out holds the part
// converted so far, so it may be used only when the returned message is empty.
std::string ToCp437(std::string_view in, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      if (c < 32 || c == 127) return "holds a control character (a line break or tab)";
      out += char(c);
      ++i;
      continue;
    }
    // The lead byte tells how many bytes follow; 0x80 to 0xBF can only follow a lead byte, so here
    // they give -1.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // The test for a negative count comes first, before extra is converted to an unsigned size.
    // The last one keeps the loop below inside the text when a character is cut off at its end.
    if (extra < 0 || c > 0xF4 || i + size_t(extra) >= in.size()) return "is not UTF-8 text";
    char32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return "is not UTF-8 text";
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest value each length may carry, indexed by extra. It refuses overlong forms: C1 81
    // decodes to 0x41, below 0x80, and would otherwise pass as a second spelling of "A".
    const char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return "is not UTF-8 text";
    // For example C3 A9 gives 3 << 6 | 0x29 = U+00E9, which is byte 0x82 in code page 437, and i
    // moves on by 2.
    auto it = ReverseTable().find(cp);
    if (it == ReverseTable().end())
      return "holds a character (" + CodePoint(cp) + ") that the shop's screens and printer cannot show";
    out += char(it->second);
    i += size_t(extra) + 1;
  }
  return "";
}

std::string FromCp437(std::string_view cp437) { return Cp437ToUtf8(cp437); }

std::string LettersToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  size_t at = 0;
  // Each turn takes the longest run of bytes on one side of 127. The first byte always matches its
  // own side, so a run is never empty and the loop ends.
  while (at < cp437.size()) {
    size_t end = at;
    const bool high = static_cast<unsigned char>(cp437[at]) > 127;
    while (end < cp437.size() && (static_cast<unsigned char>(cp437[end]) > 127) == high) ++end;
    if (high) {
      out += Cp437ToUtf8(cp437.substr(at, end - at));
    } else {
      out.append(cp437.substr(at, end - at));
    }
    at = end;
  }
  return out;
}

std::optional<double> StrictNumber(std::string_view text) { return WholeNumber(text); }

std::string NumberFieldFault(double value, size_t width) {
  if (FitsField(value, width)) return "";
  std::string e = "is too large for its " + std::to_string(width) + "-character field";
  // Below 1E13 the cents text is what would have been stored; beyond, rounding loses the number.
  if (std::isfinite(value) && std::fabs(value) < 1e13) e += " (stored as \"" + RoundCents(value) + "\")";
  return e;
}

std::string CommandFailure(const std::string& command, const Failure& f, bool changes_pending) {
  // A step an earlier program left that cannot be finished yet: its own line says what to do.
  if (const auto* stuck = dynamic_cast<const JournalStuck*>(&f))
    return "VRN " + command + ": " + stuck->words + "; this command changed nothing";
  FailureText t = DescribeFailure(f);
  return "VRN " + command + ": " + t.what + ": " + t.todo +
         (changes_pending ? "; the changes are kept in " + std::string(kJournalFile) +
                                " and are finished by the next VRN command or program run here"
                          : " and run the command again; nothing was changed");
}

std::string Trim(std::string_view text) {
  // Only the space character counts as a blank, so tabs stay. In a text of blanks a runs up to b,
  // and the result is empty.
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  return std::string(text.substr(a, b - a));
}

std::string UpperCp437(std::string_view cp437) {
  static const std::array<uint8_t, 256> capital = [] {
    std::array<uint8_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[size_t(b)] = uint8_t(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
    for (int b = 128; b < 256; ++b) {
      // Goes by way of Unicode: byte 0x84 is U+00E4, its capital U+00C4 is byte 0x8E. A character
      // without a capital gives 0, which the table does not hold, so the byte keeps the value set
      // above.
      auto it = ReverseTable().find(CapitalOf(Cp437ToUnicode(uint8_t(b))));
      if (it != ReverseTable().end()) t[size_t(b)] = it->second;
    }
    return t;
  }();
  std::string out(cp437);
  for (char& c : out) c = char(capital[static_cast<unsigned char>(c)]);
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool OptionLine::Has(std::string_view name) const {
  for (const auto& o : options)
    if (o.first == name) return true;
  return false;
}

// Gives the first value of a repeated option; the later ones are found only in options. A flag
// gives "" as well, so Has must be asked to tell it from an option not given.
std::string OptionLine::Value(std::string_view name) const {
  for (const auto& o : options)
    if (o.first == name) return o.second;
  return "";
}

// Goes through the words once and returns at the first fault, leaving in line what was read until
// then. The line is not cleared at the start, so options already in it count as given.
std::string ReadOptions(const std::vector<std::string>& args, size_t first, const OptionRules& rules,
                        OptionLine& line,
                        const std::function<std::string(const std::string& name, const std::string& value)>& take) {
  using Refusal = OptionRules::Refusal;
  auto quoted = [](const std::string& word) { return "\"" + word + "\""; };
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& word = args[i];
    // A word with two dashes is always taken as an option here, even where dash_arguments lets
    // "-5" through as an argument.
    if (word.rfind("--", 0) != 0) {
      const bool plain = !word.empty() && word[0] != '-';
      if ((plain || rules.dash_arguments) && line.arguments.size() < rules.max_arguments) {
        line.arguments.push_back(word);
        continue;
      }
      if (rules.refusal == Refusal::kQuotedEither) return "unknown option or extra argument " + quoted(word);
      return "unexpected argument " + quoted(word);
    }
    std::string name = word.substr(2), value;
    // Only the first "=" splits the word: "--a=b=c" gives the value "b=c". "--a=" has a value, the
    // empty one, and so does not take the next word.
    const size_t eq = name.find('=');
    const bool has_value = eq != std::string::npos;
    if (has_value) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    const OptionRule* rule = nullptr;
    for (const auto& r : rules.options)
      if (r.name == name) rule = &r;
    // A value given to a flag is refused as its own fault only where the options are listed.
    if (rule && !rule->takes_value && has_value && rules.refusal != Refusal::kListed) rule = nullptr;
    if (!rule) {
      if (rules.refusal == Refusal::kQuoted) return "unknown option " + quoted(word);
      if (rules.refusal == Refusal::kQuotedEither) return "unknown option or extra argument " + quoted(word);
      std::vector<std::string> names;
      for (const auto& r : rules.options) names.push_back(r.name);
      std::sort(names.begin(), names.end());
      std::string known;
      for (const auto& n : names) known += (known.empty() ? "--" : ", --") + n;
      return "unknown option --" + name + (known.empty() ? "" : " (options: " + known + ")");
    }
    // Must be asked before the option is added below, or each one would find itself.
    if (!rule->repeatable && line.Has(name)) return "--" + name + " is given twice";
    if (rule->takes_value) {
      if (!has_value) {
        if (i + 1 >= args.size()) return "--" + name + " needs a value";
        // The next word is taken whatever it looks like, so "--a --b" gives a the value "--b";
        // moving i on keeps that word from being read again as an option.
        value = args[++i];
      }
    } else if (has_value) {
      return "--" + name + " takes no value";
    }
    line.options.emplace_back(name, value);
    if (take) {
      std::string e = take(name, value);
      if (!e.empty()) return e;
    }
  }
  return "";
}

int64_t DayOf(const std::string& date) {
  // A text too short to be a date gives 0, the same number as 01-01-1970.
  if (date.size() < 10) return 0;
  const int64_t m = std::atoi(date.substr(0, 2).c_str()), d = std::atoi(date.substr(3, 2).c_str());
  int64_t y = std::atoi(date.substr(6, 4).c_str());
  // Days from the civil calendar: the year counted from March, so February ends it.
  y -= m <= 2 ? 1 : 0;
  // Eras are 400 years of 146097 days each. Taking 399 off a negative year makes the division
  // round down instead of towards zero, so yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months count from March as 0, and (153 * month + 2) / 5 is the number of days before that
  // month: 0 for March, 31 for April, 306 for January.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 01-01-1970 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

int64_t SecondsOf(const std::string& date, const std::string& time) {
  int64_t s = DayOf(date) * 86400;
  // A time too short to read counts as midnight. 01-02-1970 with 01:00:05 gives 86400 + 3600 + 5 =
  // 90005.
  if (time.size() >= 8)
    s += std::atoi(time.substr(0, 2).c_str()) * 3600 + std::atoi(time.substr(3, 2).c_str()) * 60 +
         std::atoi(time.substr(6, 2).c_str());
  return s;
}

}  // namespace vrn::shop
