// The ticket header: the payment type kept as the next default, the salesman's range, the
// client by record number, by a piece of the name answered N, N, Y, or typed in with address,
// city line and phone, and the sales tax state.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

const std::vector<std::string> kToClient = Keys({"2", "17", kEnter});

// What the client question leaves in the ticket and on rows 6 to 9.
struct ClientCase {
  const char* name;
  std::vector<std::string> keys;  // typed at the client question and after
  const char* waits_at;
  int64_t record_no;        // ClientRecordNo
  const char* client_name;  // ClientName, trailing blanks removed
  const char* address;      // ClientAddress, trailing blanks removed
  const char* phone;
  int bells;
};
void PrintTo(const ClientCase& c, std::ostream* os) { *os << c.name; }

const ClientCase kClientCases[] = {
    // A number is a record number: the record is shown and taken, no question asked.
    {"by_number", Keys({"2", kEnter}), "stock number", 2, "ADAMS FARM", "RR 2", "(217)555-0101", 0},
    // A text that begins with a number has that number's value.
    {"number_then_letters", Keys({"3RD", kEnter}), "stock number", 3, "MARY JONES", "4 OAK AVE",
     "(309)555-0102", 0},
    // A number beyond the last client is a client not found: the text typed is the new name.
    {"number_beyond_the_file", Keys({"9", kEnter}), "address", 0, "9", "", "", 0},
    // Three names hold "JONES": records 1, 3 and 4 are offered in order; N, N, Y takes record 4.
    {"search_n_n_y", Keys({"JONES", kEnter, "N", "N", "Y"}), "stock number", 4, "JONES & SON",
     "9 ELM ST", "(217)555-0103", 0},
    // Lower-case answers count; a key other than Y or N is a bell and the question again.
    {"search_lower_case_and_other_key", Keys({"JONES", kEnter, "x", "y"}), "stock number", 1,
     "JONES HARDWARE", "12 MAIN ST", "(217)555-0100", 1},
    // Every match refused: the typed text is a new client's name with empty address fields (the
    // last client refused was kept, and the sale stored a copy of its record).
    {"search_all_refused", Keys({"JONES", kEnter, "N", "N", "N"}), "address", 0, "JONES", "", "", 0},
    // A number below 1 is a client not found, the text typed its name (it was error 63 and the
    // ticket was lost).
    {"number_below_one", Keys({"-1", kEnter}), "address", 0, "-1", "", "", 0},
    {"number_rounding_to_zero", Keys({".4", kEnter}), "address", 0, ".4", "", "", 0},
    // No name matches: the address is asked and the typed name is the client's.
    {"no_match", Keys({"ZEBRA", kEnter}), "address", 0, "ZEBRA", "", "", 0},
    // Typed in: address, city line and phone, then the items.
    {"typed_in", Keys({"NEW CLIENT", kEnter, "5 PINE", kEnter, "CAIRO IL", kEnter, "6185550123"}),
     "stock number", 0, "NEW CLIENT", "5 PINE", "(618)555-0123", 0},
    // Only the opening "(" of the phone is Enter with nothing typed: no phone.
    {"phone_left_empty", Keys({"NEW CLIENT", kEnter, "5 PINE", kEnter, "CAIRO IL", kEnter, kEnter}),
     "stock number", 0, "NEW CLIENT", "5 PINE", "", 0},
    // Enter at once: the hint is turned into no client; address, city and phone are not asked.
    {"enter_no_client", Keys({kEnter}), "stock number", 0, "", "", "", 0},
};

class ClientQuestion : public ::testing::TestWithParam<ClientCase> {};

