// The output of a ticket: the preview on the screen (F3), and the road of a printed ticket (F4):
// the comment lines, the first copy with its footer (80 or 132 columns, or a receipt), the second
// copy, then the history record, the recording of the sale, the layaway offer and the tender, in
// that order.
#include <cmath>

#include "platform/failure.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/receipt.h"
#include "toolkit/screens.h"
#include "vrninc/file_names.h"
#include "vrninc/receipt_width.h"
#include "vrntkt/completion.h"
#include "vrntkt/completion_internal.h"
#include "vrntkt/recording.h"

namespace vrn::ticket {

namespace {

constexpr const char* kCommentPrompt =
    "ENTER TWO LINE COMMENT (or ENTER [same]  or SPACE [none]):";

std::string Money(const std::string& number_text) { return Using(kMoneyTemplate, NumValue(number_text)); }

}  // namespace

std::vector<std::string> ClientBlock(const Sale& sale) {
  return {Columns().At(1, "CLIENT NAME: " + sale.ClientName).At(55, "SALESMAN: " + sale.SalesmanNo).Text(),
          "ADDRESS:     " + sale.ClientAddress,
          Columns().At(1, "CITY ST ZIP: " + sale.ClientCityStZip).At(55, sale.ClientPhone).Text()};
}

std::string PrintedLine(const TicketLine& l, const LineLayout& at) {
  Columns line;
  line.At(1, Using(kMoneyTemplate, NumValue(l.LineQty)) + "  ").At(14, l.LineStockNo);
  if (at.description > 0) line.At(at.description, l.LineDescription);
  line.At(at.price, Money(l.LineUnitPrice)).At(at.flag, l.LineTaxFlag).At(at.total, Money(l.LineTotal));
  return line.Text();
}

TotalsLayout PrintedTotals(bool wide, bool first_copy) {
  return {wide ? 97 : 67, "----------", wide ? 70 : 40, wide ? 97 : 67, true, first_copy ? "GST     " : "GST",
          "R: "};
}

std::vector<std::string> AmountLines(const Sale& sale, const CompanyTotals& cmp, const TotalsLayout& at) {
  const double gst_percent = NumValue(cmp.GstPercent);
  std::vector<std::string> out;
  auto amount = [&](std::string_view label, const std::string& value) {
    out.push_back(Columns().At(at.label_col, label).At(at.value_col, Money(value)).Text());
  };
  out.push_back(Columns().At(at.rule_col, at.rule).Text());
  amount("SUBTOTAL", sale.Subtotal);
  amount("SALESTAX", sale.SalesTax);
  if (at.gst_unless_zero ? gst_percent != 0 : gst_percent > 0) amount(at.gst_label, sale.Gst);
  amount("   TOTAL", sale.Total);
  if (gst_percent != 0) out.push_back(Columns().At(at.label_col, std::string(at.reg_label) + cmp.GstRegNo).Text());
  return out;
}

std::vector<std::string> ReadFooterLines() { return ReadTextLines(kFooterFile); }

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
    auto [text, status] = FieldEditor(s, mask, "", 2, 1);
    switch (status) {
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
      const FieldAnswer line2 = FieldEditor(s, mask, "", 3, 1);
      if (line2.status == EditExit) return Step::NewTicket;
      if (line2.status == EditBack) break;
      if (line2.status == EditEmpty) return Step::CompleteSale;
      if (line2.status == EditEnter) {
        t.CommentLine2 = line2.text;
        return Step::CompleteSale;
      }
      s.scr.Bell();
    }
  }
}

