// The receipt's line fitting and its printer commands.
#include "toolkit/receipt.h"

#include "vrninc/columns.h"

namespace vrn {

namespace {

// EndReceipt prints this many empty lines before it cuts.
constexpr int kFeedLines = 4;  // empty lines from the last printed line to the cutter

// Control characters as blanks, trailing blanks dropped.
std::string Printable(std::string_view text) {
  std::string out(text);
  // The cast keeps character codes from 128 up, negative where char is signed, from counting as
  // below 32 and being blanked.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

void ReceiptLines::Wrapped(std::string_view in) {
  std::string text = Printable(in);
  // The width must be at least 1: with 0 every piece would be empty and the loop below would not
  // end.
  const size_t width = size_t(width_);
  if (text.size() <= width) {
    lines_.push_back(text);
    return;
  }
  size_t at = 0;
  while (at < text.size()) {
    if (at > 0)
      while (at < text.size() && text[at] == ' ') ++at;  // a wrapped line starts with its word
    if (at >= text.size()) break;
    // With width 10, "HELLO WORLD AGAIN" first takes 10 characters; the next one is the D of
    // WORLD, so the piece goes back to the blank at 5 and the lines become HELLO, WORLD and AGAIN.
    size_t take = std::min(width, text.size() - at);
    if (at + take < text.size() && text[at + take] != ' ') {
      // Back to the last blank of the piece, unless the word is longer than the whole line.
      size_t blank = text.rfind(' ', at + take - 1);
      // A blank at the start of the piece must not count, since take would be 0 and the loop would
      // stand still.
      if (blank != std::string::npos && blank > at) take = blank - at;
    }
    std::string line = text.substr(at, take);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines_.push_back(line);
    at += take;
  }
}

void ReceiptLines::Centred(std::string_view in) {
  ReceiptLines pieces(width_);
  pieces.Wrapped(in);
  for (const std::string& piece : pieces.Lines()) {
    size_t start = piece.find_first_not_of(' ');
    if (start == std::string::npos) {
      lines_.emplace_back();
      continue;
    }
    const std::string text = piece.substr(start);
    // Wrapped keeps each piece within the width, so the subtraction cannot go below zero. An odd
    // blank falls to the right: 9 characters on 32 columns get 11 blanks before them.
    lines_.push_back(std::string((size_t(width_) - text.size()) / 2, ' ') + text);
  }
}

void ReceiptLines::Right(std::string_view in) {
  std::string text = Printable(in);
  size_t start = text.find_first_not_of(' ');
  text = start == std::string::npos ? std::string() : text.substr(start);
  if (text.size() > size_t(width_)) {
    Wrapped(text);
    return;
  }
  lines_.push_back(std::string(size_t(width_) - text.size(), ' ') + text);
}

void ReceiptLines::Pair(std::string_view left_in, std::string_view right_in) {
  const std::string left = Printable(left_in);
  std::string right = Printable(right_in);
  right.erase(0, std::min(right.size(), right.find_first_not_of(' ')));
  // The 1 is the blank between them: at width 32, 20 and 11 characters just fit, with right
  // starting in column 22.
  if (left.size() + 1 + right.size() <= size_t(width_)) {
    lines_.push_back(Columns().At(1, left).At(width_ + 1 - int(right.size()), right).Text());
    return;
  }
  // Fitted may call Pair again, but with a left part cut off before a gap and so shorter each
  // time, which ends the recursion.
  Fitted(left);
  Right(right);
}

void ReceiptLines::Fitted(std::string_view in) {
  const std::string line = Printable(in);
  if (line.size() <= size_t(width_)) {
    lines_.push_back(line);
    return;
  }
  // The last gap of two blanks or more with text before it (blanks at the start are an indent).
  const size_t gap = line.rfind("  ");
  // rfind gives the last two blanks of the gap, so the loop steps back to where the gap starts. In
  // "TOTAL     12.50" it goes from 8 to 5, and the value starts at 10.
  size_t begin = gap == std::string::npos ? 0 : gap;
  while (begin > 0 && line[begin - 1] == ' ') --begin;
  if (begin == 0) {
    Wrapped(line);
    return;
  }
  // A character other than a blank is found here, because Printable has dropped the trailing
  // blanks.
  const size_t end = line.find_first_not_of(' ', gap);
  Pair(line.substr(0, begin), line.substr(end));
}

void BeginReceipt(Printer& pr) {
  pr.Command(Printer::kReceiptReset);
  pr.Command(Printer::kCodePage437);
}

void PrintReceiptHead(Printer& pr, const CompanyTotals& c, int width) {
  const std::string name = Printable(c.CompanyName);
  // Double-size characters take two columns each, so 32 columns hold a name of up to 16. Such a
  // name also fits the half width below in one piece, and front() is the whole of it.
  if (!name.empty() && 2 * name.size() <= size_t(width)) {
    ReceiptLines big(width / 2);
    big.Centred(name);
    pr.Command(Printer::kDoubleSize);
    pr.PrintLine(big.Lines().front());
    pr.Command(Printer::kNormalSize);
  } else {
    // An empty name comes here too and prints as one empty line.
    ReceiptLines normal(width);
    normal.Centred(name);
    PrintReceiptLines(pr, normal);
  }
  ReceiptLines head(width);
  for (const std::string* text : {&c.CompanyAddress, &c.CompanyCityStZip, &c.CompanyPhone})
    if (!Printable(*text).empty()) head.Centred(*text);
  head.Empty();
  PrintReceiptLines(pr, head);
}

void PrintReceiptLines(Printer& pr, const ReceiptLines& lines) {
  for (const std::string& line : lines.Lines()) pr.PrintLine(line);
}

void EndReceipt(Printer& pr) {
  // The feed must come before the cut, or the last printed lines would not yet have passed the
  // cutter.
  for (int i = 0; i < kFeedLines; ++i) pr.PrintLine();
  pr.Command(Printer::kPartialCut);
}

}  // namespace vrn
