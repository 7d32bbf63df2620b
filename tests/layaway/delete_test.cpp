// Deleting a layaway: which client record and which entries leave, the confirm keys, and the
// compaction's replacement of each file that leaves the old file or the new one whole.
#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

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
  const std::string cmp = shop.dir.Read("VRN.CMP");
  // "Y" at the confirm question only rings the bell; F6 deletes.
  shop.Type({"D", "20", kEnter, "Y", F(6), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());

  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), t.c10.Bytes() + t.c30.Bytes());
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3]}));
  EXPECT_FALSE(shop.Exists("TEMP.CLI"));
  EXPECT_FALSE(shop.Exists("TEMP.DAT"));
  EXPECT_EQ(shop.s.scr.Bells(), 1);
  EXPECT_EQ(shop.dir.Read("VRN.CMP"), cmp) << "deleting changes no total";

  const Screen* done = shop.display.ShownWith("DELETED!");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->Text(20, 36, 8), "DELETED!");
  EXPECT_EQ(done->Text(12, 30, 22), "AMOUNT DUE:     180.00") << "deleted whatever it owes";
  EXPECT_EQ(done->Text(2, 33, 14), "DELETE LAYAWAY");
  EXPECT_NE(done->RowText(15).find("F1-Exit  F2-Back  F6-Delete"), std::string::npos);
}

TEST(Delete, TwoRecordsWithOneNumberLoseTheFirstAndAllEntries) {
  LayawayShop shop;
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
  EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:       0.00");
}

struct ConfirmCase {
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
    EXPECT_EQ(shop.Entries().size(), c.deleted ? 3u : 6u);
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
  }
}

// An interruption during the compaction: each file is either the old one or the new one, whole,
// and "LAYAWAY.DAT" is never left holding the entries of a record already gone from
// "LAYAWAY.CLI" (new clients with old entries).
struct Cut {
  FileOp op;
  int nth;
  bool clients_new, entries_new;
  const char* where;
};
const Cut kCuts[] = {
    {FileOp::kWrite, 2, false, false, "writing the second record of TEMP.CLI"},
    {FileOp::kSync, 1, false, false, "flushing TEMP.CLI"},
    {FileOp::kWrite, 3, false, false, "writing TEMP.DAT"},
    {FileOp::kSync, 2, false, false, "flushing TEMP.DAT"},
    {FileOp::kRename, 1, false, false, "renaming TEMP.DAT over LAYAWAY.DAT"},
    {FileOp::kRename, 2, false, true, "renaming TEMP.CLI over LAYAWAY.CLI"},
};

TEST(Delete, InterruptedCompactionLeavesEachFileOldOrNewAndWhole) {
  for (const Cut& cut : kCuts) {
    SCOPED_TRACE(cut.where);
    LayawayShop shop;
    ThreeLayaways t;
    t.Write(shop);
    const std::string old_clients = shop.dir.Read("LAYAWAY.CLI");
    const std::string old_entries = shop.dir.Read("LAYAWAY.DAT");
    // Held over from an earlier deletion that was cut short.
    shop.dir.Write("TEMP.CLI", std::string(480, 'Z'));
    shop.dir.Write("TEMP.DAT", std::string(90, 'Z'));
    shop.Type({"D", "20", kEnter, F(6), kEnter, "Q"});
    // Armed only once the keys are typed up to F6: the start-up merge writes nothing here.
    shop.display.on_wait = [&, armed = false](const Screen& scr) mutable {
      if (!armed && scr.RowText(15).find("F6-Delete") != std::string::npos) {
        faults::Arm(cut.op, cut.nth, FailureKind::kDiskFull);
        armed = true;
      }
    };
    ASSERT_TRUE(shop.Run());
    faults::Disarm();
    EXPECT_NE(shop.display.ShownWith("Dangerous error"), nullptr);
    EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), cut.clients_new ? t.c10.Bytes() + t.c30.Bytes() : old_clients);
    if (cut.entries_new)
      EXPECT_EQ(shop.Entries().size(), 3u);
    else
      EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), old_entries);
  }
}

// Cut between the two renames, the program goes on to its menu. The layaway's record is still
// there with nothing owed; its entries are gone, so a new layaway typed in with the same number
// owes its own amount only (with the record gone first, the old ticket's 180.00 would have been
// counted against it), and deleting the record again finishes the deletion.
TEST(Delete, CutBetweenTheRenamesLeavesNoEntriesWithoutTheirRecord) {
  struct After {
    std::vector<std::string> keys;  // typed at the menu after the error screen
    const char* fault;
  };
  const After kAfter[] = {
      {Keys({"M", "20", kEnter, "1", kEnter, kEnter, kEnter, "NEW", kEnter, "A", kEnter, "B",
             kEnter, kEnter, "04012024", "75", kEnter, F(6), F(1),  // a new layaway 20 of 75
             "E", "20", kEnter, F(1), "Q"}),
       "old entries counted against a new layaway of the same number"},
      {Keys({"D", "20", kEnter, F(6), kEnter, "E", "20", kEnter, F(1), "Q"}),
       "deleting the record again does not finish the deletion"},
  };
  for (const After& after : kAfter) {
    SCOPED_TRACE(after.fault);
    LayawayShop shop;
    ThreeLayaways t;
    t.Write(shop);
    shop.Type({"D", "20", kEnter, F(6), kEnter});  // F6, then Enter at the error screen
    shop.display.Add(after.keys);
    bool armed = false;
    shop.display.on_wait = [&](const Screen& scr) {
      if (!armed && scr.RowText(15).find("F6-Delete") != std::string::npos) {
        faults::Arm(FileOp::kRename, 2, FailureKind::kDiskFull);
        armed = true;
      }
    };
    ASSERT_TRUE(shop.Run());
    faults::Disarm();
    const Screen* error = shop.display.ShownWith("Dangerous error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->RowText(1).substr(0, 29), "Dangerous error 61  in 3370 .");

    const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
    if (after.keys[0] == "M") {
      ASSERT_NE(asked, nullptr);
      EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:      75.00");
      EXPECT_EQ(shop.Entries(),
                (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3], {"20", "75", "03-15-2024"}}));
    } else {
      // The second deletion found the record (nothing owed) and removed it; "E 20" then rings.
      const Screen* second = shop.display.ShownWith("DELETED!");
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(second->Text(12, 30, 22), "AMOUNT DUE:       0.00");
      EXPECT_EQ(asked, nullptr);
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), t.c10.Bytes() + t.c30.Bytes());
      EXPECT_EQ(shop.Entries(), (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3]}));
    }
  }
}

TEST(Delete, LeftoverTemporaryFilesDoNotLeakIntoTheResult) {
  LayawayShop shop;
  ThreeLayaways t;
  t.Write(shop);
  shop.dir.Write("TEMP.CLI", std::string(800, 'Z'));
  shop.dir.Write("TEMP.DAT", std::string(300, 'Z'));
  shop.Type({"D", "20", kEnter, F(6), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), t.c10.Bytes() + t.c30.Bytes());
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{t.entries[0], t.entries[2], t.entries[3]}));
}

}  // namespace
}  // namespace vrn::layaway::testing
