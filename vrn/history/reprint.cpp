// Printed copies of history entries: a "COPY" line, the entry's lines, a form feed.
#include "platform/devices.h"
#include "vrn/history/reprint.h"

namespace vrn::history {

void CopyPrinter::OpenPage() {
  lines_.Line(kCopyLine);
  lines_.Line("");
  page_open_ = true;
}

void CopyPrinter::ClosePage() {
  if (page_open_) {
    lines_.Flush();
    printer_.Print(Printer::kFormFeed);
  }
  page_open_ = false;
  comment_page_ = false;
}

void CopyPrinter::Add(const HistoryEntry& entry) {
  const bool comment = entry.kind == HistoryEntry::Kind::kComment;
  if (!(comment && comment_page_)) {
    ClosePage();
    OpenPage();
  }
  for (std::string_view line : EntryLines(entry.text)) lines_.Line(line);
  if (comment)
    comment_page_ = true;
  else
    ClosePage();
}

void CopyPrinter::Finish() {
  ClosePage();
  lines_.Flush();
  printer_.EndJob();
}

}  // namespace vrn::history
