// The printer's line rule: every line ends in carriage return and line feed, and a line of more
// than 132 printing characters is broken after the 132nd. Control bytes take no column.
#include "platform/devices.h"

#include <cstring>

namespace vrn {

void Printer::Write(std::string_view bytes) {
  if (before_wait_ && port_.MayBlock()) before_wait_();
  port_.Write(bytes);
}

void Printer::Print(std::string_view text) {
  // Most text needs no break: find that out without copying, and pass it on as it is. A line
  // no longer in bytes than the room left needs no counting of its printing characters.
  int column = column_;
  bool needs_break = false;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end && !needs_break) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = nl ? nl : end;
    if (column + (stop - p) > kWidth) {
      for (const char* c = p; c < stop; ++c) {
        unsigned char ch = static_cast<unsigned char>(*c);
        if (ch == '\r') {
          column = 0;
        } else if (ch >= 32 && ++column > kWidth) {
          needs_break = true;
          break;
        }
      }
    } else {
      // Only a carriage return resets the column inside the line; the last one counts.
      const char* cr = stop;
      while (cr > p && cr[-1] != '\r') --cr;
      const char* from = cr > p ? cr : p;
      if (cr > p) column = 0;
      for (const char* c = from; c < stop; ++c) column += static_cast<unsigned char>(*c) >= 32;
    }
    if (nl) {
      column = 0;
      p = nl + 1;
    } else {
      p = stop;
    }
  }
  if (!needs_break) {
    column_ = column;
    Write(text);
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
  Write(out);
}

void Printer::PrintLine(std::string_view text) {
  Print(text);
  port_.Write("\r\n");  // straight after the text: the screen was shown before it
  column_ = 0;
}

void Printer::EndJob() {
  column_ = 0;
  port_.EndJob();
}

}  // namespace vrn
