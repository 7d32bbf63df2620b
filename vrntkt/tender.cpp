// The tender screen of a cash ticket: the amount due, the amount the customer hands over, the
// change to give back, and the opening character sent to the cash drawer on its serial port (or
// the drawer pulse sent to the receipt printer the drawer is wired to).
// Nothing on this screen is stored; the sale is already recorded when it is shown.
#include <cmath>

#include "platform/failure.h"
#include "toolkit/field_editor.h"
#include "numtext/numtext.h"
#include "toolkit/screens.h"
#include "vrntkt/completion_internal.h"

namespace vrn::ticket {

namespace {


// Opens the drawer: its code, then carriage return and line feed, to the drawer's port; or, on
// port "P", the drawer pulse to the printer as a print job of its own.
void OpenDrawer(Session& s) {
  const CompanyTotals& c = s.cmp;
  const std::string port = Trimmed(c.DrawerPort);
  if (Trimmed(c.DrawerEnabled) != "Y" || (port != "1" && port != "2" && port != "P")) return;
  SetStep(kStepDrawer);
  s.CloseAllFiles();
  if (port == "P") {
    s.printer.Command(Printer::kDrawerPulse);
    s.CloseAllFiles();
    return;
  }
  const double code = std::nearbyint(NumValue(c.DrawerCode));
  if (code < 0 || code > 255)
    throw Failure(FailureKind::kDeviceIo, "cash drawer code outside 0 to 255: " + c.DrawerCode);
  std::string bytes;
  bytes += char(int(code));
  bytes += "\r\n";
  s.dev.serial->Send(port == "1" ? 1 : 2, bytes);
  s.CloseAllFiles();
}

}  // namespace

Step Tender(TicketProgram& p) {
  Session& s = p.s;
  if (p.sale.PaymentType != "1") return Step::NewTicket;
  SetStep(kStepTender);
  s.Normal();
  s.scr.ResetWindow();
  s.scr.Clear();
  const double total = NumValue(p.sale.Total);
  s.scr.PrintAt(17, 29, "  AMOUNT DUE: " + Using(kMoneyTemplate, total));
  s.scr.PrintAt(19, 29, "AMT TENDERED:");
  const auto [typed, status] = FieldEditor(s, "9999999999", "", 19, 43);
  if (status != EditEnter) return Step::NewTicket;  // no change, no drawer, no pause
  const double tendered = NumValue(typed);
  s.scr.PrintAt(19, 42, " " + Using(kMoneyTemplate, tendered));
  s.scr.PrintAt(21, 29, "AMT RETURNED: " + Using(kMoneyTemplate, tendered - total));
  OpenDrawer(s);
  EmptyClientFields(p.t);
  PressEnter(s);
  return Step::NewTicket;
}

}  // namespace vrn::ticket
