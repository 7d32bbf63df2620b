// A small shop for the report program's tests: a temporary data directory holding "VRN.CLR",
// "VRN.CMP", an inventory in record order different from stock-number order with its sorted
// index, and a client file; the report program's menu over a scripted keyboard and the fake
// devices. Keys waited for come from the script; a look at the keyboard between records sees a
// key only where the test put one at that look's number. Printer bytes are read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "toolkit/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "vrninc/session.h"
#include "vrnrept/report.h"

namespace vrn::report::testing {

using vrn::testing::F;
using vrn::testing::kEnter;
using vrn::testing::Keys;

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

// One item of the shop, as the main system program stores it.
struct ShopItem {
  std::string StockNo, Description, QtyOnHand, Cost, Price1, Price2, Price3, Price4, Vendor, Unit,
      Dept, Location, SoldDTD, SoldWTD, SoldMTD, SoldYTD, ReorderPoint, ReorderQty;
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
      {"A100", "HAMMER", " 10", " 5.5", " 12.95", " 11.5", " 10.75", " 9.99", "ACME", "EA", "A",
       "AISLE 1", " 1", " 2", " 3", " 40", " 5", " 20"},
      {"B200", "PAINT BRUSH", " 5", " 2.25", " 4.5", " 4.25", " 4", " 3.75", "BRUSHCO", "EA", "B",
       "AISLE 2", " 0", " 1", " 6", " 18", " 5", " 12"},
      {"100", "NAILS 1LB", "-3", " .4", " 1.25", " 1.1", " 1", " .9", "FASTEN", "LB", "1", "BIN 7",
       " 0", " 0", " 0", " 0", "", ""},
      {"", "NO STOCK NUMBER", " 2", " 3", " 5", " 5", " 5", " 5", "", "EA", "A", "", "", "", "", "",
       " 1", " 1"},
      {"A050", "TABLE SAW", " 6", " 1000.5", " 1234.5", " 1200", " 1150", " 1100", "ACME", "EA", "A",
       "BACK", " 0", " 0", " 1", " 2", " 5", " 1"},
      {"C300", "GLUE", " 0", " 7", " 9.99", " 9.5", " 9", " 8.5", "STIX", "TUB", "C", "AISLE 3",
       " 0", " 0", " 0", " 0", "", " 4"},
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
    dir.Write("VRN.CLR", "N\r\n");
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

  void WriteCompany(const CompanyTotals& c) const { dir.Write("VRN.CMP", CompanyTotalsText(c)); }

  // "VRN.DAT" in the order given and "VRN.ISM" sorted by stock number.
  void WriteItems(const std::vector<ShopItem>& items) const {
    std::string dat;
    std::vector<InventoryIndexEntry> index;
    for (size_t i = 0; i < items.size(); ++i) {
      const ShopItem& it = items[i];
      InventoryRecord r;
      r.StockNo = it.StockNo;
      r.Description = it.Description;
      r.QtyOnHand = it.QtyOnHand;
      r.Cost = it.Cost;
      r.Price1 = it.Price1;
      r.Price2 = it.Price2;
      r.Price3 = it.Price3;
      r.Price4 = it.Price4;
      r.Vendor = it.Vendor;
      r.Unit = it.Unit;
      r.Dept = it.Dept;
      r.Location = it.Location;
      r.SoldDTD = it.SoldDTD;
      r.SoldWTD = it.SoldWTD;
      r.SoldMTD = it.SoldMTD;
      r.SoldYTD = it.SoldYTD;
      r.ReorderPoint = it.ReorderPoint;
      r.ReorderQty = it.ReorderQty;
      dat += r.Encode();
      InventoryIndexEntry e;
      e.IndexKey = FieldText(it.StockNo, 20);
      e.IndexRecNo = NumText(double(i + 1));
      index.push_back(e);
    }
    std::sort(index.begin(), index.end(),
              [](const auto& a, const auto& b) { return a.IndexKey < b.IndexKey; });
    std::string ism;
    for (const auto& e : index) ism += e.Encode();
    dir.Write("VRN.DAT", dat);
    dir.Write("VRN.ISM", ism);
  }

  void WriteClients(const std::vector<ClientRecord>& clients) const {
    std::string cli;
    for (const auto& c : clients) cli += c.Encode();
    dir.Write("VRN.CLI", cli);
  }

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
  std::vector<std::string> PrintedLines() const {
    std::vector<std::string> lines;
    const std::string& b = fakes.printer.bytes;
    size_t at = 0;
    while (at < b.size()) {
      size_t end = b.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(b.substr(at));
        break;
      }
      lines.push_back(b.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  std::string Row(int row) const { return Trimmed(s.scr.RowText(row)); }
  std::string Dump() const { return s.scr.Dump(); }
  int Bells() const { return s.scr.Bells(); }
};

// The stock number field as stored and printed: 20 characters.
inline std::string Stock(const std::string& n) { return FieldText(n, 20); }

}  // namespace vrn::report::testing
