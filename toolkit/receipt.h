// Receipts on a receipt printer (ticket format 3): lines fitted to the printer's width (32, 42
// or 48 characters) so that nothing is cut off, and the printer commands a receipt begins and
// ends with. The ticket, the layaway payment record and the day's closing report print through
// these.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "vrninc/company.h"

namespace vrn {

// The lines of a receipt, each at most the width. Text from the shop's files is taken as it is,
// save its control characters, which become blanks: a receipt holds no printer command but its
// own.
class ReceiptLines {
 public:
  explicit ReceiptLines(int width) : width_(width) {}
  int Width() const { return width_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  void Empty() { lines_.emplace_back(); }
  void Rule() { lines_.push_back(std::string(size_t(width_), '-')); }
  // The text as it is when it fits; otherwise wrapped at its blanks, a word longer than the
  // width broken at the width. An empty text is an empty line.
  void Wrapped(std::string_view text);
  // The text centred, wrapped first when it does not fit.
  void Centred(std::string_view text);
  // text ending at the last column (a value, a figure), wrapped when it is longer than the width.
  void Right(std::string_view text);
  // left from the first column and right ending at the last; when the two do not fit on one line
  // with a blank between them, left as Fitted and then right on a line of its own.
  void Pair(std::string_view left, std::string_view right);
  // A line laid out for a wider printer (a report's label and figure columns): as it is when it
  // fits; otherwise split at its last gap of two or more blanks into what comes before and a
  // value, as Pair, or wrapped when it has no such gap.
  void Fitted(std::string_view line);
  // A line built by the caller that may be too long (its own columns): as it is when it fits,
  // otherwise as Fitted.
  void Add(std::string line) { Fitted(line); }

 private:
  int width_;
  std::vector<std::string> lines_;
};

// Starts a receipt: the printer reset and the code page 437 selection, so the shop's letters
// print right.
void BeginReceipt(Printer& pr);
// The shop's head: its name in double size when it fits (centred on half the width), otherwise
// in normal size; the address, the city line and the phone centred, then an empty line.
void PrintReceiptHead(Printer& pr, const CompanyTotals& c, int width);
void PrintReceiptLines(Printer& pr, const ReceiptLines& lines);
// Ends a receipt: the feed to the cutter and the partial cut (the print job is left open).
void EndReceipt(Printer& pr);

}  // namespace vrn
