// The maintenance commands over the fixture shop: for each command line, the exit code, a piece
// of what it says, and the exact bytes of "VRN.DAT", "VRN.ISM", "VRN.CLI" and "VRN.TKT" it must
// leave (the model changed as the command should change the files); "VRN.CMP" never changes.
#include <functional>
#include <ostream>

#include "maint_fixture.h"
#include "platform/files.h"
#include "platform/journal.h"

namespace vrn::maint::testing {
namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;  // input files written first
  int code;
  const char* says;                    // a piece of the standard output (0) or error output (1)
  std::function<void(Model&)> change;  // what the files must then hold; none: unchanged
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// A whole number of that many digits ("1000...").
std::string Digits(size_t n) { return "1" + std::string(n - 1, '0'); }
// A stock number of 21 characters whose first 20 are "100" and blanks: cut to the index's 20
// characters, it named item 100.
const std::string kLongStockNo = "100" + std::string(17, ' ') + "X";

const Case kCases[] = {
    // Showing an item changes nothing; the sold counters are marked read-only.
    {"item_show", {"item", "100"}, {}, 0, "sold_ytd:      40   (sales and closes only)", nullptr},
    // One field changes; the sold counters and reserved bytes stay; the index is not rewritten.
    {"item_price", {"item", "100", "--price1", "13.49"}, {}, 0, "price1: \"12.99\" -> \"13.49\"",
     [](Model& m) { m.items[0].Price1 = " 13.49"; }},
    // Texts are stored in capitals, as the counter types them; "=" form of an option.
    {"item_text", {"item", "100", "--description=claw hammer", "--location", "aisle 2"}, {}, 0, "CLAW HAMMER",
     [](Model& m) {
       m.items[0].Description = "CLAW HAMMER";
       m.items[0].Location = "AISLE 2";
     }},
    // A new stock number moves the item's index entry to its sorted place, same record.
    {"item_new_stock_no", {"item", "100", "--stock-no", "300"}, {}, 0, "stock_no: \"100\" -> \"300\"",
     [](Model& m) {
       m.items[0].StockNo = "300";
       m.index = {{"050", 2}, {"200", 3}, {"300", 1}};
     }},
    {"item_duplicate_stock_no", {"item", "100", "--stock-no", "050"}, {}, 1, "in use already (record 2)", nullptr},
    {"item_bad_dept", {"item", "100", "--dept", "AB"}, {}, 1, "not a department", nullptr},
    {"item_bad_number", {"item", "100", "--price1", "12,99"}, {}, 1, "--price1: \"12,99\" is not a number", nullptr},
    {"item_number_too_wide", {"item", "100", "--cost", "123456789012"}, {}, 1, "too large", nullptr},
    // Numbers of 307 digits and of 308 or more (which rounding turned into 0) are both too large,
    // on every path a number is typed or read.
    {"item_307_digits", {"item", "100", "--price1", Digits(307)}, {}, 1, "too large", nullptr},
    {"item_308_digits", {"item", "100", "--price1", Digits(308)}, {}, 1, "too large", nullptr},
    {"item_400_digits", {"item", "100", "--qty-on-hand", Digits(400)}, {}, 1, "too large", nullptr},
    {"receive_308_digits", {"receive", "100", Digits(308)}, {}, 1, "quantity \"1000", nullptr},
    {"receive_cost_308_digits", {"receive", "100", "1", "--cost", Digits(308)}, {}, 1, "too large", nullptr},
    {"price_change_308_digits", {"price-change", "--all", "--percent", Digits(308), "--yes"}, {}, 1, "too large",
     nullptr},
    {"stock_take_308_digits", {"stock-take", "in.csv"}, {{"in.csv", "stock_no,counted\n100," + Digits(308) + "\n"}}, 1,
     "too large", nullptr},
    {"import_update_308_digits", {"import-items", "--update", "in.csv"},
     {{"in.csv", "stock_no,cost\n100," + Digits(308) + "\n"}}, 1, "too large", nullptr},
    // A cost or a price is never below zero, and an empty option is no 0.
    {"item_negative_cost", {"item", "100", "--cost", "-1"}, {}, 1, "--cost: \"-1\" is below zero", nullptr},
    {"item_negative_price", {"item", "100", "--price1", "-5"}, {}, 1, "--price1: \"-5\" is below zero", nullptr},
    {"item_add_negative_price", {"item-add", "--stock-no", "150", "--description", "X", "--dept", "A", "--price4=-.01"},
     {}, 1, "below zero", nullptr},
    {"item_empty_price", {"item", "100", "--price1", ""}, {}, 1, "--price1: no number given (type 0 for none)", nullptr},
    // A quantity on hand may be below zero (sold before it was received).
    {"item_negative_qty", {"item", "100", "--qty-on-hand", "-2"}, {}, 0, "qty_on_hand: \"12\" -> \"-2\"",
     [](Model& m) { m.items[0].QtyOnHand = "-2"; }},
    // A stock number longer than the index's 20 characters is refused, not cut to another item's.
    {"item_long_stock_no", {"item", kLongStockNo, "--price1", "1"}, {}, 1, "21 characters long", nullptr},
    {"item_delete_long_stock_no", {"item-delete", kLongStockNo}, {}, 1, "21 characters long", nullptr},
    {"receive_long_stock_no", {"receive", kLongStockNo, "5"}, {}, 1, "21 characters long", nullptr},
    {"receive_file_long_stock_no", {"receive", "in.csv"}, {{"in.csv", "stock_no,qty\n200,1\n\"" + kLongStockNo + "\",5\n"}},
     1, "in.csv: line 3: the stock number", nullptr},
    {"stock_take_long_stock_no", {"stock-take", "in.csv"}, {{"in.csv", "stock_no,counted\n" + kLongStockNo + ",5\n"}},
     1, "21 characters long", nullptr},
    {"price_change_long_stock_no", {"price-change", "--stock-no", kLongStockNo, "--percent", "5", "--yes"}, {}, 1,
     "--stock-no: the stock number", nullptr},
    // "receive 100" is a quantity left out, not a file of that name.
    {"receive_no_quantity", {"receive", "100"}, {}, 1, "the quantity received of item 100 is missing", nullptr},
    {"receive_no_quantity_cost", {"receive", "100", "--cost", "2"}, {}, 1, "quantity received of item 100 is missing",
     nullptr},
    // The sold counters are no options.
    {"item_sold_counter", {"item", "100", "--sold-ytd", "0"}, {}, 1, "unknown option --sold-ytd", nullptr},
    {"item_missing", {"item", "999"}, {}, 1, "\"999\" is not in the inventory", nullptr},
    {"item_same_value", {"item", "100", "--price1", "12.99"}, {}, 0, "Nothing to change", nullptr},
    // The option words: a value option last with no value, a flag given "=VALUE", an option twice
    // (once in each form).
    {"option_needs_value", {"receive", "100", "5", "--cost"}, {}, 1, "--cost needs a value", nullptr},
    {"flag_takes_no_value", {"price-change", "--all=1", "--percent", "5"}, {}, 1, "--all takes no value", nullptr},
    {"option_twice", {"item", "100", "--price1", "13", "--price1=14"}, {}, 1, "--price1 is given twice", nullptr},
    // A new item: appended, its entry inserted in order, numbers " 0" where none is given.
    {"item_add", {"item-add", "--stock-no", "150", "--description", "file", "--dept", "c", "--price1", "4.5"}, {}, 0,
     "Added item 150 \"FILE\" as record 4",
     [](Model& m) {
       InventoryRecord r = NewItem("150", "FILE", "C");
       r.Price1 = " 4.5";
       m.items.push_back(r);
       m.index = {{"050", 2}, {"100", 1}, {"150", 4}, {"200", 3}};
     }},
    {"item_add_duplicate", {"item-add", "--stock-no", "100", "--description", "X", "--dept", "A"}, {}, 1,
     "in use already (record 1)", nullptr},
    {"item_add_needs_dept", {"item-add", "--stock-no", "150", "--description", "X"}, {}, 1, "needs --dept", nullptr},
    {"item_add_untypeable_stock_no", {"item-add", "--stock-no", "A{1", "--description", "X", "--dept", "A"}, {}, 1,
     "cannot be typed", nullptr},
    // Deleting: the index entry goes, the record is blanked, other records keep their numbers.
    {"item_delete", {"item-delete", "050"}, {}, 0, "Deleted item 050",
     [](Model& m) {
       m.items[1] = InventoryRecord::Decode(std::string(240, ' '));
       m.index = {{"100", 1}, {"200", 3}};
     }},
    {"item_delete_missing", {"item-delete", "051"}, {}, 1, "not in the inventory", nullptr},
    // Receiving adds to the quantity on hand; a new cost replaces the old one.
    {"receive_one", {"receive", "100", "5"}, {}, 0, "on hand 12 -> 17", [](Model& m) { m.items[0].QtyOnHand = " 17"; }},
    {"receive_cost", {"receive", "100", "2.5", "--cost", "6.25"}, {}, 0, "cost 6.25",
     [](Model& m) {
       m.items[0].QtyOnHand = " 14.5";
       m.items[0].Cost = " 6.25";
     }},
    // A quantity below zero (goods sent back) reads with its blank: "Received -2" (was "Received-2").
    {"receive_negative", {"receive", "100", "-2"}, {}, 0, "Received -2 of item 100: on hand 12 -> 10.",
     [](Model& m) { m.items[0].QtyOnHand = " 10"; }},
    // Stored letters are written as UTF-8, once: "É" came out as two other letters (its UTF-8
    // bytes turned again as if they were code page 437).
    {"client_accented_name", {"client", "2", "--name", "jos\xC3\xA9"}, {}, 0,
     "client 2: name: \"JONES CO\" -> \"JOS\xC3\x89\"", [](Model& m) { m.clients[1].ClientName = "JOS\x90"; }},
    {"receive_missing", {"receive", "999", "5"}, {}, 1, "not in the inventory", nullptr},
    {"receive_bad_qty", {"receive", "100", "five"}, {}, 1, "quantity \"five\" is not a number", nullptr},
    {"receive_negative_cost", {"receive", "100", "1", "--cost", "-1"}, {}, 1, "below zero", nullptr},
    // From a file: two lines of one item add up; a lower-case stock number is found.
    {"receive_file", {"receive", "in.csv"}, {{"in.csv", "Stock No,qty,cost\n100,5,\n200,1,21\n100,3,\n"}}, 0, "",
     [](Model& m) {
       m.items[0].QtyOnHand = " 20";
       m.items[2].QtyOnHand = " 4";
       m.items[2].Cost = " 21";
     }},
    // One bad line and nothing is received, the line named.
    {"receive_file_bad_line", {"receive", "in.csv"}, {{"in.csv", "stock_no,qty\n100,5\n200,x\n"}}, 1,
     "in.csv: line 3: the quantity \"x\" is not a number", nullptr},
    // Empty columns a spreadsheet kept after the last one are no columns.
    {"receive_file_trailing_columns", {"receive", "in.csv"}, {{"in.csv", "stock_no,qty,,\r\n100,5,,\r\n"}}, 0, "",
     [](Model& m) { m.items[0].QtyOnHand = " 17"; }},
    {"receive_file_semicolons", {"receive", "in.csv"}, {{"in.csv", "stock_no;qty;cost\r\n100;5;\"1\"\r\n"}}, 1,
     "in.csv: line 1: the fields are separated by semicolons; the file must be separated by commas", nullptr},
    {"receive_file_unknown_column", {"receive", "in.csv"}, {{"in.csv", "stock_no,qty,price\n100,5,1\n"}}, 1,
     "unknown column \"price\"", nullptr},
    // Stock take: counted items get the count, the others are untouched.
    {"stock_take", {"stock-take", "in.csv"}, {{"in.csv", "stock_no,counted\n100,10\n200,0\n"}}, 0,
     "Counted 2 items",
     [](Model& m) {
       m.items[0].QtyOnHand = " 10";
       m.items[2].QtyOnHand = " 0";
     }},
    {"stock_take_twice", {"stock-take", "in.csv"}, {{"in.csv", "stock_no,counted\n100,10\n100,2\n"}}, 1,
     "line 3: item 100 is counted on line 2 too", nullptr},
    {"stock_take_negative", {"stock-take", "in.csv"}, {{"in.csv", "stock_no,counted\n100,-1\n"}}, 1, "below zero",
     nullptr},
    // Price change of a department, each level rounded to cents; a zero or blank price stays.
    {"price_change_dept", {"price-change", "--dept", "a", "--percent", "10", "--yes"}, {}, 0,
     "Changed the prices of 2 of 2 items by 10 percent.",
     [](Model& m) {
       m.items[0].Price1 = m.items[0].Price2 = " 14.29";  // 12.99 * 1.1 = 14.289
       m.items[2].Price1 = m.items[2].Price2 = " 37.95";
     }},
    {"price_change_all_down", {"price-change", "--all", "--percent", "-2.5", "--yes"}, {}, 0, "",
     [](Model& m) {
       // 12.66525 and 33.6375 round up (0.49 of a cent or more); .0975 rounds back to .1, so the
       // washer's record is not written.
       m.items[0].Price1 = m.items[0].Price2 = " 12.67";
       m.items[2].Price1 = m.items[2].Price2 = " 33.64";
     }},
    {"price_change_item", {"price-change", "--stock-no", "200", "--percent", "100", "--yes"}, {}, 0, "",
     [](Model& m) { m.items[2].Price1 = m.items[2].Price2 = " 69"; }},
    // Without --yes the list is shown and nothing is saved.
    {"price_change_preview", {"price-change", "--dept", "A", "--percent", "10"}, {}, 0, "Nothing was saved", nullptr},
    {"price_change_two_scopes", {"price-change", "--dept", "A", "--all", "--percent", "10"}, {}, 1, "give one of",
     nullptr},
    {"price_change_below_zero", {"price-change", "--all", "--percent", "-150", "--yes"}, {}, 1, "negative", nullptr},
    {"price_change_bad_dept", {"price-change", "--dept", "?", "--percent", "1", "--yes"}, {}, 1, "not a department",
     nullptr},
    // Clients: a change keeps the purchases; --city is the column city_st_zip.
    {"client_change", {"client", "1", "--city", "Peoria, IL", "--phone", "(309)555-0101"}, {}, 0, "client 1: city_st_zip",
     [](Model& m) {
       m.clients[0].ClientCityStZip = "PEORIA, IL";
       m.clients[0].ClientPhone = "(309)555-0101";
     }},
    {"client_show", {"client", "2"}, {}, 0, "name:          JONES CO", nullptr},
    {"client_missing", {"client", "3", "--name", "X"}, {}, 1, "no client number 3", nullptr},
    {"client_bad_number", {"client", "1.5"}, {}, 1, "not a client number", nullptr},
    {"client_empty_name", {"client", "1", "--name", ""}, {}, 1, "name is empty", nullptr},
    {"client_add", {"client-add", "--name", "new co", "--address", "2 Oak St"}, {}, 0, "Added client number 3",
     [](Model& m) {
       ClientRecord c = ClientRecord::Decode("");
       c.ClientName = "NEW CO";
       c.ClientAddress = "2 OAK ST";
       c.ClientPurchasesYTD = " 0";
       m.clients.push_back(c);
     }},
    // Deleting blanks the record: client 2 stays client 2.
    {"client_delete", {"client-delete", "1"}, {}, 0, "other clients keep their numbers",
     [](Model& m) { m.clients[0] = ClientRecord::Decode(std::string(160, ' ')); }},
    // The footer: lines from a text file, stored with CR LF.
    {"footer_replace", {"footer", "f.txt"}, {{"f.txt", "Thank you!\nOpen 9-5\n"}}, 0, "2 lines",
     [](Model& m) { m.footer = "Thank you!\r\nOpen 9-5\r\n"; }},
    {"footer_show", {"footer"}, {}, 0, "THANK YOU\nNO REFUNDS\n", nullptr},
    // An input file that is not there: named, and nothing changes (a file of lines, a footer and
    // an update).
    {"stock_take_no_file", {"stock-take", "none.csv"}, {}, 1,
     "VRN stock-take: none.csv cannot be read: the file none.csv is not there: check its name and folder; nothing was "
     "changed", nullptr},
    {"footer_no_file", {"footer", "none.txt"}, {}, 1, "VRN footer: none.txt cannot be read: the file none.txt is not there",
     nullptr},
    {"import_update_no_file", {"import-items", "--update", "none.csv"}, {}, 1, "none.csv cannot be read: the file", nullptr},
    {"receive_no_file", {"receive", "none.csv"}, {}, 1, "none.csv cannot be read: the file none.csv is not there", nullptr},
    {"footer_control_character", {"footer", "f.txt"}, {{"f.txt", "A\tB\n"}}, 1, "line 1", nullptr},
    // An update changes only the named columns of existing items and adds the others.
    {"import_update", {"import-items", "--update", "in.csv"},
     {{"in.csv", "stock_no,description,dept,price1\n100,HAMMER,A,13\n400,tape,d,2\n"}}, 0, "Changed 1 items, added 1",
     [](Model& m) {
       m.items[0].Price1 = " 13";
       InventoryRecord r = NewItem("400", "TAPE", "D");
       r.Price1 = " 2";
       m.items.push_back(r);
       m.index.push_back({"400", 4});
     }},
    // A sold counter as exported (the same value) passes; another value is refused.
    {"import_update_same_sold", {"import-items", "--update", "in.csv"}, {{"in.csv", "stock_no,sold_ytd,cost\n200,7,19\n"}},
     0, "", [](Model& m) { m.items[2].Cost = " 19"; }},
    {"import_update_other_sold", {"import-items", "--update", "in.csv"}, {{"in.csv", "stock_no,sold_ytd\n200,0\n"}}, 1,
     "sold counters are changed only by sales", nullptr},
    {"import_update_new_without_dept", {"import-items", "--update", "in.csv"}, {{"in.csv", "stock_no,price1\n999,1\n"}},
     1, "a new item needs the columns description and dept", nullptr},
    // A deleted item of an export (a row of empty fields) names no item: passed over, neither
    // added nor refused (it was refused, so an export with a deletion could not be fed back).
    {"import_update_deleted_row", {"import-items", "--update", "in.csv"},
     {{"in.csv", "stock_no,description,dept,price1\n100,HAMMER,A,13\n,,,\n"}}, 0, "Passed over 1 row of empty fields",
     [](Model& m) { m.items[0].Price1 = " 13"; }},
    // Only some fields empty is no deleted item: refused as before.
    {"import_update_partly_empty_row", {"import-items", "--update", "in.csv"},
     {{"in.csv", "stock_no,description,dept,price1\n100,HAMMER,A,13\n,,A,\n"}}, 1,
     "line 3, column stock_no: the stock number is empty", nullptr},
    {"import_update_twice", {"import-items", "--update", "in.csv"}, {{"in.csv", "stock_no,price1\n100,1\n100,2\n"}}, 1,
     "is on line 2 too", nullptr},
};

// A client name that begins with a number is saved with the warning the import gives: the ticket
// program takes it as a client number.
TEST_F(MaintTest, AClientNameBeginningWithANumberIsSavedWithAWarning) {
  const struct {
    std::vector<std::string> args;
    const char* warning;  // "" none
  } runs[] = {
      {{"client-add", "--name", "3M COMPANY"}, "\"3M COMPANY\" begins with a number, which the ticket program takes as a "
                                             "client number; type 3 at the client question"},
      {{"client", "2", "--name", "7 ELEVEN"}, "type 2 at the client question"},
      {{"client", "2", "--phone", "(217)555-0199"}, ""},  // the name stands: said once, when it was given
      {{"client-add", "--name", "ACME 3"}, ""},
  };
  for (const auto& r : runs) {
    CommandRun run = Run(r.args);
    EXPECT_EQ(run.code, 0) << run.err;
    if (*r.warning) {
      EXPECT_NE(run.err.find(std::string("warning: the client name ")), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(r.warning), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err, "");
    }
  }
}

class Commands : public MaintTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Commands, WriteExactlyWhatTheyChange) {
  const Case& c = GetParam();
  for (const auto& [name, text] : c.files) dir.Write(name, text);
  CommandRun r = Run(c.args);
  EXPECT_EQ(r.code, c.code) << r.out << r.err;
  EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.says), std::string::npos) << r.out << r.err;
  if (c.code != 0) {
    EXPECT_NE(r.err.find("nothing was"), std::string::npos) << r.err;
  }
  Model m;
  if (c.change) c.change(m);
  ExpectFiles(m);
}

