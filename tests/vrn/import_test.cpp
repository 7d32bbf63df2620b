// The CSV imports and exports: good files land in the record layouts and are found by the
// index search; every kind of bad file is refused with its line and column and writes nothing;
// the index stays sorted over thousands of items given in random order; an export, deleted
// records included, imports back to the same files.
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "shop_fixture.h"
#include "numtext/numtext.h"
#include "vrn/shop/import.h"
#include "vrninc/records.h"

namespace vrn::shop::testing {
namespace {

class ImportTest : public ShopTest {
 protected:
  void SetUp() override { ASSERT_EQ(Run({"init"}).code, 0); }
  CommandRun Import(const char* command, const std::string& csv) {
    Write("in.csv", csv);
    return Run({command, "in.csv"});
  }
};

const char* kItemHeader =
    "stock_no,description,qty_on_hand,cost,price1,price2,price3,price4,vendor,unit,dept,location,"
    "reorder_point,reorder_qty\r\n";

TEST_F(ImportTest, ItemsLandInTheRecordLayoutAndAreFoundThroughTheIndex) {
  CommandRun r = Import("import-items",
                        std::string("\xEF\xBB\xBF") + kItemHeader +  // a spreadsheet's BOM
                            "hm-16,\"HAMMER, CLAW 16 OZ\",12,9.8,17.99,17,16.5,12.25,TOOLMART,EA,a,AISLE 1,3,10\r\n"
                            "B-1,\"SAY \"\"HI\"\" MUG\",.5,,3,,,,,,1,,,\r\n"
                            "\r\n"  // an empty line is no row
                            "A-9,LAST,-2,1.999,1.994,0,0,0,V,BOX,Z,L,0,0\n");
  ASSERT_EQ(r.code, 0) << r.err;
  std::string dat = Read("VRN.DAT");
  ASSERT_EQ(dat.size(), 3u * 240);
  // Record 1 byte for byte: text left-justified and padded, numbers as cents-rounded NumText.
  std::string want = std::string("HM-16").append(15, ' ') + "HAMMER, CLAW 16 OZ" + std::string(12, ' ') +
                     " 12       " + " 9.8      " + " 17.99    " + " 17       " + " 16.5     " +
                     " 12.25    " + "TOOLMART  " + "EA " + "A" + "AISLE 1   " + " 0        " +
                     " 0        " + " 0        " + " 3        " + " 10       " + " 0        " +
                     std::string(46, ' ');
  EXPECT_EQ(dat.substr(0, 240), want);

  DataFiles files;
  OpenFiles inventory = files.OpenInventoryFiles();
  EXPECT_EQ(files.InventoryCount, 3);
  EXPECT_EQ(files.IndexCount, 3);
  InventoryRecord b = files.ReadInventory(2);
  EXPECT_EQ(Trimmed(b.Description), "SAY \"HI\" MUG");
  EXPECT_EQ(b.QtyOnHand.substr(0, 3), " .5");
  EXPECT_EQ(b.Cost.substr(0, 3), " 0 ");  // blank number: 0
  EXPECT_EQ(b.Dept, "1");
  InventoryRecord a9 = files.ReadInventory(3);
  EXPECT_EQ(Trimmed(a9.QtyOnHand), "-2");
  EXPECT_EQ(Trimmed(a9.Cost), " 2");      // RoundCents: 1.999 + .0051 -> 2.00
  EXPECT_EQ(Trimmed(a9.Price1), " 1.99");  // 1.994 + .0051 -> 1.99
  // The index in byte order of the padded stock numbers: "A-9", "B-1", "HM-16".
  EXPECT_EQ(files.ReadIndex(1).IndexKey, FieldText("A-9", 20));
  EXPECT_EQ(NumValue(files.ReadIndex(1).IndexRecNo), 3);
  EXPECT_EQ(files.ReadIndex(3).IndexKey, FieldText("HM-16", 20));
  for (const char* stock : {"HM-16", "B-1", "A-9"}) {
    StockSearch found;
    FindStockNo(files, stock, found);
    ASSERT_TRUE(found.StockFound) << stock;
    EXPECT_EQ(Trimmed(files.ReadInventory(found.StockRecNo).StockNo), stock);
  }
  files.CloseAll();
}

TEST_F(ImportTest, HeaderNamesMayComeInAnyOrderAndCase) {
  CommandRun r = Import("import-items", "Dept, Description ,STOCK NO,Price1\r\nC,ROPE,R-1,2.5\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  InventoryRecord rec = InventoryRecord::Decode(Read("VRN.DAT"));
  EXPECT_EQ(Trimmed(rec.StockNo), "R-1");
  EXPECT_EQ(Trimmed(rec.Description), "ROPE");
  EXPECT_EQ(Trimmed(rec.Price1), " 2.5");
  EXPECT_EQ(Trimmed(rec.QtyOnHand), " 0");  // a column not given: 0
}

// Empty cells at the end of the header and of the rows (columns a spreadsheet kept) are no
// columns: each was refused as unknown column "".
TEST_F(ImportTest, EmptyTrailingColumnsAreNoColumns) {
  CommandRun r = Import("import-items", "stock_no,description,dept,,\r\nT-1,TRAILING,A,,\r\nT-2,ROW,B\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Read("VRN.DAT").size(), 2u * 240);
  // A cell with text beyond the header's columns is still a fault.
  r = Import("import-items", "stock_no,description,dept,,\r\nT-3,TRAILING,A,,X\r\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 2: 5 fields, but the header names 3 columns"), std::string::npos) << r.err;
}

TEST_F(ImportTest, ClientsAreAppendedAsTheNextClientNumbers) {
  ASSERT_EQ(Import("import-clients", "name,address,city_st_zip,phone,purchases_ytd\r\n"
                                     "MARY SMITH,12 OAK ST,\"SPRINGFIELD, IL 62701\",(217)555-0101,10.5\r\n")
                .code,
            0);
  CommandRun r = Import("import-clients", "phone,name\r\n(217)555-0102,JOHN DOE\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("client numbers 2 to 2"), std::string::npos) << r.out;
  DataFiles files;
  OpenFiles clients = files.OpenClientFile();
  ASSERT_EQ(files.ClientCount, 2);
  ClientRecord mary = files.ReadClient(1), john = files.ReadClient(2);
  EXPECT_EQ(Trimmed(mary.ClientCityStZip), "SPRINGFIELD, IL 62701");
  EXPECT_EQ(Trimmed(mary.ClientPurchasesYTD), " 10.5");
  EXPECT_EQ(mary.ClientReserved, std::string(47, ' '));
  EXPECT_EQ(Trimmed(john.ClientName), "JOHN DOE");
  EXPECT_EQ(john.ClientPhone, "(217)555-0102");
  EXPECT_EQ(Trimmed(john.ClientPurchasesYTD), " 0");
  files.CloseAll();
}

// A bad file and what the message must name. Each is tried on a shop that holds item "OLD-1"
// and client 1 already; none may change a byte of the record files.
struct BadCsv {
  const char* command;
  std::string csv;
  std::string message;
};
const std::string kItems2 = "stock_no,description,dept,qty_on_hand,cost,unit\r\nOK-1,GOOD,A,1,1,EA\r\n";
const std::string kClients2 = "name,phone,purchases_ytd\r\nGOOD CLIENT,(217)555-0100,1\r\n";
const BadCsv kBadFiles[] = {
    {"import-items", kItems2 + "ABCDEFGHIJKLMNOPQRSTU,X,A,1,1,EA\r\n",
     "line 3, column stock_no: \"ABCDEFGHIJKLMNOPQRSTU\" is 21 characters long; the field holds 20"},
    {"import-items", kItems2 + "ok-1,AGAIN,A,1,1,EA\r\n",  // upper-cased, the same stock number
     "line 3, column stock_no: stock number \"OK-1\" is on line 2 too"},
    {"import-items", kItems2 + "OLD-1 ,AGAIN,A,1,1,EA\r\n",
     "line 3, column stock_no: stock number \"OLD-1\" is in the inventory already (record 1)"},
    {"import-items", kItems2 + ",NO NUMBER,A,1,1,EA\r\n", "line 3, column stock_no: the stock number is empty"},
    // Stock numbers the counter's prompt cannot take (it types blank to "Z" only): the item
    // would be in the files but could never be sold.
    {"import-items", kItems2 + "AB_1,X,A,1,1,EA\r\n",
     "line 3, column stock_no: \"AB_1\" holds \"_\", which cannot be typed at the counter"},
    {"import-items", kItems2 + "ab{2,X,A,1,1,EA\r\n", "line 3, column stock_no: \"ab{2\" holds \"{\""},
    {"import-items", kItems2 + "CAF\xC3\x89,X,A,1,1,EA\r\n",
     "line 3, column stock_no: \"CAF\xC3\x89\" holds \"\xC3\x89\", which cannot be typed"},
    {"import-items", kItems2 + "X-1,X,#,1,1,EA\r\n", "line 3, column dept: \"#\" is not a department"},
    {"import-items", kItems2 + "X-1,X,AB,1,1,EA\r\n", "line 3, column dept: \"AB\" is not a department"},
    {"import-items", kItems2 + "X-1,X,,1,1,EA\r\n", "line 3, column dept: \"\" is not a department"},
    {"import-items", kItems2 + "X-1,X,A,12a,1,EA\r\n", "line 3, column qty_on_hand: \"12a\" is not a number"},
    {"import-items", kItems2 + "X-1,X,A,1,\"1,50\",EA\r\n", "line 3, column cost: \"1,50\" is not a number"},
    {"import-items", kItems2 + "X-1,X,A,1,$3,EA\r\n", "line 3, column cost: \"$3\" is not a number"},
    {"import-items", kItems2 + "X-1,X,A,1,1e5,EA\r\n", "line 3, column cost: \"1e5\" is not a number"},
    {"import-items", kItems2 + "X-1,X,A,123456789.5,1,EA\r\n",
     "line 3, column qty_on_hand: \"123456789.5\" is too large for its 10-character field"},
    // 308 digits and more were rounded to 0 and imported as 0.
    {"import-items", kItems2 + "X-1,X,A,1" + std::string(307, '0') + ",1,EA\r\n",
     "line 3, column qty_on_hand: \"1000000000"},
    {"import-clients", kClients2 + "X,1,9" + std::string(320, '9') + "\r\n", "line 3, column purchases_ytd: \"999"},
    // A cost or a price is never below zero (a quantity on hand may be).
    {"import-items", kItems2 + "X-1,X,A,-1,-1,EA\r\n", "line 3, column cost: \"-1\" is below zero"},
    {"import-items", std::string(kItemHeader) + "X-1,X,1,1,1,1,1,-0.5,V,EA,A,L,1,1\r\n",
     "line 2, column price4: \"-0.5\" is below zero"},
    // A file saved another way than as CSV text of commas: said so, with what to do.
    {"import-items", "stock_no;description;dept\r\nX-1;\"5\"\" NAIL\";A\r\n",
     "line 1: the fields are separated by semicolons; the file must be separated by commas"},
    {"import-clients", std::string("\xFF\xFEn\0a\0m\0e\0\r\0\n\0X\0\r\0\n\0", 20),
     "the file is UTF-16 text (two bytes a letter, a spreadsheet's \"Unicode text\"); save it as \"CSV UTF-8\""},
    {"import-clients", std::string("n\0a\0m\0e\0\r\0\n\0X\0\r\0\n\0", 18), "the file is UTF-16 text"},
    {"import-items", kItems2 + "X-1," + std::string(31, 'D') + ",A,1,1,EA\r\n",
     "line 3, column description: \"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD\" is 31 characters long; the field holds 30"},
    {"import-items", kItems2 + "X-1,X,A,1,1,BOXES\r\n", "line 3, column unit: \"BOXES\" is 5 characters long; the field holds 3"},
    {"import-items", kItems2 + "X-1,X,A,1,1\r\n", "line 3: 5 fields, but the header names 6 columns"},
    {"import-items", kItems2 + "X-1,\"OPEN,A,1,1,EA\r\n", "line 3: a quoted field holds a line break"},
    {"import-items", kItems2 + "X-1,\"OPEN", "line 3: a quoted field is not closed"},
    {"import-items", kItems2 + "X-1,\"A\"B,A,1,1,EA\r\n", "line 3: text follows a closing quote"},
    {"import-items", kItems2 + "X-1,5\" NAIL,A,1,1,EA\r\n", "line 3: a quote inside a field"},
    {"import-items", kItems2 + "X-1,EURO \xE2\x82\xAC,A,1,1,EA\r\n", "line 3, column description: the text holds a character (U+20AC)"},
    {"import-items", kItems2 + "X-1,LATIN1 \xE9,A,1,1,EA\r\n", "line 3, column description: the text is not UTF-8 text"},
    {"import-items", kItems2 + "X-1,TAB\tHERE,A,1,1,EA\r\n", "line 3, column description: the text holds a control character"},
    {"import-items", "stock_no,description,dept,colour\r\n", "line 1 (header): unknown column \"colour\""},
    {"import-items", "stock_no,description\r\n", "line 1 (header): the required column dept is missing"},
    {"import-items", "stock_no,dept,description,DEPT\r\n", "line 1 (header): column dept is named twice"},
    {"import-items", "", "the file is empty"},
    // The fault is found far down the file: the good rows before it are not written either.
    {"import-items", kItems2 + "OK-2,GOOD,B,1,1,EA\r\nOK-3,GOOD,C,1,1,EA\r\nOK-4,GOOD,D,x,1,EA\r\n",
     "line 5, column qty_on_hand: \"x\" is not a number"},
    {"import-clients", kClients2 + ",(217)555-0100,1\r\n", "line 3, column name: the client name is empty"},
    // Only some fields empty is no deleted record: checked as any row (",,0" is what the export
    // wrote for a deleted client, and a sale to a deleted number leaves purchases on it).
    {"import-clients", kClients2 + ",,0\r\n", "line 3, column name: the client name is empty"},
    {"import-items", kItems2 + ",,,,,EA\r\n", "line 3, column stock_no: the stock number is empty"},
    {"import-items", kItems2 + ",,A,,,\r\n", "line 3, column stock_no: the stock number is empty"},
    // A row of empty fields of the wrong width is a fault as any other row of it.
    {"import-items", kItems2 + ",,,\r\n", "line 3: 4 fields, but the header names 6 columns"},
    {"import-clients", kClients2 + std::string(31, 'N') + ",1,1\r\n", "line 3, column name: \"" + std::string(31, 'N') + "\" is 31 characters long"},
    {"import-clients", kClients2 + "X,(217)555-01000,1\r\n", "line 3, column phone: \"(217)555-01000\" is 14 characters long; the field holds 13"},
    {"import-clients", kClients2 + "X,1,lots\r\n", "line 3, column purchases_ytd: \"lots\" is not a number"},
    {"import-clients", "name,email\r\nX,x@y\r\n", "line 1 (header): unknown column \"email\""},
};

// Small letters in any text column are stored as capitals: the ticket program finds items by
// a description and clients by a name typed in capitals (exact characters), so a "washer" or a
// "smith, john" imported as written would never be found at the counter.
TEST_F(ImportTest, TextIsStoredInCapitalsSoTheCounterSearchesFindIt) {
  ASSERT_EQ(Import("import-items", std::string(kItemHeader) +
                                       "h-1,\"washer, 1/4 in\",1,1,1,1,1,1,acme,ea,b,aisle 3,1,1\r\n")
                .code,
            0);
  ASSERT_EQ(Import("import-clients", "name,address,city_st_zip,phone\r\n"
                                     "\"smith, john\",1 Elm St,\"Springfield, IL\",(217)555-0101\r\n"
                                     // Letters with a capital in code page 437 get it (they stayed
                                     // small: "CAFé MüLLER"); "ú" has none and stays.
                                     "caf\xC3\xA9 m\xC3\xBCller,se\xC3\xB1or \xC3\xBA \xCF\x83,\xC3\xA7\xC3\xA5\xC3\xA6\xC3\xA4\xC3\xB6,\r\n")
                .code,
            0);
  InventoryRecord item = InventoryRecord::Decode(Read("VRN.DAT"));
  ClientRecord client = ClientRecord::Decode(Read("VRN.CLI"));
  ClientRecord accented = ClientRecord::Decode(Read("VRN.CLI").substr(160));
  struct Case {
    std::string stored, want;
  } cases[] = {
      {item.StockNo, "H-1"},           {item.Description, "WASHER, 1/4 IN"},
      {item.Vendor, "ACME"},           {item.Unit, "EA"},
      {item.Dept, "B"},                {item.Location, "AISLE 3"},
      {client.ClientName, "SMITH, JOHN"}, {client.ClientAddress, "1 ELM ST"},
      {client.ClientCityStZip, "SPRINGFIELD, IL"},
      {accented.ClientName, "CAF\x90 M\x9ALLER"},         // code page 437 bytes of "CAFÉ MÜLLER"
      {accented.ClientAddress, "SE\xA5OR \xA3 \xE4"},      // "SEÑOR ú Σ"
      {accented.ClientCityStZip, "\x80\x8F\x92\x8E\x99"},  // "ÇÅÆÄÖ"
  };
  for (const auto& c : cases) EXPECT_EQ(Trimmed(c.stored), c.want);
}

TEST_F(ImportTest, BadFilesWriteNothingAndNameTheLine) {
  ASSERT_EQ(Import("import-items", "stock_no,description,dept\r\nOLD-1,OLD,A\r\n").code, 0);
  ASSERT_EQ(Import("import-clients", "name\r\nOLD CLIENT\r\n").code, 0);
  const std::string dat = Read("VRN.DAT"), ism = Read("VRN.ISM"), cli = Read("VRN.CLI");
  for (const auto& c : kBadFiles) {
    CommandRun r = Import(c.command, c.csv);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "want: " << c.message << "\ngot: " << r.err;
    EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    EXPECT_EQ(Read("VRN.DAT"), dat) << c.message;
    EXPECT_EQ(Read("VRN.ISM"), ism) << c.message;
    EXPECT_EQ(Read("VRN.CLI"), cli) << c.message;
    EXPECT_TRUE(LeftoverTemps().empty()) << c.message;
  }
}

// Stock numbers already twice in "VRN.DAT" (written by another program): the index would hold
// the key twice. The import refuses, naming both records, and changes nothing (it succeeded).
TEST_F(ImportTest, DuplicateStockNumbersInTheInventoryRefuseTheImport) {
  ASSERT_EQ(Import("import-items", "stock_no,description,dept\r\nDUP,FIRST,A\r\nOTHER,X,A\r\n").code, 0);
  std::string dat = Read("VRN.DAT");
  Write("VRN.DAT", dat + dat.substr(0, 240));  // record 3 is "DUP" again
  dat = Read("VRN.DAT");
  const std::string ism = Read("VRN.ISM");
  CommandRun r = Import("import-items", "stock_no,description,dept\r\nNEW,X,A\r\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("stock number \"DUP\" is in VRN.DAT twice already (records 1 and 3)"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
  EXPECT_EQ(Read("VRN.DAT"), dat);
  EXPECT_EQ(Read("VRN.ISM"), ism);
}

// A client name that begins with a number is taken at the counter as that client number: the
// import goes on and warns with the client's own number, the way to reach it (it said nothing).
TEST_F(ImportTest, ClientNameBeginningWithANumberIsImportedWithAWarning) {
  ASSERT_EQ(Import("import-clients", "name\r\nFIRST CLIENT\r\n").code, 0);
  CommandRun r = Import("import-clients", "name\r\nPLAIN NAME\r\n123 CORP\r\n0 DEGREES\r\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "VRN import-clients: in.csv: line 3: warning: the client name \"123 CORP\" begins with a number, which the ticket "
            "program takes as a client number; type 3 at the client question to reach this client\n");
  EXPECT_EQ(Trimmed(ClientRecord::Decode(Read("VRN.CLI").substr(320)).ClientName), "123 CORP");
}

TEST_F(ImportTest, EveryFaultOfAFileIsListed) {
  CommandRun r = Import("import-items", kItems2 + "X-1,X,#,1,1,EA\r\nX-2,X,A,q,1,EA\r\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("line 3, column dept"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 4, column qty_on_hand"), std::string::npos) << r.err;
}

TEST_F(ImportTest, AMissingFileIsToldAndNothingWritten) {
  CommandRun r = Run({"import-items", "no-such.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("VRN import-items: no-such.csv cannot be read: the file no-such.csv is not there: check its name and folder; "
                       "nothing was imported"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Read("VRN.DAT"), "");
}

// A failure names the file the user gave, not its work file, and no error number (it said
// "x.csv.NEW (error 76, PATH NOT FOUND)").
TEST_F(ImportTest, AnExportIntoAFolderThatIsNotThereSaysSo) {
  CommandRun r = Run({"export-items", "no-such-folder/x.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("VRN export-items: the folder of no-such-folder/x.csv does not exist: name a folder that "
                       "exists, or make it first"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(".NEW"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("error "), std::string::npos) << r.err;
}

// An export never writes over a file of the shop (it replaced VRN.DAT with CSV text when named as
// the target, under its own name or another spelling of it).
TEST_F(ImportTest, ExportOverAShopFileIsRefused) {
  ASSERT_EQ(Import("import-items", "Dept,Description,STOCK NO,Price1\r\nC,ROPE,R-1,2.5\r\n").code, 0);
  const std::string dat = Read("VRN.DAT"), cli = Read("VRN.CLI");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"export-items", "VRN.DAT"}, {"export-items", "./VRN.CLI"},
        {"export-clients", "VRN.CMP"}}) {
    SCOPED_TRACE(args[1]);
    CommandRun r = Run(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is one of the shop's own files"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Read("VRN.DAT"), dat);
  EXPECT_EQ(Read("VRN.CLI"), cli);
}

// The index over thousands of stock numbers given in random order, in two imports: sorted in
// byte order (the blank and the signs below the digits included), one entry per item, each
// pointing at its own record, and every item found by the programs' search.
TEST_F(ImportTest, IndexIsSortedAndPointsAtEachItem) {
  std::mt19937 rng(7);
  const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/. ";
  std::set<std::string> used;
  std::vector<std::string> stock;  // as typed in the CSV (UTF-8)
  std::vector<std::string> stored; // as stored (code page 437)
  while (stock.size() < 4000) {
    size_t len = 1 + rng() % 20;
    std::string s, cp;
    for (size_t i = 0; i < len; ++i) s += chars[rng() % chars.size()];
    s.front() = 'A' + char(rng() % 26);  // blanks at either end would be trimmed
    s.back() = '0' + char(rng() % 10);
    if (rng() % 10 == 0) s = "#" + s.substr(0, 19);  // "#" (code 35): after the blank, before digits
    cp = s;
    std::string key = FieldText(cp, 20);
    if (!used.insert(key).second) continue;
    stock.push_back(s);
    stored.push_back(cp);
  }
  auto csv_of = [&](size_t from, size_t to) {
    std::string csv = "stock_no,description,dept\r\n";
    for (size_t i = from; i < to; ++i) csv += "\"" + stock[i] + "\",ITEM " + std::to_string(i) + ",A\r\n";
    return csv;
  };
  ASSERT_EQ(Import("import-items", csv_of(0, 2500)).code, 0);
  CommandRun r = Import("import-items", csv_of(2500, 4000));
  ASSERT_EQ(r.code, 0) << r.err;

  DataFiles files;
  OpenFiles inventory = files.OpenInventoryFiles();
  ASSERT_EQ(files.InventoryCount, 4000);
  ASSERT_EQ(files.IndexCount, 4000);
  std::set<int64_t> records;
  std::string previous;
  for (int64_t n = 1; n <= files.IndexCount; ++n) {
    InventoryIndexEntry e = files.ReadIndex(n);
    if (n > 1) {  // strictly ascending as unsigned bytes
      ASSERT_LT(std::memcmp(previous.data(), e.IndexKey.data(), 20), 0) << "entry " << n;
    }
    previous = e.IndexKey;
    int64_t rec = int64_t(NumValue(e.IndexRecNo));
    ASSERT_TRUE(rec >= 1 && rec <= 4000) << "entry " << n;
    EXPECT_TRUE(records.insert(rec).second) << "record " << rec << " indexed twice";
    EXPECT_EQ(files.ReadInventory(rec).StockNo, e.IndexKey) << "entry " << n;
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    StockSearch found;
    FindStockNo(files, stored[i], found);
    ASSERT_TRUE(found.StockFound) << i;
    // Records are in the order of the files: item i is record i + 1.
    EXPECT_EQ(found.StockRecNo, int64_t(i + 1));
  }
  files.CloseAll();
}

// A shop to export: quotes, accents, leading blanks, and records that deletions may blank.
// Leading blanks in quotes are the text's own (the export writes them so; they were dropped,
// and the item was no longer found under " 5"). Texts beginning with a formula's sign are
// written guarded by an apostrophe and taken back without it; "''=QUOTED" is the guarded form of
// the text "'=QUOTED", and -5 a number, never guarded.
const std::string kRoundTripItems =
    std::string(kItemHeader) +
    "HM-16,\"HAMMER, CLAW\",12,9.8,17.99,17,16.5,12.25,TOOLMART,EA,A,AISLE 1,3,10\r\n"
    "B-1,CAF\xC3\x89 MUG,.5,,3,,,,,,1,,,\r\n"
    "\" 5\",\"  INDENTED\",1,,2,,,,,,A,,,\r\n"
    "@AT-1,''=QUOTED,-5,,1,,,,+VENDOR,,D,-AISLE,,\r\n"
    "GONE-1,=SUM(A1:A9),4,1,2,,,,,,B,,,\r\n"
    "GONE-2,SECOND TO GO,5,1,2,,,,,,C,,,\r\n";
const std::string kRoundTripClients =
    "name,address,city_st_zip,phone,purchases_ytd\r\n"
    "\"SMITH, MARY\",12 OAK ST,\"SPRINGFIELD, IL\",(217)555-0101,-.25\r\n"
    "\"  LEADING CO\",\" 9 ELM\",,,1\r\n"
    "GONE CLIENT,+1 MAIN ST,,@HOME,\r\n";

struct RoundTrip {
  const char* name;
  std::vector<std::vector<std::string>> deletions;  // maintenance commands run before the export
};
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

const RoundTrip kRoundTrips[] = {
    {"nothing_deleted", {}},
    // A deleted client was exported as ",,,,0" and refused as a client without a name; a deleted
    // item was left out, so the records after it moved up and VRN.ISM pointed elsewhere.
    {"client_and_item_deleted", {{"client-delete", "1"}, {"item-delete", "B-1"}}},
    // Deleted records at the end: the rows of empty fields last in the file still count.
    {"last_records_deleted", {{"client-delete", "3"}, {"item-delete", "GONE-2"}}},
    // Two rows of empty fields in one file are not the same stock number twice.
    {"two_items_side_by_side", {{"item-delete", "GONE-1"}, {"item-delete", "GONE-2"}, {"client-delete", "2"}}},
    {"everything_deleted",
     {{"item-delete", "HM-16"}, {"item-delete", "B-1"}, {"item-delete", "GONE-1"}, {"item-delete", "GONE-2"},
      {"client-delete", "1"}, {"client-delete", "2"}, {"client-delete", "3"}}},
};

class ExportRoundTrip : public ImportTest, public ::testing::WithParamInterface<RoundTrip> {};

// Export then import into a new shop gives back every byte of VRN.DAT, VRN.ISM and VRN.CLI,
// deleted (blanked) records included at their places.
TEST_P(ExportRoundTrip, ImportsBackToTheSameFiles) {
  ASSERT_EQ(Import("import-items", kRoundTripItems).code, 0);
  ASSERT_EQ(Import("import-clients", kRoundTripClients).code, 0);
  EXPECT_EQ(Read("VRN.DAT").substr(480, 50), FieldText(" 5", 20) + FieldText("  INDENTED", 30));
  EXPECT_EQ(Read("VRN.CLI").substr(160, 60), FieldText("  LEADING CO", 30) + FieldText(" 9 ELM", 30));
  EXPECT_EQ(Read("VRN.DAT").substr(720, 50), FieldText("@AT-1", 20) + FieldText("'=QUOTED", 30));
  EXPECT_EQ(Read("VRN.DAT").substr(960 + 20, 30), FieldText("=SUM(A1:A9)", 30));
  for (const auto& d : GetParam().deletions) ASSERT_EQ(Run(d).code, 0) << d[0] << " " << d[1];
  ASSERT_EQ(Run({"export-items", "items.csv"}).code, 0);
  CommandRun clients = Run({"export-clients"});
  ASSERT_EQ(clients.code, 0) << clients.err;
  Write("clients.csv", clients.out);
  const std::string dat = Read("VRN.DAT"), ism = Read("VRN.ISM"), cli = Read("VRN.CLI");
  ASSERT_EQ(dat.size(), 6u * 240);  // a deletion blanks, it never shortens the file
  ASSERT_EQ(cli.size(), 3u * 160);

  std::filesystem::create_directory("new");
  std::filesystem::current_path("new");
  ASSERT_EQ(Run({"init"}).code, 0);
  CommandRun items_in = Run({"import-items", "../items.csv"});
  ASSERT_EQ(items_in.code, 0) << items_in.err;
  CommandRun clients_in = Run({"import-clients", "../clients.csv"});
  ASSERT_EQ(clients_in.code, 0) << clients_in.err;
  EXPECT_EQ(Read("VRN.DAT"), dat);
  EXPECT_EQ(Read("VRN.ISM"), ism);
  EXPECT_EQ(Read("VRN.CLI"), cli);
  EXPECT_EQ(clients_in.err, "");
  std::filesystem::current_path("..");
}

INSTANTIATE_TEST_SUITE_P(Deletions, ExportRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

// What the exports write: texts a spreadsheet shows as typed, numbers it reads, and a deleted
// record as a row of empty fields (a deleted client was ",,,,0", which its import refused).
TEST_F(ImportTest, ExportsWriteWhatASpreadsheetReads) {
  ASSERT_EQ(Import("import-items", kRoundTripItems).code, 0);
  ASSERT_EQ(Import("import-clients", kRoundTripClients).code, 0);
  ASSERT_EQ(Run({"item-delete", "GONE-1"}).code, 0);
  ASSERT_EQ(Run({"client-delete", "1"}).code, 0);
  CommandRun items = Run({"export-items"});
  ASSERT_EQ(items.code, 0) << items.err;
  EXPECT_NE(items.out.find("\"HAMMER, CLAW\""), std::string::npos) << items.out;
  EXPECT_NE(items.out.find("CAF\xC3\x89 MUG"), std::string::npos);  // back in UTF-8
  EXPECT_NE(items.out.find(",0.5,"), std::string::npos);            // a number a spreadsheet reads
  EXPECT_NE(items.out.find("\r\n,,,,,,,,,,,,,,,,,\r\nGONE-2,"), std::string::npos) << items.out;
  // Texts a spreadsheet would run as formulas are guarded; the numbers are not (-5 is a quantity).
  EXPECT_NE(items.out.find("\r\n'@AT-1,''=QUOTED,-5,0,1,0,0,0,'+VENDOR,,D,'-AISLE,"), std::string::npos)
      << items.out;
  ASSERT_EQ(Run({"export-clients", "clients.csv"}).code, 0);
  std::string clients = Read("clients.csv");
  EXPECT_EQ(clients.substr(0, clients.find("  LEADING")),
            "name,address,city_st_zip,phone,purchases_ytd\r\n,,,,\r\n\"");
  EXPECT_NE(clients.find("\r\nGONE CLIENT,'+1 MAIN ST,,'@HOME,0\r\n"), std::string::npos) << clients;
}

// A row of empty fields in a shop that has records already: a blank record after them, in the
// count of the message, and no index entry; the next import goes on after it.
TEST_F(ImportTest, ARowOfEmptyFieldsIsABlankRecordAtItsPlace) {
  CommandRun r = Import("import-items", "stock_no,description,dept\r\nA-1,ONE,A\r\n,,\r\n\" \",  ,\r\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Imported 1 items and 2 blank records (deleted items"), std::string::npos) << r.out;
  ASSERT_EQ(Import("import-items", "stock_no,description,dept\r\nB-1,TWO,B\r\n").code, 0);
  std::string dat = Read("VRN.DAT");
  ASSERT_EQ(dat.size(), 4u * 240);
  EXPECT_EQ(dat.substr(240, 480), std::string(480, ' '));
  const std::string ism = InventoryIndexEntry{FieldText("A-1", 20), NumText(1)}.Encode() +
                          InventoryIndexEntry{FieldText("B-1", 20), NumText(4)}.Encode();
  EXPECT_EQ(Read("VRN.ISM"), ism);
  CommandRun c = Import("import-clients", "name,purchases_ytd\r\n,\r\nJOHN DOE,1\r\n");
  ASSERT_EQ(c.code, 0) << c.err;
  EXPECT_NE(c.out.find("as client numbers 1 to 2"), std::string::npos) << c.out;
  EXPECT_EQ(Read("VRN.CLI").substr(0, 160), std::string(160, ' '));
}

}  // namespace
}  // namespace vrn::shop::testing
