// The history file "VRN.HST": a text log to which every printed ticket is appended (unless the
// shop keeps no history) and every free comment typed at the stock number prompt. Nothing in the
// system reads it back. Each entry is built whole and appended in one write, so a failing disk
// never leaves half a ticket in the log.
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "vrninc/file_names.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/recording.h"

namespace vrn::ticket {

namespace {

constexpr const char* kCrLf = "\r\n";

// A comment line goes into the record only when it begins with a character above the blank.
bool Stored(const std::string& comment) {
  return !comment.empty() && (unsigned char)comment[0] > ' ';
}

}  // namespace

void AppendToHistory(const std::string& text) {
  // One step of the journal: a disk that fills in the middle leaves no half entry for the next
  // one to be appended after.
  ChangeSet step("COMMENT IN THE HISTORY");
  const int64_t at =
      FileExists(kHistoryFile) ? DiskFile::Open(kHistoryFile, DiskFile::Mode::kRead).Size() : 0;
  step.Append(kHistoryFile, at, text);
  step.Commit();
}

std::string HistoryRecordText(const Sale& sale, const SaleContext& at) {
  const CompanyTotals& c = at.Company;
  std::string out;
  auto line = [&](const std::string& text) { out += text + kCrLf; };
  line(std::string(79, '='));
  line(at.Date + "   " + at.Time + "   TICKET #: " + TicketNumberText(sale));
  for (const std::string& l : ClientBlock(sale)) line(l);
  line(Columns().At(1, "QTY").At(14, "STOCK #").At(36, "   PRICE").At(51, "TXBL?            SBTL").Text());
  line(std::string(79, '-'));
  for (const TicketLine& l : sale.Lines) line(PrintedLine(l, kHistoryColumns));
  for (const std::string& l : AmountLines(sale, c, kHistoryTotals)) line(l);
  if (Stored(at.CommentLine1)) line(at.CommentLine1);
  if (Stored(at.CommentLine2)) line(at.CommentLine2);
  line(std::string(79, '='));
  return out;
}

void HistoryComment(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepHistoryComment);
  const std::string blank(79, ' ');
  s.Normal();
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  s.scr.PrintAt(24, 1, "Enter comment (will be stored to " + std::string(kHistoryFile) + " history file).");
  const std::string comment = FieldEditor(s, std::string(65, 'X'), "", 23, 1);
  const int status = s.EditStatus;
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  if (status != EditEnter) return;  // a function key or nothing typed stores nothing
  // Comments are kept whatever the history setting says.
  AppendToHistory(s.Date() + "  " + comment + kCrLf);
}

}  // namespace vrn::ticket
