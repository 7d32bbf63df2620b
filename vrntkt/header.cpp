// The ticket header: payment type, salesman, the client (by record number, by a piece of the
// name with "Correct one? (Y/N) ", or typed in with address, city line and phone) and the sales
// tax state where the shop keeps a state table. Every wrong answer is a bell and the same
// question again.
#include <cmath>
#include <string>

#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/program.h"
#include "vrntkt/steps.h"

namespace vrn::ticket {

namespace {

const std::string kClientMask(30, 'X');

// A client record of blanks only: a client deleted by the main system program.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

bool IsPaymentType(const std::string& text) { return text == "1" || text == "2" || text == "3"; }

// Shows a client record on rows 6 to 9 and makes its four fields, with their blanks, the ticket's.
void TakeClient(TicketProgram& p, const ClientRecord& c) {
  Screen& scr = p.s.scr;
  scr.PrintAt(6, 40, c.ClientName);
  scr.PrintAt(7, 40, c.ClientAddress);
  scr.PrintAt(8, 40, c.ClientCityStZip);
  scr.PrintAt(9, 30, c.ClientPhone);
  p.t.ClientName = c.ClientName;
  p.t.ClientAddress = c.ClientAddress;
  p.t.ClientCityStZip = c.ClientCityStZip;
  p.t.ClientPhone = c.ClientPhone;
}

// "Correct one? (Y/N) " for the client shown: true for "Y", false for "N".
bool ConfirmClient(Session& s) {
  s.scr.PrintAt(5, 50, "Correct one? (Y/N) ");
  char answer;
  while ((answer = GetKey(s)) != 'Y' && answer != 'N') s.scr.Bell();
  s.scr.PrintAt(5, 50, std::string(22, ' '));
  return answer == 'Y';
}

// The state table is in use when the percent of its first entry is not 0.
bool StateTableInUse(const CompanyTotals& cmp) {
  return NumValue(cmp.TaxStates[0].TaxStatePercent) != 0;
}

}  // namespace

// The ticket begins with its payment type: the settings are read again then, as the counter may
// have stood at this question while another program changed them (the tax rate).
namespace {
Step BeginTicket(TicketProgram& p) {
  ReadCompanyOnce(p.s);
  p.t.SalesTaxRate = p.s.cmp.SalesTaxRate;
  return Step::Salesman;
}
}  // namespace

Step AskPaymentType(TicketProgram& p) {
  SetStep(kStepPaymentType);
  Session& s = p.s;
  auto [text, status] = FieldEditor(s, "X", p.t.PaymentType, 4, 33);
  switch (status) {
    case EditExit:
      return Step::Leave;
    case EditEmpty:
      if (IsPaymentType(p.t.PaymentType)) return BeginTicket(p);
      break;
    case EditEnter:
      if (text == "Q") return Step::Leave;
      if (IsPaymentType(text)) {
        p.t.PaymentType = text;
        return BeginTicket(p);
      }
      break;
    default:
      break;
  }
  s.scr.Bell();
  return Step::PaymentType;
}

Step AskSalesman(TicketProgram& p) {
  SetStep(kStepSalesmanQuestion);
  Session& s = p.s;
  auto [text, status] = FieldEditor(s, "999", "", 5, 40);
  switch (status) {
    case EditExit:
      return Step::NewTicket;
    case EditBack:
      return Step::PaymentType;
    case EditEnter: {
      double number = NumValue(text);
      if (number >= 1 && number <= 100) {
        p.t.SalesmanNo = text;
        return Step::Client;
      }
      break;
    }
    default:
      break;
  }
  s.scr.Bell();
  return Step::Salesman;
}

Step AskClient(TicketProgram& p) {
  SetStep(kStepClientQuestion);
  Session& s = p.s;
  Ticket& t = p.t;
  auto [text, status] = FieldEditor(s, kClientMask, t.ClientName, 6, 40);
  switch (status) {
    case EditExit:
      return Step::NewTicket;
    case EditBack:
      return Step::Salesman;
    case EditEmpty:
    case EditSkip:
      return Step::TaxState;
    case EditEnter:
      break;
    default:
      s.scr.Bell();
      return Step::Client;
  }

  t.ClientName = text;
  OpenFiles clients = s.files.OpenClientFile();
  if (s.files.ClientCount == 0) {
    return Step::Address;
  }

  // A text that reads as a number (digits first, whatever follows) is a client number.
  double number = NumValue(text);
  if (number != 0) {
    int64_t record = int64_t(std::nearbyint(number));
    ClientRecord c;
    if (record >= 1 && record <= s.files.ClientCount) c = s.files.ReadClient(record);
    if (record < 1 || record > s.files.ClientCount || IsBlank(c.ClientName)) {
      // Not a client of the file ("-1", ".4", a number beyond the last, a client deleted by
      // blanking its record): the text typed stays the name of a new client.
      t.ClientRecordNo = 0;
      return Step::Address;
    }
    t.ClientRecordNo = record;
    TakeClient(p, c);
    return Step::TaxState;
  }

  // Otherwise every client whose name holds the text is offered in record order.
  t.ClientRecordNo = 0;
  for (int64_t n = 1; n <= s.files.ClientCount; ++n) {
    ClientRecord c = s.files.ReadClient(n);
    if (c.ClientName.find(text) == std::string::npos) continue;
    TakeClient(p, c);
    if (ConfirmClient(s)) {
      t.ClientRecordNo = n;
      break;
    }
  }
  if (t.ClientRecordNo > 0) return Step::TaxState;
  // Every match answered "N" (or none found): the clerk said "not this client", so the text
  // typed is a new client's name, with nothing of the clients shown.
  t.ClientName = text;
  t.ClientAddress.clear();
  t.ClientCityStZip.clear();
  t.ClientPhone.clear();
  s.scr.PrintAt(6, 40, FieldText(text, 30));
  s.scr.PrintAt(7, 40, std::string(30, ' '));
  s.scr.PrintAt(8, 40, std::string(30, ' '));
  s.scr.PrintAt(9, 30, std::string(13, ' '));
  return Step::Address;
}

Step AskAddress(TicketProgram& p) {
  SetStep(kStepAddressQuestion);
  Session& s = p.s;
  auto [text, status] = FieldEditor(s, kClientMask, "", 7, 40);
  switch (status) {
    case EditExit: return Step::NewTicket;
    case EditBack: return Step::Client;
    case EditEmpty:
    case EditSkip: return Step::TaxState;
    case EditEnter:
      p.t.ClientAddress = text;
      return Step::City;
    default:
      s.scr.Bell();
      return Step::Address;
  }
}

Step AskCity(TicketProgram& p) {
  SetStep(kStepCityQuestion);
  Session& s = p.s;
  auto [text, status] = FieldEditor(s, kClientMask, "", 8, 40);
  switch (status) {
    case EditExit: return Step::NewTicket;
    case EditBack: return Step::Address;
    case EditEmpty:
    case EditSkip: return Step::TaxState;
    case EditEnter:
      p.t.ClientCityStZip = text;
      return Step::Phone;
    default:
      s.scr.Bell();
      return Step::City;
  }
}

Step AskPhone(TicketProgram& p) {
  SetStep(kStepPhoneQuestion);
  Session& s = p.s;
  auto [text, status] = FieldEditor(s, "(999)999-9999", "", 9, 30);
  switch (status) {
    case EditExit: return Step::NewTicket;
    case EditBack: return Step::City;
    case EditEmpty:
    case EditSkip: return Step::TaxState;
    case EditEnter:
      p.t.ClientPhone = text;
      return Step::TaxState;
    default:
      s.scr.Bell();
      return Step::Phone;
  }
}

Step AskTaxState(TicketProgram& p) {
  SetStep(kStepTaxStateQuestion);
  Session& s = p.s;
  Ticket& t = p.t;
  if (t.ClientName == kClientHint) t.ClientName.clear();  // the ticket has no client
  if (!StateTableInUse(s.cmp)) return Step::ItemHeader;

  s.scr.PrintAt(4, 40, "ENTER SALES TAX STATE: ");
  auto [code, status] = FieldEditor(s, "XX", "", 4, 63);
  switch (status) {
    case EditExit: return Step::NewTicket;
    case EditBack: return Step::Phone;
    case EditEmpty:
    case EditSkip: return Step::ItemHeader;  // index and rate stay as they are
    case EditEnter: break;
    default:
      s.scr.Bell();
      return Step::TaxState;
  }

  t.TaxStateIndex = 0;
  for (int n = 1; n <= 12; ++n) {
    const TaxState& state = s.cmp.TaxStates[size_t(n - 1)];
    if (state.TaxStateCode != code) continue;
    t.SalesTaxRate = PercentRate(state.TaxStatePercent);
    t.TaxStateIndex = n;
    s.scr.PrintAt(4, 70, state.TaxStatePercent + "%");
    return Step::ItemHeader;
  }
  s.scr.Bell();
  return Step::TaxState;
}

}  // namespace vrn::ticket
