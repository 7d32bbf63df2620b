// Manual layaway entry: the ten fields with their Enter defaults and F2 steps back, the save
// question, and what saving appends to "LAYAWAY.CLI" and "LAYAWAY.DAT".
#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

TEST(Manual, EnterDefaultsAndSavingAppendOneRecordToEachFile) {
  LayawayShop shop;
  shop.WriteClients({Layaway(""), Layaway(" 1001")});  // a free slot is not reused here
  shop.WriteEntries({{" 1001", " 100", "03-01-2024"}});
  shop.Type({"M", "501", kEnter, "12",   // the two-digit salesman field ends by itself
             kEnter, kEnter,             // today's date and the time now
             "JANE DOE", kEnter, "5 OAK ST", kEnter, "URBANA IL 61801", kEnter,
             kEnter,                     // the phone stays empty
             "04012024", "150", kEnter,  // due date, ticket amount
             "Y",                        // a typed character saves
             F(1), "Q"});
  ASSERT_TRUE(shop.Run());

  Client expect;
  expect.no = "501";
  expect.salesman = "12";
  expect.date = "03-15-2024";
  expect.time = "14:30:05";
  expect.name = "JANE DOE";
  expect.address = "5 OAK ST";
  expect.city = "URBANA IL 61801";
  expect.phone = "";
  expect.due = "04-01-2024";
  expect.last = "";
  const std::string cli = shop.dir.Read("LAYAWAY.CLI");
  ASSERT_EQ(cli.size(), 480u);
  EXPECT_EQ(cli.substr(320), expect.Bytes());
  EXPECT_EQ(shop.Entries().back(), (Entry{"501", "150", "03-15-2024"}));  // no leading blank
  EXPECT_EQ(shop.Entries().size(), 2u);
  EXPECT_EQ(shop.s.scr.Bells(), 0);

  const Screen* save = shop.display.ShownWith("EXIT, BACK or SAVE");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->Text(2, 30, 20), "MANUAL LAYAWAY ENTRY");
  EXPECT_EQ(save->Text(5, 30, 10), "TICKET #: ");
  EXPECT_EQ(save->Text(7, 14, 36), "TICKET DATE (MM-DD-YYYY): 03-15-2024");
  EXPECT_EQ(save->Text(8, 16, 32), "TICKET TIME (HR:MN:SC): 14:30:05");
  EXPECT_EQ(save->Text(12, 33, 7), "PHONE: ");
  EXPECT_EQ(save->Text(14, 25, 18), "TICKET AMOUNT: 150");
  EXPECT_EQ(save->Text(20, 31, 18), "EXIT, BACK or SAVE");
  // After saving the screen starts again with every field empty (the wait for F1, before "Q").
  ASSERT_GE(shop.display.shown.size(), 2u);
  const Screen& again = shop.display.shown[shop.display.shown.size() - 2];
  EXPECT_EQ(again.Text(5, 40, 10), std::string(10, char(176)));
  EXPECT_EQ(again.Text(9, 40, 30), std::string(30, ' '));
}

TEST(Manual, SavedLayawayIsListedAndPaidAtOnce) {
  LayawayShop shop;
  shop.Type({"M", "501", kEnter, "1", kEnter, kEnter, kEnter, "JANE", kEnter, "A", kEnter, "B",
             kEnter, kEnter, "04012024", "150", kEnter, F(6), F(1),  //
             "V", "S", F(3), kEnter,                                 // listed
             "E", "501", kEnter, F(1), "Q"});                       // and found
  ASSERT_TRUE(shop.Run());
  const Screen* listed = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(Trimmed(listed->RowText(4)), "   AMOUNT REMAINING:     150.00");
  const Screen* paid = shop.display.ShownWith("Enter amount paid: ");
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(paid->Text(12, 30, 22), "AMOUNT DUE:     150.00");
}

TEST(Manual, StepsBackWithF2AndEnterAloneDoesNotKeepWhatWasTyped) {
  LayawayShop shop;
  shop.Type({"M", "501", kEnter,
             F(2), "502", kEnter,           // back to the ticket number, changed
             "12", "03012024", "101500",    // salesman, typed date and time
             F(2), kEnter,                  // back at the time: Enter takes the time now
             "JANE", kEnter, "A", kEnter, "B", kEnter, "2175550100",
             F(2), kEnter,                  // back at the phone: Enter keeps it
             "04012024", "75", kEnter,
             F(2), kEnter, "80", kEnter,    // back at the amount: Enter alone rings the bell
             F(6), F(1), "Q"});
  ASSERT_TRUE(shop.Run());
  ASSERT_EQ(shop.Clients().size(), 1u);
  Client c = shop.Clients()[0];
  EXPECT_EQ(c.no, Pad("502", 10));
  EXPECT_EQ(c.date, "03-01-2024");
  EXPECT_EQ(c.time, "14:30:05");
  EXPECT_EQ(c.phone, "(217)555-0100");
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{{"502", "80", "03-01-2024"}}));
  EXPECT_EQ(shop.s.scr.Bells(), 1);
}

struct FieldKeyCase {
  std::vector<std::string> keys;
  int bells;
  bool saved;
  const char* fault;
};
const FieldKeyCase kFieldKeys[] = {
    {Keys({"M", F(1), "Q"}), 0, false, "F1 at the first field: menu"},
    {Keys({"M", kEnter, F(2), F(3), F(1), "Q"}), 3, false,
     "Enter alone, F2 and F3 at the ticket number: bell"},
    {Keys({"M", "1", kEnter, kEnter, F(1), "Q"}), 1, false, "Enter alone at the salesman: bell"},
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, F(5), F(1), "Q"}), 1, false,
     "F5 at the ticket time: bell, the time asked again"},
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, kEnter, kEnter, F(1), "Q"}), 1, false,
     "Enter alone at the client name: bell"},
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, kEnter, "A", kEnter, "B", kEnter, "C", kEnter,
           kEnter, kEnter, F(1), "Q"}),
     1, false, "Enter alone at the due date: bell"},
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, kEnter, "A", kEnter, "B", kEnter, "C", kEnter,
           kEnter, "04012024", "9", kEnter, F(3), F(4), F(5), kEnter, F(1), "Q"}),
     4, false, "F3, F4, F5 and Enter alone at the save question: bell; F1 saves nothing"},
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, kEnter, "A", kEnter, "B", kEnter, "C", kEnter,
           kEnter, "04012024", "9", kEnter, "N", F(1), "Q"}),
     0, true, "any typed character at the save question saves"},
    // A ticket amount that is not one number as a whole was saved and then read as 1.00 and
    // 0.00 due: now the bell, and the amount asked again.
    {Keys({"M", "1", kEnter, "1", kEnter, kEnter, kEnter, "A", kEnter, "B", kEnter, "C", kEnter,
           kEnter, "04012024", "1,250.00", kEnter, "$150.00", kEnter, "150", kEnter, "N", F(1), "Q"}),
     2, true, "an amount that is not a number: bell"},
};

TEST(Manual, KeysAtTheFields) {
  for (const FieldKeyCase& c : kFieldKeys) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI").size(), c.saved ? 160u : 0u);
    EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT").size(), c.saved ? 30u : 0u);
  }
}

}  // namespace
}  // namespace vrn::layaway::testing
