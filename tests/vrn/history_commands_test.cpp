// The history and sales journal commands over the fixture history: the bytes written are the
// stored records', the printed copy is marked COPY, the CSV is checked cell by cell, damaged
// parts are named on the error stream, and bad options are refused with a message.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "tests/vrn/history_fixture.h"
#include "tests/vrn/shop_fixture.h"
#include "vrn/shop/csv.h"
#include "vrn/shop/shop_text.h"

namespace vrn::history::testing {
namespace {

class HistoryCommandTest : public shop::testing::ShopTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"init"}).code, 0);
    Write("VRN.HST", h.text);
  }
  const FixtureHistory h = MakeFixtureHistory();
};

TEST_F(HistoryCommandTest, WritesTheMatchingEntriesAsTheyStand) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> entries;  // indexes into h.entries
  };
  const Case cases[] = {
      {{"--ticket", "1001"}, {1, 3}},
      {{"--date", "03-03-2024"}, {5}},
      {{"--from", "03-01-2024", "--to", "03-02-2024"}, {2, 3, 4}},
      {{"--client", "jones"}, {3, 7}},  // typed in small letters
      {{"--client", "café"}, {6}},      // accented small letters raised as the import raises them
      {{"--client", "cafÉ"}, {6}},      // UTF-8 on the command line, code page 437 in the file
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"history"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args[1] + " " + args[2]);
    shop::testing::CommandRun r = Run(args);
    EXPECT_EQ(r.code, 0);
    std::string expected;
    for (int i : c.entries) expected += shop::LettersToUtf8(h.entries[size_t(i)]);
    EXPECT_EQ(r.out, expected);
    // Letters reach the terminal in UTF-8, never as code page bytes (ticket 6 is CAFÉ's).
    if (c.entries == std::vector<int>{6}) {
      EXPECT_NE(r.out.find("CAF\xC3\x89"), std::string::npos) << r.out;
    }
    // The two damaged parts are named on the error stream, by their lines.
    EXPECT_NE(r.err.find("VRN.HST lines " + std::to_string(h.damaged_first) + " to "), std::string::npos);
    EXPECT_NE(r.err.find("VRN.HST lines " + std::to_string(h.cut_first) + " to "), std::string::npos);
  }
}

