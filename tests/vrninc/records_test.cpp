// Record layouts, record files, counts and the stock-number index search.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/testing/fakes.h"
#include "numtext/numtext.h"
#include "vrninc/records.h"

namespace vrn {
namespace {

using testing::TempShopDir;

TEST(Fields, NumbersAreStoredAsCutText) {
  // Minus one half: a minus sign, a point, the digit 5 and seven blanks.
  EXPECT_EQ(FieldText(NumText(-0.5), 10), "-.5       ");
  // Eleven characters (a blank, eight digits, a point and a digit) lose the last one.
  EXPECT_EQ(FieldText(NumText(12345678.9), 10), " 12345678.");
  EXPECT_EQ(FieldText("ABC", 5), "ABC  ");
}

TEST(Fields, InventoryLayoutByteForByte) {
  InventoryRecord r;
  r.StockNo = "WIDGET-1";
  r.Description = "BLUE WIDGET";
  r.QtyOnHand = RoundCents(-0.5);
  r.Price4 = " 9.99";
  r.Dept = "Z";
  r.SoldDTD = " 3";
  r.InvReserved = std::string(46, '#');
  std::string b = r.Encode();
  ASSERT_EQ(b.size(), 240u);
  EXPECT_EQ(b.substr(0, 20), "WIDGET-1            ");
  EXPECT_EQ(b.substr(20, 30), FieldText("BLUE WIDGET", 30));
  EXPECT_EQ(b.substr(50, 10), "-.5       ");
  EXPECT_EQ(b.substr(100, 10), " 9.99     ");
  EXPECT_EQ(b[123], 'Z');
  EXPECT_EQ(b.substr(184, 10), " 3        ");
  EXPECT_EQ(b.substr(194), std::string(46, '#'));  // reserved tail kept as read
  EXPECT_EQ(InventoryRecord::Decode(b).Encode(), b);
}

TEST(Fields, NewClientHasBlankTail) {
  ClientRecord c;
  c.ClientName = "SMITH";
  c.ClientPhone = "(217)555-0100";
  c.ClientPurchasesYTD = " 10.66";
  std::string b = c.Encode();
  EXPECT_EQ(b.substr(90, 13), "(217)555-0100");
  EXPECT_EQ(b.substr(103, 10), " 10.66    ");
  EXPECT_EQ(b.substr(113), std::string(47, ' '));
}

TEST(Fields, LayawayClientLayout) {
  LayawayClientRecord r;
  r.LayTicketNo = " 77";
  r.LaySalesman = "100";  // cut to two characters
  r.LayTicketDate = "03-15-2024";
  r.LayTicketTime = "14:30:05";
  r.LayClientName = "JONES";
  r.LayDueDate = "XX-XX-XXXX";
  std::string b = r.Encode();
  ASSERT_EQ(b.size(), 160u);
  EXPECT_EQ(b.substr(10, 2), "10");
  EXPECT_EQ(b.substr(12, 10), "03-15-2024");
  EXPECT_EQ(b.substr(22, 8), "14:30:05");
  EXPECT_EQ(b.substr(30, 5), "JONES");
  EXPECT_EQ(b.substr(133, 10), "XX-XX-XXXX");
  EXPECT_EQ(b.substr(143), std::string(17, ' '));
}

TEST(RecordFiles, CountsAndCreation) {
  TempShopDir dir;
  DataFiles f;
  OpenFiles inventory = f.OpenInventoryFiles();  // missing files are created empty
  EXPECT_EQ(f.InventoryCount, 0);
  EXPECT_EQ(f.IndexCount, 0);
  EXPECT_TRUE(std::filesystem::exists("VRN.DAT"));
  EXPECT_TRUE(std::filesystem::exists("VRN.ISM"));
  f.CloseAll();
  // A partial trailing record is not counted.
  dir.Write("VRN.CLI", std::string(160 * 2 + 17, ' '));
  OpenFiles clients = f.OpenClientFile();
  EXPECT_EQ(f.ClientCount, 2);
  // Beyond the end: a blank record; a record number below 1 is a failure.
  EXPECT_EQ(f.ReadClient(9).Encode(), std::string(160, ' '));
  try {
    f.ReadClient(0);
    FAIL() << "record 0 was read";
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kBadRecordNumber);
  }
}

TEST(RecordFiles, WriteAppendsAndRewrites) {
  TempShopDir dir;
  DataFiles f;
  OpenFiles clients = f.OpenClientFile();
  ClientRecord c;
  ChangeSet step("CLIENTS");
  c.ClientName = "A";
  f.WriteClient(step, 1, c);
  c.ClientName = "B";
  f.WriteClient(step, 2, c);
  c.ClientName = "C";
  f.WriteClient(step, 1, c);
  EXPECT_EQ(dir.Read("VRN.CLI"), "") << "nothing is written before the step commits";
  f.CloseAll();
  step.Commit();
  std::string bytes = dir.Read("VRN.CLI");
  ASSERT_EQ(bytes.size(), 320u);
  EXPECT_EQ(bytes[0], 'C');
  EXPECT_EQ(bytes[160], 'B');
}

// Closing by scope: what each way of ending or handing on an OpenFiles leaves open. The files
// are "VRN.CLI" (number 4) and the layaway files sharing number 1.
TEST(OpenFiles, WhatAScopeLeavesOpen) {
  struct Case {
    const char* name;
    void (*run)(DataFiles& f, OpenFiles& kept);  // kept outlives the run
    bool clients_open, number1_open;
  };
  const Case cases[] = {
      // A step that forgot its close would leave the file open over the next screen.
      {"scope ends", [](DataFiles& f, OpenFiles&) { OpenFiles c = f.OpenClientFile(); }, false, false},
      // The earlier scope must not close what a later opening put under the same number.
      {"later opening of the same number outlives the earlier scope",
       [](DataFiles& f, OpenFiles&) {
         OpenFiles later;
         {
           OpenFiles earlier = f.OpenLayawayClients();
           later = f.OpenLayawayTemp();
         }
         EXPECT_EQ(f.File(DataFiles::kLayawayTemp).Path(), "LAYAWAY.TMP");
         EXPECT_TRUE(f.File(DataFiles::kLayawayTemp).IsOpen());
       },
       false, false},
      {"moved scope keeps the file open while it lives",
       [](DataFiles& f, OpenFiles& kept) {
         OpenFiles c = f.OpenClientFile();
         kept = std::move(c);
       },
       true, false},
      // Assigning a scope closes what the target held before (here the inventory under 1).
      {"assignment closes the target's files",
       [](DataFiles& f, OpenFiles& kept) {
         kept = f.OpenInventoryFiles();
         kept = f.OpenClientFile();
       },
       true, false},
      {"early close", [](DataFiles& f, OpenFiles& kept) {
         kept = f.OpenLayawayClients();
         kept.Close();
       }, false, false},
  };
  for (const Case& c : cases) {
    TempShopDir dir;
    DataFiles f;
    OpenFiles kept;
    c.run(f, kept);
    EXPECT_EQ(f.File(DataFiles::kClients).IsOpen(), c.clients_open) << c.name;
    EXPECT_EQ(f.File(FileNumber::kInventory).IsOpen(), c.number1_open) << c.name;
    f.CloseAll();
  }
}

// The layaway program's ledger: opened only when the file is there, never created.
TEST(OpenFiles, ExistingLedgerOnlyWhenThere) {
  TempShopDir dir;
  std::filesystem::create_directory(dir.path() + "/LEDGER");
  setenv("VRN_LEDGER", (dir.path() + "/LEDGER").c_str(), 1);
  DataFiles f;
  {
    OpenFiles none = f.OpenExistingLedgerFile();
    EXPECT_FALSE(none);
    EXPECT_FALSE(f.File(DataFiles::kLedger).IsOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/LEDGER/VRNLED.DAT"));
  const std::string record = FieldText("TAG", 10) + FieldText(" 2.5", 10);
  dir.Write("LEDGER/VRNLED.DAT", record);
  {
    OpenFiles ledger = f.OpenExistingLedgerFile();
    EXPECT_TRUE(ledger);
    EXPECT_EQ(f.ReadLedger(1).Encode(), record);
  }
  EXPECT_FALSE(f.File(DataFiles::kLedger).IsOpen());
  unsetenv("VRN_LEDGER");
}

TEST(Ledger, MissingDirectorySetsFlagAndCreatesFileWhenDirectoryExists) {
  TempShopDir dir;
  setenv("VRN_LEDGER", (dir.path() + "/NOLEDGER").c_str(), 1);
  DataFiles f;
  OpenFiles ledger = f.OpenLedgerFile();
  EXPECT_EQ(f.LedgerMissing, 1);
  std::filesystem::create_directory(dir.path() + "/LEDGER");
  setenv("VRN_LEDGER", (dir.path() + "/LEDGER").c_str(), 1);
  f.LedgerMissing = 0;
  ledger = f.OpenLedgerFile();
  EXPECT_EQ(f.LedgerMissing, 0);
  EXPECT_EQ(f.ReadLedger(4).Encode(), std::string(20, ' '));  // a missing record reads blank
  ChangeSet step("LEDGER");
  f.WriteLedger(step, 4, LedgerLinkRecord{"CASH", " 7.26"});
  step.Commit();
  EXPECT_EQ(f.ReadLedger(4).LedgerAmount, FieldText(" 7.26", 10));
  EXPECT_EQ(f.ReadLedger(1).Encode(), std::string(20, ' '));  // gap before record 4 is blank
  unsetenv("VRN_LEDGER");
}

// The ledger file's failures through the file layer's fault points: an open that fails is the
// missing ledger the caller skips (every file closed), but a read or write of an open ledger is
// an error for the error screen, never taken for a missing ledger.
TEST(Ledger, OpenFailureIsMissingLedgerLaterFailuresAreErrors) {
  TempShopDir dir;
  std::filesystem::create_directory(dir.path() + "/LEDGER");
  setenv("VRN_LEDGER", (dir.path() + "/LEDGER").c_str(), 1);
  DataFiles f;
  OpenFiles clients = f.OpenClientFile();
  faults::Arm(FileOp::kOpen, 1, FailureKind::kDeviceIo);
  OpenFiles ledger = f.OpenLedgerFile();
  EXPECT_EQ(f.LedgerMissing, 1);
  EXPECT_FALSE(f.File(DataFiles::kClients).IsOpen());
  f.LedgerMissing = 0;
  ledger = f.OpenLedgerFile();
  EXPECT_EQ(f.LedgerMissing, 0);
  faults::Arm(FileOp::kWrite, 1, FailureKind::kDiskFull);
  ChangeSet step("LEDGER");
  f.WriteLedger(step, 3, LedgerLinkRecord{"CHARGE", " 1"});
  EXPECT_THROW(step.Commit(), Failure);
  faults::Arm(FileOp::kRead, 1, FailureKind::kDeviceIo);
  EXPECT_THROW(f.ReadLedger(3), Failure);
  faults::Disarm();
  EXPECT_EQ(f.LedgerMissing, 0);
  f.CloseAll();
  EXPECT_EQ(dir.Read("LEDGER/VRNLED.DAT"), "");  // neither failed update wrote a byte
  unsetenv("VRN_LEDGER");
}

// Writes an index of n sorted entries "K0000001" ... with record numbers n .. 1.
void WriteIndex(const TempShopDir& dir, int n) {
  std::string bytes;
  for (int i = 1; i <= n; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "K%07d", i * 2);  // even numbers: odd keys fall between
    InventoryIndexEntry e{key, NumText(n + 1 - i)};
    bytes += e.Encode();
  }
  dir.Write("VRN.ISM", bytes);
  dir.Write("VRN.DAT", std::string(size_t(n) * InventoryRecord::kLength, ' '));
}

// Runs FindStockNo and returns how many reads of the file layer it made, counted by the read
// fault point: the search is run with the Nth read armed for N = 1, 2, ... until it goes through.
int64_t IndexReads(DataFiles& f, const std::string& key, StockSearch& s) {
  for (int64_t n = 1;; ++n) {
    faults::Arm(FileOp::kRead, int(n), FailureKind::kDeviceIo);
    try {
      FindStockNo(f, key, s);
      faults::Disarm();
      return n - 1;
    } catch (const Failure&) {
    }
  }
}

TEST(FindStockNo, EveryEntryFoundAndGapsNot) {
  for (int n : {0, 1, 2, 3, 1000}) {
    TempShopDir dir;
    WriteIndex(dir, n);
    DataFiles f;
    OpenFiles inventory = f.OpenInventoryFiles();
    ASSERT_EQ(f.IndexCount, n);
    // Entry 1 is read first and again when found; the halving runs over positions 0 to n.
    int64_t limit = int64_t(std::log2(double(n + 1))) + 3;
    for (int i = 1; i <= n; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "K%07d", i * 2);
      StockSearch s;
      ASSERT_LE(IndexReads(f, key, s), limit) << "index reads for " << key << " of " << n;
      ASSERT_TRUE(s.StockFound) << n << " " << key;
      EXPECT_EQ(s.StockRecNo, n + 1 - i);
    }
    // Below the first, between every pair, above the last: not found, record number unchanged.
    for (int i = 0; i <= n; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "K%07d", i * 2 + 1);
      StockSearch s;
      s.StockRecNo = -5;
      EXPECT_LE(IndexReads(f, key, s), limit) << "index reads for " << key << " of " << n;
      EXPECT_FALSE(s.StockFound) << n << " " << key;
      EXPECT_EQ(s.StockRecNo, -5);
    }
  }
}

