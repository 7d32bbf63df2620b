// The output of a ticket: the preview on the screen (F3), and the road of a printed ticket (F4):
// the comment lines, the first copy with its footer, the second copy, then the history record,
// the recording of the sale, the layaway offer and the tender, in that order.
#include <cmath>

#include "platform/failure.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/totals.h"

namespace vrn::ticket {

namespace {

constexpr const char* kMoney = "###,###.##";
constexpr const char* kPrintedQty = "###,###.##  ";
constexpr const char* kPreviewQty = "###,###.## ";
constexpr const char* kCommentPrompt =
    "ENTER TWO LINE COMMENT (or ENTER [same]  or SPACE [none]):";

std::string Money(const std::string& number_text) { return Using(kMoney, NumValue(number_text)); }

double GstPercentValue(const CompanyTotals& c) { return NumValue(c.GstPercent); }

}  // namespace

ColumnLine& ColumnLine::At(int col, std::string_view text) {
  if (col > 0 && int(text_.size()) < col - 1) text_.resize(size_t(col - 1), ' ');
  text_.append(text);
  return *this;
}

std::string TicketNumberText(const CompanyTotals& cmp) {
  return NumberForm(NumValue(cmp.LastTicketNo) + 1);
}

std::vector<std::string> ReadFooterLines() {
  const std::string text = ReadWholeFile("VRN.TKT");
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

Step AskCommentLines(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  SetStep(kStepComments);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  s.scr.PrintAt(1, 1, kCommentPrompt);
  const std::string mask(60, 'X');
  while (true) {
    // Line 1.
    std::string text = FieldEditor(s, mask, "", 2, 1);
    switch (s.EditStatus) {
      case EditExit:
        return Step::NewTicket;
      case EditBack:
        s.CloseAllFiles();
        return Step::ItemHeader;
      case EditEmpty:
        return Step::CompleteSale;  // both lines stay as they were
      case EditEnter:
        t.CommentLine1 = text;
        break;
      default:
        s.scr.Bell();
        continue;
    }
    // Line 2; F2 goes back to line 1.
    while (true) {
      text = FieldEditor(s, mask, "", 3, 1);
      if (s.EditStatus == EditExit) return Step::NewTicket;
      if (s.EditStatus == EditBack) break;
      if (s.EditStatus == EditEmpty) return Step::CompleteSale;
      if (s.EditStatus == EditEnter) {
        t.CommentLine2 = text;
        return Step::CompleteSale;
      }
      s.scr.Bell();
    }
  }
}

void PrintTicketCopy(TicketProgram& p, bool first_copy) {
  Session& s = p.s;
  Ticket& t = p.t;
  const CompanyTotals& c = s.cmp;
  SetStep(first_copy ? kStepFirstCopy : kStepSecondCopy);
  // The footer is read before anything of the copy is printed: a missing "VRN.TKT" stops the
  // sale with nothing printed, so the ticket number is not printed on two different tickets.
  const std::vector<std::string> footer = ReadFooterLines();

  const bool wide = c.TicketFormat == 2;  // 132 columns in condensed print
  const int centre = wide ? 66 : 40;      // print column the company head is centred on
  const int price_col = wide ? 69 : 39, flag_col = wide ? 83 : 53, total_col = wide ? 97 : 67;
  const int label_col = wide ? 70 : 40;
  Printer& pr = s.printer;
  auto centred = [&](const std::string& text) {
    int col = centre - int(std::nearbyint(double(text.size()) / 2.0));
    pr.PrintLine(ColumnLine().At(std::max(col, 1), text).str());
  };
  auto amount_line = [&](const char* label, const std::string& value) {
    pr.PrintLine(ColumnLine().At(label_col, label).At(total_col, Money(value)).str());
  };

  CalculateTotals(t, c);

  if (wide) pr.Print("\x0f");
  centred(c.CompanyName);
  centred(c.CompanyAddress);
  centred(c.CompanyCityStZip + "     " + c.CompanyPhone);
  pr.PrintLine();
  pr.PrintLine();
  pr.PrintLine(ColumnLine().At(1, "CLIENT NAME: " + t.ClientName).At(55, "SALESMAN: " + t.SalesmanNo).str());
  pr.PrintLine("ADDRESS:     " + t.ClientAddress);
  pr.PrintLine(ColumnLine().At(1, "CITY ST ZIP: " + t.ClientCityStZip).At(55, t.ClientPhone).str());
  pr.PrintLine();
  pr.PrintLine("DATE: " + s.Date() + "        TICKET #: " + TicketNumberText(c));
  pr.PrintLine();

  ColumnLine heading;
  heading.At(1, "QTY").At(14, "STOCK #");
  if (wide) heading.At(36, "DESCRIPTION");
  heading.At(price_col, "   PRICE").At(wide ? 81 : 51, "TXBL?            SBTL");
  pr.PrintLine(heading.str());
  pr.PrintLine(std::string(wide ? 110 : 79, '-'));

  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    ColumnLine line;
    line.At(1, Using(kPrintedQty, NumValue(l.LineQty))).At(14, l.LineStockNo);
    if (wide) line.At(36, l.LineDescription);
    line.At(price_col, Money(l.LineUnitPrice)).At(flag_col, l.LineTaxFlag).At(total_col, Money(l.LineTotal));
    pr.PrintLine(line.str());
    if (first_copy) {
      // The taxable and non-taxable sales of the sale are summed by the first copy only.
      if (l.LineTaxFlag == "Y") t.TaxableSales = NumText(NumValue(t.TaxableSales) + NumValue(l.LineTotal));
      if (l.LineTaxFlag == "N")
        t.NonTaxableSales = NumText(NumValue(t.NonTaxableSales) + NumValue(l.LineTotal));
      t.TaxableSales = RoundCents(t.TaxableSales);
      t.NonTaxableSales = RoundCents(t.NonTaxableSales);
    }
  }

  pr.PrintLine(ColumnLine().At(total_col, "----------").str());
  amount_line("SUBTOTAL", t.Subtotal);
  amount_line("SALESTAX", t.SalesTax);
  const double gst_percent = GstPercentValue(c);
  if (gst_percent != 0) amount_line(first_copy ? "GST     " : "GST", t.Gst);
  amount_line("   TOTAL", t.Total);
  if (gst_percent != 0) pr.PrintLine(ColumnLine().At(label_col, "R: " + c.GstRegNo).str());
  pr.PrintLine();
  pr.PrintLine();
  pr.PrintLine(t.CommentLine1);
  pr.PrintLine(t.CommentLine2);
  pr.PrintLine();
  pr.PrintLine();
  for (const std::string& line : footer) pr.PrintLine(line);
  pr.Print("\x12\x0c");
  // Each copy is one print job, so a piped printer prints it while the clerk answers.
  pr.EndJob();
}

bool AskSecondCopy(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepSecondCopyQuestion);
  while (true) {
    s.scr.PrintAt(12, 31, "SECOND COPY (Y/N)? ");
    std::string answer = FieldEditor(s, "X", "", 12, 50);
    if (s.EditStatus == EditEnter && answer == "Y") return true;
    if (s.EditStatus == EditEnter && answer == "N") return false;
    s.scr.Bell();
  }
}

