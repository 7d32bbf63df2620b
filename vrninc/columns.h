// The one builder of lines laid out by columns, for the printed and shown ticket, its history
// record and the reports: each piece starts at a given print column, the gap before it filled
// with blanks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vrn {

// A line of text built left to right. At(c, text) starts text at column c (counted from 1),
// filling the gap with blanks; text that already reaches past column c is followed directly, and
// so is text given a column below 1. The line is built in its own text, or at the end of a text
// given to it (a block of printed lines, so the line is not copied there afterwards).
class Columns {
 public:
  Columns() : line_(own_), start_(0) {}
  explicit Columns(std::string& into) : line_(into), start_(into.size()) {}
  Columns(const Columns&) = delete;
  Columns& operator=(const Columns&) = delete;

  Columns& At(int col, std::string_view text) {
    if (col > 0) {
      const size_t want = start_ + size_t(col - 1);
      if (line_.size() < want) line_.resize(want, ' ');
    }
    line_ += text;
    return *this;
  }
  Columns& Add(std::string_view text) {
    line_ += text;
    return *this;
  }
  Columns& Blanks(int n) {
    line_.append(size_t(n), ' ');
    return *this;
  }
  // The line built in its own text.
  const std::string& Text() const { return own_; }

 private:
  std::string own_;    // the line, unless built into another text
  std::string& line_;  // where the line is built
  size_t start_;       // where the line begins in line_
};

}  // namespace vrn
