// The receipt width file: its one line written and read.
#include "vrninc/receipt_width.h"

#include "platform/files.h"
#include "vrninc/file_names.h"

namespace vrn {

bool IsReceiptWidth(int width) {
  for (int w : kReceiptWidths)
    if (w == width) return true;
  return false;
}

std::string ReceiptWidthFileText(int width) { return std::to_string(width) + "\r\n"; }

int ReceiptWidthOf(std::string_view text) {
  // Without a line end the search gives npos and substr takes the whole text.
  std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  // The line must match the plain decimal spelling: " 42 " gives 42 once its blanks are off, while
  // "042" or "42 MM" gives 0. A width added to kReceiptWidths is accepted here without further
  // change.
  for (int w : kReceiptWidths)
    if (line == std::to_string(w)) return w;
  return 0;
}

int ReadReceiptWidth() {
  if (!FileExists(kReceiptFile)) return kDefaultReceiptWidth;
  const int width = ReceiptWidthOf(ReadWholeFile(kReceiptFile));
  return width ? width : kDefaultReceiptWidth;
}

}  // namespace vrn