TEST_P(ClientQuestion, FillsTheClientFields) {
  const ClientCase& c = GetParam();
  TicketShop shop;
  shop.Type(kToClient + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  const Ticket& t = shop.p.t;
  EXPECT_EQ(shop.Question(), c.waits_at) << shop.Dump();
  EXPECT_EQ(t.ClientRecordNo, c.record_no);
  EXPECT_EQ(Trimmed(t.ClientName), c.client_name);
  EXPECT_EQ(Trimmed(t.ClientAddress), c.address);
  EXPECT_EQ(Trimmed(t.ClientPhone), c.phone);
  EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  EXPECT_FALSE(shop.s.files.File(DataFiles::kClients).IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientQuestion, ::testing::ValuesIn(kClientCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A client from the file is shown on rows 6 to 9 and kept with its trailing blanks.
TEST(ClientQuestion, ShowsTheChosenRecord) {
  TicketShop shop;
  shop.Type(kToClient + Keys({"5", kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Text(6, 40, 30), FieldText("BAKER SUPPLY", 30));
  EXPECT_EQ(shop.Text(7, 40, 30), FieldText("77 MILL RD", 30));
  EXPECT_EQ(shop.Text(8, 40, 30), FieldText("CHAMPAIGN IL 61820", 30));
  EXPECT_EQ(shop.Text(9, 30, 13), "(217)555-0104");
  EXPECT_EQ(shop.p.t.ClientName, FieldText("BAKER SUPPLY", 30));
  EXPECT_EQ(shop.p.t.ClientCityStZip, FieldText("CHAMPAIGN IL 61820", 30));
}

// "Correct one? (Y/N) " stands at row 5, column 50 while a match is shown, and is blanked after.
TEST(ClientQuestion, AsksAboutEachMatchInTurn) {
  TicketShop shop;
  std::vector<std::string> shown;  // client name on row 6 at each answer
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    if (scr.Text(5, 50, 19) == "Correct one? (Y/N) ") shown.push_back(Trimmed(scr.Text(6, 40, 30)));
  };
  shop.Type(kToClient + Keys({"JONES", kEnter, "N", "N", "Y"}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shown, (std::vector<std::string>{"JONES HARDWARE", "MARY JONES", "JONES & SON"}));
  EXPECT_EQ(shop.Text(5, 50, 22), std::string(22, ' '));
}

// A client deleted by blanking its record is not found by its number: the number typed is a new
// client's name (the blank record was taken, and the sale added its purchases to it).
TEST(ClientQuestion, DeletedClientIsNotFoundByNumber) {
  TicketShop shop;
  std::vector<ClientRecord> clients = StandardClients();
  clients[2] = ClientRecord{};
  shop.WriteClients(clients);
  shop.Type(kToClient + Keys({"3", kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "address") << shop.Dump();
  EXPECT_EQ(shop.p.t.ClientRecordNo, 0);
  EXPECT_EQ(Trimmed(shop.p.t.ClientName), "3");
}

// An empty (or missing) client file: every client is new.
TEST(ClientQuestion, EmptyClientFileAsksTheAddress) {
  TicketShop shop;
  shop.WriteClients({});
  shop.Type(kToClient + Keys({"2", kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), "address");
  EXPECT_EQ(shop.p.t.ClientName, "2");
  EXPECT_EQ(shop.p.t.ClientRecordNo, 0);
}

// Every match refused: rows 6 to 9 show the typed name and empty fields, not the last client.
TEST(ClientQuestion, AllRefusedShowsOnlyTheTypedName) {
  TicketShop shop;
  shop.Type(kToClient + Keys({"JONES", kEnter, "N", "N", "N"}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Text(6, 40, 30), FieldText("JONES", 30));
  EXPECT_EQ(shop.Text(7, 40, 30).find("ELM"), std::string::npos);  // the address field, being asked
  EXPECT_EQ(shop.Text(8, 40, 30), std::string(30, ' '));
  EXPECT_EQ(shop.Text(9, 30, 13), std::string(13, ' '));
}

// The payment type, the salesman as typed.
TEST(Header, PaymentTypeAndSalesmanAsTyped) {
  TicketShop shop;
  shop.Type(Keys({"3", "7", kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.p.t.PaymentType, "3");
  EXPECT_EQ(shop.p.t.SalesmanNo, "7");
  EXPECT_EQ(shop.Question(), "client");
  // The hint stands in the client field as its default.
  EXPECT_EQ(shop.Text(6, 40, 16), kClientHint);
}

// The tax state question: codes compared whole, the rate and the state taken, its percent shown.
struct StateCase {
  const char* name;
  bool state_table;
  std::vector<std::string> keys;  // typed after the client question
  const char* waits_at;
  int index;          // TaxStateIndex
  float rate;         // SalesTaxRate
  const char* shown;  // row 4 from column 70
  int bells;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

const StateCase kStateCases[] = {
    // A code found: its percent, its index.
    {"found", true, Keys({"WI"}), "stock number", 2, 5.0f / 100.0f, "5%        ", 0},
    // Typed in lower case, compared in upper case.
    {"lower_case", true, Keys({"il"}), "stock number", 1, 6.25f / 100.0f, "6.25%     ", 0},
    // Not in the table: a bell and the question again, nothing chosen.
    {"not_found", true, Keys({"TX"}), "tax state", 0, 6.5f / 100.0f, "          ", 1},
    // Part of a code is not the code.
    {"part_of_a_code", true, Keys({"I", kEnter}), "tax state", 0, 6.5f / 100.0f, "          ", 1},
    // Enter: the shop's own rate, no state.
    {"enter", true, Keys({kEnter}), "stock number", 0, 6.5f / 100.0f, "          ", 0},
    // Entry 1 at 0 %: the question is never asked, even with entry 2 filled.
    {"table_not_in_use", false, {}, "stock number", 0, 6.5f / 100.0f, "          ", 0},
};

class TaxStateQuestion : public ::testing::TestWithParam<StateCase> {};

TEST_P(TaxStateQuestion, ChoosesTheRate) {
  const StateCase& c = GetParam();
  ShopSettings settings;
  settings.StateTable = c.state_table;
  TicketShop shop(settings);
  shop.Type(kToClient + Keys({kEnter}) + c.keys);
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Question(), c.waits_at);
  EXPECT_EQ(shop.p.t.TaxStateIndex, c.index);
  EXPECT_EQ(shop.p.t.SalesTaxRate, c.rate);
  EXPECT_EQ(shop.Text(4, 70, 10), c.shown);
  EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  EXPECT_EQ(shop.Text(4, 40, 23), c.state_table ? "ENTER SALES TAX STATE: " : std::string(23, ' '));
}

INSTANTIATE_TEST_SUITE_P(Cases, TaxStateQuestion, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The state's rate is the ticket's: one line of 10.00 at WI's 5 %.
TEST(TaxStateQuestion, TheStateRateTaxesTheTicket) {
  ShopSettings settings;
  settings.StateTable = true;
  TicketShop shop(settings);
  shop.Type(kToClient + Keys({kEnter, "WI", "100", kEnter, kEnter, "1", kEnter, "1", kEnter, "Y",
                              kEnter}));
  EXPECT_FALSE(shop.RunTickets());
  EXPECT_EQ(shop.Text(19, 1, 20), "SALESTAX        0.50");
  EXPECT_EQ(shop.Text(20, 1, 20), "   TOTAL       10.50");
}

}  // namespace
}  // namespace vrn::ticket::testing
