// The ticket flow: reading the company totals before the first ticket, the new-ticket steps, the
// output question, and the dispatcher that runs the chain of screens. The dispatcher's switch is
// the table of transitions: each row names a screen and the function that asks it; the comment
// says where its answers lead.
#include <stdexcept>
#include <string>

#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"
#include "vrninc/colors.h"
#include "vrntkt/completion.h"
#include "vrntkt/program.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

void ReadCompanyOnce(Session& s) {
  try {
    ReadCompanyTotals(s.cmp);
  } catch (const Failure&) {
    // A missing or short file: the values read so far stand, the rest count as empty.
  }
}

void Caption(Session& s, int row, int col, std::string_view text, bool blinking) {
  if (blinking) s.scr.SetColor(s.colors.NormalFg + 16, s.colors.NormalBg);
  else s.Normal();
  s.scr.PrintAt(row, col, text);
  s.Normal();
}

void ScrollAreaLine(Session& s, std::initializer_list<AreaPiece> pieces) {
  s.scr.SetWindow(13, 21);
  for (const AreaPiece& piece : pieces) s.scr.PrintAt(21, piece.col, piece.text);
  s.scr.NewLine();
  s.scr.ResetWindow();
}

Step NewTicket(TicketProgram& p) {
  SetStep(1000);
  Session& s = p.s;
  Ticket& t = p.t;
  s.CloseAllFiles();
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  DrawBox(s, 1, 1, 3, 80, 1);
  t.LineCount = 0;
  CenterText(s, 2, "POINT-OF-SALE/INVENTORY TICKET SYSTEM");
  s.scr.PrintAt(4, 5, "1-CASH 2-CHG 3-CARD Q-QUIT: ");
  s.scr.PrintAt(5, 12, "                  SALESMAN:             (1-100)");
  s.scr.PrintAt(6, 12, "  CLIENT NUMBER/NAME/CODES: ");
  s.scr.PrintAt(7, 12, "                   ADDRESS: ");
  s.scr.PrintAt(8, 12, "              CITY, ST ZIP: ");
  s.scr.PrintAt(9, 12, "           PHONE: ");

  t.ClientName = kClientHint;
  t.ClientAddress.clear();
  t.ClientCityStZip.clear();
  t.ClientPhone.clear();
  t.ClientRecordNo = 0;
  t.SalesmanNo.clear();
  for (TicketLine& line : t.Lines) line = TicketLine{};
  t.TaxableSales.clear();
  t.NonTaxableSales.clear();
  t.Subtotal.clear();
  t.SalesTax.clear();
  t.Gst.clear();
  t.Total.clear();
  t.OutputChoice = Ticket::Output::kNone;
  // Every ticket is taxed at the shop's own rate unless a state is chosen on this very ticket.
  t.TaxStateIndex = 0;
  t.SalesTaxRate = s.cmp.SalesTaxRate;
  p.line = LineEntry{};
  return Step::PaymentType;
}

Step OutputQuestion(TicketProgram& p) {
  SetStep(1210);
  Session& s = p.s;
  s.scr.PrintAt(24, 1, kBlankRow);
  s.scr.PrintAt(24, 26, "EXIT, BACK, SCREEN, or PRINT ");
  FieldEditor(s, "X", "", 24, 55);
  switch (s.EditStatus) {
    case EditExit:
      s.CloseAllFiles();
      return Step::ItemHeader;
    case EditBack:
      s.CloseAllFiles();
      for (int row = 17; row <= 20; ++row) s.scr.PrintAt(row, 1, kBlankRow);
      return Step::ItemHeader;
    case EditScreen:
      p.t.OutputChoice = Ticket::Output::kScreen;
      return Step::Preview;
    case EditPrinter:
      p.t.OutputChoice = Ticket::Output::kPrint;
      return Step::CompleteSale;
    default:
      s.scr.Bell();
      return Step::OutputQuestion;
  }
}

Step RunStep(TicketProgram& p, Step at) {
  switch (at) {
    // Screen                                   Answers and where they lead
    case Step::NewTicket:      return NewTicket(p);        // always: payment type
    case Step::PaymentType:    return AskPaymentType(p);   // F1, "Q": leave; 1-3 (or Enter on a kept one): salesman
    case Step::Salesman:       return AskSalesman(p);      // F1: new ticket; F2: payment type; 1-100: client
    case Step::Client:         return AskClient(p);        // F1: new; F2: salesman; Enter, F5, number, accepted match: tax state; else address
    case Step::Address:        return AskAddress(p);       // F1: new; F2: client; Enter, F5: tax state; text: city
    case Step::City:           return AskCity(p);          // F1: new; F2: address; Enter, F5: tax state; text: phone
    case Step::Phone:          return AskPhone(p);         // F1: new; F2: city; Enter, F5, text: tax state
    case Step::TaxState:       return AskTaxState(p);      // no table: item header; F1: new; F2: phone; Enter, F5, code: item header
    case Step::ItemHeader:     return ItemHeader(p);       // always: stock number
    case Step::StockNo:        return AskStockNo(p);       // 100 lines, Enter: totals; F1: confirm; F2: phone; S, stock no: item fields; I, C
    case Step::ConfirmLeave:   return ConfirmLeave(p);     // "Y": new ticket; any other key: stock number
    case Step::InventoryList:  return InventoryList(p);    // always: stock number
    case Step::HistoryNote:    HistoryComment(p);          // always: stock number
                               return Step::StockNo;
    case Step::Department:     return AskDepartment(p);    // F1, F2: stock number (line dropped); a department: description
    case Step::Description:    return AskDescription(p);   // F1: stock number; F2: department; text or kept: quantity
    case Step::Quantity:       return AskQuantity(p);      // F1: stock number; F2: description; quantity: price
    case Step::Price:          return AskPrice(p);         // F1: stock number; F2: quantity; level or amount: cost
    case Step::Cogs:           return AskCogs(p);          // F1: stock number; F2: price; cost or Enter: tax flag
    case Step::TaxFlag:        return AskTaxFlag(p);       // F1: stock number; F2: price (full entry); Y, N, Enter: append
    case Step::AppendLine:     return AppendLine(p);       // always: stock number
    case Step::Totals:         return ShowTotals(p);       // always: output question
    case Step::OutputQuestion: return OutputQuestion(p);   // F1, F2: item header; F3: preview; F4: complete the sale
    case Step::Preview:        return Preview(p);          // ENTER pause: output question
    case Step::CompleteSale:   return CompleteSale(p);     // comments (F1: new, F2: item header), print ... new ticket
    case Step::Leave:          break;
  }
  throw std::logic_error("ticket flow: no screen for this step");
}

void TicketMainScreen(TicketProgram& p) {
  for (Step at = Step::NewTicket; at != Step::Leave;) at = RunStep(p, at);
}

ProgramHooks TicketHooks(TicketProgram& p) {
  ProgramHooks hooks;
  hooks.prepare = [](Session& s) { ReadCompanyOnce(s); };
  hooks.main_screen = [&p](Session&) { TicketMainScreen(p); };
  return hooks;
}

int RunTicketProgram(Session& s) {
  TicketProgram p(s);
  return RunProgram(s, ProgramKind::kTicket, TicketHooks(p));
}

}  // namespace vrn::ticket
