// A small shop for the ticket program's tests: a temporary data directory holding "VRN.CLR",
// "VRN.CMP" (with or without a state table and GST), "VRN.DAT" with its sorted "VRN.ISM" and
// "VRN.CLI", and a ticket program over the scripted screen and the fake devices. A test types
// keys, runs the ticket loop until the keys run out, and reads screen cells, ticket state,
// files and printer bytes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/fakes.h"
#include "tests/support/shop_files.h"
#include "numtext/numtext.h"
#include "vrninc/company.h"
#include "vrninc/records.h"
#include "toolkit/session.h"
#include "vrntkt/program.h"
#include "vrntkt/ticket.h"

namespace vrn::ticket::testing {

using vrn::testing::F;
using vrn::testing::kEnter;

using vrn::testing::ShopItem;  // one stocked item (tests/support/shop_files.h)

// The standard inventory, in record order (deliberately not stock-number order, so that only the
// index gives the order). "300" has no valid department; "200" has one on hand.
inline std::vector<ShopItem> StandardItems() {
  return {
      {"100", "WIDGET BLUE", " 10", " 1.5", " 10", " 8", " 7.5", " 6", "EA", "A"},
      {"400", "PAINT GALLON", " 12", " 9", " 19.95", " 18", " 17", " 16", "GAL", "C"},
      {"200", "GADGET", " 1", " 2.25", " 4.99", " 4.5", " 4", " 3.5", "EA", "B"},
      {"300", "NAILS 1LB", " 50", " .4", " 1.25", " 1.1", " 1", " .9", "LB", " "},
      {"50", "SCREWS BOX", " 0", " .75", " 2.5", " 2.25", " 2", " 1.75", "BX", "7"},
  };
}

// The standard clients, record 1 first: "JONES" is in the names of records 1, 3 and 4.
inline std::vector<ClientRecord> StandardClients() {
  auto client = [](std::string name, std::string addr, std::string city, std::string phone) {
    ClientRecord c;
    c.ClientName = name;
    c.ClientAddress = addr;
    c.ClientCityStZip = city;
    c.ClientPhone = phone;
    c.ClientPurchasesYTD = " 100";
    return c;
  };
  return {
      client("JONES HARDWARE", "12 MAIN ST", "SPRINGFIELD IL 62701", "(217)555-0100"),
      client("ADAMS FARM", "RR 2", "DECATUR IL 62521", "(217)555-0101"),
      client("MARY JONES", "4 OAK AVE", "PEORIA IL 61602", "(309)555-0102"),
      client("JONES & SON", "9 ELM ST", "URBANA IL 61801", "(217)555-0103"),
      client("BAKER SUPPLY", "77 MILL RD", "CHAMPAIGN IL 61820", "(217)555-0104"),
  };
}

// Settings of the shop's "VRN.CMP".
struct ShopSettings {
  std::string SalesTaxPercent = "6.5";
  bool StateTable = false;       // true: states IL 6.25, WI 5, IA 7; false: entry 1 at 0 %
  std::string GstPercent = "0";  // "7" for a shop that charges GST
  std::string GstRegNo = "R123456789";
  std::string QuickEntry = "N";
  std::string HistoryMode = "Y";
  double TicketFormat = 1;
  std::string DrawerEnabled = "N", DrawerPort = "1", DrawerCode = "7";
  std::string LastTicketNo = " 1000";
};

inline CompanyTotals ShopCompany(const ShopSettings& set) {
  CompanyTotals c;
  c.CompanyName = "ACME HARDWARE";
  c.CompanyAddress = "1 MARKET SQUARE";
  c.CompanyCityStZip = "SPRINGFIELD IL 62701";
  c.CompanyPhone = "(217)555-0000";
  c.SalesTaxPercent = set.SalesTaxPercent;
  c.LastTicketNo = set.LastTicketNo;
  for (auto* m : {&c.CogsTotal, &c.SalesTaxYTD, &c.SalesWTD, &c.SalesMTD, &c.SalesYTD,
                  &c.SalesDaily, &c.CashDaily, &c.ChargeDaily, &c.CardDaily, &c.TaxableDaily,
                  &c.NonTaxableDaily, &c.TaxableWTD, &c.NonTaxableWTD, &c.TaxableMTD,
                  &c.NonTaxableMTD, &c.TaxableYTD, &c.NonTaxableYTD, &c.GstYTD})
    *m = " 0";
  for (auto& d : c.DeptTotals)
    for (auto* m : {&d.SalesDaily, &d.CogsDaily, &d.SalesWTD, &d.CogsWTD, &d.SalesMTD, &d.CogsMTD,
                    &d.SalesYTD, &d.CogsYTD})
      *m = " 0";
  for (auto& st : c.TaxStates) st = {"", " 0", " 0"};
  if (set.StateTable) {
    c.TaxStates[0] = {"IL", "6.25", " 0"};
    c.TaxStates[1] = {"WI", "5", " 0"};
    c.TaxStates[2] = {"IA", "7", " 0"};
  } else {
    c.TaxStates[1] = {"WI", "5", " 0"};  // filled, but entry 1 at 0 keeps the table unused
  }
  c.DrawerEnabled = set.DrawerEnabled;
  c.DrawerPort = set.DrawerPort;
  c.DrawerCode = set.DrawerCode;
  c.QuickEntry = set.QuickEntry;
  c.HistoryMode = set.HistoryMode;
  c.TicketFormat = set.TicketFormat;
  c.GstPercent = set.GstPercent;
  c.GstRegNo = set.GstRegNo;
  return c;
}

// The scripted keyboard of the shop. A key waited for comes from the script; a look at the
// keyboard without waiting (the listing's check for the stop key) sees no key unless the test
// has put one at that look's number, so keys typed for later questions are not taken by it.
class ShopDisplay : public vrn::testing::ScriptedDisplay {
 public:
  std::string ReadKey(bool wait) override {
    if (wait) return ScriptedDisplay::ReadKey(true);
    ++polls;
    auto at = poll_keys.find(polls);
    return at == poll_keys.end() ? std::string() : at->second;
  }
  std::map<int, std::string> poll_keys;  // look number (from 1) -> key it sees
  int polls = 0;                         // looks without waiting so far
};

class TicketShop {
 public:
  explicit TicketShop(const ShopSettings& settings = {}, bool colour = false)
      : s(con, fakes.devices()), p(s) {
    vrn::testing::WriteColourAnswer(dir, colour ? "Y" : "N");
    WriteCompany(ShopCompany(settings));
    WriteItems(StandardItems());
    WriteClients(StandardClients());
    dir.Write("VRN.TKT", "THANK YOU\r\n");
    if (colour) s.colors.SetColour();
  }

