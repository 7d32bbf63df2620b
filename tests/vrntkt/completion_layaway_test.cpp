// Registering a charge ticket as a layaway: when the offer is made, the two records written in
// the layouts the layaway program reads, the reuse of a free slot, the answers of the two
// questions, and a failure while writing that must not leave a layaway without its entry.
#include <gtest/gtest.h>

#include "platform/journal.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set = {}) : TicketShop(set) {
    ReadCompanyTotals(s.cmp);
    dir.Write("LAYAWAY.EXE", "");
    // The sale of ticket 1001 has been recorded. The number is the sale's own: the company
    // totals of this shop still say 1000, so a number taken from them would be wrong.
    p.sale.TicketNo = " 1001";
    p.sale.PaymentType = "2";
    p.sale.SalesmanNo = "100";
    p.sale.ClientName = "MARY JONES";
    p.sale.ClientAddress = "4 OAK AVE";
    p.sale.ClientCityStZip = "PEORIA IL 61602";
    p.sale.ClientPhone = "(309)555-0102";
    p.sale.Total = " 17.49";
  }
  bool Has(const char* name) const { return std::filesystem::exists(dir.path() + "/" + name); }
};

// A "LAYAWAY.CLI" record as the layaway program lays it out.
std::string ClientRecordBytes(const std::string& ticket, const std::string& salesman,
                              const std::string& name, const std::string& addr, const std::string& city,
                              const std::string& phone, const std::string& due) {
  return FieldText(ticket, 10) + FieldText(salesman, 2) + "03-15-2024" + "14:30:05" + FieldText(name, 30) +
         FieldText(addr, 30) + FieldText(city, 30) + FieldText(phone, 13) + FieldText(due, 10) +
         std::string(10, ' ') + std::string(7, ' ');
}

std::string OtherLayaway(int n) {
  return ClientRecordBytes(" " + std::to_string(500 + n), "3", "CLIENT " + std::to_string(n), "", "", "",
                           "05-01-2024");
}

TEST(LayawayRegistration, WritesBothFilesAsTheLayawayProgramReadsThem) {
  Shop shop;
  bool prompt_seen = false, due_seen = false;
  shop.display.on_key = [&](const Screen& scr, const std::string&) {
    prompt_seen = prompt_seen || scr.Text(7, 16, 47) == "Do you wish to register to layaway file (Y/N)? ";
    due_seen = due_seen || scr.Text(12, 18, 43) == "Enter date first payment due (MM-DD-YYYY): ";
  };
  shop.Type({"y", "04152024"});
  EXPECT_TRUE(OfferLayaway(shop.p));
  EXPECT_TRUE(prompt_seen);
  EXPECT_TRUE(due_seen);
  const std::string record = ClientRecordBytes(" 1001", "10", "MARY JONES", "4 OAK AVE", "PEORIA IL 61602",
                                               "(309)555-0102", "04-15-2024");
  ASSERT_EQ(record.size(), 160u);
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), record);  // salesman 100 is kept as "10"
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), FieldText(" 1001", 10) + FieldText(" 17.49", 10) + "03-15-2024");
  EXPECT_EQ(shop.Text(14, 32, 15), "LAYAWAY STORED.");
  EXPECT_EQ(shop.s.scr.Bells(), 0);
  EXPECT_FALSE(shop.Has("LAYAWAY.DAT"));  // only the layaway program writes it
}

TEST(LayawayRegistration, LastFreeSlotIsTakenAndEntriesAreAppended) {
  Shop shop;
  std::string cli;
  for (int n = 1; n <= 6; ++n) cli += (n == 2 || n == 5) ? std::string(160, ' ') : OtherLayaway(n);
  shop.dir.Write("LAYAWAY.CLI", cli);
  const std::string earlier_entry = FieldText(" 503", 10) + FieldText(" 40", 10) + "03-01-2024";
  shop.dir.Write("LAYAWAY.TMP", earlier_entry);
  shop.p.sale.ClientName = shop.p.sale.ClientAddress = shop.p.sale.ClientCityStZip = shop.p.sale.ClientPhone = "";
  shop.Type({"Y", "04152024"});
  EXPECT_TRUE(OfferLayaway(shop.p));
  std::string expected = cli;
  expected.replace(4 * 160, 160, ClientRecordBytes(" 1001", "10", "", "", "", "", "04-15-2024"));
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), expected);  // record 5; record 2 stays free
  EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"),
            earlier_entry + FieldText(" 1001", 10) + FieldText(" 17.49", 10) + "03-15-2024");
}

// When the offer is made at all: only for a charge ticket, only with the layaway program there.
TEST(LayawayRegistration, NoQuestionUnlessChargeAndProgramPresent) {
  struct Case {
    const char* name;
    const char* payment;
    bool program;
  };
  for (const Case& c : {Case{"cash", "1", true}, Case{"card", "3", true}, Case{"no LAYAWAY.EXE", "2", false}}) {
    SCOPED_TRACE(c.name);
    Shop shop;
    if (!c.program) std::filesystem::remove(shop.dir.path() + "/LAYAWAY.EXE");
    shop.p.sale.PaymentType = c.payment;
    shop.s.scr.PrintAt(10, 32, "UPDATING INVENTORY");
    EXPECT_FALSE(OfferLayaway(shop.p));
    EXPECT_EQ(shop.Text(10, 32, 18), "UPDATING INVENTORY");  // no question was put
    EXPECT_FALSE(shop.Has("LAYAWAY.CLI"));
    EXPECT_FALSE(shop.Has("LAYAWAY.TMP"));
  }
}

