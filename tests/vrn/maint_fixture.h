// A small shop for the maintenance tests: three items whose records are not in stock-number
// order, two clients, a footer and a company file with running totals, written byte for byte.
// A Model holds the records the files should hold, so a test states what a change must write
// by changing the model and comparing the files' bytes with it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "tests/support/shop_files.h"
#include "tests/vrn/shop_fixture.h"
#include "numtext/numtext.h"
#include "vrn/maint/commands.h"
#include "vrn/shop_commands.h"
#include "vrn/shop/settings.h"
#include "vrninc/company.h"
#include "vrninc/records.h"

namespace vrn::maint::testing {

inline InventoryRecord Item(std::string stock, std::string desc, std::string qty, std::string cost,
                            std::string p1, std::string dept, std::string sold_ytd) {
  InventoryRecord r = InventoryRecord::Decode("");
  r.StockNo = stock;
  r.Description = desc;
  r.QtyOnHand = qty;
  r.Cost = cost;
  r.Price1 = p1;
  r.Price2 = p1;
  r.Price3 = " 0";
  r.Price4 = "";
  r.Unit = "EA";
  r.Dept = dept;
  r.SoldDTD = " 1";
  r.SoldWTD = " 2";
  r.SoldMTD = " 3";
  r.SoldYTD = sold_ytd;
  r.InvReserved = "RESERVED BYTES KEPT";
  return r;
}

// A new item as maintenance adds it: every number " 0", texts blank but those given.
inline InventoryRecord NewItem(std::string stock, std::string desc, std::string dept) {
  InventoryRecord r = InventoryRecord::Decode("");
  for (auto f : {&InventoryRecord::QtyOnHand, &InventoryRecord::Cost, &InventoryRecord::Price1,
                 &InventoryRecord::Price2, &InventoryRecord::Price3, &InventoryRecord::Price4,
                 &InventoryRecord::SoldWTD, &InventoryRecord::SoldMTD, &InventoryRecord::SoldYTD,
                 &InventoryRecord::ReorderPoint, &InventoryRecord::ReorderQty, &InventoryRecord::SoldDTD})
    r.*f = " 0";
  r.StockNo = stock;
  r.Description = desc;
  r.Dept = dept;
  return r;
}

// A new client as maintenance adds it: the name given, no purchases, the rest blank.
inline ClientRecord NewClient(std::string name) {
  ClientRecord c = ClientRecord::Decode("");
  c.ClientName = name;
  c.ClientPurchasesYTD = " 0";
  return c;
}

inline ClientRecord Client(std::string name, std::string city, std::string ytd) {
  ClientRecord c = ClientRecord::Decode("");
  c.ClientName = name;
  c.ClientAddress = "1 ELM ST";
  c.ClientCityStZip = city;
  c.ClientPhone = "(217)555-0100";
  c.ClientPurchasesYTD = ytd;
  return c;
}

// What the record files should hold.
struct Model {
  std::vector<InventoryRecord> items = {
      Item("100", "HAMMER", " 12", " 6.1", " 12.99", "A", " 40"),
      Item("050", "WASHER", " 100", " .05", " .1", "B", " 900"),
      Item("200", "SAW", " 3", " 20", " 34.5", "A", " 7"),
  };
  // Index entries as (key, record number), in file order.
  std::vector<std::pair<std::string, int>> index = {{"050", 2}, {"100", 1}, {"200", 3}};
  std::vector<ClientRecord> clients = {Client("SMITH, JOHN", "SPRINGFIELD, IL", " 120.5"),
                                       Client("JONES CO", "DECATUR, IL", " 0")};
  std::string footer = "THANK YOU\r\nNO REFUNDS\r\n";

  std::string Dat() const {
    std::string out;
    for (const auto& r : items) out += r.Encode();
    return out;
  }
  std::string Ism() const {
    std::string out;
    for (const auto& [key, rec] : index) out += InventoryIndexEntry{FieldText(key, 20), NumText(rec)}.Encode();
    return out;
  }
  std::string Cli() const {
    std::string out;
    for (const auto& c : clients) out += c.Encode();
    return out;
  }
};

struct CommandRun {
  int code = -1;
  std::string out, err;
};

class MaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Model m;
    dir.Write("VRN.DAT", m.Dat());
    dir.Write("VRN.ISM", m.Ism());
    dir.Write("VRN.CLI", m.Cli());
    dir.Write("VRN.TKT", m.footer);
    CompanyTotals t = shop::NewShopTotals();
    t.CompanyName = "CORNER HARDWARE";
    t.SalesYTD = " 1234.56";
    t.LastTicketNo = " 41";
    cmp_ = CompanyTotalsText(t);
    dir.Write("VRN.CMP", cmp_);
    vrn::testing::WriteColourAnswer(dir, "N");
  }

  // Runs "VRN args..." as main does.
  CommandRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "VRN");
    std::ostringstream out, err;
    shop::ShopContext ctx{out, err, "/nonexistent", [this] { return dev.devices(); },
                          [this]() -> std::shared_ptr<void> {
                            if (locked) return nullptr;
                            return std::make_shared<int>(0);
                          }};
    int code = RunCommand(args, ctx).exit_code;
    shop::testing::RecordCommand(args, code, out.str(), err.str());
    return {code, out.str(), err.str()};
  }

  // The files hold exactly what the model says, and "VRN.CMP" is as it was.
  void ExpectFiles(const Model& m) {
    EXPECT_EQ(dir.Read("VRN.DAT"), m.Dat());
    EXPECT_EQ(dir.Read("VRN.ISM"), m.Ism());
    EXPECT_EQ(dir.Read("VRN.CLI"), m.Cli());
    EXPECT_EQ(dir.Read("VRN.TKT"), m.footer);
    EXPECT_EQ(dir.Read("VRN.CMP"), cmp_);
  }

  vrn::testing::TempShopDir dir;
  vrn::testing::FakeDevices dev;
  bool locked = false;  // another program holds the lock
  std::string cmp_;     // "VRN.CMP" as written
};

}  // namespace vrn::maint::testing
