// A small shop for the report program's tests: a temporary data directory holding "VRN.CLR",
// "VRN.CMP", an inventory in record order different from stock-number order with its sorted
// index, and a client file; the report program's menu over a scripted keyboard and the fake
// devices. Keys waited for come from the script; a look at the keyboard between records sees a
// key only where the test put one at that look's number. Printer bytes are read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "tests/support/shop_files.h"
#include "tests/support/text_lines.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "toolkit/session.h"
#include "vrnrept/report.h"

namespace vrn::report::testing {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;
using vrn::testing::ShopItem;  // one stocked item (tests/support/shop_files.h)

// A line laid out by columns, written independently of the program's own line builder: At puts a
// text at its first column, EndAt puts a number so that its last character is at the column given.
class Cols {
 public:
  Cols& At(int col, const std::string& text) {
    if (line_.size() < size_t(col - 1)) line_.resize(size_t(col - 1), ' ');
    EXPECT_EQ(line_.size(), size_t(col - 1)) << "overlapping expected columns at " << col;
    line_ += text;
    return *this;
  }
  Cols& EndAt(int last_col, const std::string& text) { return At(last_col - int(text.size()) + 1, text); }
  operator std::string() const { return line_; }
  std::string str() const { return line_; }

 private:
  std::string line_;
};

// The standard inventory in record order. Index order (by stock number): the blank stock number,
// "100", "A050", "A100", "B200", "C300".
//  - "A100": above its reorder point (10 > 5).
//  - "B200": at its reorder point (5 = 5).
//  - "100": type "1", a negative quantity, empty reorder point and quantity (due, order cost 0).
//  - blank stock number: department "A", value 2 x 3 = 6.
//  - "A050": prices over a thousand (comma grouping), one above its reorder point.
//  - "C300": empty reorder point with quantity 0 (due), reorder quantity 4.
inline std::vector<ShopItem> StandardItems() {
  return {
      {.StockNo = "A100", .Description = "HAMMER", .QtyOnHand = " 10", .Cost = " 5.5",
       .Price1 = " 12.95", .Price2 = " 11.5", .Price3 = " 10.75", .Price4 = " 9.99", .Unit = "EA",
       .Dept = "A", .Vendor = "ACME", .Location = "AISLE 1", .ReorderPoint = " 5",
       .ReorderQty = " 20", .SoldDTD = " 1", .SoldWTD = " 2", .SoldMTD = " 3", .SoldYTD = " 40"},
      {.StockNo = "B200", .Description = "PAINT BRUSH", .QtyOnHand = " 5", .Cost = " 2.25",
       .Price1 = " 4.5", .Price2 = " 4.25", .Price3 = " 4", .Price4 = " 3.75", .Unit = "EA",
       .Dept = "B", .Vendor = "BRUSHCO", .Location = "AISLE 2", .ReorderPoint = " 5",
       .ReorderQty = " 12", .SoldDTD = " 0", .SoldWTD = " 1", .SoldMTD = " 6", .SoldYTD = " 18"},
      {.StockNo = "100", .Description = "NAILS 1LB", .QtyOnHand = "-3", .Cost = " .4",
       .Price1 = " 1.25", .Price2 = " 1.1", .Price3 = " 1", .Price4 = " .9", .Unit = "LB",
       .Dept = "1", .Sold = " 0", .Vendor = "FASTEN", .Location = "BIN 7"},
      {.StockNo = "", .Description = "NO STOCK NUMBER", .QtyOnHand = " 2", .Cost = " 3",
       .Price1 = " 5", .Price2 = " 5", .Price3 = " 5", .Price4 = " 5", .Unit = "EA", .Dept = "A",
       .Sold = "", .ReorderPoint = " 1", .ReorderQty = " 1"},
      {.StockNo = "A050", .Description = "TABLE SAW", .QtyOnHand = " 6", .Cost = " 1000.5",
       .Price1 = " 1234.5", .Price2 = " 1200", .Price3 = " 1150", .Price4 = " 1100", .Unit = "EA",
       .Dept = "A", .Vendor = "ACME", .Location = "BACK", .ReorderPoint = " 5", .ReorderQty = " 1",
       .SoldDTD = " 0", .SoldWTD = " 0", .SoldMTD = " 1", .SoldYTD = " 2"},
      {.StockNo = "C300", .Description = "GLUE", .QtyOnHand = " 0", .Cost = " 7", .Price1 = " 9.99",
       .Price2 = " 9.5", .Price3 = " 9", .Price4 = " 8.5", .Unit = "TUB", .Dept = "C",
       .Sold = " 0", .Vendor = "STIX", .Location = "AISLE 3", .ReorderQty = " 4"},
  };
}

inline ClientRecord Client(std::string name, std::string addr, std::string city, std::string phone,
                           std::string ytd) {
  ClientRecord c;
  c.ClientName = name;
  c.ClientAddress = addr;
  c.ClientCityStZip = city;
  c.ClientPhone = phone;
  c.ClientPurchasesYTD = ytd;
  return c;
}

// The standard clients in record order; record 3 is blank (empty purchases read as 0).
inline std::vector<ClientRecord> StandardClients() {
  return {
      Client("JONES HARDWARE", "12 MAIN ST", "SPRINGFIELD IL 62701", "(217)555-0100", " 1500.25"),
      Client("ADAMS FARM", "RR 2", "DECATUR IL 62521", "(217)555-0101", " 100"),
      Client("", "", "", "", ""),
      Client("MARY JONES", "4 OAK AVE", "PEORIA IL 61602", "(309)555-0102", " 99.99"),
      Client("BAKER SUPPLY", "77 MILL RD", "CHAMPAIGN IL 61820", "(217)555-0104", "-20"),
  };
}

// The company file of the shop: every money line distinct so a value in the wrong place shows.
inline CompanyTotals ShopCompany(const std::string& gst_percent) {
  CompanyTotals c;
  c.CompanyName = "ACME HARDWARE";
  c.CompanyAddress = "1 MARKET SQUARE";
  c.CompanyCityStZip = "SPRINGFIELD IL 62701";
  c.CompanyPhone = "(217)555-0000";
  c.SalesTaxPercent = "6.5";
  c.CogsTotal = " 12345.67";
  c.LastTicketNo = " 1000";
  c.SalesTaxYTD = " 802.5";
  c.SalesWTD = " 2000";
  c.SalesMTD = " 8000.1";
  c.SalesYTD = " 123456.78";
  c.SalesDaily = " 300.05";
  c.CashDaily = " 100";
  c.ChargeDaily = " 150.05";
  c.CardDaily = " 50";
  c.TaxableDaily = " 200";
  c.NonTaxableDaily = " 81.74";
  c.TaxableWTD = " 1500";
  c.NonTaxableWTD = " 377.5";
  c.TaxableMTD = " 6000";
  c.NonTaxableMTD = " 1512";
  c.TaxableYTD = " 100000";
  c.NonTaxableYTD = " 15000";
  for (int n = 1; n <= 36; ++n) {
    DeptTotal& d = c.DeptTotals[size_t(n - 1)];
    d.SalesDaily = NumText(n);
    d.CogsDaily = NumText(n * 0.5);
    d.SalesWTD = NumText(n * 10);
    d.CogsWTD = NumText(n * 4);
    d.SalesMTD = NumText(n * 100);
    d.CogsMTD = NumText(n * 40);
    d.SalesYTD = NumText(n * 1000);
    d.CogsYTD = NumText(n * 400);
  }
  // Department "B": cost of goods above its sales in the year (a negative net figure).
  c.DeptTotals[1].CogsYTD = " 2500.5";
  for (int n = 1; n <= 100; ++n) c.Salesman(n) = 0;
  c.Salesman(1) = 1234.5f;
  c.Salesman(4) = 10;
  c.Salesman(5) = 0.25f;
  c.Salesman(100) = 99.99f;
  for (auto& st : c.TaxStates) st = {"", " 0", " 0"};
  c.DrawerEnabled = "N";
  c.DrawerPort = "1";
  c.DrawerCode = "7";
  c.QuickEntry = "N";
  c.HistoryMode = "Y";
  c.TicketFormat = 1;
  c.GstPercent = gst_percent;
  c.GstRegNo = "R123456789";
  c.GstYTD = " 45.6";
  return c;
}

// The scripted keyboard: waits take the script; a look without waiting sees the key the test put
// at that look's number (from 1), else none.
class ReportDisplay : public vrn::testing::ScriptedDisplay {
 public:
  std::string ReadKey(bool wait) override {
    if (wait) return ScriptedDisplay::ReadKey(true);
    ++polls;
    if (on_poll) on_poll(polls, LastShown());
    auto at = poll_keys.find(polls);
    return at == poll_keys.end() ? std::string() : at->second;
  }
  std::map<int, std::string> poll_keys;  // look number -> key it sees
  int polls = 0;                         // looks without waiting so far
  // Called at every look with its number and the screen as last shown.
  std::function<void(int, const Screen&)> on_poll;
};

class ReportShop {
 public:
  explicit ReportShop(const std::string& gst_percent = "0") : s(con, fakes.devices()) {
    vrn::testing::WriteColourAnswer(dir, "N");
    WriteCompany(ShopCompany(gst_percent));
    WriteItems(StandardItems());
    WriteClients(StandardClients());
    st.RefreshMs = 0;  // the screen is shown at every look, so a test sees each record's screen
    display.on_key = [this](const Screen& shown, const std::string&) { waits.push_back(shown); };
  }

