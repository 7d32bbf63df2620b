// The client list: minimums of 0, "-" and an exact match, the printed list in condensed print,
// mailing labels, the screen list with record numbers, the summary count, the stop key (the
// client in hand is not printed) and the questions' keys.
#include "tests/vrnrept/fixture.h"

namespace vrn::report::testing {
namespace {

// A printed list line: name 1-30, address 33-62, city 65-94, phone 97-109, purchases ending in 121.
std::string ListLine(const ClientRecord& c, const std::string& ytd) {
  return Cols().At(1, FieldText(c.ClientName, 30)).At(33, FieldText(c.ClientAddress, 30))
      .At(65, FieldText(c.ClientCityStZip, 30)).At(97, FieldText(c.ClientPhone, 13)).EndAt(121, ytd);
}

const std::vector<ClientRecord> kClients = StandardClients();
const std::string kYtd[] = {"1,500.25", "100.00", "0.00", "99.99", "-20.00"};

std::vector<std::string> ListOf(std::initializer_list<int> records) {
  std::vector<std::string> lines;
  for (int n : records) lines.push_back(ListLine(kClients[size_t(n - 1)], kYtd[n - 1]));
  if (!lines.empty()) lines.front() = "\x0f" + lines.front();  // condensed, right before the text
  lines.push_back("\x12\x0c");
  return lines;
}

struct MinimumCase {
  const char* typed;
  std::vector<std::string> printed;
};

TEST(ClientList, PrintedListByMinimum) {
  const MinimumCase cases[] = {
      {"0", ListOf({1, 2, 3, 4})},  // every record, the blank one included; -20 is below 0
      {"-", ListOf({1, 2, 3, 4})},  // "-" reads as 0
      {"100", ListOf({1, 2})},      // purchases equal to the minimum are listed
      {"99.99", ListOf({1, 2, 4})},
      {"5000", {"\x0f\x12\x0c"}},   // nobody: still the closing bytes
  };
  for (const auto& c : cases) {
    ReportShop shop;
    shop.Type({"L", "D", F(4), c.typed, kEnter, "N", F(1)});
    ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
    EXPECT_EQ(shop.PrintedLines(), c.printed) << "minimum " << c.typed;
  }
  EXPECT_EQ(ListLine(kClients[0], kYtd[0]).size(), 121u);
}

TEST(ClientList, MailingLabelsTakeSixLinesAndNoCondensedPrint) {
  ReportShop shop;
  shop.Type({"L", "S", F(4), "99", kEnter, "Y", F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  std::vector<std::string> expected;
  for (int n : {1, 2, 4}) {
    const ClientRecord& c = kClients[size_t(n - 1)];
    expected.push_back(FieldText(c.ClientName, 30) + "  ");
    expected.push_back(FieldText(c.ClientAddress, 30) + "  ");
    expected.push_back(FieldText(c.ClientCityStZip, 30) + "  ");
    expected.insert(expected.end(), {"", "", ""});
  }
  expected.push_back("\x12\x0c");
  EXPECT_EQ(shop.PrintedLines(), expected);  // 18 label lines for three clients
  EXPECT_EQ(shop.fakes.printer.bytes.find('\x0f'), std::string::npos);
}

TEST(ClientList, PrintedStopEndsBeforeTheClientInHand) {
  ReportShop shop;
  Screen during;
  shop.display.poll_keys[2] = "s";
  shop.display.on_poll = [&](int n, const Screen& scr) { if (n == 2) during = scr; };
  shop.Type({"L", "D", F(4), "0", kEnter, "N", F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.PrintedLines(), ListOf({1}));
  EXPECT_EQ(during.Text(11, 29, 22), "NOW PRINTING CLIENT # ");
  EXPECT_EQ(during.Text(25, 28, 25), "Press S to stop printing.");
}

TEST(ClientList, PrintedQuestionKeys) {
  // Minimum: ENTER alone and F3 beep and ask again. Labels: ENTER alone and "X" beep, F2 goes
  // back to the minimum, and the second minimum is the one used.
  ReportShop shop;
  shop.Type({"L", "D", F(4), kEnter, F(3), "5000", kEnter, kEnter, "X", F(2), "100", kEnter, "N", F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  EXPECT_EQ(shop.Bells(), 4);
  EXPECT_EQ(shop.PrintedLines(), ListOf({1, 2}));
}

TEST(ClientList, F1AtEitherQuestionPrintsNothing) {
  for (auto keys : {Keys({"L", "D", F(4), F(1), F(1)}), Keys({"L", "D", F(4), "0", kEnter, F(1), F(1)})}) {
    ReportShop shop;
    shop.display.Add(keys);
    ASSERT_TRUE(shop.RunMenu());
    EXPECT_EQ(shop.fakes.printer.bytes, "");
  }
}

TEST(ClientList, ScreenShowsRecordNumbersNotACount) {
  ReportShop shop;
  shop.Type({"L", "D", F(3), "99.99", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  auto row = [&](int r) { return Trimmed(scr.RowText(r)); };
  EXPECT_EQ(row(1), Cols().At(1, "CLI#    NAME").At(39, "ADDRESS").str());
  EXPECT_EQ(row(2), Cols().At(1, "CITY").At(32, "PHONE          YTD SALES").str());
  EXPECT_EQ(row(3), std::string(79, '='));
  EXPECT_EQ(row(4), Cols().EndAt(5, "1").At(8, FieldText("JONES HARDWARE", 30)).At(40, "12 MAIN ST").str());
  EXPECT_EQ(row(5), Cols().At(1, FieldText("SPRINGFIELD IL 62701", 30)).At(33, "(217)555-0100").EndAt(57, "1,500.25").str());
  EXPECT_EQ(row(6), std::string(79, '-'));
  EXPECT_EQ(row(7), Cols().EndAt(5, "2").At(8, FieldText("ADAMS FARM", 30)).At(40, "RR 2").str());
  EXPECT_EQ(row(10), Cols().EndAt(5, "4").At(8, FieldText("MARY JONES", 30)).At(40, "4 OAK AVE").str());
  EXPECT_EQ(row(11), Cols().At(1, FieldText("PEORIA IL 61602", 30)).At(33, "(309)555-0102").EndAt(57, "99.99").str());
  EXPECT_EQ(row(13), "");
  EXPECT_EQ(scr.Text(25, 24, 34), "Press P to pause/resume, S to stop");
  EXPECT_EQ(shop.fakes.printer.bytes, "");
}

TEST(ClientList, ScreenMinimumDashIsZero) {
  ReportShop shop;
  shop.Type({"L", "D", kEnter, "-", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  Screen scr = shop.AtPressEnter();
  // Records 1 to 4, the blank record 3 shown with 0.00; BAKER SUPPLY (-20) left out.
  EXPECT_EQ(scr.Text(10, 1, 5), "    3");
  EXPECT_EQ(Trimmed(scr.RowText(11)), Cols().EndAt(57, "0.00").str());
  EXPECT_EQ(scr.Text(13, 1, 5), "    4");
  EXPECT_EQ(Trimmed(scr.RowText(16)), "");
}

TEST(ClientList, ScreenStopEndsAtOnceAndOtherKeysPause) {
  ReportShop shop;
  shop.display.poll_keys[1] = "P";  // pauses; "r" resumes
  shop.display.poll_keys[3] = "S";  // ends before record 3, with no key to resume
  shop.Type({"L", "D", kEnter, "0", kEnter, "r", kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu()) << shop.Dump();
  Screen scr = shop.AtPressEnter();
  EXPECT_EQ(scr.Text(7, 1, 5), "    2");
  EXPECT_EQ(Trimmed(scr.RowText(10)), "");
  EXPECT_EQ(shop.display.polls, 3);
}

TEST(ClientList, ScreenSummaryCountsEveryRecord) {
  ReportShop shop;
  shop.Type({"L", "S", kEnter, "5000", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  Screen scr = shop.AtPressEnter();
  EXPECT_EQ(Trimmed(scr.RowText(5)), "TOTAL # OF CLIENTS:  5");  // whatever the minimum
  EXPECT_EQ(Trimmed(scr.RowText(4)), "");
}

TEST(ClientList, ScreenSummaryWithoutClientsWritesNothing) {
  ReportShop shop;
  shop.dir.Write("VRN.CLI", "");
  shop.Type({"L", "S", kEnter, "0", kEnter, kEnter, F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(Trimmed(shop.AtPressEnter().RowText(5)), "");
}

TEST(ClientList, MissingClientFileIsCreatedEmpty) {
  ReportShop shop;
  std::remove((shop.dir.path() + "/VRN.CLI").c_str());
  shop.Type({"L", "D", F(4), "0", kEnter, "N", F(1)});
  ASSERT_TRUE(shop.RunMenu());
  EXPECT_EQ(shop.fakes.printer.bytes, "\x0f\x12\x0c\r\n");
  EXPECT_TRUE(FileExists(shop.dir.path() + "/VRN.CLI"));
}

}  // namespace
}  // namespace vrn::report::testing
