// The layaway program on a real terminal (tmux): a layaway registered by a charge ticket (the
// files the ticket program's registration leaves, from a fixture) is merged at start, paid off in
// two payments, listed, shown the instructions through a recording pager, and deleted; then the
// files show what each step recorded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/company_file.h"
#include "tests/e2e/e2e_shop.h"
#include "tests/e2e/tmux_driver.h"
#include "tests/support/text_lines.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::e2e {
namespace {

std::string Ledger(const std::string& tag, const std::string& amount) {
  return FieldText(tag, 10) + FieldText(amount, 10);
}

TEST(LayawayOnTerminal, RegisteredLayawayMergedPaidListedAndDeleted) {
  VRN_NEED("LAYAWAY");
  Shop shop;
  const std::string dir = shop.path();
  shop.ColourFile("N");
  CompanyTotals c = LetterheadCompany();
  c.CashDaily = " 20";
  WriteCompanyTotals(c);
  for (const char* name : {"LAYAWAY.CLI", "LAYAWAY.TMP"})
    std::filesystem::copy_file(std::string(LAYAWAY_FIXTURES) + "/registered/" + name, dir + "/" + name);
  std::filesystem::create_directory(dir + "/LEDGER");
  shop.dir.Write("LEDGER/VRNLED.DAT", Ledger("TAX", " 6.5") + Ledger("SALES", " 100") +
                                          Ledger("CHARGE", " 106.5") + Ledger("CASH", " 20"));
  shop.dir.Write("PAGER.SH", "#!/bin/sh\necho \"$1\" >> PAGER.RAN\n");
  shop.dir.Write("INSTRUCT.DOC", "HOW TO USE THE LAYAWAY PROGRAM\r\n");
  shop.dir.Write("LAYAWAY.DOC", "HOW A LAYAWAY COMES ABOUT\r\n");
  ::chmod((dir + "/PAGER.SH").c_str(), 0755);

  TmuxRun run(dir, Program("LAYAWAY"),
              ShopEnv(shop, "03-20-2024 10:00:00",
                      {{"VRN_PRINTER", "PRINTER.OUT"}, {"VRN_LEDGER", "LEDGER"}, {"VRN_PAGER", "PAGER.SH"}}));
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();
  // Merged at start: the opening entry is in "LAYAWAY.DAT" and the transfer file is gone.
  EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), FieldText(" 1001", 10) + FieldText(" 106.5", 10) + "03-15-2024");
  EXPECT_FALSE(std::filesystem::exists(dir + "/LAYAWAY.TMP"));

  // First payment: 50 of 106.50, next due 04-20-2024.
  run.Keys({"E"});
  ASSERT_TRUE(run.WaitFor("TICKET #:")) << run.Screen();
  run.Keys({"-l", "1001"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("AMOUNT DUE:     106.50")) << run.Screen();
  EXPECT_NE(run.Screen().find("JOHN SMITH"), std::string::npos);
  run.Keys({"-l", "50"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("Enter next due date (MM-DD-YYYY)")) << run.Screen();
  run.Keys({"-l", "04202024"});
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();

  // Second payment pays it off: no date question.
  run.Keys({"e"});
  ASSERT_TRUE(run.WaitFor("TICKET #:")) << run.Screen();
  run.Keys({"-l", "1001"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("AMOUNT DUE:      56.50")) << run.Screen();
  run.Keys({"-l", "56.5"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();

  // The full listing on the screen.
  run.Keys({"V"});
  ASSERT_TRUE(run.WaitFor("S-summary or F-full")) << run.Screen();
  run.Keys({"F"});
  ASSERT_TRUE(run.WaitFor("F1-EXIT  F3-SCREEN  F4-PRINTER")) << run.Screen();
  run.Keys({"F3"});
  ASSERT_TRUE(run.WaitFor("Press ENTER to continue.")) << run.Screen();
  const std::string listing = run.Screen();
  EXPECT_NE(listing.find(" 1001       JOHN SMITH                       NEXT DUE DATE: XX-XX-XXXX"),
            std::string::npos) << listing;
  EXPECT_NE(listing.find("    03-15-2024           106.50"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    03-20-2024           -50.00"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    03-20-2024           -56.50"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    AMOUNT REMAINING:      0.00"), std::string::npos) << listing;
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();

  // The instructions through the pager, then the menu again.
  run.Keys({"!"});
  Eventually([&] { return testing::ReadPath(dir + "/PAGER.RAN").size() >= 25; });
  EXPECT_EQ(testing::ReadPath(dir + "/PAGER.RAN"), "INSTRUCT.DOC\nLAYAWAY.DOC\n");
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();

  // Deletion.
  run.Keys({"D"});
  ASSERT_TRUE(run.WaitFor("TICKET #:")) << run.Screen();
  run.Keys({"-l", "1001"});
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("F1-Exit  F2-Back  F6-Delete")) << run.Screen();
  EXPECT_NE(run.Screen().find("AMOUNT DUE:       0.00"), std::string::npos) << run.Screen();
  run.Keys({"F6"});
  ASSERT_TRUE(run.WaitFor("DELETED!")) << run.Screen();
  run.Keys({"Enter"});
  ASSERT_TRUE(run.WaitFor("ZOVARIC LAYAWAY SYSTEM vH.3")) << run.Screen();
  run.Keys({"Q"});
  ASSERT_TRUE(run.WaitFor("EXIT=0")) << run.Screen();
  EXPECT_TRUE(shop.MainRan());

  // The layaway is gone from both files; the money it brought stays in the books.
  EXPECT_EQ(shop.dir.Read("LAYAWAY.CLI"), "");
  EXPECT_EQ(shop.dir.Read("LAYAWAY.DAT"), "");
  CompanyTotals after;
  ReadCompanyTotals(after);
  EXPECT_EQ(after.CashDaily, " 126.5");
  EXPECT_EQ(shop.dir.Read("LEDGER/VRNLED.DAT"), Ledger("TAX", " 6.5") + Ledger("SALES", " 100") +
                                                     Ledger("CHARGE", " 0") + Ledger("CASH", " 126.5"));
  // Two payment records were printed, the second with the amount due at zero.
  const std::string printed = shop.dir.Read("PRINTER.OUT");
  size_t first = printed.find("LAYAWAY PAYMENT RECORD          03-20-2024   10:00:00\r\n");
  ASSERT_NE(first, std::string::npos) << printed;
  size_t second = printed.find("LAYAWAY PAYMENT RECORD", first + 1);
  ASSERT_NE(second, std::string::npos) << printed;
  EXPECT_NE(printed.find("AMOUNT DUE:      56.50\r\n\f\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("PAYMENT:        -56.50    03-20-2024\r\nAMOUNT DUE:       0.00\r\n\f\r\n", second),
            std::string::npos) << printed;
}

}  // namespace
}  // namespace vrn::e2e
