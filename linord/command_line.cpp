// Command line of LINORD: options /R /T /M /F, key parameters, and the refusals that set the
// argument-error flag.
#include "linord/command_line.h"

#include <cctype>

namespace linord {

namespace {

// A number read as an optional sign followed by decimal digits. Without digits nothing is
// consumed and present stays false. Large values saturate, so they read as out of range.
struct Number {
  bool present = false;  // digits were found
  long long value = 0;   // the value, clamped to about a billion either way
};

// On success pos moves past the last digit; on failure it stays put, so a lone sign is left for
// the caller. From position 0, "-12:5" gives -12 and leaves pos at 3, on the colon.
Number ReadNumber(std::string_view s, std::size_t& pos) {
  Number n;
  std::size_t p = pos;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    negative = s[p] == '-';
    ++p;
  }
  if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p]))) return n;
  long long v = 0;
  while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
    // Once v reaches a billion, further digits are consumed but not added, so v cannot overflow
    // and pos still ends after the whole number.
    if (v < 1000000000LL) v = v * 10 + (s[p] - '0');
    ++p;
  }
  n.present = true;
  n.value = negative ? -v : v;
  pos = p;
  return n;
}

// Text after the digits is ignored, so "200X" gives 200. Missing digits give 0, which both callers
// refuse as out of range.
long long NumberOrZero(std::string_view s) {
  std::size_t pos = 0;
  Number n = ReadNumber(s, pos);
  return n.present ? n.value : 0;
}

}  // namespace

// An empty argument counts as a file name, so Apply can count on a leading "/" when it strips the
// first character.
ArgumentKind ClassifyArgument(std::string_view arg) {
  if (arg.empty() || arg[0] != '/') return ArgumentKind::FileName;
  // "/home/shop/DATA.TXT" is a path; "/T/" is still the option /T with the terminator "/".
  if (arg.size() > 3 && arg.find('/', 3) != std::string_view::npos) return ArgumentKind::FileName;
  return ArgumentKind::Parameter;
}

void CommandLine::Refuse(std::string_view message) {
  diag_.Line(message);
  settings_.argument_error = true;
}

void CommandLine::Apply(std::string_view arg) {
  std::string_view body = arg.substr(1);  // the text after the "/"
  if (body.empty()) {
    Refuse(msg::kInvalid);
    return;
  }
  const char c = body[0];
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'R':
      settings_.reverse = true;  // the rest of the argument is not read
      return;
    case 'T':
      ApplyTerminator(body.substr(1));
      return;
    case 'M':
      ApplyMaxLength(body.substr(1));
      return;
    case 'F':
      ApplyFixed(body.substr(1));
      return;
    case 'L':
    case '+':
    case '-':
    case ':':
      // The key gets the whole body, because its first character is already part of the key's
      // syntax.
      ApplyKey(body);
      return;
    default:
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ApplyKey(body);
        return;
      }
      Refuse(msg::kInvalid);
  }
}

// No check for earlier keys is needed: line and multi-line modes have the same buffer length, so
// key ranges already worked out still hold. A later /T replaces an earlier one.
void CommandLine::ApplyTerminator(std::string_view rest) {
  if (fixed_valid_) {
    Refuse(msg::kFixedVsTerm);
    return;
  }
  settings_.mode = RecordMode::MultiLine;
  settings_.has_terminator = !rest.empty();
  settings_.terminator = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
  t_valid_ = true;
}

void CommandLine::ApplyMaxLength(std::string_view digits) {
  // Set before any check, so even a refused /M blocks a later /F.
  m_seen_ = true;
  const long long n = NumberOrZero(digits);
  if (n <= kDefaultMaxLength || n > kMaxLineLength) {
    Refuse(msg::kOutOfRange);
  } else if (!settings_.keys.empty()) {
    // Each key's range was fixed from the buffer length when it was read; a new maximum would
    // leave those ranges stale.
    Refuse(msg::kKeyOrder);
  } else if (fixed_valid_) {
    Refuse(msg::kFixedVsMax);
  } else {
    settings_.max_length = static_cast<int>(n);
  }
}

void CommandLine::ApplyFixed(std::string_view digits) {
  const long long n = NumberOrZero(digits);
  if (n < 1 || n > kMaxFixedLength) {
    Refuse(msg::kOutOfRange);
  } else if (m_seen_) {
    Refuse(msg::kFixedVsMax);
  } else if (t_valid_) {
    Refuse(msg::kFixedVsTerm);
  } else if (!settings_.keys.empty()) {
    Refuse(msg::kKeyOrder);
  } else {
    settings_.mode = RecordMode::Fixed;
    settings_.max_length = static_cast<int>(n);
    fixed_valid_ = true;
  }
}

// Bad numbers are not refused here but fall back to defaults. With the default buffer length of
// 134, "+10:5" gives offset 9 and length 5, "10" gives offset 9 and length 125, and "200" gives
// offset 0 and length 134.
void CommandLine::ApplyKey(std::string_view body) {
  if (settings_.keys.size() >= kMaxKeys) {
    Refuse(msg::kTooManyKeys);
    return;
  }
  const long long b = static_cast<long long>(settings_.BufferLength());
  SortKey key;
  std::size_t pos = 0;
  if (pos < body.size() && (body[pos] == 'L' || body[pos] == 'l')) {
    key.fold_case = true;
    ++pos;
  }
  if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) {
    key.ascending = body[pos] == '+';
    ++pos;
  }
  const Number start = ReadNumber(body, pos);
  long long offset = 0;
  if (start.present && start.value >= 1 && start.value <= b - 1) offset = start.value - 1;
  long long length = b - offset;
  if (pos < body.size() && body[pos] == ':') {
    ++pos;
    const Number len = ReadNumber(body, pos);
    if (len.present && len.value >= 1 && len.value <= b - offset) length = len.value;
  }
  // Whatever follows the parsed part is ignored.
  key.start = static_cast<std::uint16_t>(offset);
  // Both values fit 16 bits, since the buffer length is at most 32766 + 2 = 32768.
  key.length = static_cast<std::uint16_t>(length);
  settings_.keys.push_back(key);
}

// The default key is added before the inversion so that /R alone also sorts descending. Call this
// once: a second call would flip the directions back.
void CommandLine::Finish() {
  if (settings_.keys.empty()) {
    SortKey whole;
    whole.start = 0;
    whole.length = static_cast<std::uint16_t>(settings_.BufferLength());
    settings_.keys.push_back(whole);
  }
  if (settings_.reverse) {
    for (SortKey& k : settings_.keys) k.ascending = !k.ascending;
  }
}

std::string WorkFileName(std::string_view input_name) {
  const std::size_t slash = input_name.find_last_of("\\/");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = input_name.rfind('.');
  std::string_view stem = input_name;
  // A dot before the last separator belongs to a directory, so "a.b/data" becomes "a.b/data.$$$".
  if (dot != std::string_view::npos && dot >= from) stem = input_name.substr(0, dot);
  std::string work(stem);
  work += ".$$$";
  return work;
}

}  // namespace linord