Step Preview(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  const CompanyTotals& c = s.cmp;
  SetStep(kStepPreview);
  t.OutputChoice = Ticket::Output::kScreen;
  CalculateTotals(t, c);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  Screen& scr = s.scr;
  // Line by line in the text window, so a long ticket scrolls.
  scr.PrintLine(ColumnLine().At(1, "CLIENT NAME: " + t.ClientName).At(55, "SALESMAN: " + t.SalesmanNo).str());
  scr.PrintLine("ADDRESS:     " + t.ClientAddress);
  scr.PrintLine(ColumnLine().At(1, "CITY ST ZIP: " + t.ClientCityStZip).At(55, t.ClientPhone).str());
  scr.PrintLine("");
  scr.PrintLine("DATE: " + s.Date() + "        TICKET #: " + TicketNumberText(c));
  scr.PrintLine("");
  scr.PrintLine(ColumnLine()
                    .At(1, "    QTY")
                    .At(12, "STOCK #")
                    .At(33, "DESCRIPTION")
                    .At(64, "   PRICE")
                    .At(75, "TXBL")
                    .str());
  scr.PrintLine(std::string(79, '-'));
  for (int i = 1; i <= t.LineCount; ++i) {
    const TicketLine& l = t.Lines[size_t(i)];
    scr.PrintLine(ColumnLine()
                      .At(1, Using(kPreviewQty, NumValue(l.LineQty)))
                      .At(12, l.LineStockNo)
                      .At(33, l.LineDescription)
                      .At(64, Money(l.LineUnitPrice))
                      .At(75, l.LineTaxFlag)
                      .str());
  }
  auto amount_line = [&](const char* label, const std::string& value) {
    scr.PrintLine(ColumnLine().At(40, label).At(64, Money(value)).str());
  };
  scr.PrintLine(ColumnLine().At(56, std::string(18, '-')).str());
  amount_line("SUBTOTAL", t.Subtotal);
  amount_line("SALESTAX", t.SalesTax);
  const double gst_percent = GstPercentValue(c);
  if (gst_percent > 0) amount_line("GST     ", t.Gst);
  amount_line("   TOTAL", t.Total);
  if (gst_percent != 0) scr.PrintLine(ColumnLine().At(40, "  R: " + c.GstRegNo).str());
  PressEnter(s);
  return Step::OutputQuestion;
}

Step CompleteSale(TicketProgram& p) {
  Session& s = p.s;
  Ticket& t = p.t;
  t.OutputChoice = Ticket::Output::kPrint;
  const Step after_comments = AskCommentLines(p);
  if (after_comments != Step::CompleteSale) return after_comments;

  // From the first printed character on there is no way back into the ticket.
  PrintTicketCopy(p, true);
  if (AskSecondCopy(p)) PrintTicketCopy(p, false);
  AppendHistoryRecord(p);
  RecordSale(p);
  if (OfferLayaway(p)) {
    EmptyClientFields(t);
    PressEnter(s);
    return Step::NewTicket;
  }
  return Tender(p);
}

void EmptyClientFields(Ticket& t) {
  t.ClientName.clear();
  t.ClientAddress.clear();
  t.ClientCityStZip.clear();
  t.ClientPhone.clear();
}

}  // namespace vrn::ticket
