// The start-up merge of "LAYAWAY.TMP" into "LAYAWAY.DAT": order, the empty case, and interruptions
// at every step that must neither lose nor duplicate an entry once the program starts again.
#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

const std::vector<Entry> kExisting = {
    {" 1001", " 100", "01-02-2024"}, {" 1001", "-40", "01-20-2024"}, {" 1002", " 250", "02-01-2024"},
    {" 1003", " 19.95", "02-10-2024"}, {" 1002", "-50", "02-15-2024"}};
// As the ticket program's registration appends them: ticket number and total in number form.
const std::vector<Entry> kPending = {
    {" 1010", " 310.5", "03-14-2024"}, {" 1011", " 42.1", "03-15-2024"}, {" 1012", " 9", "03-15-2024"}};

std::vector<Entry> Merged() {
  std::vector<Entry> all = kExisting;
  all.insert(all.end(), kPending.begin(), kPending.end());
  return all;
}

TEST(Merge, PendingEntriesGoLastInTheirOrderAndTheTransferFileGoes) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  shop.WritePending(kPending);
  shop.Type({"Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.Entries(), Merged());
  EXPECT_FALSE(shop.Exists("LAYAWAY.TMP"));
  EXPECT_FALSE(shop.Exists("LAYAWAY.MRG"));
  EXPECT_FALSE(shop.Exists("LAYAWAY.NEW"));
  EXPECT_EQ(shop.fakes.programs.main_starts, 1);
}

TEST(Merge, NoTransferFileLeavesAnEmptyOneAndTheEntriesUnchanged) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  const std::string before = shop.dir.Read("LAYAWAY.DAT");
  shop.Type({"Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), before);
  ASSERT_TRUE(shop.Exists("LAYAWAY.TMP"));
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), "");
}

TEST(Merge, EmptySystemStartsWithEmptyFiles) {
  LayawayShop shop;
  shop.Type({"Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), "");
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), "");
}

// A merge failing at each file call of each kind in turn, then the next start: its repair (which
// finishes a complete journal or throws away a torn one), then its merge. Both sides of the
// journal are met: calls before the journal is complete and calls after.
TEST(Merge, InterruptedMergeLosesAndDuplicatesNothingAtTheNextStart) {
  int finished_by_repair = 0, merged_again = 0;
  for (FileOp op : {FileOp::kOpen, FileOp::kRead, FileOp::kWrite, FileOp::kSync, FileOp::kRename,
                    FileOp::kRemove}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(::testing::Message() << "file call " << nth << " of kind " << int(op));
      ASSERT_LT(nth, 100) << "the merge never ran to its end";
      LayawayShop shop;
      shop.WriteEntries(kExisting);
      shop.WritePending(kPending);
      faults::Arm(op, nth, FailureKind::kDiskFull);
      bool failed = false;
      try {
        MergePendingEntries(shop.s);
      } catch (const Failure&) {
        failed = true;
      }
      faults::Disarm();
      shop.s.files.CloseAll();
      if (!failed) {
        EXPECT_EQ(shop.Entries(), Merged());
        break;
      }

      // The next start.
      const std::string repaired = RecoverJournal();
      if (repaired.find("NOW STORED IN FULL") != std::string::npos) {
        ++finished_by_repair;
        EXPECT_EQ(shop.Entries(), Merged()) << "the repair stores the merge in full";
      } else if (shop.Entries() == kExisting) {
        ++merged_again;  // nothing of the merge was stored
      } else {
        // Failed once its files were in place (the journal's removal flushed): stored in full.
        EXPECT_TRUE(repaired.empty()) << repaired;
        EXPECT_EQ(shop.Entries(), Merged()) << "never a mixture";
      }
      MergePendingEntries(shop.s);
      EXPECT_EQ(shop.Entries(), Merged());
      EXPECT_FALSE(shop.Exists("LAYAWAY.MRG"));
      EXPECT_FALSE(shop.Exists("LAYAWAY.NEW"));
      EXPECT_FALSE(shop.Exists(kJournalFile));
      EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), "");

      // And the start after that changes nothing.
      MergePendingEntries(shop.s);
      EXPECT_EQ(shop.Entries(), Merged());
    }
  }
  EXPECT_GT(finished_by_repair, 0);
  EXPECT_GT(merged_again, 0);
}

// A merge whose journal was complete when it failed is finished by the restart point before the
// run goes on to its menu; the run then takes a payment into "LAYAWAY.DAT" and the ticket program
// registers one more layaway before the next start. Both the payment and every pending entry must
// be there after the next start, each once.
TEST(Merge, WorkAfterAFailedMergeIsKeptWhenTheMergeIsFinished) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  shop.WritePending(kPending);
  faults::Arm(FileOp::kWrite, 2, FailureKind::kDiskFull);  // the first entry put in place
  EXPECT_THROW(MergePendingEntries(shop.s), Failure);
  faults::Disarm();
  shop.s.files.CloseAll();
  ASSERT_TRUE(shop.Exists(kJournalFile));
  EXPECT_NE(RecoverJournal().find("NOW STORED IN FULL"), std::string::npos);  // the restart point

  const Entry payment{"1001", "-10", "03-15-2024"};
  std::vector<Entry> after_payment = shop.Entries();
  after_payment.push_back(payment);
  shop.WriteEntries(after_payment);
  const Entry registered{" 1013", " 77.7", "03-16-2024"};
  shop.WritePending({registered});

  MergePendingEntries(shop.s);
  std::vector<Entry> expect = Merged();
  expect.push_back(payment);
  expect.push_back(registered);
  EXPECT_EQ(shop.Entries(), expect);
}

