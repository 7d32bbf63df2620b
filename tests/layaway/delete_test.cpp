// Deleting a layaway: which client record and which entries leave, the confirm keys, and the
// compaction's replacement of each file that leaves the old file or the new one whole.
#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

// Three layaways whose entries are interleaved, so a deletion has to pick records out of the
// middle of both files and keep the rest in order. Numbers are padded in some entries and not in
// others (" 20" and "20"), which makes a comparison by text miss half of them. The last entry has
// a blank number and belongs to none of the three clients.
struct ThreeLayaways {
  Client c10 = Layaway(" 10", "TEN"), c20 = Layaway(" 20", "TWENTY"), c30 = Layaway(" 30", "THIRTY");
  std::vector<Entry> entries = {{" 10", " 100", "01-01-2024"}, {" 20", " 200", "01-02-2024"},
                                {"10", "-10", "01-03-2024"},   {" 30", " 300", "01-04-2024"},
                                {"20", "-20", "01-05-2024"},   {"", "-5", "01-06-2024"}};
  void Write(LayawayShop& shop) const {
    shop.WriteClients({c10, c20, c30});
    shop.WriteEntries(entries);
  }
};

TEST(Delete, RemovesTheLayawayItsEntriesAndBlankNumberedEntries) {
  LayawayShop shop;
  ThreeLayaways t;
  t.Write(shop);
  // Taken before the run, because deleting a layaway that still owes money must leave the company
  // totals byte for byte as they were.
  const std::string cmp = shop.dir.Read("VRN.CMP");
  // "Y" at the confirm question only rings the bell; F6 deletes.
  shop.Type({"D", "20", kEnter, "Y", F(6), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());

  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), t.c10.Bytes() + t.c30.Bytes());
  // Of the six entries, " 20", "20" and the blank one go; the other three keep their file order.
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3]}));
  EXPECT_FALSE(shop.Exists("TEMP.CLI"));
  EXPECT_FALSE(shop.Exists("TEMP.DAT"));
  EXPECT_EQ(shop.s.scr.Bells(), 1);
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp) << "deleting changes no total";

  const Screen* done = shop.display.ShownWith("DELETED!");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->Text(20, 36, 8), "DELETED!");
  // 200 - 20 = 180.00: the blank entry's -5 is not counted towards layaway 20, though the deletion
  // removes it too.
  EXPECT_EQ(done->Text(12, 30, 22), "AMOUNT DUE:     180.00") << "deleted whatever it owes";
  EXPECT_EQ(done->Text(2, 33, 14), "DELETE LAYAWAY");
  EXPECT_NE(done->RowText(15).find("F1-Exit  F2-Back  F6-Delete"), std::string::npos);
}

TEST(Delete, TwoRecordsWithOneNumberLoseTheFirstAndAllEntries) {
  LayawayShop shop;
  // "20" and " 20" differ as text but are equal by value, so the search stops at FIRST, the
  // earlier in the file.
  Client first = Layaway("20", "FIRST"), second = Layaway(" 20", "SECOND");
  shop.WriteClients({first, Layaway(" 5"), second});
  shop.WriteEntries({{" 20", " 200", "01-02-2024"}, {" 5", " 50", "01-02-2024"}, {"020", "-20", "01-03-2024"}});
  shop.Type({"D", "20", kEnter, F(6), kEnter,  // delete
             "E", "20", kEnter, F(1), "Q"});    // the second record is found now
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), Layaway(" 5").Bytes() + second.Bytes());
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{{" 5", " 50", "01-02-2024"}}));
  const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->Text(8, 25, 30), Pad("SECOND", 30));
  // The entries " 20" and "020" both went with the first record, so the second one is left with
  // nothing to add up.
  EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:       0.00");
}

struct ConfirmCase {
  // Each row must end back at the menu for its "Q": through F1 when nothing is deleted, through
  // the Enter after F6 when something is.
  std::vector<std::string> keys;
  bool deleted;
  int bells;
  const char* fault;
};
const ConfirmCase kConfirm[] = {
    {Keys({"D", "20", kEnter, F(1), "Q"}), false, 0, "F1: back to the menu"},
    {Keys({"D", "20", kEnter, F(2), F(1), "Q"}), false, 0, "F2: the ticket number again"},
    {Keys({"D", "20", kEnter, F(3), F(4), F(5), kEnter, F(1), "Q"}), false, 4,
     "F3, F4, F5 and Enter alone: bell"},
    {Keys({"D", "20", kEnter, F(2), "30", kEnter, F(1), "Q"}), false, 0, "back, another one, exit"},
    {Keys({"D", "99", kEnter, F(1), "Q"}), false, 1, "unknown number: bell"},
    {Keys({"D", kEnter, F(1), "Q"}), false, 1, "Enter alone at the number: bell"},
    {Keys({"D", "020", kEnter, F(6), kEnter, "Q"}), true, 0, "number compared by value"},
};

TEST(Delete, ConfirmKeys) {
  for (const ConfirmCase& c : kConfirm) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    ThreeLayaways t;
    t.Write(shop);
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.Clients().size(), c.deleted ? 2u : 3u);
    // A deletion takes three of the six entries: two of layaway 20 and the blank-numbered one.
    EXPECT_EQ(shop.Entries().size(), c.deleted ? 3u : 6u);
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  }
}

TEST(Delete, LeftoverTemporaryFilesDoNotLeakIntoTheResult) {
  LayawayShop shop;
  ThreeLayaways t;
  t.Write(shop);
  // Both leftovers are longer than what the deletion writes (800 bytes against two client records
  // of 160, 300 against three entries of 30), so appending to them or overwriting them in place
  // would leave Z bytes in the result.
  shop.dir.Write("TEMP.CLI", std::string(800, 'Z'));
  shop.dir.Write("TEMP.DAT", std::string(300, 'Z'));
  shop.Type({"D", "20", kEnter, F(6), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), t.c10.Bytes() + t.c30.Bytes());
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3]}));
}

}  // namespace
}  // namespace vrn::layaway::testing