namespace {

// The company head, each line centred on the print column `centre`.
void PrintCompanyHead(Printer& pr, const CompanyTotals& c, int centre) {
  auto centred = [&](const std::string& text) {
    int col = centre - int(std::nearbyint(double(text.size()) / 2.0));
    pr.PrintLine(Columns().At(std::max(col, 1), text).Text());
  };
  centred(c.CompanyName);
  centred(c.CompanyAddress);
  centred(c.CompanyCityStZip + "     " + c.CompanyPhone);
  pr.PrintLine();
  pr.PrintLine();
}

void PrintClientAndNumber(Printer& pr, const Sale& sale, const std::string& date) {
  for (const std::string& line : ClientBlock(sale)) pr.PrintLine(line);
  pr.PrintLine();
  pr.PrintLine("DATE: " + date + "        TICKET #: " + TicketNumberText(sale));
  pr.PrintLine();
}

void PrintItemLines(Printer& pr, const Sale& sale, bool wide) {
  const LineLayout& at = wide ? kPrinted132Columns : kPrinted80Columns;
  Columns heading;
  heading.At(1, "QTY").At(14, "STOCK #");
  if (wide) heading.At(at.description, "DESCRIPTION");
  heading.At(at.price, "   PRICE").At(at.flag - 2, "TXBL?            SBTL");  // "TXBL?" over the flag
  pr.PrintLine(heading.Text());
  pr.PrintLine(std::string(wide ? 110 : 79, '-'));
  for (const TicketLine& l : sale.Lines) pr.PrintLine(PrintedLine(l, at));
}

void PrintCommentsAndFooter(Printer& pr, const Ticket& t, const std::vector<std::string>& footer) {
  pr.PrintLine();
  pr.PrintLine();
  pr.PrintLine(t.CommentLine1);
  pr.PrintLine(t.CommentLine2);
  pr.PrintLine();
  pr.PrintLine();
  for (const std::string& line : footer) pr.PrintLine(line);
}

std::string Unpadded(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : Trimmed(text.substr(start));
}

// An item of a receipt: its description (or its stock number) and, on the next line, the
// quantity and "x" from the first column, the unit price's template ending 13 columns before the
// end, the tax flag 11 before it and the line total's template at the end. A quantity that would
// run into the price goes on a line of its own first, and figures wider than their places on one
// line of their own each.
void ReceiptItem(ReceiptLines& out, const TicketLine& l) {
  const int w = out.Width();
  const std::string description = Unpadded(l.LineDescription);
  out.Wrapped(description.empty() ? Unpadded(l.LineStockNo) : description);
  const std::string qty = Unpadded(Money(l.LineQty)) + " x";
  const std::string price = Money(l.LineUnitPrice), total = Money(l.LineTotal);
  std::string amounts = Columns().At(w - 22, price).At(w - 11, l.LineTaxFlag).At(w - 9, total).Text();
  if (amounts.size() > size_t(w) || price.size() != 10 || total.size() != 10) {
    out.Pair(qty, Unpadded(price));
    out.Pair(l.LineTaxFlag, Unpadded(total));
    return;
  }
  if (qty.size() < amounts.find_first_not_of(' ')) {
    amounts.replace(0, qty.size(), qty);
  } else {
    out.Wrapped(qty);
  }
  out.Add(amounts);
}

const char* PaymentName(const std::string& type) {
  return type == "1" ? "CASH" : type == "2" ? "CHARGE" : type == "3" ? "CARD" : "";
}

// The lines of a receipt under the shop's head: date, time, ticket number and salesman, the
// client, the items, the totals as the printed copies give them, the payment type, the comment
// lines and the footer.
ReceiptLines ReceiptBody(const Sale& sale, const Ticket& t, const CompanyTotals& c, const std::string& date,
                         const std::string& time, const std::vector<std::string>& footer, int w) {
  ReceiptLines out(w);
  out.Pair("DATE: " + date, time);
  out.Pair("TICKET #: " + Unpadded(TicketNumberText(sale)), "SALESMAN: " + sale.SalesmanNo);
  if (!Unpadded(sale.ClientName).empty()) {
    out.Empty();
    out.Wrapped("CLIENT: " + sale.ClientName);
    for (const std::string* text : {&sale.ClientAddress, &sale.ClientCityStZip, &sale.ClientPhone})
      if (!Unpadded(*text).empty()) out.Wrapped(*text);
  }
  out.Empty();
  out.Add(Columns().At(1, "QTY").At(w - 17, "PRICE").At(w - 11, "T").At(w - 4, "TOTAL").Text());
  out.Rule();
  for (const TicketLine& l : sale.Lines) ReceiptItem(out, l);
  const TotalsLayout at{w - 9, "----------", 1, w - 9, true, "GST", "R: "};
  for (const std::string& line : AmountLines(sale, c, at)) out.Add(line);
  out.Empty();
  out.Wrapped(std::string("PAYMENT: ") + PaymentName(sale.PaymentType));
  if (!Unpadded(t.CommentLine1).empty() || !Unpadded(t.CommentLine2).empty()) {
    out.Empty();
    for (const std::string* comment : {&t.CommentLine1, &t.CommentLine2})
      if (!Unpadded(*comment).empty()) out.Wrapped(*comment);
  }
  if (!footer.empty()) out.Empty();
  for (const std::string& line : footer) out.Wrapped(line);
  return out;
}

// A copy as a receipt: the printer's start, the shop's head, the body, the feed and the cut.
void PrintReceiptCopy(TicketProgram& p, const std::vector<std::string>& footer) {
  Session& s = p.s;
  Printer& pr = s.printer;
  const int width = ReadReceiptWidth();
  BeginReceipt(pr);
  PrintReceiptHead(pr, s.cmp, width);
  PrintReceiptLines(pr, ReceiptBody(p.sale, p.t, s.cmp, s.Date(), s.Time(), footer, width));
  EndReceipt(pr);
  pr.EndJob();
}

}  // namespace