// A merge of an earlier version of the programs stopped part way left "LAYAWAY.MRG" (the pending
// entries, taken in) and perhaps "LAYAWAY.NEW" (the new "LAYAWAY.DAT" being built). Each state is
// finished by the next merge, every entry there once.
TEST(Merge, AMergeOfAnEarlierVersionStoppedPartWayIsFinished) {
  struct Left {
    const char* state;
    std::vector<Entry> dat, mrg, tmp;
    bool building;  // "LAYAWAY.NEW" is there
  };
  const std::vector<Entry> none;
  const Left cases[] = {
      {"new file built, marker made: the marker's entries not yet in", kExisting, kPending, none, true},
      {"new file in place, marker left: the entries in already", Merged(), kPending, none, false},
      {"new file half built before the marker: the pending file still whole", kExisting, none, kPending, true},
  };
  for (const Left& c : cases) {
    SCOPED_TRACE(c.state);
    LayawayShop shop;
    shop.WriteEntries(c.dat);
    if (!c.mrg.empty()) shop.dir.Write("LAYAWAY.MRG", LayawayShop::EntryFile(c.mrg));
    if (!c.tmp.empty()) shop.WritePending(c.tmp);
    if (c.building) shop.dir.Write("LAYAWAY.NEW", LayawayShop::EntryFile({kExisting[0]}));
    MergePendingEntries(shop.s);
    EXPECT_EQ(shop.Entries(), Merged());
    EXPECT_FALSE(shop.Exists("LAYAWAY.MRG"));
    EXPECT_FALSE(shop.Exists("LAYAWAY.NEW"));
    MergePendingEntries(shop.s);
    EXPECT_EQ(shop.Entries(), Merged());
  }
}

// Through the program: the failure shows the error screen, the program still reaches its menu,
// and the next run finishes the merge.
TEST(Merge, FailureAtStartShowsTheErrorScreenAndTheMenuFollows) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  shop.WritePending(kPending);
  faults::Arm(FileOp::kWrite, 2, FailureKind::kDiskFull);  // the journal complete: the first entry
  std::vector<std::string> waits;
  shop.display.on_wait = [&](const Screen& scr) { waits.push_back(scr.RowText(1)); };
  shop.Type({kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  ASSERT_GE(waits.size(), 2u);
  EXPECT_EQ(waits[0].substr(0, 29), "Dangerous error 61  in 3014 .");
  EXPECT_NE(waits[1].find(char(201)), std::string::npos) << "the menu frame follows";
  faults::Disarm();

  LayawayShop* again = &shop;  // same directory, a new start
  again->display.on_wait = nullptr;
  again->Type({"Q"});
  ASSERT_TRUE(again->Run());
  EXPECT_EQ(shop.Entries(), Merged());
}

}  // namespace
}  // namespace vrn::layaway::testing

namespace vrn::layaway::testing {
namespace {

// The files the ticket program's registration leaves (a fixture, byte for byte): taken in and
// paid off against the registered total, whether they were there at start or were written by a
// counter while this program stood at its menu (without taking them in then, the payment screen
// showed the registered layaway as 0.00 due).
TEST(Merge, RegisteredLayawayFromTheTicketProgramIsTakenInAndPaid) {
  for (const bool while_running : {false, true}) {
    SCOPED_TRACE(while_running ? "registered while at the menu" : "registered before the start");
    LayawayShop shop;
    auto registration = [&] {
      for (const char* name : {"LAYAWAY.CLI", "LAYAWAY.TMP"})
        shop.dir.Write(name, ReadWholeFile(std::string(LAYAWAY_FIXTURES) + "/registered/" + name));
    };
    if (while_running) {
      shop.display.on_key = [&](const Screen&, const std::string& next) {
        if (next == "E") registration();
      };
    } else {
      registration();
    }
    shop.Type({"E", "1001", kEnter, "106.5", kEnter, "Q"});
    ASSERT_TRUE(shop.Run());
    const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:     106.50");
    EXPECT_EQ(asked->Text(8, 25, 10), "JOHN SMITH");
    EXPECT_EQ(shop.Entries(), (std::vector<Entry>{{" 1001", " 106.5", "03-15-2024"},
                                                  {"1001", "-106.5", "03-15-2024"}}));
    EXPECT_FALSE(shop.Exists("LAYAWAY.TMP"));
    EXPECT_EQ(shop.Clients()[0].due, "XX-XX-XXXX");
    EXPECT_EQ(shop.Clients()[0].salesman, "1 ");
    EXPECT_EQ(shop.Printed()[10], "ORIGINAL TICKET #:  1001     ");
  }
}

}  // namespace
}  // namespace vrn::layaway::testing
