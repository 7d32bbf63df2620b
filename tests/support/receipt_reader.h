// Reads a receipt printer's stream back into what the printer makes of it: its commands (ESC @,
// ESC t, GS !, GS V, ESC p, by name with their parameters) and its printed lines, each line with
// whether it printed in double size. A control byte that is none of those, or a command cut off,
// is kept as an "UNKNOWN" command, so that a test of "no other control bytes" can see it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::testing {

struct ReceiptStream {
  struct Line {
    std::string text;
    bool double_size = false;
  };
  // Each command and each line in the order they came: a line as "LINE n" (index into lines).
  std::vector<std::string> events;
  std::vector<std::string> commands;  // the commands only
  std::vector<Line> lines;
  std::string tail;  // text after the last line end (none in a whole receipt)
};

inline ReceiptStream ReadReceiptStream(std::string_view b) {
  ReceiptStream out;
  bool big = false;
  std::string line;
  auto command = [&](const std::string& c) {
    out.commands.push_back(c);
    out.events.push_back(c);
  };
  auto byte = [&](size_t at) { return unsigned(static_cast<unsigned char>(b[at])); };
  for (size_t i = 0; i < b.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    auto params = [&](size_t n) { return i + n < b.size(); };  // n parameter bytes follow
    if (c == 0x1b && params(1) && b[i + 1] == '@') {
      command("ESC @");
      i += 1;
    } else if (c == 0x1b && params(2) && b[i + 1] == 't') {
      command("ESC t " + std::to_string(byte(i + 2)));
      i += 2;
    } else if (c == 0x1b && params(4) && b[i + 1] == 'p') {
      command("ESC p " + std::to_string(byte(i + 2)) + " " + std::to_string(byte(i + 3)) + " " +
              std::to_string(byte(i + 4)));
      i += 4;
    } else if (c == 0x1d && params(2) && b[i + 1] == '!') {
      big = byte(i + 2) == 0x11;
      command("GS ! " + std::to_string(byte(i + 2)));
      i += 2;
    } else if (c == 0x1d && params(3) && b[i + 1] == 'V') {
      command("GS V " + std::to_string(byte(i + 2)) + " " + std::to_string(byte(i + 3)));
      i += 3;
    } else if (c == '\r' && i + 1 < b.size() && b[i + 1] == '\n') {
      out.events.push_back("LINE " + std::to_string(out.lines.size()));
      out.lines.push_back({line, big});
      line.clear();
      i += 1;
    } else if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x", unsigned(c));
      command(std::string("UNKNOWN ") + hex);
    } else {
      line += char(c);
    }
  }
  out.tail = line;
  return out;
}

}  // namespace vrn::testing
