// UTF-8 to code page 437 and back, strict numbers, trimming and upper case.
#include "vrn/shop/shop_text.h"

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
    for (int b = 128; b < 256; ++b) t.emplace(Cp437ToUnicode(uint8_t(b)), uint8_t(b));
    return t;
  }();
  return table;
}

// The capital of a small letter of code page 437's repertoire: Latin-1 and Greek small letters
// lie 0x20 above their capitals (the final sigma and the division sign aside); 0 for any other.
char32_t CapitalOf(char32_t cp) {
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
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c > 0xF4 || i + size_t(extra) >= in.size()) return "is not UTF-8 text";
    char32_t cp = c & (extra == 1 ? 0x1F : extra == 2 ? 0x0F : 0x07);
    for (int k = 1; k <= extra; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) return "is not UTF-8 text";
      cp = (cp << 6) | (cc & 0x3F);
    }
    const char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return "is not UTF-8 text";
    auto it = ReverseTable().find(cp);
    if (it == ReverseTable().end())
      return "holds a character (" + CodePoint(cp) + ") that the shop's screens and printer cannot show";
    out += char(it->second);
    i += size_t(extra) + 1;
  }
  return "";
}

std::string FromCp437(std::string_view cp437) { return Cp437ToUtf8(cp437); }

std::optional<double> StrictNumber(std::string_view text) { return WholeNumber(text); }

std::string NumberFieldFault(double value, size_t width) {
  if (FitsField(value, width)) return "";
  std::string e = "is too large for its " + std::to_string(width) + "-character field";
  // Below 1E13 the cents text is what would have been stored; beyond, rounding loses the number.
  if (std::isfinite(value) && std::fabs(value) < 1e13) e += " (stored as \"" + RoundCents(value) + "\")";
  return e;
}

namespace {

// The file a failure names, as the user knows it: "x.csv.NEW: No such file or directory" is
// x.csv, "A -> B: ..." is A; "" when it names none.
std::string FailedFile(const Failure& f) {
  std::string what = f.what();
  if (size_t colon = what.find(": "); colon != std::string::npos) what.resize(colon);
  if (size_t arrow = what.find(" -> "); arrow != std::string::npos) what.resize(arrow);
  const std::string work = ".NEW";
  if (what.size() > work.size() && what.compare(what.size() - work.size(), work.size(), work) == 0)
    what.resize(what.size() - work.size());
  if (what.find("failure injected") != std::string::npos) return "";
  return what;
}

// Why the printer is not ready, as the printer layer found it ("printer P: nothing reads from
// it; ..."), in brackets; "" when it gives no reason.
std::string PrinterReason(const Failure& f) {
  const std::string what = f.what();
  const std::string mark = "printer ";
  const size_t colon = what.find(": ");
  if (what.compare(0, mark.size(), mark) != 0 || colon == std::string::npos) return "";
  return " (" + what.substr(colon + 2) + ")";
}

}  // namespace

FailureText DescribeFailure(const Failure& f) {
  const std::string file = FailedFile(f);
  const std::string named = file.empty() ? "" : " " + file;
  const std::string of = file.empty() ? "" : " (" + file + ")";
  switch (f.kind) {
    case FailureKind::kDiskFull:
      return {"the disk is full" + of, "make room on the disk (or use another one)"};
    case FailureKind::kFileNotFound:
      return {"the file" + named + " is not there", "check its name and folder"};
    case FailureKind::kPathNotFound:
      return {"the folder of" + (file.empty() ? std::string(" a file") : named) + " does not exist",
              "name a folder that exists, or make it first"};
    case FailureKind::kPermissionDenied:
      return {"this user may not change or read" + (file.empty() ? std::string(" a file") : named),
              "give this user the right to it, or name another file"};
    case FailureKind::kBadFileName:
      return {"the name" + (file.empty() ? std::string(" of a file") : named) + " cannot be used for a file",
              "give a shorter name of letters, digits and dots"};
    case FailureKind::kInputPastEnd:
      return {"the file" + named + " ends before all that it must hold", "restore it from a backup of the shop"};
    case FailureKind::kDeviceTimeout:
    case FailureKind::kDeviceNotReady:
    case FailureKind::kOutOfPaper:
      return {std::string(f.kind == FailureKind::kOutOfPaper ? "the printer is out of paper"
                                                             : "the printer is not ready") +
                  PrinterReason(f),
              "make the printer ready"};
    case FailureKind::kDeviceUnavailable:
      return {"the device" + named + " cannot be opened", "check that it is there and not in use,"};
    case FailureKind::kProgramNotStarted:
      return {"a program of the system cannot be started" + of, "check that the programs are installed"};
    default:
      return {"the disk or a device failed" + (file.empty() ? std::string() : " on " + file),
              "check the disk (or the device)"};
  }
}

std::string CommandFailure(const std::string& command, const Failure& f, bool changes_pending) {
  FailureText t = DescribeFailure(f);
  return "VRN " + command + ": " + t.what + ": " + t.todo +
         (changes_pending ? "; the changes are kept in " + std::string(kJournalFile) +
                                " and are finished by the next VRN command or program run here"
                          : " and run the command again; nothing was changed");
}

std::string Trim(std::string_view text) {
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

OptionWord SplitOption(std::string_view word) {
  OptionWord o;
  o.name = std::string(word.substr(2));
  if (size_t eq = o.name.find('='); eq != std::string::npos) {
    o.value = o.name.substr(eq + 1);
    o.name = o.name.substr(0, eq);
    o.has_value = true;
  }
  return o;
}

bool TakeValue(OptionWord& option, const std::vector<std::string>& args, size_t& i) {
  if (option.has_value) return true;
  if (i + 1 >= args.size()) return false;
  option.value = args[++i];
  return true;
}

}  // namespace vrn::shop
