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

Number read_number(std::string_view s, std::size_t& pos) {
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
    if (v < 1000000000LL) v = v * 10 + (s[p] - '0');
    ++p;
  }
  n.present = true;
  n.value = negative ? -v : v;
  pos = p;
  return n;
}

long long number_or_zero(std::string_view s) {
  std::size_t pos = 0;
  Number n = read_number(s, pos);
  return n.present ? n.value : 0;
}

}  // namespace

ArgumentKind classify_argument(std::string_view arg) {
  if (arg.empty() || arg[0] != '/') return ArgumentKind::FileName;
  // "/home/shop/DATA.TXT" is a path; "/T/" is still the option /T with the terminator "/".
  if (arg.size() > 3 && arg.find('/', 3) != std::string_view::npos) return ArgumentKind::FileName;
  return ArgumentKind::Parameter;
}

void CommandLine::refuse(std::string_view message) {
  diag_.line(message);
  settings_.argument_error = true;
}

void CommandLine::apply(std::string_view arg) {
  std::string_view body = arg.substr(1);  // the text after the "/"
  if (body.empty()) {
    refuse(msg::kInvalid);
    return;
  }
  const char c = body[0];
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'R':
      settings_.reverse = true;  // the rest of the argument is not read
      return;
    case 'T':
      apply_terminator(body.substr(1));
      return;
    case 'M':
      apply_max_length(body.substr(1));
      return;
    case 'F':
      apply_fixed(body.substr(1));
      return;
    case 'L':
    case '+':
    case '-':
    case ':':
      apply_key(body);
      return;
    default:
      if (std::isdigit(static_cast<unsigned char>(c))) {
        apply_key(body);
        return;
      }
      refuse(msg::kInvalid);
  }
}

void CommandLine::apply_terminator(std::string_view rest) {
  if (fixed_valid_) {
    refuse(msg::kFixedVsTerm);
    return;
  }
  settings_.mode = RecordMode::MultiLine;
  settings_.has_terminator = !rest.empty();
  settings_.terminator = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
  t_valid_ = true;
}

void CommandLine::apply_max_length(std::string_view digits) {
  m_seen_ = true;
  const long long n = number_or_zero(digits);
  if (n <= kDefaultMaxLength || n > kMaxLineLength) {
    refuse(msg::kOutOfRange);
  } else if (!settings_.keys.empty()) {
    refuse(msg::kKeyOrder);
  } else if (fixed_valid_) {
    refuse(msg::kFixedVsMax);
  } else {
    settings_.max_length = static_cast<int>(n);
  }
}

void CommandLine::apply_fixed(std::string_view digits) {
  const long long n = number_or_zero(digits);
  if (n < 1 || n > kMaxFixedLength) {
    refuse(msg::kOutOfRange);
  } else if (m_seen_) {
    refuse(msg::kFixedVsMax);
  } else if (t_valid_) {
    refuse(msg::kFixedVsTerm);
  } else if (!settings_.keys.empty()) {
    refuse(msg::kKeyOrder);
  } else {
    settings_.mode = RecordMode::Fixed;
    settings_.max_length = static_cast<int>(n);
    fixed_valid_ = true;
  }
}

void CommandLine::apply_key(std::string_view body) {
  if (settings_.keys.size() >= kMaxKeys) {
    refuse(msg::kTooManyKeys);
    return;
  }
  const long long b = static_cast<long long>(settings_.buffer_length());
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
  const Number start = read_number(body, pos);
  long long offset = 0;
  if (start.present && start.value >= 1 && start.value <= b - 1) offset = start.value - 1;
  long long length = b - offset;
  if (pos < body.size() && body[pos] == ':') {
    ++pos;
    const Number len = read_number(body, pos);
    if (len.present && len.value >= 1 && len.value <= b - offset) length = len.value;
  }
  // Whatever follows the parsed part is ignored.
  key.start = static_cast<std::uint16_t>(offset);
  key.length = static_cast<std::uint16_t>(length);
  settings_.keys.push_back(key);
}

void CommandLine::finish() {
  if (settings_.keys.empty()) {
    SortKey whole;
    whole.start = 0;
    whole.length = static_cast<std::uint16_t>(settings_.buffer_length());
    settings_.keys.push_back(whole);
  }
  if (settings_.reverse) {
    for (SortKey& k : settings_.keys) k.ascending = !k.ascending;
  }
}

std::string work_file_name(std::string_view input_name) {
  const std::size_t slash = input_name.find_last_of("\\/");
  const std::size_t from = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = input_name.rfind('.');
  std::string_view stem = input_name;
  if (dot != std::string_view::npos && dot >= from) stem = input_name.substr(0, dot);
  std::string work(stem);
  work += ".$$$";
  return work;
}

}  // namespace linord
