// Lines of the maintenance lists, laid out by the number templates.
#include "vrn/maint/lists.h"

#include "numtext/numtext.h"
#include "platform/devices.h"

namespace vrn::maint {

namespace {


// Fills 51 columns (20, a blank, 30), the same width as the two heading fields (21 and 30). The
// NEW price line and the closing line count on that 51 as well, so change them together.
std::string Item(const ListLine& l) { return FieldText(l.stock_no, 20) + " " + FieldText(l.description, 30); }

}  // namespace

// Lays out one list and hands over each line as soon as it is made, so a long list need not be
// held as text. The price preview, ListText and PrintList all come through here and so show the
// same layout.
void EachListLine(ListKind kind, const std::vector<ListLine>& lines, const std::string& company,
                  const std::string& date, const std::string& time,
                  const std::function<void(const std::string&)>& emit) {
  struct Out {
    const std::function<void(const std::string&)>& emit;
    void push_back(const std::string& line) const { emit(line); }
  } out{emit};
  const char* title = kind == ListKind::kReceiving   ? "  RECEIVING LIST  "
                      : kind == ListKind::kStockTake ? "  STOCK TAKE DIFFERENCES  "
                                                     : "  PRICE CHANGES  ";
  out.push_back(Trimmed(company + title + date + "  " + time));  // a preview has no date
  out.push_back("");
  std::string head = FieldText("STOCK NUMBER", 21) + FieldText("DESCRIPTION", 30);
  if (kind == ListKind::kReceiving)
    head += "    QUANTITY        COST  VALUE AT COST";
  else if (kind == ListKind::kStockTake)
    head += "     ON HAND     COUNTED  DIFFERENCE        COST  VALUE AT COST";
  else
    head += "         PRICE 1     PRICE 2     PRICE 3     PRICE 4";
  out.push_back(head);
  out.push_back(std::string(head.size(), '='));
  double total = 0;
  for (const auto& l : lines) {
    if (kind == ListKind::kReceiving) {
      double value = l.qty * l.cost;
      total += value;
      out.push_back(Item(l) + Using(kWideMoneyTemplate, l.qty) + Using(kWideMoneyTemplate, l.cost) + "   " + Using(kWideMoneyTemplate, value));
    } else if (kind == ListKind::kStockTake) {
      // In this list qty is the counted quantity and before the one on hand: 10 on hand, 8 counted
      // at cost 2.50 gives -2 and -5.00, so shortages lower the total.
      double diff = l.qty - l.before;
      double value = diff * l.cost;
      total += value;
      out.push_back(Item(l) + Using(kWideMoneyTemplate, l.before) + Using(kWideMoneyTemplate, l.qty) + Using(kWideMoneyTemplate, diff) +
                    Using(kWideMoneyTemplate, l.cost) + "   " + Using(kWideMoneyTemplate, value));
    } else {
      std::string old_line = Item(l) + " OLD", new_line = std::string(51, ' ') + " NEW";
      // The count of old prices drives both lines, so new_prices must hold at least as many
      // entries.
      for (size_t i = 0; i < l.old_prices.size(); ++i) {
        old_line += Using(kWideMoneyTemplate, l.old_prices[i]);
        new_line += Using(kWideMoneyTemplate, l.new_prices[i]);
      }
      out.push_back(old_line);
      out.push_back(new_line);
    }
  }
  out.push_back(std::string(head.size(), '='));
  // Prices have no sum worth showing, so this list closes with the number of items, not of printed
  // lines (two for each item).
  if (kind == ListKind::kPriceChange) {
    out.push_back(FieldText("ITEMS", 51) + "  " + WholeText(double(lines.size()), 8));
  } else {
    std::string label = FieldText("TOTAL", 51);
    // Sets the total under the value column: the receiving heading is 90 wide, so 90 - 51 - 12
    // leaves 27 blanks before a 12-wide amount. A heading under 63 columns would make this
    // unsigned subtraction wrap.
    out.push_back(label + std::string(head.size() - label.size() - 12, ' ') + Using(kWideMoneyTemplate, total));
  }
}

std::vector<std::string> ListText(ListKind kind, const std::vector<ListLine>& lines,
                                  const std::string& company, const std::string& date,
                                  const std::string& time) {
  std::vector<std::string> out;
  EachListLine(kind, lines, company, date, time, [&](const std::string& l) { out.push_back(l); });
  return out;
}

void PrintList(Printer& printer, ListKind kind, const std::vector<ListLine>& lines,
               const std::string& company, const std::string& date, const std::string& time) {
  // The lines go to the printer some kilobytes at a time: a list of every item is no write a line.
  std::string batch(Printer::kCondensed);
  EachListLine(kind, lines, company, date, time, [&](const std::string& l) {
    batch += l;
    batch += "\r\n";
    // Tested after a whole line is added, so no line is split between two writes.
    if (batch.size() >= 16384) {
      printer.Print(batch);
      batch.clear();
    }
  });
  // Sends what is left below the limit; it must go before condensed print is ended.
  printer.Print(batch);
  printer.PrintLine(Printer::kEndCondensed);
  printer.EndJob();
}

}  // namespace vrn::maint
