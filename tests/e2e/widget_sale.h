// Typing the end-to-end tests' one-widget cash sale into the ticket program on the terminal: cash,
// salesman 7, no client, the widget "100" with quantity 1 at price level 1, taxed.
#pragma once

#include <gtest/gtest.h>

#include "tests/e2e/tmux_driver.h"

namespace vrn::e2e {

// Types the sale up to the widget's quantity question: cash, salesman 7, no client, then the stock
// number of the widget and Enter keeping its description.
inline void TypeToTheWidgetQuantity(TmuxRun& run) {
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("1-CASH 2-CHG 3-CARD Q-QUIT")) << run.Screen();
  run.Keys({"1", "7", "Enter"});
  ASSERT_TRUE(run.WaitFor("CLIENT NUMBER/NAME/CODES")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter Stock #")) << run.Screen();
  run.Keys({"-l", "100"});
  run.Keys({"Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("WIDGET BLUE")) << run.Screen();
}

// Types the sale up to its output question: the widget, quantity 1, price level 1, tax Enter
// ("Y"); Enter ends the items.
inline void TypeOneWidgetSale(TmuxRun& run) {
  ASSERT_NO_FATAL_FAILURE(TypeToTheWidgetQuantity(run));
  run.Keys({"1", "Enter", "1", "Enter", "Enter"});
  ASSERT_TRUE(run.WaitFor("      1.00")) << run.Screen();
  run.Keys({"Enter"});  // end of items: the totals and the output question
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, or PRINT")) << run.Screen();
}

}  // namespace vrn::e2e
