// The ticket flow: the new-ticket screen, every row of the table of transitions from the
// payment type to the output question, the 100-line limit, "PRESS Y TO CONFIRM", what a new
// ticket starts with, and the program reading "VRN.CMP" once and leaving through the main system.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "fixture.h"
#include "platform/files.h"
#include "numtext/numtext.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

// Keys that reach a screen of a ticket in the standard shop.
const std::vector<std::string> kToSalesman = Keys({"1"});
const std::vector<std::string> kToClient = Keys({"1", "1", kEnter});
const std::vector<std::string> kToAddress = kToClient + Keys({"NOBODY", kEnter});
const std::vector<std::string> kToCity = kToAddress + Keys({"12 MAIN", kEnter});
const std::vector<std::string> kToPhone = kToCity + Keys({"TOWN", kEnter});
const std::vector<std::string> kToItems = kToClient + Keys({kEnter});  // also: the state question
const std::vector<std::string> kOneWidget = OneWidget();
const std::vector<std::string> kToOutput = kToItems + kOneWidget + Keys({kEnter});

TEST(NewTicket, DrawsTheTicketScreen) {
  TicketShop shop;
  EXPECT_FALSE(shop.RunTickets());
  // Double frame over rows 1 to 3, the title centred on row 2.
  EXPECT_EQ(shop.Row(1), char(201) + std::string(78, char(205)) + char(187));
  EXPECT_EQ(shop.Row(3), char(200) + std::string(78, char(205)) + char(188));
  EXPECT_EQ(shop.Text(2, 1, 1), std::string(1, char(186)));
  EXPECT_EQ(shop.Text(2, 80, 1), std::string(1, char(186)));
  EXPECT_EQ(shop.Text(2, 22, 37), "POINT-OF-SALE/INVENTORY TICKET SYSTEM");  // 40 - 18.5, even
  // The six labels at their columns.
  EXPECT_EQ(shop.Text(4, 5, 28), "1-CASH 2-CHG 3-CARD Q-QUIT: ");
  EXPECT_EQ(shop.Text(5, 12, 47), "                  SALESMAN:             (1-100)");
  EXPECT_EQ(shop.Text(6, 12, 28), "  CLIENT NUMBER/NAME/CODES: ");
  EXPECT_EQ(shop.Text(7, 12, 28), "                   ADDRESS: ");
  EXPECT_EQ(shop.Text(8, 12, 28), "              CITY, ST ZIP: ");
  EXPECT_EQ(shop.Text(9, 12, 18), "           PHONE: ");
  EXPECT_EQ(shop.Question(), "payment type");
  EXPECT_EQ(shop.p.t.ClientName, kClientHint);
  EXPECT_EQ(shop.p.t.LineCount, 0);
}

// One row per transition of the table: where the keys leave the program waiting.
struct TransitionCase {
  const char* name;
  bool state_table;
  std::vector<std::string> keys;
  const char* waits_at;  // question asked when the keys ran out; "left" when the program ended
  int bells;             // bells sounded on the way
};
void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

