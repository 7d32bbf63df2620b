// "VRN init" and "VRN settings": the shop they write is read by the programs' own routines
// (company totals, colour file, record files and the index search), every line in its form,
// and the settings they refuse leave the files as they were.
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/company_file.h"
#include "platform/testing/fakes.h"
#include <filesystem>

#include "shop_fixture.h"
#include "numtext/numtext.h"
#include "toolkit/colors.h"
#include "vrninc/company.h"
#include "vrninc/history_record.h"
#include "vrninc/records.h"
#include "vrn/shop/shop_files.h"

namespace vrn::shop::testing {
namespace {

using vrn::testing::FakeDevices;
using vrn::testing::ScriptedDisplay;

class InitTest : public ShopTest {};

const std::vector<std::string> kFullOptions = {
    "init",           "--name",         "ACME, HARDWARE", "--address",       "1 MAIN ST",
    "--city",         "SPRINGFIELD, IL 62701",            "--phone",         "(217)555-0100",
    "--sales-tax",    "6.25",           "--state",        "il=6.25",         "--state=IN=7",
    "--drawer",       "y",              "--drawer-port",  "2",               "--drawer-code",
    "27",             "--quick-entry",  "Y",              "--history",       "N",
    "--ticket-format", "2",             "--gst",          "5",               "--gst-reg",
    "R123-456",       "--color",        "N"};

TEST_F(InitTest, EveryLineIsInTheFormTheProgramsRead) {
  CommandRun r = Run(kFullOptions);
  ASSERT_EQ(r.code, 0) << r.err;

  std::vector<std::string> lines = Lines("VRN.CMP");
  ASSERT_EQ(lines.size(), 456u);
  // Every line ends in CR LF, the last one too.
  std::string text = Read("VRN.CMP");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 456);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 456);

  const std::vector<std::pair<int, std::string>> kLines = {
      {1, "ACME, HARDWARE"},  // a comma in a whole-line text stays
      {2, "1 MAIN ST"},       {3, "SPRINGFIELD, IL 62701"}, {4, "(217)555-0100"},
      {5, "6.25"},            {6, " 0"},                    {7, " 0"},  // LastTicketNo as NumText
      {12, " 0"},             {23, " 0"},                   {24, " 0"}, {311, " 0"},
      {312, " 0 "},           {411, " 0 "},                 // salesmen: number form
      {412, "IL"},            {413, "6.25"},                {414, " 0"},
      {415, "IN"},            {416, "7"},                   {417, " 0"},
      {418, ""},              {419, ""},                    {420, " 0"},  // an unused state
      {448, "Y"},             {449, "2"},                   {450, "27"},
      {451, "Y"},             {452, "N"},                   {453, " 2 "},
      {454, "5"},             {455, "R123-456"},            {456, " 0"}};
  for (const auto& [n, want] : kLines) EXPECT_EQ(lines[size_t(n - 1)], want) << "line " << n;

  CompanyTotals t;
  ReadCompanyTotals(t);
  EXPECT_EQ(t.CompanyName, "ACME, HARDWARE");
  EXPECT_FLOAT_EQ(t.SalesTaxRate, 0.0625f);
  EXPECT_FLOAT_EQ(t.GstRate, 0.05f);
  EXPECT_EQ(t.TaxStates[1].TaxStateCode, "IN");
  EXPECT_EQ(t.TaxStates[1].TaxStatePercent, "7");
  EXPECT_EQ(t.DrawerEnabled, "Y");
  EXPECT_EQ(t.DrawerPort, "2");
  EXPECT_EQ(NumValue(t.DrawerCode), 27);
  EXPECT_EQ(t.HistoryMode, "N");
  EXPECT_EQ(t.TicketFormat, 2);
  EXPECT_EQ(t.GstRegNo, "R123-456");
  EXPECT_EQ(NumValue(t.GstYTD), 0);

  // Written again by the programs' writer, the file stays byte for byte the same: init wrote
  // every line in the form the programs write it.
  WriteCompanyTotals(t);
  EXPECT_EQ(Read("VRN.CMP"), text);

