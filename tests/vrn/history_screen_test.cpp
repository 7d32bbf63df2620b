// The menu's ticket history over the scripted screen: the matches listed newest first a page at
// a time, the chosen entry shown as it stands in the file, F4 printing it marked COPY, F1
// leaving, and wrong answers refused with the bell.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/vrn/history_fixture.h"
#include "vrn/history/history_file.h"
#include "vrn/history/history_screen.h"
#include "vrn/menu/menu.h"

namespace vrn::history::testing {
namespace {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;

struct ScreenRun {
  vrn::testing::TempShopDir dir;
  vrn::testing::ScriptedDisplay display;
  Console con{display};
  vrn::testing::FakeDevices dev;
  Session s{con, dev.devices()};
  std::vector<Screen> before_key;  // the screen as shown before each key was taken

  explicit ScreenRun(const std::string& history) {
    dir.Write("VRN.HST", history);
    display.on_key = [this](const Screen& shown, const std::string&) { before_key.push_back(shown); };
  }
  void Run(std::vector<std::string> keys) {
    display.Add(std::move(keys));
    TicketHistory(s);
    EXPECT_EQ(display.KeysLeft(), 0u);
  }
};

// The lines of an entry as the screen shows them from row 1.
void ExpectShown(const Screen& scr, const std::string& entry) {
  std::vector<std::string_view> lines = EntryLines(entry);
  for (size_t i = 0; i < lines.size() && i < 21; ++i) {
    std::string row = scr.RowText(int(i) + 1);
    EXPECT_EQ(row.substr(0, lines[i].size()), lines[i]) << "row " << i + 1;
  }
}

TEST(HistoryScreen, ListChooseShowPrintAndLeave) {
  const FixtureHistory h = MakeFixtureHistory();
  ScreenRun run(h.text);
  // No ticket number, no dates, "JONES" as the client; line 2 of the list; F4; F1.
  run.Run(Keys({kEnter, kEnter, kEnter, "jones", kEnter, "2", kEnter, F(4), F(1)}));
  // The list, before "2" was typed: the newest first, with date, time, number, client, total.
  const Screen& list = run.before_key[9];
  // Line number, date, time, ticket number, client (30 columns), total ("###,###.##"), the
  // totals ending in column 77 under the end of their heading.
  const std::string jones = "JONES HARDWARE" + std::string(16, ' ');
  EXPECT_EQ(list.RowText(1).substr(0, 78),
            " #  DATE        TIME      TICKET #  " + std::string("CLIENT NAME") + std::string(25, ' ') + "TOTAL ");
  EXPECT_EQ(list.RowText(4).substr(0, 78), " 1  03-05-2024  08:00:00      1005  " + jones + "      10.65 ");
  EXPECT_EQ(list.RowText(5).substr(0, 78), " 2  03-01-2024  10:15:00      1001  " + jones + "      17.49 ");
  EXPECT_EQ(list.RowText(6), std::string(80, ' '));
  EXPECT_EQ(list.Text(22, 1, 38), "PAGE 1 OF 1, 2 FOUND, THE NEWEST FIRST");
  EXPECT_NE(list.RowText(22).find("2 DAMAGED PART(S) OF VRN.HST SKIPPED"), std::string::npos);
  // The entry chosen, as it stands in the file, and the printed copy of it.
  ExpectShown(run.before_key[11], h.entries[3]);
  EXPECT_EQ(run.dev.printer.bytes, std::string(37, ' ') + "COPY\r\n\r\n" + h.entries[3] + "\x0c");
  EXPECT_EQ(run.dev.printer.jobs_, 1);
  EXPECT_EQ(run.before_key[12].Text(22, 1, 21), "PRINTED, MARKED COPY.");
  EXPECT_EQ(run.s.scr.Bells(), 0);
}

TEST(HistoryScreen, CommentsAreListedWithTheirDate) {
  const FixtureHistory h = MakeFixtureHistory();
  ScreenRun run(h.text);
  run.Run(Keys({kEnter, "03012024", "03032024", kEnter, "3", kEnter, F(1)}));
  const Screen& list = run.before_key[run.before_key.size() - 3];
  EXPECT_EQ(list.Text(4, 1, 31), " 1  03-03-2024  COMMENT:       ");  // a comment of blanks
  EXPECT_EQ(list.Text(5, 1, 34), " 2  03-02-2024  11:00:30      1002");
  EXPECT_EQ(list.Text(7, 1, 40), " 4  03-01-2024  COMMENT: OPENED THE SHOP");
  ExpectShown(run.before_key.back(), h.entries[3]);  // line 3: the ticket of 03-01-2024
}

TEST(HistoryScreen, APrinterThatFailsShowsTheErrorScreenThenTheEntryAgain) {
  const FixtureHistory h = MakeFixtureHistory();
  ScreenRun run(h.text);
  run.dev.printer.fail_on_write = 1;
  run.Run(Keys({"1002", kEnter, F(6), "1", kEnter, F(4), kEnter, F(1)}));
  const Screen& error = run.before_key[run.before_key.size() - 2];  // before the ENTER
  EXPECT_NE(error.Dump().find("Dangerous error 25"), std::string::npos) << error.Dump();
  ExpectShown(run.before_key.back(), h.entries[4]);  // the entry again, to print once more
  EXPECT_EQ(run.before_key.back().Text(22, 1, 21), std::string(21, ' '));
  EXPECT_EQ(run.dev.printer.bytes, "");
}

TEST(HistoryScreen, PagesOfTheNewestFirstAndBackToTheQuestions) {
  std::string text;
  for (int n = 1; n <= 20; ++n)
    text += RecordOf({"03-10-2024", "12:00:00", n, "CLIENT " + std::to_string(n), "1", {{"1", "1", "1", "Y"}}});
  ScreenRun run(text);
  // F6 at the first question searches at once; ENTER next page; ENTER on the last page is refused;
  // F2 the page before; F2 on the first page the questions again; F1 leaves.
  run.Run(Keys({F(6), kEnter, kEnter, F(2), F(2), F(1)}));
  const Screen& first = run.before_key[1];
  EXPECT_EQ(first.Text(4, 1, 34), " 1  03-10-2024  12:00:00        20");
  EXPECT_EQ(first.Text(20, 1, 34), "17  03-10-2024  12:00:00         4");
  EXPECT_EQ(first.Text(22, 1, 39), "PAGE 1 OF 2, 20 FOUND, THE NEWEST FIRST");
  const Screen& second = run.before_key[2];
  EXPECT_EQ(second.Text(4, 1, 34), " 1  03-10-2024  12:00:00         3");
  EXPECT_EQ(second.Text(6, 1, 34), " 3  03-10-2024  12:00:00         1");
  EXPECT_EQ(second.RowText(7), std::string(80, ' '));
  EXPECT_EQ(run.before_key[4].Text(4, 1, 34), first.Text(4, 1, 34));  // F2: the first page again
  EXPECT_NE(run.before_key[5].RowText(2).find("TICKET HISTORY"), std::string::npos);
  EXPECT_EQ(run.s.scr.Bells(), 1);  // ENTER after the last page
}

TEST(HistoryScreen, WrongAnswersSoundTheBell) {
  const FixtureHistory h = MakeFixtureHistory();
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int bells;
    const char* message;  // on row 22 at the end, "" none
  };
  const Case cases[] = {
      {"a ticket number of signs", Keys({"-", kEnter, F(1)}), 1, ""},
      {"F2 at the first question", Keys({F(2), F(1)}), 1, ""},
      {"a month 13", Keys({kEnter, "13012024", F(1)}), 1, ""},
      {"from after to", Keys({kEnter, "03052024", "03012024", F(6), F(1)}), 1,
       "THE FROM DATE IS AFTER THE TO DATE."},
      {"nothing matches", Keys({"9999", kEnter, F(6), F(1)}), 1, "NOTHING IN THE HISTORY MATCHES."},
      {"a line not on the page", Keys({"1001", kEnter, F(6), "3", kEnter, F(1)}), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRun run(h.text);
    run.Run(c.keys);
    EXPECT_EQ(run.s.scr.Bells(), c.bells);
    if (*c.message) {
      EXPECT_EQ(run.before_key.back().Text(22, 1, int(strlen(c.message))), c.message);
    }
    EXPECT_EQ(run.dev.printer.bytes, "");
  }
}

TEST(HistoryScreen, FromTheMenuAndBack) {
  ScreenRun run(MakeFixtureHistory().text);
  run.display.Add(Keys({"h", F(1), "Q"}));
  EXPECT_EQ(menu::RunMenu(run.s), 0);
  EXPECT_EQ(run.before_key[0].Text(14, 27, 17), "H  TICKET HISTORY");
  EXPECT_NE(run.before_key[1].RowText(2).find("TICKET HISTORY"), std::string::npos);
  EXPECT_EQ(run.before_key[2].Text(14, 27, 17), "H  TICKET HISTORY");  // the menu again
  EXPECT_EQ(run.s.scr.Bells(), 0);
}

}  // namespace
}  // namespace vrn::history::testing