const TransitionCase kTransitions[] = {
    // Payment type.
    {"payment_f1_leaves", false, Keys({F(1)}), "left", 0},
    {"payment_q_leaves", false, Keys({"Q"}), "left", 0},
    {"payment_lower_q_leaves", false, Keys({"q"}), "left", 0},
    {"payment_enter_without_previous", false, Keys({kEnter}), "payment type", 1},
    {"payment_other_character", false, Keys({"4"}), "payment type", 1},
    {"payment_other_function_key", false, Keys({F(5)}), "payment type", 1},
    {"payment_cash", false, Keys({"1"}), "salesman", 0},
    {"payment_card", false, Keys({"3"}), "salesman", 0},
    {"payment_enter_keeps_previous", false, kToSalesman + Keys({F(1), kEnter}), "salesman", 0},
    // Salesman.
    {"salesman_f1_new_ticket", false, kToSalesman + Keys({F(1)}), "payment type", 0},
    {"salesman_f2_back", false, kToSalesman + Keys({F(2)}), "payment type", 0},
    {"salesman_enter_alone", false, kToSalesman + Keys({kEnter}), "salesman", 1},
    {"salesman_zero", false, kToSalesman + Keys({"0", kEnter}), "salesman", 1},
    {"salesman_101", false, kToSalesman + Keys({"101"}), "salesman", 1},
    {"salesman_100", false, kToSalesman + Keys({"100"}), "client", 0},
    {"salesman_f5", false, kToSalesman + Keys({F(5)}), "salesman", 1},
    // Client.
    {"client_f1_new_ticket", false, kToClient + Keys({F(1)}), "payment type", 0},
    {"client_f2_back", false, kToClient + Keys({F(2)}), "salesman", 0},
    {"client_enter_no_table", false, kToClient + Keys({kEnter}), "stock number", 0},
    {"client_f5_no_table", false, kToClient + Keys({F(5)}), "stock number", 0},
    {"client_enter_state_table", true, kToClient + Keys({kEnter}), "tax state", 0},
    {"client_number", true, kToClient + Keys({"2", kEnter}), "tax state", 0},
    {"client_accepted_match", false, kToClient + Keys({"BAKER", kEnter, "Y"}), "stock number", 0},
    {"client_refused_match", false, kToClient + Keys({"BAKER", kEnter, "N"}), "address", 0},
    {"client_not_found", false, kToClient + Keys({"NOBODY", kEnter}), "address", 0},
    {"client_f3", false, kToClient + Keys({F(3)}), "client", 1},
    // Address, city and phone.
    {"address_f1", false, kToAddress + Keys({F(1)}), "payment type", 0},
    {"address_f2", false, kToAddress + Keys({F(2)}), "client", 0},
    {"address_enter", false, kToAddress + Keys({kEnter}), "stock number", 0},
    {"address_f5", true, kToAddress + Keys({F(5)}), "tax state", 0},
    {"address_text", false, kToAddress + Keys({"12 MAIN", kEnter}), "city", 0},
    {"address_f6", false, kToAddress + Keys({F(6)}), "address", 1},
    {"city_f1", false, kToCity + Keys({F(1)}), "payment type", 0},
    {"city_f2", false, kToCity + Keys({F(2)}), "address", 0},
    {"city_enter", false, kToCity + Keys({kEnter}), "stock number", 0},
    {"city_text", false, kToCity + Keys({"TOWN", kEnter}), "phone", 0},
    {"phone_f1", false, kToPhone + Keys({F(1)}), "payment type", 0},
    {"phone_f2", false, kToPhone + Keys({F(2)}), "city", 0},
    {"phone_enter", true, kToPhone + Keys({kEnter}), "tax state", 0},
    {"phone_f5", false, kToPhone + Keys({F(5)}), "stock number", 0},
    {"phone_text", true, kToPhone + Keys({"2175550199"}), "tax state", 0},
    // Tax state.
    {"state_f1", true, kToItems + Keys({F(1)}), "payment type", 0},
    {"state_f2", true, kToItems + Keys({F(2)}), "phone", 0},
    {"state_enter", true, kToItems + Keys({kEnter}), "stock number", 0},
    {"state_f5", true, kToItems + Keys({F(5)}), "stock number", 0},
    {"state_found", true, kToItems + Keys({"WI"}), "stock number", 0},
    {"state_not_found", true, kToItems + Keys({"NY"}), "tax state", 1},
    {"state_f4", true, kToItems + Keys({F(4)}), "tax state", 1},
    // Stock number prompt.
    {"stock_f1_confirm", false, kToItems + Keys({F(1)}), "confirm", 0},
    {"stock_f1_y", false, kToItems + Keys({F(1), "Y"}), "payment type", 0},
    {"stock_f1_lower_y", false, kToItems + Keys({F(1), "y"}), "payment type", 0},
    {"stock_f1_other_key", false, kToItems + Keys({F(1), "N"}), "stock number", 0},
    {"stock_f1_enter", false, kToItems + Keys({F(1), kEnter}), "stock number", 0},
    {"stock_f2_phone", false, kToItems + Keys({F(2)}), "phone", 0},
    {"stock_enter_totals", false, kToItems + Keys({kEnter}), "output", 0},
    {"stock_f4", false, kToItems + Keys({F(4)}), "stock number", 1},
    {"stock_special", false, kToItems + Keys({"S", kEnter}), "department", 0},
    {"stock_found", false, kToItems + Keys({"100", kEnter}), "description", 0},
    {"stock_found_bad_dept", false, kToItems + Keys({"300", kEnter}), "department", 0},
    {"stock_not_found", false, kToItems + Keys({"999", kEnter}), "stock number", 1},
    {"stock_inventory_list", false, kToItems + Keys({"I", kEnter}), "search", 0},
    // Item fields: F1 drops the line.
    {"department_f1", false, kToItems + Keys({"S", kEnter, F(1)}), "stock number", 0},
    {"description_f1", false, kToItems + Keys({"100", kEnter, F(1)}), "stock number", 0},
    {"quantity_f1", false, kToItems + Keys({"100", kEnter, kEnter, F(1)}), "stock number", 0},
    {"price_f1", false, kToItems + Keys({"100", kEnter, kEnter, "1", kEnter, F(1)}),
     "stock number", 0},
    {"cogs_f1", false, kToItems + Keys({"S", kEnter, "A", "BOLT", kEnter, "1", kEnter, "5", kEnter, F(1)}),
     "stock number", 0},
    {"tax_f1", false, kToItems + Keys({"100", kEnter, kEnter, "1", kEnter, "1", kEnter, F(1)}),
     "stock number", 0},
    {"line_appended", false, kToItems + kOneWidget, "stock number", 0},
    // Output question.
    {"output_f1", false, kToOutput + Keys({F(1)}), "stock number", 0},
    {"output_f2", false, kToOutput + Keys({F(2)}), "stock number", 0},
    {"output_enter", false, kToOutput + Keys({kEnter}), "output", 1},
    {"output_character", false, kToOutput + Keys({"P"}), "output", 1},
    {"output_f5", false, kToOutput + Keys({F(5)}), "output", 1},
};

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, LeadWhereTheTableSays) {
  const TransitionCase& c = GetParam();
  ShopSettings settings;
  settings.StateTable = c.state_table;
  TicketShop shop(settings);
  shop.Type(c.keys);
  bool left = shop.RunTickets();
  EXPECT_EQ(left ? std::string("left") : shop.Question(), c.waits_at) << shop.Dump();
  EXPECT_EQ(shop.s.scr.Bells(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(Table, Transitions, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

// With 100 lines the stock number is not asked: item entry goes straight to the totals, also
// when the output question sends the clerk back to item entry.
TEST(LineLimit, HundredLinesGoStraightToTheTotals) {
  ShopSettings settings;
  settings.QuickEntry = "Y";
  std::vector<std::string> hundred = kToItems;
  for (int n = 0; n < 100; ++n) hundred = hundred + Keys({"100", kEnter, "N"});
  for (const auto& back : {std::vector<std::string>{}, Keys({F(1)}), Keys({F(2)})}) {
    TicketShop shop(settings);
    shop.Type(hundred + back);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "output");
    EXPECT_EQ(shop.p.t.LineCount, 100);
    EXPECT_EQ(shop.Text(20, 1, 20), "   TOTAL    1,000.00");
    EXPECT_EQ(shop.s.scr.Bells(), 0);
  }
}

// "PRESS Y TO CONFIRM" in the field colours over the captions; another key puts them back, "Y"
// discards the ticket and offers the payment type again.
TEST(ConfirmLeave, AsksBeforeTheTicketIsDropped) {
  const std::vector<std::string> to_confirm = kToItems + kOneWidget + Keys({F(1)});
  {
    TicketShop shop({}, true);  // colour screen: the field colours differ from the normal ones
    shop.Type(to_confirm);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "confirm");
    for (int col : {1, 18}) {
      EXPECT_EQ(shop.At(11, col).fg, shop.s.colors.FieldFg);
      EXPECT_EQ(shop.At(11, col).bg, shop.s.colors.FieldBg);
    }
  }
  {
    TicketShop shop({}, true);
    shop.Type(to_confirm + Keys({"X"}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "stock number");
    EXPECT_EQ(shop.Text(11, 1, 18), "STOCK #         DE");  // the captions as they stood
    EXPECT_EQ(shop.At(11, 18).bg, shop.s.colors.NormalBg);
    EXPECT_EQ(shop.p.t.LineCount, 1);
  }
  {
    TicketShop shop;
    shop.Type(to_confirm + Keys({"Y"}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "payment type");
    EXPECT_EQ(shop.p.t.LineCount, 0);
    EXPECT_TRUE(shop.p.t.Lines[1].LineStockNo.empty());
    EXPECT_EQ(shop.Text(4, 33, 1), "1");
  }
}

// F1 and F2 at the output question keep the lines and new lines follow them; F2 also blanks
// rows 17 to 20 (the totals).
TEST(OutputQuestion, BackToItemEntryKeepsTheLines) {
  {
    TicketShop shop;
    shop.Type(kToOutput + Keys({F(2)}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "stock number");
    for (int row = 17; row <= 20; ++row) EXPECT_EQ(Trimmed(shop.Row(row)), "") << row;
    EXPECT_EQ(shop.Text(16, 1, 11), "WIDGET BLUE");
    EXPECT_EQ(shop.Text(11, 1, 68),
              "STOCK #         DESCR    QTY       PRLVL(OR $)   TAX?(Y/N)      SBTL");
  }
  {
    TicketShop shop;
    shop.Type(kToOutput + Keys({F(1), "400", kEnter, kEnter, "1", kEnter, "1", kEnter, "N", kEnter}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "output");
    EXPECT_EQ(shop.p.t.LineCount, 2);
    EXPECT_EQ(Trimmed(shop.p.t.Lines[1].LineStockNo), "100");
    EXPECT_EQ(Trimmed(shop.p.t.Lines[2].LineStockNo), "400");
    // The second totals count both lines: 10.00 taxable and 19.95 not.
    EXPECT_EQ(shop.Text(20, 1, 20), "   TOTAL       30.60");
  }
}

// Every ticket starts afresh: no client fields, no salesman, and the shop's own tax rate even
// when the previous ticket chose a state.
TEST(NewTicket, StartsWithoutWhatThePreviousTicketHeld) {
  ShopSettings settings;
  settings.StateTable = true;
  TicketShop shop(settings);
  const std::vector<std::string> first = kToPhone + Keys({"2175550199", "WI", F(1), "Y"});
  {
    TicketShop shop(settings);
    shop.Type(first);
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "payment type");
    const Ticket& t = shop.p.t;
    EXPECT_EQ(t.ClientName, kClientHint);
    EXPECT_EQ(t.ClientAddress, "");
    EXPECT_EQ(t.ClientCityStZip, "");
    EXPECT_EQ(t.ClientPhone, "");
    EXPECT_EQ(t.SalesmanNo, "");
    EXPECT_EQ(t.TaxStateIndex, 0);
    EXPECT_EQ(t.SalesTaxRate, 6.5f / 100.0f);
    EXPECT_EQ(shop.Text(7, 12, 69), "                   ADDRESS: " + std::string(41, ' '));
  }
  {
    // Enter at the state question of the next ticket: taxed at 6.5 %, not at the 5 % of WI.
    TicketShop shop(settings);
    shop.Type(first + Keys({kEnter, "2", kEnter, kEnter, kEnter}) + kOneWidget + Keys({kEnter}));
    EXPECT_FALSE(shop.RunTickets());
    EXPECT_EQ(shop.Question(), "output");
    EXPECT_EQ(shop.Text(19, 1, 20), "SALESTAX        0.65");
    EXPECT_EQ(shop.p.t.TaxStateIndex, 0);
  }
}

// The settings are taken afresh at each new ticket: a file changed during a ticket (here once
// its payment type is taken) changes the rates from the next ticket on (another program may
// keep the settings while a counter runs).
TEST(Program, TakesTheSettingsAtEachTicketAndLeavesThroughTheMainSystem) {
  TicketShop shop;
  bool rewritten = false;
  int keys = 0;
  std::vector<std::string> taxes_shown;  // the sales tax row each time the output is asked
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    if (!rewritten && ++keys == 2) {
      ShopSettings other;
      other.SalesTaxPercent = "10";
      shop.WriteCompany(ShopCompany(other));
      rewritten = true;
    }
    if (scr.Text(24, 26, 4) == "EXIT") taxes_shown.push_back(scr.Text(19, 1, 20));
  };
  // A ticket to the output question, a new ticket, a second one to the output question, "Q".
  shop.Type(kToOutput + Keys({F(1), F(1), "Y"}) + kToOutput + Keys({F(1), F(1), "Y", "Q"}));
  EXPECT_THROW(RunTicketProgram(shop.s), vrn::testing::MainSystemStarted);
  EXPECT_TRUE(rewritten);
  EXPECT_EQ(taxes_shown, (std::vector<std::string>{"SALESTAX        0.65", "SALESTAX        1.00"}));
  EXPECT_EQ(shop.fakes.programs.main_starts, 1);
  EXPECT_EQ(shop.display.KeysLeft(), 0u);
  EXPECT_NE(shop.Dump().find("EXITING..."), std::string::npos);
}

// A counter left standing at the payment type while the settings are changed elsewhere (the
// back office raising the tax rate between two customers) taxes that next ticket at the new
// rate: the settings are taken when the ticket is begun, not when its empty screen was drawn.
TEST(Program, TakesTheSettingsChangedWhileWaitingForAPaymentType) {
  TicketShop shop;
  bool rewritten = false;
  shop.display.on_key = [&](const Screen&, const std::string&) {
    if (!rewritten) {  // before the first key: the empty ticket is on the screen
      ShopSettings other;
      other.SalesTaxPercent = "10";
      shop.WriteCompany(ShopCompany(other));
      rewritten = true;
    }
  };
  shop.Type(kToOutput);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "output");
  EXPECT_EQ(shop.Text(19, 1, 20), "SALESTAX        1.00");
  EXPECT_FLOAT_EQ(shop.p.t.SalesTaxRate, 0.10f);
}

// A failure the ticket does not handle (here the client file failing as the client typed is
// read) shows the error screen with the step's number; ENTER starts a new ticket, the payment
// type still offered.
TEST(Program, ErrorScreenStartsANewTicket) {
  TicketShop shop;
  std::string error_line;
  shop.display.on_key = [&](const Screen& scr, const std::string& next) {
    if (scr.Text(1, 1, 9) == "Dangerous") error_line = Trimmed(scr.RowText(1));
    if (next == "3") faults::Arm(FileOp::kRead, 1, FailureKind::kBadRecordNumber);
  };
  // After the error: ENTER, Enter keeps payment type "2" (salesman asked), F1, "Q" leaves.
  shop.Type(Keys({"2", "5", kEnter, "3", kEnter, kEnter, kEnter, F(1), "Q"}));
  EXPECT_THROW(RunTicketProgram(shop.s), vrn::testing::MainSystemStarted);
  faults::Disarm();
  EXPECT_EQ(error_line, "Dangerous error 63  in 1030 .");
  EXPECT_EQ(shop.display.KeysLeft(), 0u);
  EXPECT_EQ(shop.s.scr.Bells(), 3);  // the error screen's three, no refusal
}

TEST(Program, RunsWithoutTheCompanyFile) {
  TicketShop shop;
  RemoveFile("VRN.CMP");
  shop.Type(kToOutput);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "output");
  EXPECT_EQ(shop.Text(19, 1, 20), "SALESTAX        0.00");
  EXPECT_EQ(shop.Text(20, 1, 20), "   TOTAL       10.00");
}

// The tax rate of the first ticket comes from the file read at start.
TEST(Program, TaxesAtTheRateReadAtStart) {
  TicketShop shop;
  shop.Type(kToOutput);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Text(19, 1, 20), "SALESTAX        0.65");
}

}  // namespace
}  // namespace vrn::ticket::testing
