// The ticket flow: reading the company totals before the first ticket, the new-ticket steps, the
// output question, and the dispatcher that runs the chain of screens. The dispatcher's switch is
// the table of transitions: each row names a screen and the function that asks it; the comment
// says where its answers lead.
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/field_editor.h"
#include "toolkit/screens.h"
#include "toolkit/startup.h"
#include "toolkit/colors.h"
#include "vrntkt/recording.h"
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

namespace {

// The one line telling the clerk that a printed sale is in no file, why, what to do, and what
// became of its number: given back or told void by SettleTicketNumber, or (nullopt) not settled
// yet because the files cannot be read.
std::string UnstoredSaleLine(const UnstoredSale& u, std::optional<Settled> number) {
  const std::string n = std::to_string(u.number);
  std::string fate = "; ITS NUMBER " + n + " IS USED AGAIN.";
  if (!number)
    fate = "; ITS NUMBER " + n + " IS USED AGAIN (OR TOLD VOID IN THE HISTORY IF ANOTHER COUNTER HAS A LATER ONE).";
  else if (*number == Settled::kToldVoid)
    fate = " (NUMBER " + n + " IS TOLD VOID IN THE HISTORY: ANOTHER COUNTER HAS A LATER ONE).";
  return "THE SALE OF TICKET " + n + " WAS PRINTED BUT NOT STORED: " + u.why.what + "; " + u.why.todo +
         ", THEN WRITE THE TICKET AGAIN" + fate;
}

// Tells the unstored sale once, with a pause for ENTER; no lock is held across the wait.
void TellUnstoredSale(TicketProgram& p, std::optional<Settled> number) {
  if (!p.unstored) return;
  const UnstoredSale unstored = *p.unstored;
  p.unstored.reset();
  Session& s = p.s;
  s.scr.ResetWindow();
  s.Normal();
  s.scr.Bell();
  ShowLines(s, {UnstoredSaleLine(unstored, number)});
}

}  // namespace

Step NewTicket(TicketProgram& p) {
  SetStep(kStepNewTicket);
  Session& s = p.s;
  Ticket& t = p.t;
  s.CloseAllFiles();
  // A number printed for a sale that was not recorded is given back or told void; the settings
  // are taken afresh, as another program may have changed them since the last ticket. A printed
  // sale whose recording failed before its journal was complete is in no file: the clerk is told
  // so once, after its error screen and before the next ticket. When the number cannot be
  // settled (the files still cannot be read) the clerk is told first and it is tried again after
  // ENTER; failing again, it goes to the error screen.
  Settled number;
  try {
    number = SettleTicketNumber(p);
  } catch (const Failure&) {
    if (!p.unstored) throw;
    TellUnstoredSale(p, std::nullopt);
    number = SettleTicketNumber(p);
  }
  TellUnstoredSale(p, number);
  ReadCompanyOnce(s);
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
  p.sale = Sale{};
  // Every ticket is taxed at the shop's own rate unless a state is chosen on this very ticket.
  t.TaxStateIndex = 0;
  t.SalesTaxRate = s.cmp.SalesTaxRate;
  p.line = LineEntry{};
  return Step::PaymentType;
}

Step OutputQuestion(TicketProgram& p) {
  SetStep(kStepOutputQuestion);
  Session& s = p.s;
  s.scr.PrintAt(24, 1, kBlankRow);
  s.scr.PrintAt(24, 26, "EXIT, BACK, SCREEN, or PRINT ");
  const EditStatus status = FieldEditor(s, "X", "", 24, 55).status;
  switch (status) {
    case EditExit:
      s.CloseAllFiles();
      return Step::ItemHeader;
    case EditBack:
      s.CloseAllFiles();
      for (int row = 17; row <= 20; ++row) s.scr.PrintAt(row, 1, kBlankRow);
      return Step::ItemHeader;
    case EditScreen:
      return Step::Preview;
    case EditPrinter:
      return Step::CompleteSale;
    default:
      s.scr.Bell();
      return Step::OutputQuestion;
  }
}

Step RunStep(TicketProgram& p, Step at) {
  switch (at) {
    // Header. Always: payment type.
    case Step::NewTicket: return NewTicket(p);
    // F1, "Q": leave. "1" to "3", or Enter on a kept payment type: salesman.
    case Step::PaymentType: return AskPaymentType(p);
    // F1: new ticket. F2: payment type. 1 to 100: client.
    case Step::Salesman: return AskSalesman(p);
    // F1: new ticket. F2: salesman. Enter, F5, a number, an accepted match: tax state.
    // A name not found, no match accepted, an empty client file: address.
    case Step::Client: return AskClient(p);
    // F1: new ticket. F2: the question before. Enter, F5: tax state. Text: the next question.
    case Step::Address: return AskAddress(p);
    case Step::City: return AskCity(p);
    case Step::Phone: return AskPhone(p);
    // No state table: item header. F1: new ticket. F2: phone. Enter, F5, a code: item header.
    case Step::TaxState: return AskTaxState(p);

    // Line items. Always: stock number.
    case Step::ItemHeader: return ItemHeader(p);
    // 100 lines, Enter: totals. F1: confirm. F2: phone. "S", a stock number: item fields.
    // "I": inventory list. "C": history comment.
    case Step::StockNo: return AskStockNo(p);
    // "Y": new ticket. Any other key: stock number.
    case Step::ConfirmLeave: return ConfirmLeave(p);
    // Always: stock number.
    case Step::InventoryList: return InventoryList(p);
    case Step::HistoryNote: HistoryComment(p); return Step::StockNo;
    // Item fields. F1 at any of them: stock number, the line dropped.
    case Step::Department: return AskDepartment(p);    // F2: stock number
    case Step::Description: return AskDescription(p);  // F2: department
    case Step::Quantity: return AskQuantity(p);        // F2: description
    case Step::Price: return AskPrice(p);              // F2: quantity
    case Step::Cogs: return AskCogs(p);                // F2: price
    case Step::TaxFlag: return AskTaxFlag(p);          // F2: price, asked in full
    case Step::AppendLine: return AppendLine(p);       // stock number

    // Totals and output. Always: output question.
    case Step::Totals: return ShowTotals(p);
    // F1, F2: item header. F3: preview. F4: the completion of the sale.
    case Step::OutputQuestion: return OutputQuestion(p);
    // The ENTER pause: output question.
    case Step::Preview: return Preview(p);
    // Comment lines (F1: new ticket, F2 on the first: item header), print ... new ticket.
    case Step::CompleteSale: return CompleteSale(p);
    case Step::Leave: break;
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