// The answers of the two questions.
struct AnswerCase {
  const char* name;
  std::vector<std::string> keys;
  bool registered;
  int bells;
  const char* due;  // due date stored when registered
};

TEST(LayawayRegistration, Answers) {
  const AnswerCase cases[] = {
      {"N is not registered", vrn::testing::Keys({"n"}), false, 0, ""},
      {"F1 rings and asks again", vrn::testing::Keys({F(1), "N"}), false, 1, ""},
      {"Enter rings and asks again", vrn::testing::Keys({kEnter, "N"}), false, 1, ""},
      {"another letter rings", vrn::testing::Keys({"X", "N"}), false, 1, ""},
      {"F2 at the date: register question again, no bell", vrn::testing::Keys({"Y", F(2), "N"}), false, 0, ""},
      {"F1 at the date: the same", vrn::testing::Keys({"Y", F(1), "Y", "12312024"}), true, 0, "12-31-2024"},
      {"a short date rings and asks the date again", vrn::testing::Keys({"Y", "0415", kEnter, "04152024"}), true,
       1, "04-15-2024"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    shop.Type(c.keys);
    EXPECT_EQ(OfferLayaway(shop.p), c.registered);
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    EXPECT_EQ(shop.display.KeysLeft(), 0u);
    if (c.registered) {
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI").substr(133, 10), c.due);
    } else {
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), "");
      EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), "");
    }
  }
}

// Disk failures while the layaway is written, driven through the file layer's fault points. The
// two records are one step of the journal: before the journal is complete nothing is stored and
// the clerk reads "LAYAWAY NOT STORED" with the kind of failure; after it, the error screen, and
// the layaway is stored whole by the next start's repair. Never a layaway without its entry.
struct WriteFailureCase {
  const char* name;
  bool reuse;         // "LAYAWAY.CLI" has a free slot to reuse
  FileOp op;          // the nth call of this kind fails
  int nth;
  bool reported;      // the failure goes on to the error screen (the journal was complete)
};

TEST(LayawayRegistration, WriteFailures) {
  const WriteFailureCase cases[] = {
      // The first write is the journal's.
      {"journal cannot be written", false, FileOp::kWrite, 1, false},
      {"journal cannot be written, slot to reuse", true, FileOp::kWrite, 1, false},
      {"journal cannot be flushed", false, FileOp::kSync, 1, false},
      // The second write is the client record, put in place from the complete journal.
      {"record cannot be put in place", false, FileOp::kWrite, 2, true},
      {"entry cannot be put in place, slot to reuse", true, FileOp::kWrite, 3, true},
  };
  const std::string earlier_entry = FieldText(" 503", 10) + FieldText(" 40", 10) + "03-01-2024";
  for (const WriteFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Shop shop;
    const std::string cli = c.reuse ? OtherLayaway(1) + std::string(160, ' ') + OtherLayaway(3) : OtherLayaway(1);
    shop.dir.Write("LAYAWAY.CLI", cli);
    shop.dir.Write("LAYAWAY.TMP", earlier_entry);
    shop.Type({"Y", "04152024"});
    if (!c.reported) shop.Type({kEnter});  // the pause after "LAYAWAY NOT STORED"
    faults::Arm(c.op, c.nth, FailureKind::kDiskFull);
    bool registered = true, reported = false;
    try {
      registered = OfferLayaway(shop.p);
    } catch (const Failure& f) {
      reported = true;
      EXPECT_EQ(f.kind, FailureKind::kDiskFull);
    }
    faults::Disarm();
    EXPECT_EQ(reported, c.reported);
    EXPECT_EQ(shop.display.KeysLeft(), 0u);
    if (!c.reported) {
      EXPECT_FALSE(registered);
      EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), cli);
      EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP"), earlier_entry);
      EXPECT_EQ(shop.Text(14, 31, 18), "LAYAWAY NOT STORED");
      EXPECT_NE(shop.s.scr.RowText(15).find("DISK FULL"), std::string::npos);
      EXPECT_FALSE(FileExists(kJournalFile));
      continue;
    }
    // The next start finishes the registration: the record and its entry together.
    EXPECT_NE(RecoverJournal().find("NOW STORED IN FULL"), std::string::npos);
    const std::string now = shop.dir.Read("LAYAWAY.CLI");
    // Record 2: the free slot, or the one after the last.
    EXPECT_EQ(now.size(), c.reuse ? cli.size() : cli.size() + 160);
    EXPECT_EQ(NumValue(now.substr(160, 10)), NumValue(shop.p.sale.TicketNo));
    EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP").substr(0, 30), earlier_entry);
    EXPECT_EQ(shop.dir.Read("LAYAWAY.TMP").size(), 60u);
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
