// The VRN program itself, run as a shop owner runs it: its exit codes, messages on the right
// stream, the closing report in the printer stream of VRN_PRINTER, the LAYAWAY.EXE link to the
// program beside it, and the single-program lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "platform/devices.h"
#include "platform/files.h"
#include "shop_fixture.h"
#include "vrninc/history_record.h"

namespace vrn::shop::testing {
namespace {

class BinaryTest : public ShopTest {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // Runs VRN with the arguments (already shell-quoted where needed) in the current directory.
  Result Vrn(const std::string& args, const std::string& env = "") {
    std::string cmd = env + " '" + std::string(VRN_BINARY) + "' " + args + " >out.txt 2>err.txt </dev/null";
    int status = std::system(cmd.c_str());
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read("out.txt"), Read("err.txt")};
    std::remove("out.txt");
    std::remove("err.txt");
    RecordCommand({"VRN", args}, r.code, r.out, r.err);
    return r;
  }
};

TEST_F(BinaryTest, HelpListsEveryCommand) {
  Result r = Vrn("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* c : {"VRN init", "VRN settings", "VRN import-items", "VRN import-clients",
                        "VRN export-items", "VRN export-clients", "VRN close-day", "VRN close-week",
                        "VRN close-month", "VRN close-year", "VRN demo DIR", "VRN history",
                        "VRN export-history", "VRN backup", "VRN restore", "--backup [DIR]",
                        "VRN layaway-pending", "VRN set-aside-journal",
                        "stock_no", "--gst-reg"})
    EXPECT_NE(r.out.find(c), std::string::npos) << c;
  EXPECT_EQ(r.err, "");
  // Every line fits an 80-column terminal.
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// Without a terminal (a script, a pipe) "VRN demo DIR" makes the shop, says where and exits 0;
// it went on to the menu, which needs a terminal, and exited 1.
TEST_F(BinaryTest, DemoWithoutATerminalMakesTheShopAndSucceeds) {
  Result r = Vrn("demo shop");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Made the demonstration shop in " + std::filesystem::current_path().string() + "/shop"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(Read("shop/VRN.DAT").empty());
  Result again = Vrn("demo shop");  // an existing shop: opened, and again no menu without a terminal
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_NE(again.out.find("Opening the shop in"), std::string::npos) << again.out;
}

TEST_F(BinaryTest, AShopMadeImportedAndClosedFromTheCommandLine) {
  Result init = Vrn("init --name 'CORNER SHOP' --state IL=6.25");
  ASSERT_EQ(init.code, 0) << init.err;
  EXPECT_NE(init.out.find("CORNER SHOP"), std::string::npos);
  // LAYAWAY.EXE points at the LAYAWAY program beside VRN.
  char target[1024] = {};
  ASSERT_GT(::readlink("LAYAWAY.EXE", target, sizeof target - 1), 0);
  std::string bin = VRN_BINARY;
  EXPECT_EQ(std::string(target), bin.substr(0, bin.rfind('/')) + "/LAYAWAY");

  Write("items.csv", "stock_no,description,dept,qty_on_hand,sold_dtd\nA-1,ONE,A,5,2\n");
  Result imp = Vrn("import-items items.csv");
  ASSERT_EQ(imp.code, 0) << imp.err;
  EXPECT_NE(imp.out.find("Imported 1 items"), std::string::npos) << imp.out;

  Write("bad.csv", "stock_no,description,dept\nB-1,TWO,?\n");
  Result bad = Vrn("import-items bad.csv");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("line 2, column dept"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");

  Result close = Vrn("close-day", "VRN_PRINTER=printed.prn VRN_CLOCK='03-15-2024 17:45:00'");
  ASSERT_EQ(close.code, 0) << close.err;
  std::string printed = Read("printed.prn");
  EXPECT_EQ(printed.rfind("DAY CLOSING REPORT     03-15-2024   17:45:00\r\n", 0), 0u) << printed;
  EXPECT_NE(printed.find("\r\nITEMS SOLD TODAY: "), std::string::npos) << printed;
  EXPECT_FALSE(std::filesystem::exists("LPT1.PRN"));

  Result exported = Vrn("export-items");
  ASSERT_EQ(exported.code, 0);
  EXPECT_NE(exported.out.find("A-1,ONE,5,"), std::string::npos) << exported.out;
  EXPECT_NE(exported.out.find(",A,"), std::string::npos);
}

TEST_F(BinaryTest, FailuresExitWithOneAndSayWhy) {
  Result outside = Vrn("close-week");
  EXPECT_EQ(outside.code, 1);
  EXPECT_NE(outside.err.find("is not a shop"), std::string::npos) << outside.err;
  Result bad = Vrn("init --gst-reg 'A,B'");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("holds a comma"), std::string::npos) << bad.err;
  EXPECT_FALSE(std::filesystem::exists("VRN.CMP"));
  Result unknown = Vrn("frobnicate");
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos) << unknown.err;
  Result usage = Vrn("import-items");
  EXPECT_EQ(usage.code, 1);
  EXPECT_NE(usage.err.find("name one CSV file"), std::string::npos) << usage.err;
}