void PrintTicketCopy(TicketProgram& p, bool first_copy) {
  Session& s = p.s;
  const CompanyTotals& c = s.cmp;
  Printer& pr = s.printer;
  SetStep(first_copy ? kStepFirstCopy : kStepSecondCopy);
  // The footer is read before anything of the copy is printed: a missing "VRN.TKT" stops the
  // sale with nothing printed, so the ticket number is not printed on two different tickets.
  const std::vector<std::string> footer = ReadFooterLines();
  if (c.TicketFormat == kReceiptTicketFormat) {
    PrintReceiptCopy(p, footer);
    return;
  }
  const bool wide = c.TicketFormat == 2;  // 132 columns in condensed print
  if (wide) pr.Print(Printer::kCondensed);
  PrintCompanyHead(pr, c, wide ? 66 : 40);
  PrintClientAndNumber(pr, p.sale, s.Date());
  PrintItemLines(pr, p.sale, wide);
  for (const std::string& line : AmountLines(p.sale, c, PrintedTotals(wide, first_copy))) pr.PrintLine(line);
  PrintCommentsAndFooter(pr, p.t, footer);
  pr.Print(Printer::kEndCondensed);
  // Each copy is one print job, so a piped printer prints it while the clerk answers.
  pr.EndJob();
}

bool AskSecondCopy(TicketProgram& p) {
  Session& s = p.s;
  SetStep(kStepSecondCopyQuestion);
  while (true) {
    s.scr.PrintAt(12, 31, "SECOND COPY (Y/N)? ");
    auto [answer, status] = FieldEditor(s, "X", "", 12, 50);
    if (status == EditEnter && answer == "Y") return true;
    if (status == EditEnter && answer == "N") return false;
    s.scr.Bell();
  }
}

Step Preview(TicketProgram& p) {
  Session& s = p.s;
  const Sale& sale = p.sale;
  SetStep(kStepPreview);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  Screen& scr = s.scr;
  // Line by line in the text window, so a long ticket scrolls.
  for (const std::string& line : ClientBlock(sale)) scr.PrintLine(line);
  scr.PrintLine("");
  scr.PrintLine("DATE: " + s.Date() + "        TICKET #: " + TicketNumberText(sale));
  scr.PrintLine("");
  scr.PrintLine(Columns()
                    .At(1, "    QTY")
                    .At(12, "STOCK #")
                    .At(33, "DESCRIPTION")
                    .At(64, "   PRICE")
                    .At(75, "TXBL")
                    .Text());
  scr.PrintLine(std::string(79, '-'));
  for (const TicketLine& l : sale.Lines) {
    scr.PrintLine(Columns()
                      .At(1, Using(kMoneyTemplate, NumValue(l.LineQty)) + " ")
                      .At(12, l.LineStockNo)
                      .At(33, l.LineDescription)
                      .At(64, Money(l.LineUnitPrice))
                      .At(75, l.LineTaxFlag)
                      .Text());
  }
  for (const std::string& line : AmountLines(sale, s.cmp, kPreviewTotals)) scr.PrintLine(line);
  PressEnter(s);
  return Step::OutputQuestion;
}

Step CompleteSale(TicketProgram& p) {
  Session& s = p.s;
  const Step after_comments = AskCommentLines(p);
  if (after_comments != Step::CompleteSale) return after_comments;

  // From the first printed character on there is no way back into the ticket; its number is
  // taken then, kept from the other counters.
  TakeTicketNumber(p);
  PrintTicketCopy(p, true);
  if (AskSecondCopy(p)) PrintTicketCopy(p, false);
  try {
    RecordSale(p);
  } catch (const Failure& f) {
    // The number is still held when the journal was not complete: the files are as before the
    // sale (a complete journal releases it, and the restart point finishes the sale).
    if (p.number.Number() != 0) p.unstored = UnstoredSale{p.number.Number(), DescribeFailureInCapitals(f)};
    throw;
  }
  if (OfferLayaway(p)) {
    EmptyClientFields(p.t);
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