  FakeDevices fake;
  ScriptedDisplay display;
  Console console(display);
  ProgramValues s(console, fake.devices());
  EXPECT_EQ(ReadColorFile(s), "N");
  EXPECT_EQ(Read("VRN.CLR"), "N\r\n");

  // Footer and record files exist and are empty.
  for (const char* f : {"VRN.TKT", "VRN.DAT", "VRN.ISM", "VRN.CLI"}) {
    struct stat st;
    ASSERT_EQ(::stat(f, &st), 0) << f;
    EXPECT_EQ(st.st_size, 0) << f;
  }
  EXPECT_TRUE(LeftoverTemps().empty());
}

TEST_F(InitTest, DefaultsMakeAColourShopWithoutStates) {
  CommandRun r = Run({"init"});
  ASSERT_EQ(r.code, 0) << r.err;
  CompanyTotals t;
  ReadCompanyTotals(t);
  EXPECT_EQ(t.CompanyName, "MY SHOP");
  EXPECT_EQ(NumValue(t.TaxStates[0].TaxStatePercent), 0);  // the ticket program asks no state
  EXPECT_EQ(t.TicketFormat, 1);
  EXPECT_EQ(t.HistoryMode, "Y");
  EXPECT_FLOAT_EQ(t.GstRate, 0);
  EXPECT_EQ(Read("VRN.CLR"), "Y\r\n");
}