// Lines cut off by a full disk, each with the next entry glued on: a comment cut after its
// carriage return, and ticket 1002 cut in its client line with ticket 1005's rule after it. Both
// glued entries are written whole, no bare carriage return reaches the output, and only the cut
// parts are named as damage.
TEST_F(HistoryCommandTest, ALineCutOffHidesNoEntryAndPassesNoBareReturn) {
  const std::string cut = h.entries[4].substr(0, h.entries[4].find("SMITH") + 3);
  Write("VRN.HST", "03-01-2024  CUT AFTER ITS RETURN\r" + h.entries[2] + cut + h.entries[7]);
  shop::testing::CommandRun r = Run({"history"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, h.entries[2] + h.entries[7]);
  EXPECT_NE(r.err.find("VRN.HST line 1: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("VRN.HST lines 2 to 4: "), std::string::npos) << r.err;
}

// The count of damaged parts an export left out agrees with its number: one part is one.
TEST_F(HistoryCommandTest, OneDamagedPartIsCountedInTheSingular) {
  const std::string cut = h.entries[4].substr(0, h.entries[4].find("SMITH") + 3);
  Write("VRN.HST", h.entries[2] + cut);
  shop::testing::CommandRun r = Run({"export-history", "one.csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("VRN export-history: 1 damaged or cut-off part of the history was left out (see above)\n"),
            std::string::npos)
      << r.err;
}

TEST_F(HistoryCommandTest, PrintsACopyMarkedCopy) {
  shop::testing::CommandRun r = Run({"history", "--ticket", "1002", "--print"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Printed 1 entry, each marked COPY.\n");
  EXPECT_EQ(dev.printer.bytes, std::string(37, ' ') + "COPY\r\n\r\n" + h.entries[4] + "\x0c");
  EXPECT_EQ(dev.printer.jobs_, 1);

  // Two tickets: a page each; comments one after another share a page.
  dev.printer.bytes.clear();
  ASSERT_EQ(Run({"history", "--to", "03-01-2024", "--print"}).code, 0);
  const std::string copy = std::string(37, ' ') + "COPY\r\n\r\n";
  EXPECT_EQ(dev.printer.bytes, copy + h.entries[0] + "\x0c" + copy + h.entries[1] + "\x0c" + copy +
                                   h.entries[2] + "\x0c" + copy + h.entries[3] + "\x0c");
}

TEST_F(HistoryCommandTest, APrinterThatFailsIsToldAndTheCommandFails) {
  for (int nth : {1, 3}) {  // at the first write, or once some lines of the copy are out
    SCOPED_TRACE(nth);
    dev.printer = {};
    dev.printer.fail_on_write = nth;
    shop::testing::CommandRun failed = Run({"history", "--ticket", "1001", "--print"});
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("VRN history: the printer failed"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.out, "");
  }
}

TEST_F(HistoryCommandTest, RefusesBadOptionsAndSaysWhenNothingMatches) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"history", "--date", "02-30-2024"}, "--date takes a date MM-DD-YYYY"},
      {{"history", "--ticket", "12a"}, "--ticket takes a ticket number"},
      {{"history", "--ticket"}, "--ticket needs a value"},
      {{"history", "--date", "03-01-2024", "--from", "03-01-2024"}, "--date cannot be given with"},
      {{"history", "--from", "03-02-2024", "--to", "03-01-2024"}, "--from is after --to"},
      {{"history", "--tickets"}, "unknown option"},
      {{"export-history", "--ticket", "1"}, "unknown option"},
      {{"export-history", "a.csv", "b.csv"}, "extra argument"},
      {{"history", "--ticket", "999"}, "no entry of VRN.HST matches"},
      {{"export-history", "VRN.CMP"}, "one of the shop's own files"},
      // An option given twice was taken silently (the last one won) by history alone.
      {{"history", "--ticket", "1001", "--ticket", "1002"}, "--ticket is given twice"},
      {{"history", "--print", "--print"}, "--print is given twice"},
      {{"export-history", "--from", "03-01-2024", "--from", "03-02-2024"}, "--from is given twice"},
      {{"export-history", "--from=03-01-2024", "--from", "03-02-2024"}, "--from is given twice"},
      // A flag takes no value; a word beginning with "-" is no file name of the journal.
      {{"history", "--print=yes"}, "unknown option or extra argument \"--print=yes\""},
      {{"export-history", "-o"}, "unknown option or extra argument \"-o\""},
      {{"history", "1001"}, "unknown option or extra argument \"1001\""},
  };
  const std::string cmp = Read("VRN.CMP");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    shop::testing::CommandRun r = Run(c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(Read("VRN.CMP"), cmp);
  std::remove("VRN.HST");
  EXPECT_NE(Run({"history"}).err.find("no history yet"), std::string::npos);
}

// The rows of a CSV text, parsed back by the imports' reader.
std::vector<std::vector<std::string>> Rows(const std::string& csv) {
  std::vector<shop::CsvRow> rows;
  EXPECT_EQ(shop::ParseCsv(csv, rows), "");
  std::vector<std::vector<std::string>> out;
  for (auto& r : rows) out.push_back(r.fields);
  return out;
}

TEST_F(HistoryCommandTest, TheSalesJournalCellByCell) {
  // Before the fixture, a sale whose texts a spreadsheet would run as formulas.
  Write("VRN.HST", RecordOf({"02-27-2023", "08:00:00", 999, "=HYPERLINK(\"http://x.test\",\"PAY\")",
                             "@1", {{"+1", "1", "5", "Y"}, {"-2", "2", "1", "N"}}}) +
                        h.text);
  shop::testing::CommandRun r = Run({"export-history", "journal.csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Wrote 9 rows of 6 tickets to journal.csv.\n");
  EXPECT_NE(r.err.find("2 damaged or cut-off parts"), std::string::npos);
  const std::vector<std::vector<std::string>> expected = {
      {"date", "time", "ticket", "client_name", "salesman", "quantity", "stock_no", "unit_price",
       "tax_flag", "line_total"},
      // Formula injection: a client name, salesman or stock number beginning with "=", "@", "+"
      // or "-" is kept as text by a leading apostrophe; the number cells are not touched (the
      // -1.00 and -4.99 below stay numbers). A tab or carriage return in a record comes out as
      // its code page 437 sign, never as itself.
      {"2023-02-27", "08:00:00", "999", "'=HYPERLINK(\"http://x.test\",\"PAY\")", "'@1", "1.00", "'+1",
       "5.00", "Y", "5.00"},
      {"2023-02-27", "08:00:00", "999", "'=HYPERLINK(\"http://x.test\",\"PAY\")", "'@1", "2.00", "'-2",
       "1.00", "N", "2.00"},
      {"2023-02-28", "09:00:00", "1001", "ACME TOOLS", "3", "1.00", "100", "5.00", "Y", "5.00"},
      {"2024-03-01", "10:15:00", "1001", "JONES HARDWARE", "7", "2.00", "100", "10.00", "Y", "20.00"},
      {"2024-03-01", "10:15:00", "1001", "JONES HARDWARE", "7", "1.00", "S", "1.50", "N", "1.50"},
      {"2024-03-01", "10:15:00", "1001", "JONES HARDWARE", "7", "-1.00", "200", "4.99", "Y", "-4.99"},
      {"2024-03-02", "11:00:30", "1002", "SMITH, JOHN \"JJ\"", "12", "1000.00", "A-7", "1234.50", "N",
       "1234500.00"},
      {"2024-03-04", "16:45:59", "1004", "CAF\xC3\x89 ROMA", "2", "3.00", "300", "0.50", "Y", "1.50"},
      {"2024-03-05", "08:00:00", "1005", "JONES HARDWARE", "7", "1.00", "100", "10.00", "Y", "10.00"},
  };
  const std::string csv = Read("journal.csv");
  EXPECT_EQ(Rows(csv), expected);
  // Quoted where needed: the comma and the quotes of the client's name.
  EXPECT_NE(csv.find(",\"SMITH, JOHN \"\"JJ\"\"\","), std::string::npos);
  EXPECT_TRUE(LeftoverTemps().empty());
}

// Where an export may write. A regular file (or a new name) is replaced whole; a FIFO or a device
// is written directly and stays what it was (the export wrote NAME.NEW and renamed it over them,
// so a FIFO became a file, and as root /dev/null did); a symbolic link, a directory and other
// names are refused and left alone (a link was replaced by the file). A failure is told in words,
// naming the file given, never the work file or an error number.
struct TargetCase {
  const char* name;
  std::function<void()> make;  // makes what is under the name "out" before the export
  bool written;                // the export goes through
  const char* message;         // part of the message when it does not
};

TEST_F(HistoryCommandTest, EachExportWritesOnlyWhereItMay) {
  Write("target.csv", "KEEP\n");
  const TargetCase cases[] = {
      {"new_file", [] {}, true, ""},
      {"old_file", [] { Write("out", "OLD\n"); }, true, ""},
      {"link_to_a_file", [] { std::filesystem::create_symlink("target.csv", "out"); }, false,
       "out is a symbolic link, which an export never writes"},
      {"link_leading_nowhere", [] { std::filesystem::create_symlink("none.csv", "out"); }, false,
       "out is a symbolic link"},
      {"directory", [] { std::filesystem::create_directory("out"); }, false, "out is a directory"},
      {"fifo", [] { ASSERT_EQ(::mkfifo("out", 0666), 0); }, true, ""},
      // Nobody reads it: the export waited for a reader for ever, holding the shop.
      {"fifo_nobody_reads", [] { ASSERT_EQ(::mkfifo("out", 0666), 0); }, false, "out cannot be opened"},
  };
  for (const char* cmd : {"export-items", "export-clients", "export-history"}) {
    for (const TargetCase& c : cases) {
      SCOPED_TRACE(std::string(cmd) + " " + c.name);
      std::filesystem::remove_all("out");
      c.make();
      const bool fifo = std::string(c.name) == "fifo";
      // A reader that is there before the export and takes what it finds (the exports are far
      // smaller than the FIFO's buffer).
      int reader = fifo ? ::open("out", O_RDONLY | O_NONBLOCK) : -1;
      ASSERT_EQ(fifo, reader >= 0);
      shop::testing::CommandRun r = Run({cmd, "out"});
      std::string read;  // what the reader of the FIFO got
      char buf[65536];
      for (ssize_t n; reader >= 0 && (n = ::read(reader, buf, sizeof buf)) > 0;) read.append(buf, size_t(n));
      if (reader >= 0) ::close(reader);
      EXPECT_EQ(r.code, c.written ? 0 : 1) << r.err;
      if (!c.written) { EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err; }
      struct stat st;
      ASSERT_EQ(::lstat("out", &st) == 0, std::string(c.name) != "new_file" || c.written);
      if (std::string(c.name) == "fifo_nobody_reads") { EXPECT_TRUE(S_ISFIFO(st.st_mode)); }
      if (fifo) {
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        const std::string header = std::string(cmd) == "export-items"     ? "stock_no,"
                                   : std::string(cmd) == "export-clients" ? "name,"
                                                                          : "date,";
        EXPECT_EQ(read.rfind(header, 0), 0u) << read;
      } else if (c.written) {
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_NE(Read("out"), "OLD\n");
      }
      EXPECT_EQ(Read("target.csv"), "KEEP\n");
      EXPECT_FALSE(std::filesystem::exists("out.NEW"));
    }
  }
  // A device is written as it is: /dev/null takes the export and stays a device.
  EXPECT_EQ(Run({"export-items", "/dev/null"}).code, 0);
  struct stat null;
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
}

// A failed write of an export, in the shop's words: what happened and what to do, the file as the
// user named it (the message was "x.csv.NEW (error 76, PATH NOT FOUND)").
TEST_F(HistoryCommandTest, AFailedExportIsToldInWords) {
  struct Case {
    std::vector<std::string> args;
    std::function<void()> arm;
    const char* message;
  };
  const Case cases[] = {
      {{"export-items", "nodir/x.csv"}, [] {},
       "VRN export-items: the folder of nodir/x.csv does not exist: name a folder that exists, or make it "
       "first and run the command again; nothing was changed"},
      {{"export-history", "x.csv"}, [] { faults::Arm(FileOp::kWrite, 1, FailureKind::kDiskFull); },
       "VRN export-history: the disk is full (x.csv): make room on the disk"},
      {{"export-clients", "x.csv"}, [] { faults::Arm(FileOp::kRename, 1, FailureKind::kPermissionDenied); },
       "VRN export-clients: this user may not change or read x.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Write("x.csv", "OLD\n");
    c.arm();
    shop::testing::CommandRun r = Run(c.args);
    faults::Disarm();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(".NEW"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("error "), std::string::npos) << r.err;
    EXPECT_EQ(Read("x.csv"), "OLD\n");
    EXPECT_FALSE(std::filesystem::exists("x.csv.NEW"));
  }
}

// Standard output that takes nothing (a full disk): the listing and the journal ended with 0.
class FullOutput : public std::streambuf {
 protected:
  int_type overflow(int_type) override {
    errno = ENOSPC;
    return traits_type::eof();
  }
  std::streamsize xsputn(const char*, std::streamsize) override {
    errno = ENOSPC;
    return 0;
  }
};

TEST_F(HistoryCommandTest, OutputThatCannotBeWrittenIsAFailure) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"VRN", "history"}, {"VRN", "export-history"}}) {
    SCOPED_TRACE(args[1]);
    FullOutput full;
    std::ostream out(&full);
    std::ostringstream err;
    shop::ShopContext ctx{out, err, ".", [] { return Devices{}; }, [] { return std::make_shared<int>(0); }};
    EXPECT_EQ(RunCommand(args, ctx).exit_code, 1);
    EXPECT_NE(err.str().find("VRN " + args[1] + ": its output could not be written whole: the disk is full"),
              std::string::npos)
        << err.str();
  }
  // A device named as the file: its name is said once, before what happened to it.
  shop::testing::CommandRun r = Run({"export-history", "/dev/full"});
  EXPECT_EQ(r.code, 1);
  const std::string said = "VRN export-history: /dev/full could not be written whole: the disk is full: make room "
                           "on the disk (or use another one) and run the command again\n";
  EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("/dev/full", r.err.find("/dev/full") + 1), std::string::npos) << r.err;
}

