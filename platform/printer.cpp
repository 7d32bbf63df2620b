// The printer's line rule: every line ends in carriage return and line feed, and a line of more
// than 132 printing characters is broken after the 132nd. Control bytes take no column.
#include "platform/devices.h"

namespace vrn {

void Printer::Print(std::string_view text) {
  // Most text needs no break: find that out without copying, and pass it on as it is.
  int column = column_;
  bool needs_break = false;
  for (unsigned char ch : text) {
    if (ch == '\r' || ch == '\n') {
      column = 0;
    } else if (ch >= 32 && ++column > kWidth) {
      needs_break = true;
      break;
    }
  }
  if (!needs_break) {
    column_ = column;
    port_.Write(text);
    return;
  }
  std::string out;
  out.reserve(text.size() + 4);
  for (unsigned char ch : text) {
    if (ch == '\r' || ch == '\n') {
      column_ = 0;
    } else if (ch >= 32) {
      if (column_ == kWidth) {
        out += "\r\n";
        column_ = 0;
      }
      ++column_;
    }
    out += char(ch);
  }
  port_.Write(out);
}

void Printer::PrintLine(std::string_view text) {
  Print(text);
  port_.Write("\r\n");
  column_ = 0;
}

void Printer::EndJob() {
  column_ = 0;
  port_.EndJob();
}

}  // namespace vrn
