// Reading "VRN.HST" back: entries found by ticket number, date, date range and client in the
// fixture history (comment entries, a ticket number used twice, a record damaged in the middle
// and one cut off at the end), each with its bytes exactly as the file holds them, and the
// damaged parts reported by their lines; after a line cut off with the next entry glued to it,
// that entry is read whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/vrn/history_fixture.h"
#include "vrn/history/history_file.h"

namespace vrn::history::testing {
namespace {

struct Found {
  std::vector<HistoryEntry> entries;
  std::vector<DamagedRun> damaged;
};

Found Scan(const std::string& text, const HistoryFilter& filter = {}) {
  vrn::testing::TempShopDir dir;
  dir.Write(kHistoryFile, text);
  Found f;
  ScanHistory(
      kHistoryFile,
      [&](const HistoryEntry& e) {
        if (filter.Matches(e)) f.entries.push_back(e);
        return true;
      },
      [&](const DamagedRun& r) { f.damaged.push_back(r); });
  return f;
}

struct SearchCase {
  const char* name;
  HistoryFilter filter;
  std::vector<int> expected;  // indexes into FixtureHistory::entries, in file order
};

HistoryFilter Ticket(double n) {
  HistoryFilter f;
  f.ticket = n;
  return f;
}
HistoryFilter Dates(int from, int to) {
  HistoryFilter f;
  f.from_key = from;
  f.to_key = to;
  return f;
}
HistoryFilter Client(const std::string& c, int from = 0, int to = 0) {
  HistoryFilter f = Dates(from, to);
  f.client = c;
  return f;
}

// Entries 0 comment 02-28-2023, 1 ticket 1001 (2023), 2 comment 03-01-2024, 3 ticket 1001,
// 4 ticket 1002, 5 comment 03-03-2024, 6 ticket 1004, 7 ticket 1005.
const SearchCase kSearches[] = {
    {"everything whole, comments included", Dates(0, 0), {0, 1, 2, 3, 4, 5, 6, 7}},
    // A number that came back after the shop started again finds both tickets.
    {"a number used twice", Ticket(1001), {1, 3}},
    {"a number only the damaged record has", Ticket(1003), {}},
    {"a number only the cut-off record has", Ticket(1006), {}},
    // A date finds the comments of that day too, never the damaged ticket of that day.
    {"one day", Dates(20240303, 20240303), {5}},
    {"a range, both ends included", Dates(20240301, 20240304), {2, 3, 4, 5, 6}},
    {"from a day on", Dates(20240304, 0), {6, 7}},
    {"up to a day", Dates(0, 20230228), {0, 1}},
    {"a piece of a client's name", Client("JONES"), {3, 7}},
    {"a name with a comma and quotes", Client("SMITH, JOHN \"JJ\""), {4}},
    {"client and date together", Client("JONES", 20240305, 20240305), {7}},
    {"the cut-off record's client", Client("HALF"), {}},
};

TEST(HistorySearch, FindsWholeEntriesByNumberDateAndClient) {
  const FixtureHistory h = MakeFixtureHistory();
  // Ticket 1002's total is wider than its column: the record is whole all the same.
  ASSERT_NE(h.entries[4].find(" %1,234,500.00\r\n"), std::string::npos);
  for (const SearchCase& c : kSearches) {
    SCOPED_TRACE(c.name);
    Found f = Scan(h.text, c.filter);
    ASSERT_EQ(f.entries.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const HistoryEntry& e = f.entries[i];
      // The bytes are the stored entry's, line ends included, and stand at its offset.
      EXPECT_EQ(e.text, h.entries[size_t(c.expected[i])]);
      EXPECT_EQ(h.text.substr(size_t(e.offset), e.text.size()), e.text);
    }
  }
}

TEST(HistorySearch, DamagedAndCutOffRecordsAreReportedByTheirLines) {
  const FixtureHistory h = MakeFixtureHistory();
  Found f = Scan(h.text);
  ASSERT_EQ(f.damaged.size(), 2u);
  EXPECT_EQ(f.damaged[0].first_line, h.damaged_first);
  EXPECT_EQ(f.damaged[0].last_line, h.damaged_last);
  EXPECT_EQ(f.damaged[1].first_line, h.cut_first);
  EXPECT_EQ(f.damaged[1].last_line, h.cut_last);
  // Their header lines were whole: the runs name the tickets (a new shop goes on after them).
  EXPECT_EQ(f.damaged[0].tickets, std::vector<std::string>{"1003"});
  EXPECT_EQ(f.damaged[1].tickets, std::vector<std::string>{"1006"});
  EXPECT_EQ(DamageMessage(f.damaged[1]),
            "VRN.HST lines " + std::to_string(h.cut_first) + " to " + std::to_string(h.cut_last) +
                ": not a whole ticket record or comment (damaged or cut off); skipped");
}

TEST(HistorySearch, TheFieldsOfARecord) {
  const FixtureHistory h = MakeFixtureHistory();
  Found f = Scan(h.text, Ticket(1004));
  ASSERT_EQ(f.entries.size(), 1u);
  const HistoryEntry& e = f.entries[0];
  EXPECT_EQ(e.date, "03-04-2024");
  EXPECT_EQ(e.time, "16:45:59");
  EXPECT_EQ(e.ticket, "1004");
  EXPECT_EQ(e.client_name, "CAF\x90 ROMA");
  EXPECT_EQ(e.salesman, "2");
  EXPECT_EQ(e.phone, "(217)555-0100");
  ASSERT_EQ(e.items.size(), 1u);
  EXPECT_EQ(e.items[0].stock_no, "300");
  EXPECT_EQ(e.items[0].qty, "3.00");
  EXPECT_EQ(e.items[0].unit_price, "0.50");
  EXPECT_EQ(e.items[0].line_total, "1.50");
  EXPECT_EQ(e.subtotal, "1.50");
  EXPECT_EQ(e.sales_tax, "0.10");
  EXPECT_EQ(e.gst, "0.08");  // 5 % GST, with its line and the registration line
  EXPECT_EQ(e.total, "1.68");
}

TEST(HistorySearch, LinesTheTicketProgramNeverWritesAreDamage) {
  const std::string good = RecordOf({"03-01-2024", "10:00:00", 7, "ONE", "1", {{"1", "1", "1", "Y"}}});
  const std::string next = RecordOf({"03-02-2024", "11:00:00", 8, "TWO", "1", {{"2", "1", "2", "N"}}});
  const std::string commented =
      RecordOf({"03-01-2024", "10:00:00", 7, "ONE", "1", {{"1", "1", "1", "Y"}}, 0, "PAID IN FULL", "THANKS"});
  // good cut off after its first n bytes, as a full disk leaves it.
  auto cut = [](const std::string& record, size_t n) { return record.substr(0, n); };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> entries;  // the whole entries found, in file order
    int64_t damaged_first, damaged_last;  // 0: none
  };
  std::string bare_lf = good;
  bare_lf.replace(bare_lf.find("\r\nADDRESS"), 2, "\n");
  const Case cases[] = {
      {"a line ended by a bare line feed", bare_lf + good, {good}, 1, 13},
      {"a stray line between entries", good + "HELLO\r\n" + good, {good, good}, 14, 14},
      {"an empty file", "", {}, 0, 0},
      {"a comment without its line end", good + "03-01-2024  NO END", {good}, 14, 14},
      {"a date that is no date", "13-01-2024  BAD MONTH\r\n" + good, {good}, 1, 1},
      // A record cut off mid-line has the next record's rule glued to that line: the next
      // record is whole all the same, and only the cut record is damage (the address line once
      // took the rule in, and the next record's header was read as a comment).
      {"a record cut in its address line", cut(good, good.find("MAIN")) + next, {next}, 1, 4},
      {"a record cut in a comment line", cut(commented, commented.find("IN FULL")) + next, {next}, 1, 13},
      {"a record cut in its closing rule", cut(good, good.size() - 40) + next + good, {next, good}, 1, 13},
      // Cut between the carriage return and the line feed: the return is not passed on as part
      // of a line, and what follows it starts afresh, a rule or a comment.
      {"a record cut after a carriage return", cut(good, good.find("\nADDRESS")) + next, {next}, 1, 3},
      {"a comment cut after its carriage return", "03-01-2024  NO END\r" + CommentOf("03-02-2024", "NEXT") + good,
       {CommentOf("03-02-2024", "NEXT"), good}, 1, 1},
      {"a comment cut, a rule glued on", "03-01-2024  NO EN" + next, {next}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Found f = Scan(c.text);
    EXPECT_EQ(f.entries.size(), c.entries.size());
    for (size_t i = 0; i < std::min(f.entries.size(), c.entries.size()); ++i) {
      const HistoryEntry& e = f.entries[i];
      EXPECT_EQ(e.text, c.entries[i]);
      // It stands at its offset, on the line it starts on (a rule glued on shares its line).
      EXPECT_EQ(c.text.substr(size_t(e.offset), e.text.size()), e.text);
      EXPECT_EQ(e.first_line, LineCount(c.text.substr(0, size_t(e.offset))) + 1);
    }
    if (c.damaged_first == 0) {
      EXPECT_TRUE(f.damaged.empty());
    } else {
      EXPECT_EQ(f.damaged.size(), 1u);
      if (f.damaged.empty()) continue;
      EXPECT_EQ(f.damaged[0].first_line, c.damaged_first);
      EXPECT_EQ(f.damaged[0].last_line, c.damaged_last);
    }
  }
}

TEST(HistoryParse, OneWholeEntryOnly) {
  const FixtureHistory h = MakeFixtureHistory();
  for (const std::string& e : h.entries) EXPECT_TRUE(ParseEntry(e)) << e;
  EXPECT_FALSE(ParseEntry(h.entries[0] + h.entries[1]));
  EXPECT_FALSE(ParseEntry(h.entries[1].substr(0, h.entries[1].size() - 2)));
}

TEST(HistoryDates, OnlyRealCalendarDates) {
  EXPECT_EQ(DateKey("03-15-2024"), 20240315);
  EXPECT_EQ(DateKey("02-29-2024"), 20240229);
  for (const char* bad : {"02-29-2023", "13-01-2024", "00-10-2024", "04-31-2024", "3-15-2024",
                          "03/15/2024", "03-15-24", ""})
    EXPECT_EQ(DateKey(bad), 0) << bad;
}

}  // namespace
}  // namespace vrn::history::testing