TEST(FindStockNo, PaddingAndBlankKeys) {
  TempShopDir dir;
  std::string bytes = InventoryIndexEntry{" LEAD", " 3"}.Encode() +
                      InventoryIndexEntry{"A", " 1"}.Encode() +
                      InventoryIndexEntry{"AB                  ", " 2"}.Encode();
  dir.Write("VRN.ISM", bytes);
  dir.Write("VRN.DAT", std::string(3 * InventoryRecord::kLength, ' '));
  DataFiles f;
  OpenFiles inventory = f.OpenInventoryFiles();
  StockSearch s;
  FindStockNo(f, "AB", s);  // trailing blanks do not matter
  EXPECT_TRUE(s.StockFound);
  EXPECT_EQ(s.StockRecNo, 2);
  FindStockNo(f, " LEAD", s);  // a leading blank sorts first
  EXPECT_TRUE(s.StockFound);
  EXPECT_EQ(s.StockRecNo, 3);
  FindStockNo(f, "", s);
  EXPECT_FALSE(s.StockFound);
}

// An entry pointing past the end of "VRN.DAT" (or at record 0) is a bad record number, not a
// blank item to sell.
TEST(FindStockNo, EntryBeyondTheInventoryIsABadRecordNumber) {
  TempShopDir dir;
  dir.Write("VRN.ISM", InventoryIndexEntry{"A", " 2"}.Encode() + InventoryIndexEntry{"B", " 3"}.Encode());
  dir.Write("VRN.DAT", std::string(2 * InventoryRecord::kLength, ' '));
  DataFiles f;
  OpenFiles inventory = f.OpenInventoryFiles();
  StockSearch s;
  FindStockNo(f, "A", s);
  EXPECT_EQ(s.StockRecNo, 2);
  try {
    FindStockNo(f, "B", s);
    FAIL() << "record 3 of 2 was found";
  } catch (const Failure& e) {
    EXPECT_EQ(e.kind, FailureKind::kBadRecordNumber);
  }
}

