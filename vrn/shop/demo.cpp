// The demonstration shop's settings, items and clients, made from small tables by a fixed
// sequence of pseudo-random numbers.
#include "vrn/shop/demo.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "numtext/numtext.h"

namespace vrn::shop {

namespace {

// DemoItems makes one item of each variant, so the name must leave room for a blank and its
// longest variant: LATEX PAINT WHITE SEMIGLOSS takes 27 of the 30 characters.
struct Product {
  const char* name;      // description before the variant, so that both fit 30 characters
  const char* unit;      // unit of measure, up to 3 characters
  double cost;           // unit cost of the first variant
  const char* variants;  // variants separated by "|"
};

// The code fills the Dept field and begins the stock numbers, so no two departments may share one.
// A product's place in products, counted from 1, gives the next two digits; a product put in the
// middle renumbers those after it.
struct Department {
  char code;
  const char* vendor;    // vendor code, up to 10 characters
  int aisle;             // location "AISLE n"
  std::vector<Product> products;
};

// The table is built on the first call and shared by later ones. Its order matters: a variant
// added in the middle shifts the pseudo-random draws and the shelf of the items after it, so an
// addition at the very end disturbs the least.
const std::vector<Department>& Departments() {
  static const std::vector<Department> kDepartments = {
      {'A', "TOOLMART", 1,
       {{"CLAW HAMMER", "EA", 9.80, "13 OZ|16 OZ|20 OZ|24 OZ"},
        {"SCREWDRIVER", "EA", 2.10, "#1 PHILLIPS|#2 PHILLIPS|1/8 SLOT|1/4 SLOT|STUBBY"},
        {"WRENCH ADJ", "EA", 6.40, "6 IN|8 IN|10 IN|12 IN"},
        {"TAPE MEASURE", "EA", 4.25, "12 FT|16 FT|25 FT|30 FT"},
        {"PLIERS", "EA", 5.30, "SLIP JOINT|NEEDLE NOSE|LINEMAN|LOCKING"},
        {"HAND SAW", "EA", 11.20, "15 IN|20 IN|COPING|HACKSAW"},
        {"UTILITY KNIFE", "EA", 3.15, "FIXED|RETRACT|FOLDING|BLADES 10PK"},
        {"LEVEL", "EA", 7.90, "9 IN TORPEDO|24 IN|48 IN|LINE"},
        {"DRILL BIT", "EA", 1.20, "1/16|1/8|3/16|1/4|5/16|3/8"}}},
      {'B', "COLORCO", 2,
       {{"LATEX PAINT WHITE", "GAL", 14.50, "FLAT|EGGSHELL|SATIN|SEMIGLOSS"},
        {"LATEX PAINT BEIGE", "GAL", 14.50, "FLAT|EGGSHELL|SATIN|SEMIGLOSS"},
        {"PRIMER", "GAL", 11.75, "INTERIOR|EXTERIOR|STAIN BLOCK"},
        {"PAINT BRUSH", "EA", 2.60, "1 IN|2 IN|3 IN|4 IN|ANGLED 2 IN"},
        {"ROLLER COVER", "EA", 2.05, "3/8 NAP|1/2 NAP|3/4 NAP"},
        {"ROLLER FRAME", "EA", 3.40, "9 IN|4 IN MINI"},
        {"PAINT TRAY", "EA", 1.85, "METAL|PLASTIC|LINER 3PK"},
        {"MASKING TAPE", "RL", 1.95, "3/4 IN|1 IN|1 1/2 IN|2 IN"},
        {"DROP CLOTH", "EA", 3.90, "PLASTIC 9X12|CANVAS 4X12|CANVAS 9X12"}}},
      {'C', "GREENLEAF", 3,
       {{"GARDEN HOSE", "EA", 12.40, "25 FT|50 FT|75 FT|100 FT"},
        {"HOSE NOZZLE", "EA", 3.10, "PISTOL|8 PATTERN|FAN"},
        {"POTTING SOIL", "BAG", 3.80, "8 QT|16 QT|1 CU FT|2 CU FT"},
        {"FLOWER POT", "EA", 1.60, "4 IN|6 IN|8 IN|10 IN|12 IN"},
        {"SEED PACKET", "EA", 0.65, "TOMATO|PEPPER|CARROT|LETTUCE|BEAN|SQUASH"},
        {"GARDEN GLOVES", "PR", 2.90, "SMALL|MEDIUM|LARGE|X-LARGE"},
        {"RAKE", "EA", 9.40, "LEAF|BOW|SHRUB"},
        {"SHOVEL", "EA", 13.20, "ROUND POINT|SQUARE|TRENCH"},
        {"FERTILIZER", "BAG", 6.70, "ALL PURPOSE|LAWN|ROSE|TOMATO"}}},
      {'D', "VOLTLINE", 4,
       {{"LIGHT BULB LED", "EA", 1.70, "40W EQ|60W EQ|75W EQ|100W EQ"},
        {"EXTENSION CORD", "EA", 4.80, "6 FT|15 FT|25 FT|50 FT"},
        {"OUTLET", "EA", 0.95, "DUPLEX WHITE|DUPLEX IVORY|GFCI|USB"},
        {"SWITCH", "EA", 0.85, "TOGGLE|DECORA|3-WAY|DIMMER"},
        {"WIRE NUTS", "BAG", 2.30, "SMALL|MEDIUM|LARGE|ASSORTED"},
        {"ELECTRICAL TAPE", "RL", 0.70, "BLACK|RED|WHITE|GREEN"},
        {"FUSE", "EA", 0.55, "15 AMP|20 AMP|30 AMP"},
        {"BATTERY", "PK", 3.20, "AA 4PK|AAA 4PK|C 2PK|D 2PK|9V"},
        {"FLASHLIGHT", "EA", 5.90, "MINI|STANDARD|LANTERN"}}},
      {'E', "AQUAFLO", 5,
       {{"PVC PIPE", "EA", 2.40, "1/2 IN 10FT|3/4 IN 10FT|1 IN 10FT"},
        {"PVC ELBOW", "EA", 0.35, "1/2 IN|3/4 IN|1 IN"},
        {"PVC TEE", "EA", 0.45, "1/2 IN|3/4 IN|1 IN"},
        {"PLUMBERS TAPE", "RL", 0.80, "1/2 IN|3/4 IN"},
        {"SINK TRAP", "EA", 4.60, "1 1/4 IN|1 1/2 IN"},
        {"FAUCET WASHER", "PK", 1.10, "ASSORTED|FLAT|BEVELED"},
        {"PLUNGER", "EA", 4.20, "SINK|TOILET|FLANGE"},
        {"SUPPLY LINE", "EA", 3.30, "12 IN|16 IN|20 IN|TOILET"},
        {"SHUTOFF VALVE", "EA", 5.70, "STRAIGHT|ANGLE|QUARTER TURN"}}},
      {'F', "HOMEGOODS", 6,
       {{"DISH TOWEL", "EA", 1.40, "WHITE|BLUE|RED|STRIPED"},
        {"MIXING BOWL", "EA", 3.60, "1 QT|2 QT|3 QT|5 QT"},
        {"STORAGE BOX", "EA", 4.10, "SHOE|6 QT|16 QT|32 QT|56 QT"},
        {"TRASH BAGS", "BOX", 4.50, "4 GAL|13 GAL|30 GAL|39 GAL"},
        {"SPONGE", "PK", 1.90, "3PK|6PK|SCRUB 3PK"},
        {"BROOM", "EA", 6.30, "ANGLE|PUSH 18 IN|PUSH 24 IN|WHISK"},
        {"MOP", "EA", 7.20, "STRING|SPONGE|MICROFIBER"},
        {"CANDLE", "EA", 2.20, "TAPER|PILLAR 3X3|PILLAR 3X6|JAR"}}},
      {'G', "GIFTHOUSE", 7,
       {{"GREETING CARD", "EA", 1.10, "BIRTHDAY|THANK YOU|SYMPATHY|WEDDING|BLANK"},
        {"GIFT WRAP", "RL", 2.30, "BIRTHDAY|FLORAL|SOLID RED|SOLID BLUE"},
        {"GIFT BAG", "EA", 1.25, "SMALL|MEDIUM|LARGE|BOTTLE"},
        {"PICTURE FRAME", "EA", 4.40, "4X6|5X7|8X10|11X14"},
        {"COFFEE MUG", "EA", 3.20, "PLAIN|STRIPED|WORLD'S BEST|FLORAL"},
        {"PUZZLE", "EA", 6.80, "300 PCS|500 PCS|1000 PCS"},
        {"CANDY TIN", "EA", 2.70, "MINTS|TOFFEE|JELLY BEANS"}}},
      {'1', "SEASONS", 8,
       {{"STRING LIGHTS", "BOX", 6.90, "WHITE 50|WHITE 100|COLOR 50|COLOR 100"},
        {"SNOW SHOVEL", "EA", 14.30, "18 IN|24 IN|PUSHER"},
        {"ICE MELT", "BAG", 5.20, "10 LB|25 LB|50 LB"},
        {"BEACH CHAIR", "EA", 12.60, "LOW|STANDARD|RECLINING"},
        {"COOLER", "EA", 15.40, "12 QT|28 QT|48 QT"},
        {"PUMPKIN CARVING KIT", "EA", 3.90, "BASIC|DELUXE"}}},
  };
  return kDepartments;
}

// A fixed sequence of numbers (a linear congruential generator), the same on every machine.
class Sequence {
 public:
  // The unsigned arithmetic wraps modulo 2^32, which the language defines. The low 8 bits are
  // dropped because they repeat after short cycles in such a generator (the lowest one just
  // alternates); a result is thus below 2^24.
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int Below(int n) { return int(Next() % uint32_t(n)); }

