// Printed copies of history entries, for the counter's "reprint that ticket": each ticket record
// goes on a page of its own under a "COPY" line, so a copy can never pass for the original;
// comment entries that come one after another share a page.
#pragma once

#include "platform/devices.h"
#include "toolkit/listing.h"
#include "vrn/history/history_file.h"

namespace vrn::history {

// The line at the top of every printed copy: "COPY" centred over the 79 columns of a record.
inline constexpr const char* kCopyLine = "                                     COPY";

class CopyPrinter {
 public:
  explicit CopyPrinter(Printer& printer)
      : printer_(printer), lines_(printer, PrintedLines::kBlockBytes) {}
  // Prints one entry's lines exactly as the file holds them.
  void Add(const HistoryEntry& entry);
  // Ends the last page and the print job.
  void Finish();

 private:
  void OpenPage();
  void ClosePage();
  Printer& printer_;
  PrintedLines lines_;         // the lines, handed to the printer a block at a time
  bool page_open_ = false;     // a page has been started and not yet fed out
  bool comment_page_ = false;  // the open page holds comment entries (more may follow)
};

}  // namespace vrn::history
