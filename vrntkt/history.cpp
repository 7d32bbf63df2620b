// The history file "VRN.HST": a text log to which every printed ticket is appended (unless the
// shop keeps no history) and every free comment typed at the stock number prompt. Nothing in the
// system reads it back. Each entry is built whole and appended in one write, so a failing disk
// never leaves half a ticket in the log.
#include "platform/failure.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/totals.h"

namespace vrn::ticket {

namespace {

constexpr const char* kHistoryFile = "VRN.HST";
constexpr const char* kMoney = "###,###.##";
constexpr const char* kCrLf = "\r\n";

void AppendToHistory(const std::string& text) {
  DiskFile f = DiskFile::Open(kHistoryFile, DiskFile::Mode::kAppend);
  f.Append(text);
  f.Close();
}

// A comment line goes into the record only when it begins with a character above the blank.
bool Stored(const std::string& comment) {
  return !comment.empty() && (unsigned char)comment[0] > ' ';
}

std::string Money(const std::string& number_text) { return Using(kMoney, NumValue(number_text)); }

}  // namespace

std::string HistoryRecordText(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  const CompanyTotals& c = s.cmp;
  CalculateTotals(t, c);
  std::string out;
  auto line = [&](const std::string& text) { out += text + kCrLf; };
  auto amount = [&](const char* label, const std::string& value) {
    line(ColumnLine().At(40, label).At(67, Money(value)).str());
  };
  line(std::string(79, '='));
  line(s.Date() + "   " + s.Time() + "   TICKET #: " + TicketNumberText(c));
  line(ColumnLine().At(1, "CLIENT NAME: " + t.ClientName).At(55, "SALESMAN: " + t.SalesmanNo).str());
  line("ADDRESS:     " + t.ClientAddress);
  line(ColumnLine().At(1, "CITY ST ZIP: " + t.ClientCityStZip).At(55, t.ClientPhone).str());
  line(ColumnLine().At(1, "QTY").At(14, "STOCK #").At(36, "   PRICE").At(51, "TXBL?            SBTL").str());
  line(std::string(79, '-'));
  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    line(ColumnLine()
             .At(1, Using("###,###.##  ", NumValue(l.LineQty)))
             .At(14, l.LineStockNo)
             .At(36, Money(l.LineUnitPrice))
             .At(53, l.LineTaxFlag)
             .At(67, Money(l.LineTotal))
             .str());
  }
  line(ColumnLine().At(67, "----------").str());
  amount("SUBTOTAL", t.Subtotal);
  amount("SALESTAX", t.SalesTax);
  const double gst_percent = NumValue(c.GstPercent);
  if (gst_percent > 0) amount("GST     ", t.Gst);
  amount("   TOTAL", t.Total);
  if (gst_percent != 0) line(ColumnLine().At(40, "R: " + c.GstRegNo).str());
  if (Stored(t.CommentLine1)) line(t.CommentLine1);
  if (Stored(t.CommentLine2)) line(t.CommentLine2);
  line(std::string(79, '='));
  return out;
}

void AppendHistoryRecord(TicketProgram& p) {
  if (Trimmed(p.s.cmp.HistoryMode) == "N") return;
  SetStep(kStepHistoryRecord);
  AppendToHistory(HistoryRecordText(p));
}

void HistoryComment(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepHistoryComment);
  const std::string blank(79, ' ');
  s.Normal();
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  s.scr.PrintAt(24, 1, "Enter comment (will be stored to VRN.HST history file).");
  const std::string comment = FieldEditor(s, std::string(65, 'X'), "", 23, 1);
  const int status = s.EditStatus;
  s.scr.PrintAt(23, 1, blank);
  s.scr.PrintAt(24, 1, blank);
  if (status != EditEnter) return;  // a function key or nothing typed stores nothing
  // Comments are kept whatever the history setting says.
  AppendToHistory(s.Date() + "  " + comment + kCrLf);
}

}  // namespace vrn::ticket