// Standard output that takes nothing (a full disk, here /dev/full): every command ended with 0
// and wrote nothing. Each now says so and ends with 1; the same commands to a file that takes
// their output still succeed.
TEST_F(BinaryTest, OutputThatCannotBeWrittenEndsWithOne) {
  ASSERT_EQ(Vrn("demo shop").code, 0);  // a shop with items, clients and a ticket footer
  std::filesystem::current_path("shop");
  for (const char* args : {"export-items", "export-clients", "settings", "--help", "footer"}) {
    SCOPED_TRACE(args);
    std::string cmd = "'" + std::string(VRN_BINARY) + "' " + args + " >/dev/full 2>err.txt </dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string err = Read("err.txt");
    EXPECT_NE(err.find("its output could not be written"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;  // told once
    Result ok = Vrn(args);
    EXPECT_EQ(ok.code, 0) << ok.err;
  }
  std::filesystem::current_path("..");
}

// A printer nobody reads (a FIFO without a reader): receive waited for ever, silently, holding the
// shop. It is "not ready" at once; the command says so, exits 1 and changes nothing.
TEST_F(BinaryTest, APrinterNobodyReadsIsNotReadyAndNothingChanges) {
  ASSERT_EQ(Vrn("demo shop").code, 0);
  std::filesystem::current_path("shop");
  ASSERT_EQ(::mkfifo("PRINTER.FIFO", 0666), 0);
  const std::string dat = Read("VRN.DAT"), cmp = Read("VRN.CMP");
  for (const char* args : {"receive A0101 2", "close-day"}) {
    SCOPED_TRACE(args);
    Result r = Vrn(args, "VRN_PRINTER=PRINTER.FIFO");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("nothing reads from it"), std::string::npos) << r.err;
    EXPECT_EQ(Read("VRN.DAT"), dat);
    EXPECT_EQ(Read("VRN.CMP"), cmp);
  }
  std::filesystem::current_path("..");
}

// While a ticket program runs, every command that keeps the shop runs beside it (each was
// refused, the shop needing to be had to itself), and so do those that read; only the commands
// that replace the shop or its journal are refused, naming the ticket program, and change
// nothing. Once it has ended those run again.
TEST_F(BinaryTest, WhileACounterRunsEveryCommandButTheWholeShopOnesRuns) {
  ASSERT_EQ(Vrn("demo shop").code, 0);
  std::filesystem::current_path("shop");
  Write("VRN.HST", CommentEntryText("03-15-2024", "OPENING DAY"));
  Write("clients.csv", "name\nNEW CLIENT\n");
  Write("items.csv", "stock_no,description,dept\nIMPORTED,IMPORTED ITEM,A\n");
  Write("update.csv", "stock_no,price1\nIMPORTED,3.25\n");
  Write("count.csv", "stock_no,counted\nA0101,40\n");
  Write("footer.txt", "COME AGAIN\n");
  std::optional<ProgramLock> ticket;
  ticket.emplace();
  ASSERT_TRUE(ticket->Acquire(ShopUser::kTicket));  // as a running ticket program holds it
  const std::string printer = "VRN_PRINTER=printed.prn VRN_CLOCK='03-15-2024 17:45:00'";
  struct Case {
    const char* args;
    const char* said;  // a piece of its output once it has worked
  };
  for (const Case& c : {Case{"item-add --stock-no NEW --description NEW --dept A", "Added item NEW"},
                        {"item NEW --price1 2.50", "item NEW: "},
                        {"item NEW", "Record "},
                        {"receive A0101 2", "Received 2 of item A0101"},
                        {"stock-take count.csv", "Counted 1 items"},
                        {"price-change --stock-no NEW --percent 10 --yes", "Changed the prices of 1 of 1 items"},
                        {"price-change --all --percent 10", "Nothing was saved"},
                        {"item-delete NEW", "Deleted item NEW"},
                        {"client-add --name NEW", "Added client number"},
                        {"client 1 --phone '(217)555-0199'", "client 1: "},
                        {"client 1", "Client number 1:"},
                        {"client-delete 1", "Deleted client number 1"},
                        {"import-items items.csv", "Imported 1 items"},
                        {"import-items --update update.csv", "Changed 1 items"},
                        {"import-clients clients.csv", "Imported 1 clients"},
                        {"footer footer.txt", "now holds 1 lines"},
                        {"footer", "COME AGAIN"},
                        {"settings --name BESIDE", "Settings changed"},
                        {"settings", "BESIDE"},
                        {"close-day", "Closed the day"},
                        {"close-week", "Closed the week"},
                        {"close-month", "Closed the month"},
                        {"close-year", "Closed the year"},
                        {"history", "OPENING DAY"},
                        {"export-history", ""},
                        {"export-items", "IMPORTED"},
                        {"export-clients", "NEW CLIENT"},
                        {"backup ../bk", "Backed up"},
                        {"backup --list ../bk", ""},
                        {"layaway-pending", ""}}) {
    SCOPED_TRACE(c.args);
    Result r = Vrn(c.args, printer);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
  }
  const std::string dat = Read("VRN.DAT"), cmp = Read("VRN.CMP"), cli = Read("VRN.CLI");
  for (const char* args : {"settings --repair", "init --force", "restore ../none.tar.gz", "set-aside-journal"}) {
    SCOPED_TRACE(args);
    Result r = Vrn(args);
    const std::string name = std::string(args).substr(0, std::string(args).find(' '));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(name + " needs the shop to itself, and the ticket program (VRNTKT) is running"),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(Read("VRN.DAT"), dat);
  EXPECT_EQ(Read("VRN.CMP"), cmp);
  EXPECT_EQ(Read("VRN.CLI"), cli);
  ticket.reset();
  EXPECT_EQ(Vrn("settings --repair").code, 0);  // the shop is free again
  std::filesystem::current_path("..");
}

// A command that prints beside the counters holds no step lock while its printer takes its
// time: a counter's step goes on meanwhile (history --print held every counter until the
// printer was done).
TEST_F(BinaryTest, APrintBesideTheCountersKeepsNoStepWaiting) {
  ASSERT_EQ(Vrn("init").code, 0);
  Write("VRN.HST", CommentEntryText("03-15-2024", "OPENING DAY"));
  ProgramLock counter;
  ASSERT_TRUE(counter.Acquire(ShopUser::kTicket));
  // The printer command says it has begun, then takes three seconds before it takes the bytes.
  const std::string vrn = std::string("'") + VRN_BINARY + "'";
  ASSERT_EQ(std::system(("(VRN_PRINTER='|touch started; sleep 3; cat >printed' VRN_PRINTER_WAIT=30 " + vrn +
                         " history --print >print.out 2>print.err </dev/null; echo $? >print.rc) &")
                            .c_str()),
            0);
  for (int i = 0; i < 2000 && !PathExists("started"); ++i) ::usleep(5000);
  ASSERT_TRUE(PathExists("started"));
  {
    StepLock step;  // the counter's step: waits only while another step holds the lock
    EXPECT_FALSE(PathExists("printed")) << "the step waited for the printer";
  }
  for (int i = 0; i < 2000 && !PathExists("print.rc"); ++i) ::usleep(5000);
  ::usleep(50 * 1000);  // the exit code written whole
  EXPECT_EQ(Read("print.rc"), "0\n") << Read("print.err");
  EXPECT_NE(Read("printed").find("OPENING DAY"), std::string::npos);
}

}  // namespace
}  // namespace vrn::shop::testing