TEST_F(HistoryCommandTest, TheTicketJournalOfADateRange) {
  shop::testing::CommandRun r = Run({"export-history", "--tickets", "--from", "03-02-2024", "--to", "03-05-2024"});
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<std::vector<std::string>> expected = {
      {"date", "time", "ticket", "client_name", "salesman", "subtotal", "sales_tax", "gst", "total"},
      {"2024-03-02", "11:00:30", "1002", "SMITH, JOHN \"JJ\"", "12", "1234500.00", "0.00", "0.00", "1234500.00"},
      {"2024-03-04", "16:45:59", "1004", "CAF\xC3\x89 ROMA", "2", "1.50", "0.10", "0.08", "1.68"},
      {"2024-03-05", "08:00:00", "1005", "JONES HARDWARE", "7", "10.00", "0.65", "0.00", "10.65"},
  };
  EXPECT_EQ(Rows(r.out), expected);
  // The options read as every command reads them: "--name=VALUE" as well.
  shop::testing::CommandRun joined = Run({"export-history", "--tickets", "--from=03-02-2024", "--to=03-05-2024"});
  ASSERT_EQ(joined.code, 0) << joined.err;
  EXPECT_EQ(Rows(joined.out), expected);
}

}  // namespace
}  // namespace vrn::history::testing
