// The report program on a real terminal (tmux): the printed inventory master report chosen at the
// menu ("F", "D", F4, ENTER for all departments), its total line read back from the printer file,
// then F1 at the menu leaving through the main system program; the company report on a
// printer that keeps the program waiting, and on one that never takes the bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/company_file.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/shop_files.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

using testing::Lines;  // the printer file as lines ended by CR LF

// Three items: 10 x 1.50 and -2 x 2.25 count; the blank stock number is left out on paper.
void MakeShop(Shop& shop) {
  shop.ColourFile("N");
  CompanyTotals c;
  c.CompanyName = "E2E HARDWARE";
  WriteCompanyTotals(c);
  // Records "200", "100", blank (sold counters left blank); the index in stock-number order: the
  // blank one, "100", "200".
  testing::WriteItems(shop.dir, {{"200", "ITEM 200", "-2", " 2.25", "", "", "", "", "", "A", ""},
                                 {"100", "ITEM 100", " 10", " 1.5", "", "", "", "", "", "A", ""},
                                 {"", "ITEM BLANK", " 1", " 100", "", "", "", "", "", "A", ""}});
  testing::WriteClients(shop.dir);
}

TEST(ReportOnTerminal, PrintsTheInventoryMasterReport) {
  VRN_NEED("VRNREPT");
  Shop shop;
  MakeShop(shop);
  const std::string inventory = shop.dir.Read("VRN.DAT");
  TmuxRun run(shop.path(), Program("VRNREPT"), ShopEnv(shop, "03-15-2024 14:30:05", {{"VRN_PRINTER", "PRINTER.OUT"}}));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("POINT-OF-SALE/INVENTORY REPORT SYSTEM")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();

  run.Keys({"F"});
  ASSERT_TRUE(run.WaitFor("DETAILED OR SUMMARY (D/S):")) << run.Screen();
  run.Keys({"D"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, OR PRINT")) << run.Screen();
  run.Keys({"F4"});
  ASSERT_TRUE(run.WaitFor("Enter the DEPARTMENTS you wish to print (ENTER FOR ALL)")) << run.Screen();
  run.Keys({"Enter"});

  // Back at the menu once the report is printed; the menu has ended the print job.
  ASSERT_TRUE(run.WaitFor("POINT-OF-SALE/INVENTORY REPORT SYSTEM")) << run.Screen();
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  std::vector<std::string> lines = Lines(shop.dir.Read("PRINTER.OUT"));
  ASSERT_GE(lines.size(), 4u) << shop.dir.Read("PRINTER.OUT");
  EXPECT_EQ(lines.front(), "\x0f" "E2E HARDWARE  INVENTORY MASTER REPORT  03-15-2024  14:30:05");
  // 15.00 - 4.50; the blank stock number's 100.00 is not in it.
  EXPECT_EQ(lines[lines.size() - 2], "TOTAL COST OF INVENTORY:      10.50");
  EXPECT_EQ(lines.back(), "\x12\x0c");
  EXPECT_EQ(lines[lines.size() - 3], std::string(130, '='));
  EXPECT_EQ(lines[5].substr(0, 4), "100 ");  // stock-number order from the index
  EXPECT_EQ(lines[8].substr(0, 4), "200 ");
  EXPECT_EQ(shop.dir.Read("VRN.DAT"), inventory);  // the report writes no data file

  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  EXPECT_TRUE(shop.MainRan());
}

// From the report menu to F4 at the detailed company information: its printing begins.
void PrintCompanyInformation(TmuxRun& run) {
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"I"});
  ASSERT_TRUE(run.WaitFor("DETAILED OR SUMMARY (D/S):")) << run.Screen();
  run.Keys({"D"});
  ASSERT_TRUE(run.WaitFor("EXIT, BACK, SCREEN, OR PRINT")) << run.Screen();
  run.Keys({"F4"});
}

// A printer that keeps the program waiting (a FIFO whose buffer is full, its reader not taking
// bytes yet): the terminal shows the progress line of the company report while the program
// waits, not the menu it came from. Once the FIFO is read, the report's lines arrive and the
// salesman question follows.
TEST(ReportOnTerminal, TheScreenIsShownWhileThePrinterKeepsItWaiting) {
  VRN_NEED("VRNREPT");
  Shop shop;
  MakeShop(shop);
  const std::string fifo = shop.path() + "/PRINTER.FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string full = FillFifo(fifo, reader);
  Env env = ShopEnv(shop, "03-15-2024 14:30:05", {{"VRN_PRINTER", "PRINTER.FIFO"}});
  env.emplace_back("VRN_PRINTER_WAIT", "60");
  TmuxRun run(shop.path(), Program("VRNREPT"), env);
  ASSERT_NO_FATAL_FAILURE(PrintCompanyInformation(run));
  ASSERT_TRUE(run.WaitFor("PRINTING COMPANY INFORMATION...")) << run.Screen();

  std::string printed;  // what the FIFO gave until the program ended the print job
  std::thread read_all([&] {
    ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;) printed.append(buf, size_t(n));
    ::close(reader);
  });
  const bool asked = run.WaitFor("Do you wish to print a salesman report?");
  run.Keys({"F1"});  // back to the menu, which ends the print job
  read_all.join();
  ASSERT_TRUE(asked) << run.Screen();
  ASSERT_EQ(printed.rfind(full, 0), 0u);
  printed.erase(0, full.size());
  EXPECT_EQ(printed.rfind("COMPANY INFORMATION REPORT     03-15-2024   14:30:05\r\n", 0), 0u) << printed;
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
}

// A printer that never takes the bytes: the program waited for ever, F1 and Escape doing nothing.
// A FIFO nobody reads is PRINTER NOT READY at once; one whose reader has stopped reading (its
// buffer full) once the wait limit has passed. A key on the error screen goes back to the menu,
// and the program can be left.
struct StalledPrinterCase {
  const char* name;
  bool reader;  // a reader holds the FIFO open, reading nothing
};
class ReportOnStalledPrinter : public ::testing::TestWithParam<StalledPrinterCase> {};

TEST_P(ReportOnStalledPrinter, IsPrinterNotReadyAndTheProgramGoesOn) {
  VRN_NEED("VRNREPT");
  Shop shop;
  MakeShop(shop);
  const std::string fifo = shop.path() + "/PRINTER.FIFO";
  const int reader = StalledPrinter(fifo, GetParam().reader);
  ASSERT_TRUE(std::filesystem::exists(fifo));
  if (GetParam().reader) { ASSERT_GE(reader, 0); }
  Env env = ShopEnv(shop, "03-15-2024 14:30:05", {{"VRN_PRINTER", "PRINTER.FIFO"}});
  env.emplace_back("VRN_PRINTER_WAIT", "1");
  TmuxRun run(shop.path(), Program("VRNREPT"), env);
  ASSERT_NO_FATAL_FAILURE(PrintCompanyInformation(run));
  ASSERT_TRUE(run.WaitFor("PRINTER NOT READY")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ENTER YOUR CHOICE:")) << run.Screen();
  run.Keys({"F1"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  if (reader >= 0) ::close(reader);
}

INSTANTIATE_TEST_SUITE_P(Table, ReportOnStalledPrinter,
                         ::testing::Values(StalledPrinterCase{"nobody_reads", false},
                                           StalledPrinterCase{"reader_stopped", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vrn::e2e
