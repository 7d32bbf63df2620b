// Key runs that several terminal tests type at the counter: a cash sale of one item from the
// menu's "T" back to the menu, and the printed inventory master report from the menu's "R".
// Each waits for the screens on its way; call it under ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "numtext/numtext.h"
#include "tests/e2e/tmux_driver.h"

namespace vrn::e2e {

inline const char* const kMainMenuTitle = "POINT-OF-SALE/INVENTORY MAIN SYSTEM";

// A cash sale from the menu: salesman 7, no client, no state, qty of stock_no at price level 1,
// taxable, printed, no second copy, tendered; back at the menu afterwards. With total given, the
// totals screen and the change are checked against it.
struct CashSale {
  std::string stock_no, description, qty = "1", tendered = "100";
  double total = -1;  // the ticket total to see on the screen; below 0: not checked
};

inline void SellFromMenu(TmuxRun& run, const CashSale& sale) {
  run.Keys({"T"});
  ASSERT_TRUE(run.WaitFor("POINT-OF-SALE/INVENTORY TICKET SYSTEM")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"1", "7", "Enter"});
  ASSERT_TRUE(run.WaitFor("CLIENT NUMBER/NAME/CODES")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ENTER SALES TAX STATE:")) << run.Screen();  // the shop keeps states
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter Stock #")) << run.Screen();
  run.Keys({"-l", sale.stock_no});
  // Description kept, the quantity, price level 1, taxable by default.
  run.Keys({"Enter", "Enter"});
  run.Keys({"-l", sale.qty});
  run.Keys({"Enter", "1", "Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor(sale.description)) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, or PRINT")) << run.Screen();
  if (sale.total >= 0) {
    ASSERT_TRUE(run.WaitFor("   TOTAL  " + Using("###,###.##", sale.total))) << run.Screen();
  }
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("ENTER TWO LINE COMMENT")) << run.Screen();
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("SECOND COPY (Y/N)?")) << run.Screen();
  run.Keys({"N"});
  ASSERT_TRUE(run.WaitFor("AMT TENDERED:")) << run.Screen();
  run.Keys({"-l", sale.tendered});
  run.Keys({"Enter"});
  if (sale.total >= 0) {
    ASSERT_TRUE(run.WaitFor("AMT RETURNED: " + Using("###,###.##", NumValue(sale.tendered) - sale.total)))
        << run.Screen();
  }
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor(kMainMenuTitle)) << run.Screen();
}

// The inventory master report from the menu on the printer: FULL, detailed, F4, all departments;
// returns once the report menu is back (the report has run to its end).
inline void PrintMasterReportFromMenu(TmuxRun& run) {
  run.Keys({"R"});
  ASSERT_TRUE(run.WaitFor("POINT-OF-SALE/INVENTORY REPORT SYSTEM")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("DETAILED OR SUMMARY (D/S):")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, OR PRINT")) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("Enter the DEPARTMENTS you wish to print")) << run.Screen();
  run.Keys({"Enter"});
}

}  // namespace vrn::e2e