 private:
  // DemoItems and DemoClients each make their own Sequence and so start from this same state;
  // neither depends on whether the other ran first.
  uint32_t state_ = 20240315u;
};

// The list starts with one empty string and each bar opens another, so a text without bars gives
// one variant, and two bars side by side would give an empty one.
std::vector<std::string> Split(const char* text) {
  std::vector<std::string> out(1);
  for (const char* p = text; *p; ++p) {
    if (*p == '|') {
      out.emplace_back();
    } else {
      out.back() += *p;
    }
  }
  return out;
}

// Shelf prices end in .49 or .99.
double ShelfPrice(double cost) {
  // The markup is 85 percent, then the cents are replaced: a cost of 9.80 gives 18.13 and sells at
  // 18.49, a cost of 2.10 gives 3.885 and sells at 3.99. The cast cuts off the fraction, which is
  // rounding down as costs are not negative.
  double p = cost * 1.85;
  double whole = double(int64_t(p));
  return p - whole < 0.5 ? whole + 0.49 : whole + 0.99;
}

}  // namespace

// The values are texts, as SettingsOptions holds them. The shop's own sales tax equals the IL
// entry of the state table, the state of its address; a change to one needs the other.
SettingsOptions DemoSettings() {
  SettingsOptions o;
  o.name = "DEMO HARDWARE & GIFTS";
  o.address = "100 MAIN STREET";
  o.city = "SPRINGFIELD, IL 62701";
  o.phone = "(217)555-0100";
  o.sales_tax = "6.25";
  o.states = {{"IL", "6.25"}, {"IN", "7"}, {"WI", "5"}, {"MO", "4.225"}, {"IA", "6"}};
  o.drawer = "N";
  o.drawer_port = "1";
  o.drawer_code = "7";
  o.quick_entry = "N";
  o.history = "Y";
  o.ticket_format = "1";
  o.gst = "0";
  o.gst_reg = "";
  o.color = "Y";
  return o;
}

// The adjacent literals join into one constant text that lives as long as the program, so the
// caller must not free it.
const char* DemoFooter() {
  return "\r\n"
         "        THANK YOU FOR SHOPPING AT DEMO HARDWARE & GIFTS\r\n"
         "      RETURNS WITHIN 30 DAYS WITH YOUR RECEIPT, PLEASE\r\n"
         "            OPEN MONDAY TO SATURDAY, 8 AM TO 6 PM\r\n";
}

std::vector<InventoryRecord> DemoItems() {
  Sequence seq;
  std::vector<InventoryRecord> items;
  int shelf = 0;
  for (const Department& d : Departments()) {
    int product_no = 0;
    for (const Product& p : d.products) {
      ++product_no;
      std::vector<std::string> variants = Split(p.variants);
      for (size_t v = 0; v < variants.size(); ++v) {
        ++shelf;
        InventoryRecord r = InventoryRecord::Decode("");
        // "A0103": department, product, variant.
        char stock[32];
        // Two digits each keep the number at five characters, unique and in table order within a
        // department, as long as no count passes 99. The second size of the fourth product of B is
        // "B0402".
        std::snprintf(stock, sizeof stock, "%c%02d%02d", d.code, product_no, int(v + 1));
        r.StockNo = FieldText(stock, 20);
        std::string description = std::string(p.name) + " " + variants[v];
        // A text that does not fit is a mistake in the tables, not in any input, so it stops the
        // whole build instead of giving an item with a damaged description.
        if (description.size() > 30) throw std::logic_error("demo item too long: " + description);
        r.Description = FieldText(description, 30);
        // Each further variant adds 18 percent of the first one's cost: the 20 OZ hammer (v = 2)
        // costs 9.80 * 1.36 = 13.33. Rounding comes first so that the prices follow from the cost
        // as stored: 24.99, 23.74, 22.49 and 16.66.
        double cost = RoundCentsValue(p.cost * (1.0 + 0.18 * double(v)));
        double price = ShelfPrice(cost);
        // The reorder point lies between 2 and 10.
        int reorder_point = 2 + seq.Below(9);
        // About one item in eight is at or below its reorder point.
        int qty = seq.Below(8) == 0 ? seq.Below(reorder_point + 1) : reorder_point + 1 + seq.Below(60);
        r.QtyOnHand = RoundCents(double(qty));
        r.Cost = RoundCents(cost);
        r.Price1 = RoundCents(price);
        r.Price2 = RoundCents(price * 0.95);
        r.Price3 = RoundCents(price * 0.90);
        r.Price4 = RoundCents(cost * 1.25);
        r.Vendor = FieldText(d.vendor, 10);
        r.Unit = FieldText(p.unit, 3);
        r.Dept = std::string(1, d.code);
        // The shelf counter runs on through all departments, and the remainder turns it into 1 to
        // 9: the first item stands at "AISLE 1-2", the ninth at "AISLE 1-1". The text takes 9 of
        // the 10 characters, so an aisle may have two digits at most.
        r.Location = FieldText("AISLE " + std::to_string(d.aisle) + "-" + std::to_string(1 + shelf % 9), 10);
        r.ReorderPoint = RoundCents(double(reorder_point));
        r.ReorderQty = RoundCents(double(reorder_point * 3 + seq.Below(12)));
        // The counters must hold the number text of zero, as in a new record, and not stay blank.
        for (std::string* sold : {&r.SoldDTD, &r.SoldWTD, &r.SoldMTD, &r.SoldYTD}) *sold = RoundCents(0.0);
        items.push_back(r);
      }
    }
  }
  return items;
}

std::vector<ClientRecord> DemoClients() {
  static const char* kFirst[] = {"MARY", "JOHN", "LINDA", "ROBERT", "SUSAN", "JAMES",
                                 "KAREN", "DAVID", "NANCY", "PAUL", "BETTY", "MARK"};
  static const char* kLast[] = {"ANDERSON", "BAKER", "CARTER", "DAVIS", "EVANS", "FISHER",
                                "GARCIA", "HUGHES", "JENSEN", "KELLER", "LARSON", "MILLER"};
  static const char* kStreets[] = {"OAK ST", "MAPLE AVE", "ELM ST", "WALNUT DR", "CHESTNUT LN",
                                   "LINCOLN AVE", "WASHINGTON ST", "PARK BLVD"};
  static const char* kCities[] = {"SPRINGFIELD, IL 62701", "SPRINGFIELD, IL 62704",
                                  "CHATHAM, IL 62629", "ROCHESTER, IL 62563",
                                  "SHERMAN, IL 62684", "PAWNEE, IL 62558"};
  Sequence seq;
  std::vector<ClientRecord> clients;
  for (int i = 0; i < 36; ++i) {
    ClientRecord c = ClientRecord::Decode("");
    // Five shares no factor with 12, so each run of 12 clients uses every last name once, and i /
    // 12 moves the pairing on by one in the next run: clients 0, 12 and 24 are MARY ANDERSON, MARY
    // BAKER and MARY CARTER. No full name repeats among the 36.
    std::string name = std::string(kFirst[i % 12]) + " " + kLast[(i * 5 + i / 12) % 12];
    c.ClientName = FieldText(name, 30);
    c.ClientAddress = FieldText(std::to_string(100 + seq.Below(9800)) + " " + kStreets[seq.Below(8)], 30);
    c.ClientCityStZip = FieldText(kCities[seq.Below(6)], 30);
    char phone[16];
    // The last four digits run from 1000 to 2295 in steps of 37, so the numbers differ and each
    // fills the 13 characters of the field exactly.
    std::snprintf(phone, sizeof phone, "(217)555-%04d", 1000 + i * 37);
    c.ClientPhone = FieldText(phone, 13);
    c.ClientPurchasesYTD = RoundCents(0.0);
    // The place in the list decides the client number, counted from 1, so a changed order
    // renumbers the clients.
    clients.push_back(c);
  }
  return clients;
}

}  // namespace vrn::shop