  vrn::testing::TempShopDir dir;
  ReportDisplay display;
  Console con{display};
  vrn::testing::FakeDevices fakes;
  Session s;
  ReportState st;

  // The shop's files written as tests/support/shop_files.h writes them: "VRN.DAT" in the order
  // given with "VRN.ISM" sorted by stock number, the clients in record order, the company file.
  void WriteItems(const std::vector<ShopItem>& items) const { vrn::testing::WriteItems(dir, items); }
  void WriteClients(const std::vector<ClientRecord>& clients) const {
    vrn::testing::WriteClients(dir, clients);
  }
  void WriteCompany(const CompanyTotals& c) const { vrn::testing::WriteCompany(dir, c); }

  std::vector<Screen> waits;  // the screen at every key waited for, in order

  // The screen at the last wait for ENTER after a screen report (row 24 holds the prompt).
  Screen AtPressEnter() const {
    for (auto it = waits.rbegin(); it != waits.rend(); ++it)
      if (it->Text(24, 29, 24) == "Press ENTER to continue.") return *it;
    ADD_FAILURE() << "no wait for ENTER was shown";
    return Screen();
  }

  void Type(std::initializer_list<std::string> parts) { display.Add(vrn::testing::Keys(parts)); }

  // Reads the company totals as the program does at start, then runs the menu until the user
  // leaves (true) or the keys run out (false).
  bool RunMenu() {
    ReadCompanyOnce(s);
    try {
      ReportMainScreen(s, st);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  // The printer bytes as lines (split at CR LF; a last piece without a line end is kept).
  std::vector<std::string> PrintedLines() const { return vrn::testing::Lines(fakes.printer.bytes); }

  std::string Row(int row) const { return Trimmed(s.scr.RowText(row)); }
  std::string Dump() const { return s.scr.Dump(); }
  int Bells() const { return s.scr.Bells(); }
};

// The stock number field as stored and printed: 20 characters.
inline std::string Stock(const std::string& n) { return FieldText(n, 20); }

}  // namespace vrn::report::testing