TEST(FindStockNo, EmptyIndexFindsNothingEvenForBlankKey) {
  TempShopDir dir;
  DataFiles f;
  OpenFiles inventory = f.OpenInventoryFiles();
  StockSearch s;
  FindStockNo(f, "", s);  // entry 1 of an empty index reads blank: it must not match
  EXPECT_FALSE(s.StockFound);
}

TEST(RecordNumbers, WholeAndNeverOverflowing) {
  EXPECT_EQ(RecordNumber(" 12       "), 12);
  EXPECT_EQ(RecordNumber(" 12.9"), 12);
  EXPECT_EQ(RecordNumber(""), 0);
  EXPECT_EQ(RecordNumber(" 1D+300"), 0);  // beyond any file: no record, not an overflow
  EXPECT_EQ(RecordNumber("-1D+300"), 0);
}

TEST(Departments, NumberRule) {
  EXPECT_EQ(DeptNumber('A'), 1);
  EXPECT_EQ(DeptNumber('Z'), 26);
  EXPECT_EQ(DeptNumber('0'), 27);
  EXPECT_EQ(DeptNumber('9'), 36);
  EXPECT_EQ(DeptNumber(' '), 0);
  EXPECT_EQ(DeptNumber('a'), 0);
  for (int n = 1; n <= 36; ++n) EXPECT_EQ(DeptNumber(DeptCode(n)), n);
}

}  // namespace
}  // namespace vrn