  vrn::testing::TempShopDir dir;
  ShopDisplay display;
  Console con{display};
  vrn::testing::FakeDevices fakes;
  Session s;
  TicketProgram p;

  // "VRN.CMP" exactly as the main system program writes it.
  void WriteCompany(const CompanyTotals& c) const { vrn::testing::WriteCompany(dir, c); }
  // "VRN.DAT" in the order given and "VRN.ISM" sorted by stock number.
  void WriteItems(const std::vector<ShopItem>& items) const { vrn::testing::WriteItems(dir, items); }
  void WriteClients(const std::vector<ClientRecord>& clients) const { vrn::testing::WriteClients(dir, clients); }

  // Record n of "VRN.DAT" as it is now on disk.
  InventoryRecord Item(int n) const {
    return InventoryRecord::Decode(dir.Read("VRN.DAT").substr(size_t(n - 1) * 240, 240));
  }

  // Keys for the program: text is split into single keys; F(n) and kEnter are keys of their own.
  void Type(std::initializer_list<std::string> parts) { display.Add(vrn::testing::Keys(parts)); }
  void Type(std::vector<std::string> keys) { display.Add(std::move(keys)); }

  // Reads the company totals as the program does before its first ticket, then runs the ticket
  // loop until it returns (true) or the keys run out (false).
  bool RunTickets() {
    ReadCompanyOnce(s);
    try {
      TicketMainScreen(p);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  // The question the program waits at when the keys ran out, told from the screen as the clerk
  // sees it: the field the cursor stands in, and the caption or prompt beside it.
  std::string Question() const {
    const Screen& scr = s.scr;
    int r = scr.Row(), c = scr.Col();
    if (Text(11, 1, 18) == "PRESS Y TO CONFIRM") return "confirm";
    if (Text(24, 29, 24) == "Press ENTER to continue.") return "enter pause";
    if (r == 24 && c == 1 && Text(25, 26, 30) == "Press C to continue, S to stop")
      return "page pause";
    if (r == 4 && c == 33) return "payment type";
    if (r == 5 && c == 40) return "salesman";
    if (r == 6 && c == 40) return "client";
    if (r == 7 && c == 40) return "address";
    if (r == 8 && c == 40) return "city";
    if (r == 9 && c == 31) return "phone";
    if (r == 4 && c == 63) return "tax state";
    if (r == 2 && c == 25) return "search";
    if (r == 23 && c == 1) return Text(11, 1, 10) == "DEPARTMENT" ? "department" : "stock number";
    if (r == 23 && c == 3) return "description";
    if (r == 23 && c == 23) return "quantity";
    if (r == 23 && c == 36) return Text(10, 29, 10) == "ENTER COGS" ? "cogs" : "price";
    if (r == 23 && c == 55) return "tax flag";
    if (r == 24 && c == 55) return "output";
    return "row " + std::to_string(r) + " column " + std::to_string(c);
  }

  // The screen as text, for failure messages.
  std::string Dump() const { return s.scr.Dump(); }
  std::string Text(int row, int col, int len) const { return s.scr.Text(row, col, len); }
  std::string Row(int row) const { return s.scr.RowText(row); }
  const Cell& At(int row, int col) const { return s.scr.At(row, col); }
  bool Blinking(int row, int col) const { return s.scr.At(row, col).blink; }
};

// Keys typed one run after another: a + b is a's keys, then b's.
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The keys of a ticket header for a cash sale by salesman 1 with no client: payment type "1",
// salesman "1" and Enter, Enter at the client (a shop with a state table then asks the state).
inline std::vector<std::string> CashHeaderNoClient() {
  return vrn::testing::Keys({"1", "1", kEnter, kEnter});
}

// The keys of one stocked line: "100" (WIDGET BLUE), description kept, quantity 1, price level 1,
// taxable "Y".
inline std::vector<std::string> OneWidget() {
  return vrn::testing::Keys({"100", kEnter, kEnter, "1", kEnter, "1", kEnter, "Y"});
}

}  // namespace vrn::ticket::testing