INSTANTIATE_TEST_SUITE_P(Maint, Commands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The lock: while a command has the shop to itself, no other command changes anything.
TEST_F(MaintTest, CommandsRefuseWhileAnotherProgramHoldsTheLock) {
  locked = true;
  for (std::vector<std::string> args : {std::vector<std::string>{"item", "100", "--price1", "1"},
                                        {"receive", "100", "5"}, {"client-delete", "1"}}) {
    CommandRun r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("needs the shop to itself"), std::string::npos) << r.err;
  }
  ExpectFiles(Model{});
}

// The lists are printed before anything is saved: a printer that is not ready saves nothing.
TEST_F(MaintTest, APrinterNotReadySavesNothing) {
  dev.printer.fail_on_write = 1;
  CommandRun r = Run({"receive", "100", "5"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("could not be printed"), std::string::npos) << r.err;
  ExpectFiles(Model{});
}

// A disk that fails says what happened in the shop's words, whether anything was changed and what
// to do, with no error number or work-file name.
TEST_F(MaintTest, AFailureOfTheDiskIsToldInTheShopsWords) {
  const struct {
    std::vector<std::string> args;
    FileOp op;
    const char* says;
  } runs[] = {
      // The journal cannot be written: nothing was changed.
      {{"item", "100", "--price1", "1"}, FileOp::kWrite,
       "VRN item: the disk is full (VRN.JNL): make room on the disk (or use another one) and run the command again; "
       "nothing was changed\n"},
      // The journal is whole; the index cannot be put in place: the next command finishes it.
      {{"item-delete", "050"}, FileOp::kRename,
       "VRN item-delete: the disk is full (VRN.ISM): make room on the disk (or use another one); the changes are kept "
       "in VRN.JNL and are finished by the next VRN command or program run here\n"},
  };
  for (const auto& r : runs) {
    SetUp();
    faults::Arm(r.op, 1, FailureKind::kDiskFull);
    CommandRun run = Run(r.args);
    faults::Disarm();
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, r.says);
    Run({"item", "100"});  // finishes a journal left
  }
}