// The layaway program's instruction files come with a new shop; a shop's own are kept.
TEST_F(InitTest, InstructionFilesAreWrittenWhenMissing) {
  Write("LAYAWAY.DOC", "OUR OWN WORDS\r\n");
  CommandRun r = Run({"init"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string instruct = Read("INSTRUCT.DOC");
  EXPECT_EQ(instruct.rfind("LAYAWAY PROGRAM - INSTRUCTIONS\r\n", 0), 0u) << instruct;
  EXPECT_EQ(instruct.find("\r\r"), std::string::npos);
  EXPECT_EQ(Read("LAYAWAY.DOC"), "OUR OWN WORDS\r\n");
}

TEST_F(InitTest, LayawayLinkPointsAtTheInstalledProgram) {
  std::string programs = dir.path() + "/bin";
  ::mkdir(programs.c_str(), 0755);
  Write(programs + "/LAYAWAY", "#!/bin/sh\n");
  ::chmod((programs + "/LAYAWAY").c_str(), 0755);
  program_dir_ = programs;
  CommandRun r = Run({"init"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no warning: the program is there
  char target[512] = {};
  ASSERT_GT(::readlink("LAYAWAY.EXE", target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), programs + "/LAYAWAY");
  // The ticket program's test: the file can be opened for reading.
  EXPECT_TRUE(std::ifstream("LAYAWAY.EXE").good());
}

TEST_F(InitTest, MissingLayawayProgramIsToldButTheShopIsMade) {
  CommandRun r = Run({"init"});
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("not there yet"), std::string::npos) << r.err;
  char target[512] = {};
  EXPECT_GT(::readlink("LAYAWAY.EXE", target, sizeof target - 1), 0);
}

TEST_F(InitTest, ExistingShopIsKeptUnlessForced) {
  ASSERT_EQ(Run({"init", "--name", "FIRST"}).code, 0);
  Write("VRN.DAT", std::string(240, 'X'));
  CommandRun again = Run({"init", "--name", "SECOND"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("holds a shop already"), std::string::npos) << again.err;
  EXPECT_EQ(Lines("VRN.CMP")[0], "FIRST");
  EXPECT_EQ(Read("VRN.DAT").size(), 240u);

  CommandRun forced = Run({"init", "--name", "SECOND", "--force"});
  ASSERT_EQ(forced.code, 0) << forced.err;
  EXPECT_EQ(Lines("VRN.CMP")[0], "SECOND");
  EXPECT_EQ(Read("VRN.DAT").size(), 0u);
}

// An init killed between making its temporary layaway link and renaming it over LAYAWAY.EXE
// leaves "LAYAWAY.EXE.NEW": the next command clears it. A file of that name that is no link is
// no leftover of init and stays.
TEST_F(InitTest, TheNextCommandClearsTheLinkAStoppedInitLeft) {
  struct Case {
    const char* name;
    bool link;  // LAYAWAY.EXE.NEW is a symbolic link (as init makes it), else a plain file
  };
  for (const Case& c : {Case{"link", true}, Case{"plain file", false}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Run({"init", "--name", "FIRST", "--force"}).code, 0);
    if (c.link) {
      ASSERT_EQ(::symlink((program_dir_ + "/LAYAWAY").c_str(), "LAYAWAY.EXE.NEW"), 0);
    } else {
      Write("LAYAWAY.EXE.NEW", "A FILE OF THE SHOP'S OWNER");
    }
    CommandRun next = Run({"settings"});
    EXPECT_EQ(next.code, 0) << next.err;
    struct stat st;
    EXPECT_EQ(::lstat("LAYAWAY.EXE.NEW", &st) == 0, !c.link);
    if (!c.link) { EXPECT_EQ(Read("LAYAWAY.EXE.NEW"), "A FILE OF THE SHOP'S OWNER"); }
    EXPECT_EQ(::lstat("LAYAWAY.EXE", &st), 0);  // the link itself stays
    std::remove("LAYAWAY.EXE.NEW");
  }
}

// The ticket record of ticket number in VRN.HST, with the comment lines given.
std::string HistoryRecord(const std::string& number, std::vector<std::string> comments = {}) {
  TicketRecord r;
  r.date = "03-15-2024";
  r.time = "14:30:05";
  r.ticket = number;
  r.client_name = "JONES";
  r.salesman = "7";
  r.items = {{"1", "100", "5", "Y", "5"}};
  r.subtotal = "5";
  r.sales_tax = ".33";
  r.total = "5.33";
  r.comments = std::move(comments);
  return TicketRecordText(r);
}

// A new shop over an old one goes on from the old ticket numbers, which the history and the
// layaway files it keeps still carry: from VRN.CMP when it can be read, else from those files.
TEST_F(InitTest, ForcedInitKeepsTheTicketNumbersGoing) {
  struct Case {
    const char* name;
    std::string cmp_line7;  // "LastTicketNo" of the old shop; empty: no VRN.CMP at all
    std::string layaway_no;  // the highest number in LAYAWAY.CLI
    std::string history;     // VRN.HST
    const char* expect;
  };
  const std::string damaged = [] {
    std::string r = HistoryRecord("95");
    r.replace(r.find("SUBTOTAL"), 8, "SUBT?TAL");
    return r;
  }();
  const Case cases[] = {
      {"from VRN.CMP", " 41", " 12", HistoryRecord("30"), " 41"},
      {"from the layaways", "", " 57", HistoryRecord("30"), " 57"},
      {"from the history", "", " 12", HistoryRecord("30") + HistoryRecord("88") + HistoryRecord("40"), " 88"},
      // "TICKET #: " typed in a ticket's comment or in a comment entry is no ticket number (the
      // whole file was once searched for the words).
      {"a number in a comment is none", "", " 12",
       HistoryRecord("30", {"TICKET #: 9999"}) + CommentEntryText("03-15-2024", "TICKET #: 8888"), " 30"},
      // A record damaged or cut off after its header line was a printed ticket all the same.
      {"a damaged record's number", "", " 12", HistoryRecord("30") + damaged, " 95"},
      {"a cut-off record's number", "", " 12", HistoryRecord("30") + HistoryRecord("96").substr(0, 200), " 96"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("VRN.CMP");
    if (!c.cmp_line7.empty()) {
      ASSERT_EQ(Run({"init", "--force"}).code, 0);
      CompanyTotals t;
      ReadCompanyTotals(t);
      t.LastTicketNo = c.cmp_line7;
      WriteCompanyTotals(t);
    }
    Write("LAYAWAY.CLI", FieldText(c.layaway_no, 160));
    Write("VRN.HST", c.history);
    CommandRun r = Run({"init", "--force", "--name", "AGAIN"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines("VRN.CMP")[6], c.expect);
  }
}

// Settings that init and settings refuse; each leaves every file as it was.
struct BadSetting {
  std::vector<std::string> options;
  const char* message;  // a piece of the message
};
const BadSetting kBadSettings[] = {
    // Lines 412 to 456 are read item by item: a comma would shift every later line.
    {{"--gst-reg", "12,345"}, "--gst-reg: \"12,345\" holds a comma"},
    {{"--gst-reg", "AB\"C"}, "holds a double quote"},
    {{"--state", "I,L=5"}, "holds a comma"},
    {{"--state", "IL=6,25"}, "holds a comma"},
    {{"--state", "ILL=6"}, "one or two letters or digits"},
    {{"--state", "IL"}, "is not CODE=PERCENT"},
    {{"--state", "IL=abc"}, "is not a number"},
    {{"--state", "IL=5", "--state", "il=6"}, "given twice"},
    // A first state without tax would switch the whole table off in the ticket program.
    {{"--state", "IL=0", "--state", "OR=6"}, "first tax state (IL) must have a percent above 0"},
    {{"--sales-tax", "6%"}, "--sales-tax: \"6%\" is not a number"},
    {{"--sales-tax", "150"}, "not a percent"},
    {{"--gst", "-1"}, "not a percent"},
    {{"--drawer", "maybe"}, "neither Y nor N"},
    {{"--drawer-port", "3"}, "none of 1, 2 and P"},
    {{"--drawer-code", "300"}, "not a character code"},
    {{"--drawer-code", "7.5"}, "not a character code"},
    {{"--ticket-format", "4"}, "none of 1, 2 and 3"},
    {{"--receipt-width", "40"}, "--receipt-width: \"40\" is none of 32, 42 and 48"},
    {{"--receipt-width", "42,"}, "none of 32, 42 and 48"},
    {{"--color", "blue"}, "neither Y nor N"},
    {{"--name", std::string(51, 'N')}, "at most 50 fit"},
    {{"--name", "TAB\tHERE"}, "control character"},
    {{"--name", "EURO \xE2\x82\xAC"}, "cannot show"},  // no code page 437 form
    {{"--bogus", "1"}, "unknown option"},
    {{"--name"}, "needs a value"},
    // A setting given twice was taken silently (the last one won), where every other command
    // refuses it; a tax state is the one option that is repeated.
    {{"--name", "A", "--name=B"}, "--name is given twice"},
    {{"--color", "Y", "--color", "N"}, "--color is given twice"},
    {{"--name", "A", "B"}, "unexpected argument \"B\""},
};

TEST_F(InitTest, RefusedSettingsWriteNothing) {
  for (const auto& c : kBadSettings) {
    std::vector<std::string> args = {"init"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CommandRun r = Run(args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "got: " << r.err;
    EXPECT_TRUE(ExistingShopFiles().empty()) << c.message;
  }
  ASSERT_EQ(Run({"init", "--state", "IL=6"}).code, 0);
  std::string before = Read("VRN.CMP"), clr = Read("VRN.CLR");
  for (const auto& c : kBadSettings) {
    std::vector<std::string> args = {"settings"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    CommandRun r = Run(args);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "got: " << r.err;
    EXPECT_TRUE(Read("VRN.CMP") == before) << c.message;
    EXPECT_EQ(Read("VRN.CLR"), clr) << c.message;
  }
}

TEST_F(InitTest, AtMostTwelveTaxStates) {
  std::vector<std::string> args = {"init"};
  const char* codes[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK", "LL", "MM"};
  for (const char* c : codes) args.insert(args.end(), {"--state", std::string(c) + "=5"});
  CommandRun r = Run(args);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("at most 12 tax states fit, 13 were given"), std::string::npos) << r.err;
  args.resize(args.size() - 2);  // twelve fill the table
  ASSERT_EQ(Run(args).code, 0);
  CommandRun more = Run({"settings", "--state", "MM=5"});
  EXPECT_EQ(more.code, 1);
  EXPECT_NE(more.err.find("holds 12 tax states already"), std::string::npos) << more.err;
  EXPECT_EQ(Run({"settings", "--state", "LL=6"}).code, 0);  // a state in the table can change
  EXPECT_EQ(Lines("VRN.CMP")[445], "6");                    // line 446: the twelfth percent
}

TEST_F(InitTest, CodePage437TextIsStoredAsItsBytes) {
  // "É" is byte 144 of code page 437; the settings listing shows it as UTF-8 again.
  CommandRun r = Run({"init", "--name", "CAF\xC3\x89 ROYAL"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Lines("VRN.CMP")[0], "CAF\x90 ROYAL");
  EXPECT_NE(r.out.find("CAF\xC3\x89 ROYAL"), std::string::npos);
}

TEST_F(InitTest, SettingsChangeOnlyTheSettingsGiven) {
  ASSERT_EQ(Run({"init", "--state", "IL=6.25", "--state", "IN=7"}).code, 0);
  // Totals as a few days of sales leave them.
  CompanyTotals t;
  ReadCompanyTotals(t);
  t.SalesYTD = "1234.5";
  t.LastTicketNo = NumText(41);
  t.Salesman(3) = 99.5f;
  t.TaxStates[1].TaxStateTaxYTD = "12.34";
  t.DeptTotals[4].CogsMTD = "7.77";
  WriteCompanyTotals(t);
  std::vector<std::string> before = Lines("VRN.CMP");

  CommandRun r = Run({"settings", "--name", "NEW NAME", "--state", "IN=7.5", "--state", "WI=5",
                      "--remove-state", "IL", "--ticket-format", "2", "--color", "N"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> after = Lines("VRN.CMP");
  ASSERT_EQ(after.size(), 456u);
  // IL went, IN moved up with the tax it collected, WI took the next free place.
  const std::vector<std::pair<int, std::string>> kChanged = {
      {1, "NEW NAME"}, {412, "IN"}, {413, "7.5"}, {414, " 12.34"},
      {415, "WI"},     {416, "5"},  {417, " 0"},  {453, " 2 "}};
  std::vector<bool> expect_changed(457, false);
  for (const auto& [n, want] : kChanged) {
    EXPECT_EQ(after[size_t(n - 1)], want) << "line " << n;
    expect_changed[size_t(n)] = true;
  }
  for (int n = 1; n <= 456; ++n)
    if (!expect_changed[size_t(n)] && !(n >= 412 && n <= 417)) {
      EXPECT_EQ(after[size_t(n - 1)], before[size_t(n - 1)]) << "line " << n;
    }
  EXPECT_EQ(Read("VRN.CLR"), "N\r\n");
  EXPECT_NE(r.out.find("NEW NAME"), std::string::npos);

  // A state that has collected tax this year cannot be removed: its total would be lost.
  CommandRun refused = Run({"settings", "--remove-state", "IN"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("has collected"), std::string::npos) << refused.err;
  EXPECT_EQ(Lines("VRN.CMP"), after);
}

// The receipt printer's settings: ticket format 3 and drawer port P in "VRN.CMP", the width in
// "VRN.RCP" of its own (42 while there is none), kept by a settings change that does not name it,
// backed up with the shop, and gone with a new shop made over the old one.
TEST_F(InitTest, TheReceiptWidthIsAFileOfItsOwn) {
  ASSERT_EQ(Run({"init"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("VRN.RCP"));
  CommandRun r = Run({"settings", "--ticket-format", "3", "--drawer", "Y", "--drawer-port", "p"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Receipt width           --receipt-width  42"), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists("VRN.RCP"));
  std::vector<std::string> cmp = Lines("VRN.CMP");
  EXPECT_EQ(cmp[448], "P");
  EXPECT_EQ(cmp[452], " 3 ");
  ASSERT_EQ(Run({"settings", "--receipt-width", "48"}).code, 0);
  EXPECT_EQ(Read("VRN.RCP"), "48\r\n");
  EXPECT_EQ(Lines("VRN.CMP"), cmp);  // the width changes nothing else
  ASSERT_EQ(Run({"settings", "--gst", "5"}).code, 0);
  EXPECT_EQ(Read("VRN.RCP"), "48\r\n");
  r = Run({"backup", "bk"});
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(Run({"init", "--force"}).code, 0);
  EXPECT_FALSE(std::filesystem::exists("VRN.RCP"));
  ASSERT_EQ(Run({"init", "--force", "--ticket-format", "3", "--receipt-width", "32"}).code, 0);
  EXPECT_EQ(Read("VRN.RCP"), "32\r\n");
  std::string archive;
  for (const auto& e : std::filesystem::directory_iterator("bk")) archive = e.path().string();
  ASSERT_EQ(Run({"restore", archive}).code, 0);
  EXPECT_EQ(Read("VRN.RCP"), "48\r\n");
}

TEST_F(InitTest, SettingsWithoutOptionsOnlyShow) {
  ASSERT_EQ(Run({"init", "--name", "SHOWN", "--state", "IL=6.25"}).code, 0);
  std::string before = Read("VRN.CMP");
  CommandRun r = Run({"settings"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("SHOWN"), std::string::npos);
  EXPECT_NE(r.out.find("IL=6.25"), std::string::npos);
  EXPECT_NE(r.out.find("--ticket-format"), std::string::npos);
  EXPECT_EQ(Read("VRN.CMP"), before);
}

// Every command "VRN --help" names is one the table runs: a usage line that outlived its
// command, or named it another way, would send the user to "unknown command".
TEST_F(InitTest, EveryCommandTheHelpNamesIsACommand) {
  // In a folder of the test's own, so that what a command writes beside the shop (a backup in
  // ../VRN-BACKUP) stays inside the test's folder.
  std::filesystem::create_directory("shop");
  std::filesystem::current_path("shop");
  CommandRun help = Run({"--help"});
  ASSERT_EQ(help.code, 0);
  std::istringstream lines(help.out);
  int named = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  VRN ", 0) != 0) continue;
    std::string name = line.substr(6, line.find(' ', 6) - 6);
    if (name.empty()) continue;  // the bare VRN: the menu
    ++named;
    CommandRun r = Run({name});
    EXPECT_EQ(r.err.find("unknown command"), std::string::npos) << name << ": " << r.err;
  }
  EXPECT_GE(named, 30);
  EXPECT_NE(Run({"no-such-command"}).err.find("unknown command \"no-such-command\""), std::string::npos);
  std::filesystem::current_path("..");
}

TEST_F(InitTest, CommandsOutsideAShopSayWhatIsMissing) {
  for (auto args : std::vector<std::vector<std::string>>{
           {"settings"}, {"import-items", "x.csv"}, {"export-clients"}, {"close-day"}}) {
    CommandRun r = Run(args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_NE(r.err.find("is not a shop"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(ExistingShopFiles().empty());
}

TEST_F(InitTest, AShortCompanyFileIsNotRewritten) {
  ASSERT_EQ(Run({"init"}).code, 0);
  std::vector<std::string> lines = Lines("VRN.CMP");
  std::string short_file;
  for (size_t i = 0; i < 400; ++i) short_file += lines[i] + "\r\n";
  Write("VRN.CMP", short_file);
  CommandRun r = Run({"settings", "--name", "X"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("400 of its 456 lines"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("from a backup copy of the shop's folder, or run VRN settings --repair"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read("VRN.CMP"), short_file);

  // The repair keeps the 400 lines and gives the rest the values of a new shop.
  CommandRun repaired = Run({"settings", "--repair"});
  ASSERT_EQ(repaired.code, 0) << repaired.err;
  EXPECT_NE(repaired.out.find("held 400 of its 456 lines"), std::string::npos) << repaired.out;
  std::vector<std::string> now = Lines("VRN.CMP");
  ASSERT_EQ(now.size(), 456u);
  EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 400),
            std::vector<std::string>(lines.begin(), lines.begin() + 400));
  EXPECT_EQ(now, lines);  // a new shop's file: the defaults are the lines it lost
  EXPECT_NE(Run({"settings", "--repair"}).out.find("nothing to repair"), std::string::npos);
}

TEST_F(InitTest, ALockHeldElsewhereStopsAChange) {
  ASSERT_EQ(Run({"init"}).code, 0);
  std::string before = Read("VRN.CMP");
  std::ostringstream out, err;
  ShopContext ctx{out, err, program_dir_, [this] { return dev.devices(); },
                  [] { return std::shared_ptr<void>(); }};
  ShopOutcome o = RunCommand({"VRN", "settings", "--name", "LOCKED"}, ctx);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_NE(err.str().find("a command that needs the shop to itself is running"), std::string::npos);
  EXPECT_EQ(Read("VRN.CMP"), before);
}

}  // namespace
}  // namespace vrn::shop::testing
