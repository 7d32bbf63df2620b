// The view listings (full and summary, screen and printer) with their lines, line counters, page
// rules, pause and stop keys, and the payments-due report with its date comparison.
#include <algorithm>

#include "fixture.h"

namespace vrn::layaway::testing {
namespace {

using vrn::testing::Keys;

const std::string kDashes(79, '-');

// ALICE: 250 less 50 and 75; BOB: paid off. Their entries interleave in "LAYAWAY.DAT".
void TwoLayaways(LayawayShop& shop) {
  Client alice = Layaway(" 2001", "ALICE");
  Client bob = Layaway(" 2002", "BOB");
  bob.due = "XX-XX-XXXX";
  shop.WriteClients({alice, bob});
  shop.WriteEntries({{" 2001", " 250", "03-01-2024"},
                     {"2001", "-50", "03-05-2024"},
                     {" 2002", " 40", "03-02-2024"},
                     {"2001", "-75", "03-09-2024"},
                     {"2002", "-40", "03-10-2024"}});
}

std::string NameField(const std::string& name) { return Pad(name, 30); }

// The window rows 3 to 20 of a screen as lines without trailing blanks, up to the last used one.
std::vector<std::string> WindowLines(const Screen& scr) {
  std::vector<std::string> out;
  for (int r = 3; r <= 20; ++r) out.push_back(Trimmed(scr.RowText(r)));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

TEST(View, FullOnScreen) {
  LayawayShop shop;
  TwoLayaways(shop);
  shop.Type({"V", "F", F(3), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Trimmed(end->RowText(1)), "TICKET # /CLIENT NAME /AMOUNT");
  EXPECT_EQ(Trimmed(end->RowText(2)), kDashes);
  EXPECT_EQ(Trimmed(end->RowText(25)), std::string(21, ' ') + "ANY KEY TO PAUSE/RESUME or S TO STOP");
  const std::vector<std::string> expect = {
      " 2001       " + NameField("ALICE") + "   NEXT DUE DATE: 04-01-2024",
      "    03-01-2024           250.00",
      "    03-05-2024           -50.00",
      "    03-09-2024           -75.00",
      "    AMOUNT REMAINING:    125.00",
      kDashes,
      " 2002       " + NameField("BOB") + "   NEXT DUE DATE: XX-XX-XXXX",
      "    03-02-2024            40.00",
      "    03-10-2024           -40.00",
      "    AMOUNT REMAINING:      0.00",
      kDashes,
  };
  EXPECT_EQ(WindowLines(*end), expect);
  EXPECT_EQ(shop.s.scr.Bells(), 0);
}

TEST(View, FullOnPrinter) {
  LayawayShop shop;
  TwoLayaways(shop);
  shop.Type({"V", "F", F(4), "Q"});
  ASSERT_TRUE(shop.Run());
  const std::vector<std::string> expect = {
      "ACME HARDWARE   LAYAWAY REPORT    03-15-2024  14:30:05",
      std::string(79, '='),
      "TICKET # / CLIENT NAME  /AMOUNT",
      kDashes,
      " 2001       " + NameField("ALICE") + "  NEXT DUE DATE: 04-01-2024",
      "    03-01-2024           250.00",
      "    03-05-2024           -50.00",
      "    03-09-2024           -75.00",
      "   AMOUNT REMAINING:     125.00",
      kDashes,
      " 2002       " + NameField("BOB") + "  NEXT DUE DATE: XX-XX-XXXX",
      "    03-02-2024            40.00",
      "    03-10-2024           -40.00",
      "   AMOUNT REMAINING:       0.00",
      kDashes,
      "\f",
  };
  EXPECT_EQ(shop.Printed(), expect);
  EXPECT_EQ(shop.fakes.printer.bytes.back(), '\f') << "the form feed ends the listing";
  const Screen* during = shop.display.ShownWith("S to stop");
  ASSERT_NE(during, nullptr);
  EXPECT_EQ(during->Text(25, 34, 11), " S to stop ");
}

TEST(View, SummaryOnScreen) {
  LayawayShop shop;
  TwoLayaways(shop);
  shop.Type({"V", "S", F(3), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Trimmed(end->RowText(1)), "TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE");
  EXPECT_EQ(Trimmed(end->RowText(2)), "");
  const std::vector<std::string> expect = {
      " 2001       " + NameField("ALICE") + "   04-01-2024",
      "   AMOUNT REMAINING:     125.00",
      kDashes,
      " 2002       " + NameField("BOB") + "   XX-XX-XXXX",
      "   AMOUNT REMAINING:       0.00",
      kDashes,
  };
  EXPECT_EQ(WindowLines(*end), expect);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

TEST(View, SummaryOnPrinterKeepsTheQuestionScreen) {
  LayawayShop shop;
  TwoLayaways(shop);
  shop.Type({"V", "S", F(4), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const std::vector<std::string> expect = {
      "TICKET #   CLIENT NAME   AMOUNT           NEXT DUE DATE",
      " 2001       " + NameField("ALICE") + "   04-01-2024",
      "   AMOUNT REMAINING:     125.00",
      kDashes,
      " 2002       " + NameField("BOB") + "   XX-XX-XXXX",
      "   AMOUNT REMAINING:       0.00",
      kDashes,
      "\f",
  };
  EXPECT_EQ(shop.Printed(), expect);
  const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->Text(2, 34, 13), "VIEW LAYAWAYS");
  EXPECT_NE(end->RowText(5).find("S-summary or F-full"), std::string::npos);
}

TEST(View, TypedCharacterAtTheOutputQuestionShowsTheFullFormOnScreen) {
  LayawayShop shop;
  TwoLayaways(shop);
  shop.Type({"V", "S", "A", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Trimmed(end->RowText(1)), "TICKET # /CLIENT NAME /AMOUNT");
  EXPECT_EQ(Trimmed(end->RowText(4)), "    03-01-2024           250.00");
}

struct QuestionCase {
  std::vector<std::string> keys;
  int bells;
  bool listed;
  const char* fault;
};
const QuestionCase kQuestions[] = {
    {Keys({"V", F(1), "Q"}), 0, false, "F1 at the form: menu"},
    {Keys({"V", "Z", F(1), "Q"}), 1, false, "a letter other than S or F: bell"},
    {Keys({"V", kEnter, F(6), F(1), "Q"}), 2, false, "Enter alone and F6 at the form: bell"},
    {Keys({"V", "F", F(1), "Q"}), 0, false, "F1 at the output: menu"},
    {Keys({"V", "F", F(2), F(1), "Q"}), 0, false, "F2 at the output: the form again"},
    {Keys({"V", "F", F(5), F(6), kEnter, F(3), kEnter, "Q"}), 3, true,
     "F5, F6 and Enter alone at the output: bell"},
    {Keys({"V", "f", F(3), kEnter, "Q"}), 0, true, "lower-case f is taken as F"},
};

TEST(View, Questions) {
  for (const QuestionCase& c : kQuestions) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    TwoLayaways(shop);
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(shop.s.scr.Bells(), c.bells);
    EXPECT_EQ(shop.display.ShownWith("AMOUNT REMAINING") != nullptr, c.listed);
  }
}

// Layaways 101 to 100 + n, one entry of 10 each.
void ManyLayaways(LayawayShop& shop, int n) {
  std::vector<Client> clients;
  std::vector<Entry> entries;
  for (int i = 1; i <= n; ++i) {
    clients.push_back(Layaway(" " + std::to_string(100 + i), "CLIENT " + std::to_string(i)));
    entries.push_back({" " + std::to_string(100 + i), " 10", "03-01-2024"});
  }
  shop.WriteClients(clients);
  shop.WriteEntries(entries);
}

// The last layaway whose client line stands in the listing window of a screen.
std::string LastClientShown(const Screen& scr) {
  std::string last;
  for (int r = 3; r <= 20; ++r)
    if (scr.RowText(r).rfind(" 1", 0) == 0) last = scr.RowText(r).substr(0, 4);
  return last;
}

// Each pause: the window's last line is "PRESS ENTER" and the layaway that came just before.
struct PauseCase {
  char form;                       // "F" or "S"
  std::vector<std::string> after;  // the layaway shown last at each "PRESS ENTER"
  const char* fault;
};
const PauseCase kPauses[] = {
    // Client, entry and two closing lines count 4: 16 exceeds 14 with the fourth layaway.
    {'F', {" 104", " 108", " 112"}, "full form: after the closing lines of every fourth"},
    // Client and two closing lines count 3: 15 exceeds 14 with the fifth, and again with the 15th.
    {'S', {" 105", " 110", " 115"}, "summary: after every fifth"},
};

TEST(View, FifteenLayawaysPauseWithPressEnter) {
  for (const PauseCase& c : kPauses) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    ManyLayaways(shop, 15);
    std::vector<std::string> at_pause;
    shop.display.on_wait = [&](const Screen& scr) {
      int row = scr.Row() - 1;  // the line just written
      if (row >= 3 && Trimmed(scr.RowText(row)) == "PRESS ENTER") at_pause.push_back(LastClientShown(scr));
    };
    shop.Type({"V", std::string(1, c.form), F(3)});
    for (size_t i = 0; i < c.after.size(); ++i) shop.Type({"x"});  // any key goes on
    shop.Type({kEnter, "Q"});
    ASSERT_TRUE(shop.Run());
    EXPECT_EQ(at_pause, c.after);
    EXPECT_EQ(shop.s.scr.Bells(), 0) << "every key was taken where it was meant";
  }
}

TEST(View, FullFormOnScreenPausesAfterAnEntryLine) {
  LayawayShop shop;
  std::vector<Entry> entries = {{" 7", " 1000", "03-01-2024"}};
  for (int i = 1; i < 20; ++i) entries.push_back({"7", "-1", "03-02-2024"});
  shop.WriteClients({Layaway(" 7")});
  shop.WriteEntries(entries);
  std::vector<int> entry_lines_at_pause;
  shop.display.on_wait = [&](const Screen& scr) {
    int row = scr.Row() - 1;
    if (row >= 3 && Trimmed(scr.RowText(row)) == "PRESS ENTER") {
      int lines = 0;
      for (int r = 3; r <= 20; ++r) lines += scr.RowText(r).rfind("    03-0", 0) == 0;
      entry_lines_at_pause.push_back(lines);
    }
  };
  shop.Type({"V", "F", F(3), "x", kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  // The client line and fourteen entry lines make 15.
  EXPECT_EQ(entry_lines_at_pause, std::vector<int>{14});
}

// On the printer a form feed follows the closing lines once the counter exceeds 54.
struct FeedCase {
  char form;
  int after;  // the layaway whose closing lines the form feed follows
  const char* fault;
};
const FeedCase kFeeds[] = {
    {'F', 28, "full form counts only the two closing lines: 56 with the 28th"},
    {'S', 19, "summary counts the client line too: 57 with the 19th"},
};

TEST(View, PrinterPagesBreakWithAFormFeed) {
  for (const FeedCase& c : kFeeds) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    ManyLayaways(shop, 30);
    shop.Type({"V", std::string(1, c.form), F(4), kEnter, "Q"});
    ASSERT_TRUE(shop.Run());
    std::vector<std::string> p = shop.Printed();
    std::vector<std::string> before_feed;  // the client line last printed before each feed
    std::string last;
    for (const std::string& line : p) {
      if (line.rfind(" 1", 0) == 0) last = line.substr(0, 4);
      if (line.rfind("\f", 0) == 0) before_feed.push_back(last);
    }
    EXPECT_EQ(before_feed, (std::vector<std::string>{" " + std::to_string(100 + c.after), " 130"}));
    // The feed starts the line after the dashes of that layaway.
    auto feed = std::find_if(p.begin(), p.end(), [](const std::string& l) { return l[0] == '\f'; });
    ASSERT_NE(feed, p.end());
    EXPECT_EQ(*(feed - 1), kDashes);
  }
}

// The stop and pause keys, by the number of the look at the keyboard they are seen at. The
// full forms look before each of the six "LAYAWAY.DAT" records of each layaway's scan (ALICE
// 1 to 6, BOB 7 to 12); the summary forms look before each client as well (ALICE's client 1,
// her records 2 to 7, BOB's client 8).
struct StopCase {
  char form;
  int output;                     // 3 screen, 4 printer
  std::map<int, std::string> polls;
  std::vector<std::string> keys;  // after the output key
  std::vector<std::string> closing;  // the amounts remaining put out, in order
  const char* fault;
};
const StopCase kStops[] = {
    {'F', 3, {{2, "S"}}, Keys({kEnter, "Q"}), {"200.00"},
     "full on screen: the record in hand is still listed, then the closing lines"},
    {'F', 3, {{2, "s"}}, Keys({kEnter, "Q"}), {"200.00"}, "lower-case s stops too"},
    {'F', 4, {{2, "S"}}, Keys({"Q"}), {"200.00"}, "full on printer stops the same way"},
    {'F', 3, {{9, "S"}}, Keys({kEnter, "Q"}), {"125.00", "40.00"},
     "stop during the second layaway's scan"},
    {'S', 3, {{3, "S"}}, Keys({kEnter, "Q"}), {"125.00"},
     "summary: the layaway being scanned is finished whole"},
    {'S', 3, {{8, "S"}}, Keys({kEnter, "Q"}), {"125.00", "0.00"},
     "summary: stop seen before a client makes that one the last"},
    {'S', 4, {{8, "S"}}, Keys({kEnter, "Q"}), {"125.00", "0.00"}, "summary on printer"},
    // "r" resumes; "y" answers the "PRESS ENTER" that the 15 lines of all three bring.
    {'F', 3, {{2, "x"}}, Keys({"r", "y", kEnter, "Q"}), {"125.00", "0.00", "10.00"},
     "full on screen: another key pauses until one more key"},
    {'F', 4, {{2, "x"}}, Keys({"Q"}), {"125.00", "0.00", "10.00"},
     "full on printer: other keys are ignored"},
    {'S', 3, {{2, "x"}}, Keys({kEnter, "Q"}), {"125.00", "0.00", "10.00"},
     "summary: other keys are ignored"},
};

TEST(View, StopAndPauseKeys) {
  for (const StopCase& c : kStops) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    Client bob = Layaway(" 2002", "BOB");
    bob.due = "XX-XX-XXXX";
    shop.WriteClients({Layaway(" 2001", "ALICE"), bob, Layaway(" 2003", "CAROL")});
    shop.WriteEntries({{" 2001", " 250", "03-01-2024"}, {"2001", "-50", "03-05-2024"},
                       {" 2002", " 40", "03-02-2024"}, {"2001", "-75", "03-09-2024"},
                       {"2002", "-40", "03-10-2024"}, {" 2003", " 10", "03-11-2024"}});
    shop.display.poll_keys = c.polls;
    shop.Type({"V", std::string(1, c.form), F(c.output)});
    shop.display.Add(c.keys);
    ASSERT_TRUE(shop.Run());

    std::vector<std::string> closing;
    auto collect = [&](const std::string& line) {
      size_t at = line.find("AMOUNT REMAINING:");
      if (at == std::string::npos) return;
      std::string amount = line.substr(at + 17);
      closing.push_back(Trimmed(amount.substr(amount.find_first_not_of(' '))));
    };
    if (c.output == 4) {
      for (const std::string& l : shop.Printed()) collect(l);
    } else {
      const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
      ASSERT_NE(end, nullptr);
      for (const std::string& l : WindowLines(*end)) collect(l);
    }
    EXPECT_EQ(closing, c.closing);
    EXPECT_EQ(shop.s.scr.Bells(), 0);
  }
}

TEST(View, EmptyFileShowsOnlyTheHeadingAndTheClosingSteps) {
  LayawayShop shop;
  shop.Type({"V", "F", F(4), "V", "S", F(3), kEnter, "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.Printed().size(), 5u);  // four heading lines and the form feed
  const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(WindowLines(*end).empty());
}

// The payments-due report: which layaways are printed for a check date.
struct DueCase {
  const char* check;  // the keys of the date (digits; the mask puts in the dashes)
  std::vector<std::string> printed;  // ticket numbers printed, in file order
  const char* fault;
};
// Due dates of layaways 1 to 9, in file order.
const char* kDueDates[] = {"06-30-1994", "07-01-1994", "XX-XX-XXXX", "01-15-2001", "12-31-1999",
                           "03-15-2024", "03-16-2024", "02-29-2024", "X         "};
const DueCase kDue[] = {
    {"06301994", {"1"}, "due on the day is printed, the day after is not, X is never"},
    // A date after 1999 is later than every date of the 1900s, not earlier.
    {"06301999", {"1", "2"}, "01-15-2001 is not due by 1999"},
    {"03152024", {"1", "2", "4", "5", "6", "8"}, "a check date after 1999 counts its century"},
    {"02292024", {"1", "2", "4", "5", "8"}, "the leap day of 2024"},
    {"063094", {"1"}, "a short date is taken as typed: a year of two digits"},
};

TEST(StatusReport, PrintsTheLayawaysDueByTheDate) {
  for (const DueCase& c : kDue) {
    SCOPED_TRACE(c.fault);
    LayawayShop shop;
    std::vector<Client> clients;
    for (int i = 0; i < 9; ++i) {
      Client cl = Layaway(" " + std::to_string(i + 1), "CLIENT " + std::to_string(i + 1));
      cl.due = kDueDates[i];
      cl.last = i == 0 ? "" : "03-01-2024";
      clients.push_back(cl);
    }
    shop.WriteClients(clients);
    shop.Type({"P", c.check});
    if (std::string(c.check).size() < 8) shop.Type({kEnter});
    shop.Type({kEnter, "Q"});
    ASSERT_TRUE(shop.Run());
    std::vector<std::string> p = shop.Printed();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[1], kDashes);
    EXPECT_EQ(p.back(), "\f");
    std::vector<std::string> printed;
    for (size_t i = 2; i + 1 < p.size(); i += 2) {
      const Client& cl = clients[size_t(std::stoi(p[i].substr(0, 10))) - 1];
      EXPECT_EQ(p[i], Pad(cl.no, 10) + "  " + Pad(cl.name, 30) + "  " + cl.phone);
      EXPECT_EQ(p[i + 1], "     DUE DATE: " + Pad(cl.due, 10) + "    LAST PAYMENT: " + Pad(cl.last, 10));
      printed.push_back(Trimmed(p[i].substr(1, 9)));
    }
    EXPECT_EQ(printed, c.printed);
    const Screen* end = shop.display.ShownWith("Press ENTER to continue.");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Text(6, 1, 12), "PRINTING....");
    EXPECT_EQ(end->Text(2, 33, 14), "LAYAWAY STATUS");
  }
}

TEST(StatusReport, HeadingCarriesTheDateAsTypedAndTheFormFeedFollowsEnter) {
  LayawayShop shop;
  shop.Type({"P", "063094", kEnter});
  EXPECT_FALSE(shop.Run());  // waits at "Press ENTER to continue."
  EXPECT_EQ(shop.Printed(), (std::vector<std::string>{"PAYMENTS DUE AS OF 06-30-94", kDashes}));
  EXPECT_EQ(shop.fakes.printer.bytes.find('\f'), std::string::npos);
}

TEST(StatusReport, DateQuestionKeys) {
  LayawayShop shop;
  shop.Type({"P", kEnter, F(3), F(1), "Q"});
  ASSERT_TRUE(shop.Run());
  EXPECT_EQ(shop.s.scr.Bells(), 2);
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

}  // namespace
}  // namespace vrn::layaway::testing