// A change goes through the index: a changed stock number is found by its new number at once.
TEST_F(MaintTest, ChangedStockNumberIsFoundByTheIndexSearch) {
  ASSERT_EQ(Run({"item", "050", "--stock-no", "ZZ9"}).code, 0);
  EXPECT_EQ(Run({"item", "ZZ9"}).code, 0);
  EXPECT_EQ(Run({"item", "050"}).code, 1);
  ASSERT_EQ(Run({"item-add", "--stock-no", "001", "--description", "A", "--dept", "A"}).code, 0);
  for (const char* s : {"001", "100", "200", "ZZ9"}) EXPECT_EQ(Run({"item", s}).code, 0) << s;
}

// A change stopped at any file operation (the disk fails at the Nth write, flush or rename)
// leaves the shop as it was or, once the next command has finished the journal, as the change
// makes it: never half of it. N counts up until the change gets through.
TEST_F(MaintTest, AChangeStoppedAnywhereIsWholeOrNotAtAll) {
  struct Crash {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Model&)> change;
  };
  const Crash crashes[] = {
      {"item_add", {"item-add", "--stock-no", "150", "--description", "FILE", "--dept", "C"},
       [](Model& m) {
         m.items.push_back(NewItem("150", "FILE", "C"));
         m.index = {{"050", 2}, {"100", 1}, {"150", 4}, {"200", 3}};
       }},
      {"item_delete", {"item-delete", "050"},
       [](Model& m) {
         m.items[1] = InventoryRecord::Decode(std::string(240, ' '));
         m.index = {{"100", 1}, {"200", 3}};
       }},
      {"new_stock_no", {"item", "100", "--stock-no", "300"},
       [](Model& m) {
         m.items[0].StockNo = "300";
         m.index = {{"050", 2}, {"200", 3}, {"300", 1}};
       }},
      {"receive_two", {"receive", "in.csv"},
       [](Model& m) {
         m.items[0].QtyOnHand = " 13";
         m.items[2].QtyOnHand = " 5";
       }},
  };
  for (const auto& c : crashes) {
    Model after;
    c.change(after);
    for (FileOp op : {FileOp::kWrite, FileOp::kSync, FileOp::kRename}) {
      bool through = false;
      int stops = 0;  // runs the fault stopped
      for (int nth = 1; nth <= 40 && !through; ++nth) {
        SetUp();
        dir.Write("in.csv", "stock_no,qty\n100,1\n200,2\n");
        RemoveFile(kJournalFile);
        faults::Arm(op, nth, FailureKind::kDiskFull);
        CommandRun r = Run(c.args);
        faults::Disarm();
        through = r.code == 0;
        stops += through ? 0 : 1;
        Run({"item", "200"});  // the next command finishes or drops the journal first
        bool old_files = dir.Read("VRN.DAT") == Model{}.Dat() && dir.Read("VRN.ISM") == Model{}.Ism();
        bool new_files = dir.Read("VRN.DAT") == after.Dat() && dir.Read("VRN.ISM") == after.Ism();
        EXPECT_TRUE(old_files || new_files) << c.name << " stopped at " << int(op) << " #" << nth;
        EXPECT_TRUE(!through || new_files) << c.name;
        EXPECT_EQ(dir.Read("VRN.CMP"), cmp_) << c.name;
        EXPECT_FALSE(FileExists(kJournalFile)) << c.name;
      }
      EXPECT_TRUE(through) << c.name << ": never got through";
      if (op != FileOp::kRename) {
        EXPECT_GE(stops, 2) << c.name;  // the journal, then the files
      }
    }
  }
}

}  // namespace
}  // namespace vrn::maint::testing
