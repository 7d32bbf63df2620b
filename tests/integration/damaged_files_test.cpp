// Damaged files met by the whole programs: a "VRN.CMP" cut short or missing, an index entry that
// points past the end of "VRN.DAT", and a layaway file ending in part of a record. Each row is a
// shop with one damage, the program run over it, what the screen must say and what the files must
// hold afterwards: never a damaged file written back, never a record dropped without a trace.
#include <gtest/gtest.h>

#include <functional>

#include "layaway/layaway.h"
#include "tests/vrntkt/completion_fixture.h"

namespace vrn::ticket::testing {
namespace {

using vrn::testing::Keys;

enum class Program { kTicket, kLayaway };

struct DamageCase {
  const char* name;
  Program program;
  std::function<void(TicketShop&)> damage;
  std::vector<std::string> keys;
  std::string shown;  // a text on some screen waited at
  std::function<void(TicketShop&)> check;
};

std::string FirstLines(const std::string& text, int n) {
  size_t at = 0;
  for (int i = 0; i < n; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(0, at);
}

// A layaway client record and an entry, as the registration writes them.
std::string LayawayRecord(const std::string& no) {
  LayawayClientRecord r;
  r.LayTicketNo = no;
  r.LayClientName = "ANN LEE";
  r.LayDueDate = "04-15-2024";
  return r.Encode();
}
std::string Entry(const std::string& no, const std::string& amount) {
  return LayawayEntry{no, amount, "03-01-2024"}.Encode();
}

// Runs the program over the shop with the keys; returns every screen it waited at, as text.
std::string RunOverShop(TicketShop& shop, Program program, const std::vector<std::string>& keys) {
  std::string seen;
  ShopDisplay display;
  display.Add(keys);
  display.on_key = [&](const Screen& scr, const std::string&) { seen += scr.Dump(); };
  Console con(display);
  vrn::testing::FakeDevices fakes;
  Session s(con, fakes.devices());
  try {
    if (program == Program::kTicket) RunTicketProgram(s);
    else layaway::RunLayawayProgram(s);
  } catch (const vrn::testing::MainSystemStarted&) {
  }
  EXPECT_EQ(display.KeysLeft(), 0u);
  shop.fakes.printer.bytes += fakes.printer.bytes;
  return seen;
}

TEST(DamagedFiles, NeverWrittenBackNorDropped) {
  static std::string cmp;  // the shop's whole "VRN.CMP", read at the start of each row
  const DamageCase cases[] = {
      {"VRN.CMP cut short: the ticket program refuses to start", Program::kTicket,
       [](TicketShop& s) { s.dir.Write("VRN.CMP", FirstLines(cmp, 420)); }, Keys({kEnter}),
       "VRN.CMP IS SHORT: 420 OF ITS 456 LINES WERE READ.",
       [](TicketShop& s) { EXPECT_EQ(s.dir.Read("VRN.CMP"), FirstLines(cmp, 420)); }},
      {"VRN.CMP missing: the ticket program refuses to sell without the shop's taxes", Program::kTicket,
       [](TicketShop&) { std::remove("VRN.CMP"); }, Keys({kEnter}),
       "VRN.CMP NOT FOUND: 0 OF ITS 456 LINES WERE READ.",
       [](TicketShop&) { EXPECT_FALSE(FileExists("VRN.CMP")); }},
      {"VRN.CMP cut short: the layaway program refuses to start", Program::kLayaway,
       [](TicketShop& s) { s.dir.Write("VRN.CMP", FirstLines(cmp, 13)); }, Keys({kEnter}),
       "VRN.CMP IS SHORT: 13 OF ITS 456 LINES WERE READ.",
       [](TicketShop& s) { EXPECT_EQ(s.dir.Read("VRN.CMP"), FirstLines(cmp, 13)); }},
      // "999" is indexed at record 9 of a file of five: a bad record number, nothing sold.
      {"index entry beyond VRN.DAT", Program::kTicket,
       [](TicketShop& s) {
         s.dir.Write("VRN.ISM", s.dir.Read("VRN.ISM") + InventoryIndexEntry{"999", " 9"}.Encode());
       },
       Keys({"1", "7", kEnter, kEnter, "999", kEnter, kEnter, "Q"}), "BAD RECORD NUMBER",
       [](TicketShop& s) {
         EXPECT_EQ(s.dir.Read("VRN.DAT").size(), 5u * 240);
         EXPECT_EQ(s.dir.Read("VRN.CMP"), cmp);
         EXPECT_FALSE(FileExists("VRN.HST"));
       }},
      // A part record after layaway 20: kept aside whole, the file cut to its two records, and
      // deleting layaway 10 keeps layaway 20.
      {"part record at the end of LAYAWAY.CLI", Program::kLayaway,
       [](TicketShop& s) {
         s.dir.Write("LAYAWAY.CLI", LayawayRecord(" 10") + LayawayRecord(" 20") + "  30 PART");
         s.dir.Write("LAYAWAY.DAT", Entry(" 10", " 50") + Entry(" 20", " 812"));
       },
       Keys({kEnter, "D", "10", kEnter, F(6), kEnter, "Q"}),
       "LAYAWAY.CLI ENDED IN 9 BYTES OF A PART RECORD; COPY KEPT AS LAYAWAY.CLI.KEPT",
       [](TicketShop& s) {
         EXPECT_EQ(s.dir.Read("LAYAWAY.CLI.KEPT"), LayawayRecord(" 10") + LayawayRecord(" 20") + "  30 PART");
         EXPECT_EQ(s.dir.Read("LAYAWAY.CLI"), LayawayRecord(" 20"));
         EXPECT_EQ(s.dir.Read("LAYAWAY.DAT"), Entry(" 20", " 812"));
       }},
      // A part entry after a whole one in the transfer file: the whole one is merged (812.00 owed,
      // not 0.00), the bytes kept aside.
      {"part record at the end of LAYAWAY.TMP", Program::kLayaway,
       [](TicketShop& s) {
         s.dir.Write("LAYAWAY.CLI", LayawayRecord(" 20"));
         s.dir.Write("LAYAWAY.TMP", Entry(" 20", " 812") + "  21 8");
       },
       Keys({kEnter, "E", "20", kEnter, F(1), "Q"}), "AMOUNT DUE:     812.00",
       [](TicketShop& s) {
         EXPECT_EQ(s.dir.Read("LAYAWAY.TMP.KEPT"), Entry(" 20", " 812") + "  21 8");
         EXPECT_EQ(s.dir.Read("LAYAWAY.DAT"), Entry(" 20", " 812"));
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TicketShop shop;
    cmp = shop.dir.Read("VRN.CMP");
    c.damage(shop);
    const std::string seen = RunOverShop(shop, c.program, c.keys);
    EXPECT_NE(seen.find(c.shown), std::string::npos) << seen.substr(0, 4000);
    c.check(shop);
  }
}

}  // namespace
}  // namespace vrn::ticket::testing
