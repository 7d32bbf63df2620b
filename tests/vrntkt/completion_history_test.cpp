// The history file "VRN.HST": the ticket record byte for byte, records one after another, the
// history setting "N", and the comment typed with "C" at the stock number prompt.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/journal.h"

#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

struct Shop : TicketShop {
  explicit Shop(const ShopSettings& set = {}) : TicketShop(set) { ReadCompanyTotals(s.cmp); }
  bool HasHistory() const { return std::filesystem::exists(dir.path() + "/VRN.HST"); }
};


std::string ExpectedRecord(const std::string& ticket_no, std::initializer_list<std::string> comments) {
  StandardText x;
  x.number = ticket_no;
  return StandardHistory(x, comments);
}

TEST(HistoryRecord, ByteForByteAndOneAfterAnother) {
  Shop shop;
  FillStandardTicket(shop.p);
  shop.p.t.CommentLine1 = "PAID IN FULL";
  shop.p.t.CommentLine2 = "";  // an empty comment line is left out
  RecordSale(shop.p);
  const std::string first = ExpectedRecord(" 1001 ", {"PAID IN FULL"});
  EXPECT_EQ(shop.dir.Read("VRN.HST"), first);
  // The stock number is written with its blanks: no description column in the history.
  EXPECT_EQ(Lines(first)[7].substr(13, 20), "100                 ");

  // The next ticket's record follows, framed by its own two rules.
  shop.p.t.CommentLine1 = " INDENTED";  // begins with a blank: left out
  shop.p.t.CommentLine2 = "CALL BACK";
  EndItemEntry(shop.p);  // the next ticket's sale, numbered after the one recorded
  RecordSale(shop.p);
  EXPECT_EQ(shop.dir.Read("VRN.HST"), first + ExpectedRecord(" 1002 ", {"CALL BACK"}));
  // The records' totals are the ones the sales recorded.
  EXPECT_EQ(CompanyOnDisk().SalesDaily, " 34.98");
}

TEST(HistoryRecord, NoneWhenTheShopKeepsNoHistory) {
  ShopSettings set;
  set.HistoryMode = "N";
  Shop shop(set);
  FillStandardTicket(shop.p);
  RecordSale(shop.p);
  EXPECT_FALSE(shop.HasHistory());
  EXPECT_EQ(CompanyOnDisk().LastTicketNo, " 1001");  // the sale is recorded all the same
}

// "C" at the stock number prompt: what is typed, and what the history file holds afterwards.
struct CommentCase {
  const char* name;
  std::vector<std::string> keys;
  const char* stored;  // nullptr: nothing stored, the file is not even made
};

TEST(HistoryComment, StoredAtOnceWhateverTheSetting) {
  const CommentCase cases[] = {
      {"a comment", vrn::testing::Keys({"called about order", kEnter}), "03-15-2024  CALLED ABOUT ORDER\r\n"},
      {"only blanks is a comment", vrn::testing::Keys({"  ", kEnter}), "03-15-2024    \r\n"},
      {"nothing typed", vrn::testing::Keys({kEnter}), nullptr},
      {"F1", vrn::testing::Keys({F(1)}), nullptr},
      {"typed, then a function key", vrn::testing::Keys({"ABC", F(2)}), nullptr},
  };
  for (const char* mode : {"Y", "N"}) {
    for (const CommentCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", history mode " + mode);
      ShopSettings set;
      set.HistoryMode = mode;
      Shop shop(set);
      shop.s.scr.PrintAt(23, 1, "LINE BEING ENTERED");
      shop.s.scr.PrintAt(24, 2, "Enter Stock #, S for special item, I for inventory list or C for comment");
      bool prompt_seen = false;
      shop.display.on_key = [&](const Screen& scr, const std::string&) {
        prompt_seen = prompt_seen ||
                      scr.Text(24, 1, 55) == "Enter comment (will be stored to VRN.HST history file).";
      };
      shop.Type(c.keys);
      HistoryComment(shop.p);
      EXPECT_TRUE(prompt_seen);
      EXPECT_EQ(shop.display.KeysLeft(), 0u);
      EXPECT_EQ(Trimmed(shop.Row(23)), "");
      EXPECT_EQ(Trimmed(shop.Row(24)), "");
      if (c.stored) {
        EXPECT_EQ(shop.dir.Read("VRN.HST"), c.stored);
      } else {
        EXPECT_FALSE(shop.HasHistory());
      }
    }
  }
}

TEST(HistoryComment, AddsToWhatTheFileHolds) {
  Shop shop;
  shop.dir.Write("VRN.HST", "OLDER LINE\r\n");
  shop.Type({"NOTE", kEnter});
  HistoryComment(shop.p);
  EXPECT_EQ(shop.dir.Read("VRN.HST"), "OLDER LINE\r\n03-15-2024  NOTE\r\n");
}

// A comment stopped at any file call (a kill, a full disk) is in the file whole or not at all
// once the next start has repaired: a half comment used to stay, with the next entry appended
// straight after it.
TEST(HistoryComment, StoppedAtAnyFileCallIsWholeOrAbsent) {
  const std::string before = "OLDER LINE\r\n";
  const std::string after = before + "03-15-2024  NOTE\r\n";
  for (int nth = 1;; ++nth) {
    SCOPED_TRACE("stopped at file call " + std::to_string(nth));
    Shop shop;
    shop.dir.Write("VRN.HST", before);
    shop.Type({"NOTE", kEnter});
    faults::ArmCrash(nth);
    bool killed = false;
    try {
      HistoryComment(shop.p);
    } catch (const faults::Killed&) {
      killed = true;
    }
    faults::Disarm();
    RecoverJournal();
    const std::string now = shop.dir.Read("VRN.HST");
    EXPECT_TRUE(now == before || now == after) << now;
    EXPECT_FALSE(std::filesystem::exists(shop.dir.path() + "/VRN.JNL"));
    if (!killed) {
      EXPECT_EQ(now, after);
      break;
    }
  }
  for (int nth = 1; nth < 12; ++nth) {
    SCOPED_TRACE("disk full at file call " + std::to_string(nth));
    Shop shop;
    shop.dir.Write("VRN.HST", before);
    shop.Type({"NOTE", kEnter});
    faults::ArmAnyCall(nth, FailureKind::kDiskFull);
    try {
      HistoryComment(shop.p);
    } catch (const Failure&) {
    }
    faults::Disarm();
    RecoverJournal();
    const std::string now = shop.dir.Read("VRN.HST");
    EXPECT_TRUE(now == before || now == after) << now;
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
