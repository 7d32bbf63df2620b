// The history file "VRN.HST": a text log to which every printed ticket is appended (unless the
// shop keeps no history) and every free comment typed at the stock number prompt, in the layout
// of the history record (vrninc/history_record.h). Each entry is built whole and appended in
// one write, so a failing disk never leaves half a ticket in the log.
#include "platform/devices.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/journal.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "vrninc/file_names.h"
#include "vrninc/history_record.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/recording.h"

namespace vrn::ticket {

void StageHistoryEntry(ChangeSet& step, std::string_view text) {
  const int64_t at =
      FileExists(kHistoryFile) ? DiskFile::Open(kHistoryFile, DiskFile::Mode::kRead).Size() : 0;
  step.Append(kHistoryFile, at, text);
}

void AppendToHistory(const std::string& text) {
  // One step of the journal: a disk that fills in the middle leaves no half entry for the next
  // one to be appended after.
  ChangeSet step("COMMENT IN THE HISTORY");
  ReadingStep lock;  // the end of the file as it is when the step is made
  StageHistoryEntry(step, text);
  step.Commit();
}

std::string HistoryRecordText(const Sale& sale, const SaleContext& at) {
  const double gst_percent = NumValue(at.Company.GstPercent);
  TicketRecord r;
  r.date = at.Date;
  r.time = at.Time;
  r.ticket = sale.TicketNo;
  r.client_name = sale.ClientName;
  r.salesman = sale.SalesmanNo;
  r.address = sale.ClientAddress;
  r.city_st_zip = sale.ClientCityStZip;
  r.phone = sale.ClientPhone;
  for (const TicketLine& l : sale.Lines)
    r.items.push_back({l.LineQty, l.LineStockNo, l.LineUnitPrice, l.LineTaxFlag, l.LineTotal});
  r.subtotal = sale.Subtotal;
  r.sales_tax = sale.SalesTax;
  r.gst = sale.Gst;
  r.total = sale.Total;
  // The GST amount when the shop charges it, the registration whenever GST is set at all.
  r.gst_line = gst_percent > 0;
  if (gst_percent != 0) r.gst_reg = at.Company.GstRegNo;
  r.comments = {at.CommentLine1, at.CommentLine2};
  return TicketRecordText(r);
}

void HistoryComment(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepHistoryComment);
  const std::string blank(79, ' ');
  s.Normal();
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  s.scr.PrintAt(24, 1, "Enter comment (will be stored to " + std::string(kHistoryFile) + " history file).");
  const auto [comment, status] = FieldEditor(s, std::string(kCommentEntryWidth, 'X'), "", 23, 1);
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  if (status != EditEnter) return;  // a function key or nothing typed stores nothing
  // Comments are kept whatever the history setting says.
  AppendToHistory(CommentEntryText(s.Date(), comment));
}

}  // namespace vrn::ticket
