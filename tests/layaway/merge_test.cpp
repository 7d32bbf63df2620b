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

// An interruption at each point of the merge, then the next start.
struct Interruption {
  FileOp op;
  int nth;
  const char* where;
};
const Interruption kInterruptions[] = {
    {FileOp::kWrite, 1, "first record of the new file"},          // nothing taken in yet
    {FileOp::kWrite, 7, "seventh record of the new file"},        // half the pending copied
    {FileOp::kSync, 1, "flushing the new file"},                   // complete but not durable
    {FileOp::kRename, 1, "renaming LAYAWAY.TMP to the marker"},    // new file built, not taken
    {FileOp::kRename, 2, "renaming the new file over LAYAWAY.DAT"},// taken, not in place
    {FileOp::kRemove, 1, "removing the marker"},                   // in place, marker left
};

TEST(Merge, InterruptedMergeLosesAndDuplicatesNothingAtTheNextStart) {
  for (const Interruption& cut : kInterruptions) {
    SCOPED_TRACE(cut.where);
    LayawayShop shop;
    shop.WriteEntries(kExisting);
    shop.WritePending(kPending);
    faults::Arm(cut.op, cut.nth, FailureKind::kDiskFull);
    EXPECT_THROW(MergePendingEntries(shop.s), Failure);
    faults::Disarm();
    shop.s.files.CloseAll();

    // The next start.
    MergePendingEntries(shop.s);
    EXPECT_EQ(shop.Entries(), Merged());
    EXPECT_FALSE(shop.Exists("LAYAWAY.MRG"));
    EXPECT_FALSE(shop.Exists("LAYAWAY.NEW"));
    EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), "");

    // And the start after that changes nothing.
    MergePendingEntries(shop.s);
    EXPECT_EQ(shop.Entries(), Merged());
  }
}

// The run that failed at the rename goes on to its menu and takes a payment into the old
// "LAYAWAY.DAT"; the ticket program registers one more layaway before the next start. Both the
// payment and every pending entry must be there after the next start, each once.
TEST(Merge, WorkAfterAFailedRenameIsKeptWhenTheMergeIsFinished) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  shop.WritePending(kPending);
  faults::Arm(FileOp::kRename, 2, FailureKind::kDiskFull);
  EXPECT_THROW(MergePendingEntries(shop.s), Failure);
  faults::Disarm();
  shop.s.files.CloseAll();
  ASSERT_TRUE(shop.Exists("LAYAWAY.MRG"));

  const Entry payment{"1001", "-10", "03-15-2024"};
  std::vector<Entry> after_payment = kExisting;
  after_payment.push_back(payment);
  shop.WriteEntries(after_payment);
  const Entry registered{" 1013", " 77.7", "03-16-2024"};
  shop.WritePending({registered});

  MergePendingEntries(shop.s);
  std::vector<Entry> expect = after_payment;
  expect.insert(expect.end(), kPending.begin(), kPending.end());
  expect.push_back(registered);
  EXPECT_EQ(shop.Entries(), expect);
}

// Through the program: the failure shows the error screen, the program still reaches its menu,
// and the next run finishes the merge.
TEST(Merge, FailureAtStartShowsTheErrorScreenAndTheMenuFollows) {
  LayawayShop shop;
  shop.WriteEntries(kExisting);
  shop.WritePending(kPending);
  faults::Arm(FileOp::kRename, 2, FailureKind::kDiskFull);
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

// The files the ticket program's registration leaves (a fixture, byte for byte): taken in at
// start and paid off against the registered total.
TEST(Merge, RegisteredLayawayFromTheTicketProgramIsTakenInAndPaid) {
  LayawayShop shop;
  for (const char* name : {"LAYAWAY.CLI", "LAYAWAY.TMP"})
    shop.dir.Write(name, ReadWholeFile(std::string(LAYAWAY_FIXTURES) + "/registered/" + name));
  shop.Type({"E", "1001", kEnter, "106.5", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* asked = shop.display.ShownWith("Enter amount paid: ");
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(asked->Text(12, 30, 22), "AMOUNT DUE:     106.50");
  EXPECT_EQ(asked->Text(8, 25, 10), "JOHN SMITH");
  EXPECT_EQ(shop.Entries(), (std::vector<Entry>{{" 1001", " 106.5", "03-15-2024"},
                                                {"1001", "-106.5", "03-15-2024"}}));
  EXPECT_EQ(shop.Clients()[0].due, "XX-XX-XXXX");
  EXPECT_EQ(shop.Clients()[0].salesman, "1 ");
  EXPECT_EQ(shop.Printed()[10], "ORIGINAL TICKET #:  1001     ");
}

}  // namespace
}  // namespace vrn::layaway::testing
