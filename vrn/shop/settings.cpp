// Options of the settings, their checks, a new shop's totals and the settings listing.
#include "vrn/shop/settings.h"

#include <cmath>

#include "numtext/numtext.h"
#include "platform/files.h"
#include "vrn/shop/shop_text.h"
#include "vrninc/file_names.h"
#include "vrninc/receipt_width.h"

namespace vrn::shop {

namespace {

using Opt = std::optional<std::string> SettingsOptions::*;

// Ties an option's name to the field of SettingsOptions that takes its text. Options kept in a
// list or a flag (state, remove-state, force, repair) have no such field, so ParseSettingsOptions
// and ChangesAnything handle them apart.
struct ValueOption {
  const char* name;  // without the leading "--"
  Opt member;
};

// The parser's rules, the storing of a value and ChangesAnything all walk this table, so an entry
// here is enough for an option to be accepted. Its check in ApplySettings, its row in
// SettingsListing and its help text are separate code and must be added by hand.
const ValueOption kValueOptions[] = {
    {"name", &SettingsOptions::name},
    {"address", &SettingsOptions::address},
    {"city", &SettingsOptions::city},
    {"phone", &SettingsOptions::phone},
    {"sales-tax", &SettingsOptions::sales_tax},
    {"drawer", &SettingsOptions::drawer},
    {"drawer-port", &SettingsOptions::drawer_port},
    {"drawer-code", &SettingsOptions::drawer_code},
    {"quick-entry", &SettingsOptions::quick_entry},
    {"history", &SettingsOptions::history},
    {"ticket-format", &SettingsOptions::ticket_format},
    {"gst", &SettingsOptions::gst},
    {"gst-reg", &SettingsOptions::gst_reg},
    {"color", &SettingsOptions::color},
    {"receipt-width", &SettingsOptions::receipt_width},
};

// The widest company text lines: the ticket centres the name and address on an 80-column line,
// and the city line is printed with five blanks and the phone after it.
constexpr size_t kMaxCompanyText = 50;
constexpr size_t kMaxPhone = 20;
constexpr size_t kMaxGstRegNo = 30;
// Also the bound of the loops and of the last index over CompanyTotals::TaxStates, so it must not
// exceed the length of that array.
constexpr int kStates = 12;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A company text line (lines 1 to 4): any printable text, read back whole.
std::string CheckLine(const char* option, const std::string& value, size_t max, std::string& out) {
  // The length is measured on the converted text, in which a character is one byte: an accented
  // letter of two UTF-8 bytes counts once against max.
  std::string e = ToCp437(value, out);
  if (!e.empty()) return std::string("--") + option + ": the text " + e;
  if (out.size() > max)
    return std::string("--") + option + ": " + Quoted(value) + " is " +
           std::to_string(out.size()) + " characters long; at most " + std::to_string(max) +
           " fit";
  return "";
}

// A percent: a plain number from 0 to below 100, stored in its short form ("6.25", "7").
std::string CheckPercent(const std::string& what, const std::string& value, std::string& out) {
  // StrictNumber gives an empty optional for text that is not a number, so the range test below
  // may read *v only after this check.
  auto v = StrictNumber(value);
  if (!v) return what + ": " + Quoted(value) + " is not a number (write a percent such as 6.25)";
  if (*v < 0 || *v >= 100) return what + ": " + Quoted(value) + " is not a percent from 0 to 99.99";
  // NumText puts a blank before a number that is not negative (" 0"); Trim takes it off, so the
  // field holds "0".
  out = Trim(NumText(*v));
  return "";
}

// Case and outer blanks do not matter: " yes " is stored as "Y". On a refusal out keeps its old
// value.
std::string CheckYesNo(const char* option, const std::string& value, std::string& out) {
  std::string u = Upper(Trim(value));
  if (u == "Y" || u == "YES") {
    out = "Y";
  } else if (u == "N" || u == "NO") {
    out = "N";
  } else {
    return std::string("--") + option + ": " + Quoted(value) + " is neither Y nor N";
  }
  return "";
}

// The value is put into capitals before it is compared, so a, b and c must be passed as capitals:
// "p" then matches "P".
std::string CheckChoice(const char* option, const std::string& value, const char* a, const char* b,
                        const char* c, std::string& out) {
  std::string t = Upper(Trim(value));
  if (t != a && t != b && t != c)
    return std::string("--") + option + ": " + Quoted(value) + " is none of " + a + ", " + b + " and " + c;
  out = t;
  return "";
}

// Lines 412 to 456 are read item by item: a comma would end the value and shift every line
// after it, and a double quote would change it.
std::string CheckItemText(const char* option, const std::string& value) {
  if (value.find(',') != std::string::npos)
    return std::string("--") + option + ": " + Quoted(value) +
           " holds a comma, which this setting's line of " + kCompanyFile + " cannot hold";
  if (value.find('"') != std::string::npos)
    return std::string("--") + option + ": " + Quoted(value) +
           " holds a double quote, which this setting's line of " + kCompanyFile + " cannot hold";
  return "";
}

}  // namespace

// The comma and quote test comes first so that its message can name the company file's rule. " il
// " becomes "IL" and passes; "ILL", an empty code or a blank inside is refused. out is already
// overwritten when the last test fails.
std::string CheckStateCode(const std::string& value, std::string& out) {
  std::string e = CheckItemText("state", value);
  if (!e.empty()) return e;
  out = Upper(Trim(value));
  bool ok = !out.empty() && out.size() <= 2;
  for (char c : out) ok = ok && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
  if (!ok)
    return "--state: the code " + Quoted(value) +
           " must be one or two letters or digits (the ticket program's state field holds two)";
  return "";
}

// code serves the message only. The comma test runs first, so "6,25" is answered with the message
// about commas and not with the one about numbers.
std::string CheckStatePercent(const std::string& code, const std::string& value, std::string& out) {
  std::string e = CheckItemText("state", value);
  if (e.empty()) e = CheckPercent("--state " + code, value, out);
  return e;
}

namespace {

bool IsZeroMoney(const std::string& s) { return NumValue(s) == 0; }

// The total is set to a written zero, not to empty text. ApplyStates later knows a free place by
// its empty code together with a zero total.
void EmptyState(TaxState& st) {
  st.TaxStateCode = "";
  st.TaxStatePercent = "";
  st.TaxStateTaxYTD = NumText(0);
}

// Works in two ways: with new_table the given states replace the whole table and remove_states is
// not looked at; otherwise removals run first and then changes and additions, so one call can
// remove a state and put another in its place. A message from the later steps can leave earlier
// removals done in t.
std::string ApplyStates(const SettingsOptions& o, CompanyTotals& t, bool new_table) {
  // Codes and percents first, so that nothing is changed by a half-good list.
  std::vector<std::pair<std::string, std::string>> states;
  for (const auto& [code_in, pct_in] : o.states) {
    std::string code, pct;
    std::string e = CheckStateCode(code_in, code);
    if (e.empty()) e = CheckStatePercent(code, pct_in, pct);
    if (!e.empty()) return e;
    // Codes are compared after CheckStateCode has put them into capitals, so "il" and "IL" count
    // as the same state.
    for (const auto& s : states)
      if (s.first == code) return "--state: the code " + code + " is given twice";
    states.emplace_back(code, pct);
  }
  if (new_table) {
    if (states.size() > size_t(kStates))
      return "--state: at most " + std::to_string(kStates) + " tax states fit, " +
             std::to_string(states.size()) + " were given";
    // Runs even when no state was given, which leaves a new shop with an empty table.
    for (auto& st : t.TaxStates) EmptyState(st);
    // The order on the command line becomes the order of the table, and so decides which state
    // must pass the test of the first percent at the end.
    for (size_t i = 0; i < states.size(); ++i) {
      t.TaxStates[i].TaxStateCode = states[i].first;
      t.TaxStates[i].TaxStatePercent = states[i].second;
    }
  } else {
    for (const std::string& code_in : o.remove_states) {
      std::string code;
      std::string e = CheckStateCode(code_in, code);
      // The messages of CheckStateCode begin with "--state"; that start is cut off and the option
      // really typed is put before the rest.
      if (!e.empty()) return "--remove-state" + e.substr(std::string("--state").size());
      int at = -1;
      for (int i = 0; i < kStates; ++i)
        if (t.TaxStates[size_t(i)].TaxStateCode == code) at = i;
      if (at < 0) return "--remove-state: the shop has no tax state " + code;
      // Removing a state drops its collected tax with it, so a place with a total other than zero
      // is refused.
      if (!IsZeroMoney(t.TaxStates[size_t(at)].TaxStateTaxYTD))
        return "--remove-state: tax state " + code + " has collected" +
               Using(kMoneyTemplate, NumValue(t.TaxStates[size_t(at)].TaxStateTaxYTD)) +
               " of tax this year; remove it after VRN close-year";
      // The states after it move up one place with their collected tax.
      for (int i = at; i + 1 < kStates; ++i) t.TaxStates[size_t(i)] = t.TaxStates[size_t(i) + 1];
      // The move copies each place from the one after it, so the last state would stand twice.
      // With at = 9, place 10 goes to 9 and 11 to 10, and place 11 must then be emptied.
      EmptyState(t.TaxStates[kStates - 1]);
    }
    for (const auto& [code, pct] : states) {
      TaxState* slot = nullptr;
      // A code already in the table is looked for before any free place, so a known state gets
      // only a new percent and keeps its collected tax.
      for (auto& st : t.TaxStates)
        if (st.TaxStateCode == code) slot = &st;
      if (!slot) {
        // The test of !slot keeps the first free place found. A place without a code but with
        // collected tax is not free, because its total would be set to zero below.
        for (auto& st : t.TaxStates)
          if (!slot && st.TaxStateCode.empty() && IsZeroMoney(st.TaxStateTaxYTD)) slot = &st;
        if (!slot)
          return "--state: the table holds " + std::to_string(kStates) +
                 " tax states already; remove one with --remove-state";
        slot->TaxStateCode = code;
        slot->TaxStateTaxYTD = NumText(0);
      }
      slot->TaxStatePercent = pct;
    }
  }
  // The ticket program asks for a state only when the first state's percent is above 0.
  bool any = false;
  for (const auto& st : t.TaxStates) any = any || !st.TaxStateCode.empty();
  // Tests the table as it now stands, not only the states given. IL=0 followed by WI=5 is refused,
  // while WI=5 followed by IL=0 passes. Removing the first state can also fail here, when the one
  // moving up has a percent of 0.
  if (any && NumValue(t.TaxStates[0].TaxStatePercent) <= 0)
    return "--state: the first tax state (" +
           (t.TaxStates[0].TaxStateCode.empty() ? std::string("an empty place")
                                                : t.TaxStates[0].TaxStateCode) +
           ") must have a percent above 0: the ticket program uses the table only then; "
           "list a state with tax first";
  return "";
}

}  // namespace

// An option given with empty text still counts, since has_value asks only whether it was given; an
// empty address is thus a change.
bool SettingsOptions::ChangesAnything() const {
  for (const auto& v : kValueOptions)
    if ((this->*(v.member)).has_value()) return true;
  return !states.empty() || !remove_states.empty();
}

// Builds the rules from kValueOptions and the options kept apart, then lets ReadOptions hand each
// option to the callback. Values are stored as typed; apart from the "=" of a state, their checks
// wait for ApplySettings.
std::string ParseSettingsOptions(const std::vector<std::string>& args, size_t first,
                                 SettingsOptions& o, bool init) {
  OptionRules rules;
  rules.max_arguments = 0;
  rules.refusal = OptionRules::Refusal::kQuoted;
  for (const auto& v : kValueOptions) rules.options.push_back({v.name});
  rules.options.push_back({"state", true, true});
  if (init) {
    rules.options.push_back({"force", false});
  } else {
    rules.options.push_back({"remove-state", true, true});
    rules.options.push_back({"repair", false});
  }
  OptionLine line;
  return ReadOptions(args, first, rules, line, [&o](const std::string& name, const std::string& value) {
    if (name == "force") {
      o.force = true;
    } else if (name == "repair") {
      o.repair = true;
    } else if (name == "remove-state") {
      o.remove_states.push_back(value);
    } else if (name == "state") {
      size_t eq = value.find('=');
      if (eq == std::string::npos)
        return "--state: " + Quoted(value) + " is not CODE=PERCENT (for example IL=6.25)";
      // Split at the first "=": "IL=6.25" gives "IL" and "6.25". A second "=" stays in the percent
      // text for CheckStatePercent to judge.
      o.states.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else {
      for (const auto& v : kValueOptions)
        if (name == v.name) o.*(v.member) = value;
    }
    return std::string();
  });
}

// Totals are written with the leading blank of NumText, percents and the drawer code without it,
// which is the same form ApplySettings stores.
CompanyTotals NewShopTotals() {
  CompanyTotals t;
  const std::string zero = NumText(0);  // " 0"
  t.CompanyName = "MY SHOP";
  t.SalesTaxPercent = "0";
  ForEachMoneyLine(t, [&zero](std::string& line) { line = zero; });
  t.LastTicketNo = zero;
  t.SalesmanSales.fill(0.0f);
  for (auto& st : t.TaxStates) EmptyState(st);
  t.DrawerEnabled = "N";
  t.DrawerPort = "1";
  t.DrawerCode = "7";  // read item by item, the line comes back without a leading blank
  t.QuickEntry = "N";
  t.HistoryMode = "Y";
  t.TicketFormat = 1;
  t.GstPercent = "0";
  t.GstRegNo = "";
  return t;
}

// e holds the first message and v the checked text. Each step runs only while e is empty, so the
// first bad option is the one reported, and a field is set only after its own check has passed.
std::string ApplySettings(const SettingsOptions& o, CompanyTotals& t, bool new_table) {
  std::string e, v;
  auto line = [&](const std::optional<std::string>& opt, const char* option, size_t max,
                  std::string& field) {
    if (!e.empty() || !opt) return;
    e = CheckLine(option, *opt, max, v);
    if (e.empty()) field = v;
  };
  line(o.name, "name", kMaxCompanyText, t.CompanyName);
  line(o.address, "address", kMaxCompanyText, t.CompanyAddress);
  line(o.city, "city", kMaxCompanyText, t.CompanyCityStZip);
  line(o.phone, "phone", kMaxPhone, t.CompanyPhone);
  if (e.empty() && o.sales_tax) {
    e = CheckPercent("--sales-tax", *o.sales_tax, v);
    if (e.empty()) t.SalesTaxPercent = v;
  }
  // A new table is handled even without a state option, because ApplyStates is what clears it.
  if (e.empty() && (!o.states.empty() || !o.remove_states.empty() || new_table))
    e = ApplyStates(o, t, new_table);
  auto yes_no = [&](const std::optional<std::string>& opt, const char* option, std::string& field) {
    if (!e.empty() || !opt) return;
    e = CheckItemText(option, *opt);
    if (e.empty()) e = CheckYesNo(option, *opt, v);
    if (e.empty()) field = v;
  };
  yes_no(o.drawer, "drawer", t.DrawerEnabled);
  if (e.empty() && o.drawer_port) {
    e = CheckItemText("drawer-port", *o.drawer_port);
    if (e.empty()) e = CheckChoice("drawer-port", *o.drawer_port, "1", "2", "P", v);
    if (e.empty()) t.DrawerPort = v;
  }
  if (e.empty() && o.drawer_code) {
    auto n = StrictNumber(*o.drawer_code);
    // The floor test refuses fractions such as 7.5. No comma or quote test is needed, since the
    // text stored is made from the number and not taken from what was typed.
    if (!n || *n < 0 || *n > 255 || std::floor(*n) != *n)
      e = "--drawer-code: " + Quoted(*o.drawer_code) +
          " is not a character code from 0 to 255 (the drawer's manual gives it)";
    else
      t.DrawerCode = Trim(NumText(*n));
  }
  yes_no(o.quick_entry, "quick-entry", t.QuickEntry);
  yes_no(o.history, "history", t.HistoryMode);
  if (e.empty() && o.ticket_format) {
    e = CheckItemText("ticket-format", *o.ticket_format);
    if (e.empty()) e = CheckChoice("ticket-format", *o.ticket_format, "1", "2", "3", v);
    // CheckChoice has left "1", "2" or "3" in v, so the last branch stands for "3".
    if (e.empty()) t.TicketFormat = v == "1" ? 1 : v == "2" ? 2 : kReceiptTicketFormat;
  }
  if (e.empty() && o.gst) {
    e = CheckItemText("gst", *o.gst);
    if (e.empty()) e = CheckPercent("--gst", *o.gst, v);
    if (e.empty()) t.GstPercent = v;
  }
  if (e.empty() && o.gst_reg) {
    e = CheckItemText("gst-reg", *o.gst_reg);
    // Read item by item, the line loses blanks at its start and end.
    if (e.empty()) e = CheckLine("gst-reg", Trim(*o.gst_reg), kMaxGstRegNo, v);
    if (e.empty()) t.GstRegNo = v;
  }
  if (e.empty() && o.color) {
    // CompanyTotals has no field for the colour, so the value is only checked here; ColorAnswerOf
    // works it out again for the caller.
    e = CheckYesNo("color", *o.color, v);
  }
  // The vrn:: is needed: inside vrn::shop the plain name finds the function taking
  // SettingsOptions, which hides the one taking text. A width of 0 means the text was refused.
  if (e.empty() && o.receipt_width && vrn::ReceiptWidthOf(*o.receipt_width) == 0)
    e = "--receipt-width: " + Quoted(*o.receipt_width) +
        " is none of 32, 42 and 48 (characters a line: 32 on 58 mm paper, 42 or 48 on 80 mm)";
  return e;
}

int ReceiptWidthOf(const SettingsOptions& o) { return o.receipt_width ? vrn::ReceiptWidthOf(*o.receipt_width) : 0; }

// Whatever is not Y or YES becomes "N", so the answer is meaningful only after ApplySettings has
// accepted the options.
std::string ColorAnswerOf(const SettingsOptions& o) {
  if (!o.color) return "";
  std::string u = Upper(Trim(*o.color));
  return (u == "Y" || u == "YES") ? "Y" : "N";
}

std::string SettingsListing(const CompanyTotals& t, const std::string& color_answer) {
  std::string out;
  // resize pads label and option to fixed widths, so values start in column 42; it would also cut
  // a longer text. The longest options here have 15 characters, which leaves two blanks before the
  // value.
  auto row = [&](const char* label, const char* option, const std::string& value) {
    std::string l = label;
    l.resize(24, ' ');
    std::string op = option;
    op.resize(17, ' ');
    out += l + op + value + "\n";
  };
  row("Company name", "--name", FromCp437(t.CompanyName));
  row("Address", "--address", FromCp437(t.CompanyAddress));
  row("City, state and ZIP", "--city", FromCp437(t.CompanyCityStZip));
  row("Phone", "--phone", FromCp437(t.CompanyPhone));
  row("Sales tax percent", "--sales-tax", t.SalesTaxPercent);
  bool any = false;
  for (const auto& st : t.TaxStates) {
    if (st.TaxStateCode.empty()) continue;
    any = true;
    // Code and percent are shown as CODE=PERCENT, the form --state takes.
    row("Tax state", "--state",
        st.TaxStateCode + "=" + st.TaxStatePercent + "  (tax collected this year: " +
            Trim(Using(kMoneyTemplate, NumValue(st.TaxStateTaxYTD))) + ")");
  }
  if (!any) row("Tax states", "--state", "none");
  row("Cash drawer", "--drawer", t.DrawerEnabled);
  row("Drawer port", "--drawer-port",
      t.DrawerPort + (t.DrawerPort == "1"   ? "  (COM1:)"
                      : t.DrawerPort == "2" ? "  (COM2:)"
                      : t.DrawerPort == "P" ? "  (through the receipt printer)"
                                            : ""));
  row("Drawer code", "--drawer-code", Trim(t.DrawerCode));
  row("Quick entry", "--quick-entry", t.QuickEntry);
  // Any value other than "N" is listed as "Y", an empty one included.
  row("Ticket history", "--history", t.HistoryMode == "N" ? "N" : "Y");
  row("Ticket format", "--ticket-format",
      t.TicketFormat == 1   ? "1  (80 columns)"
      : t.TicketFormat == 2 ? "2  (132 columns, condensed)"
      : t.TicketFormat == kReceiptTicketFormat ? "3  (receipt printer)"
                            : Trim(NumText(t.TicketFormat)));
  // The receipt width matters to ticket format 3 only: listed once that format or a width is set.
  if (t.TicketFormat == kReceiptTicketFormat || FileExists(kReceiptFile))
    row("Receipt width", "--receipt-width", std::to_string(ReadReceiptWidth()) + "  (characters a line of a receipt)");
  row("GST percent", "--gst", t.GstPercent);
  row("GST registration", "--gst-reg", FromCp437(t.GstRegNo));
  // An empty answer is listed as a missing colour file; an answer other than Y or N is shown as it
  // stands.
  row("Screen", "--color",
      color_answer == "Y"   ? "Y  (colour)"
      : color_answer == "N" ? "N  (monochrome)"
                            : (color_answer.empty() ? "none (" + std::string(kColorFile) + " missing)" : color_answer));
  out += "Last ticket number: " + Trim(NumText(NumValue(t.LastTicketNo))) + "\n";
  return out;
}

// The limits in this text (50, 20, 30 and 12 states) are typed out and do not follow
// kMaxCompanyText, kMaxPhone, kMaxGstRegNo and kStates; change them together.
const char* SettingsOptionsHelp() {
  return "  --name TEXT            company name (ticket and report headings, up to 50)\n"
         "  --address TEXT         street address (up to 50)\n"
         "  --city TEXT            city, state and ZIP (up to 50)\n"
         "  --phone TEXT           phone (up to 20)\n"
         "  --sales-tax PERCENT    default sales tax percent, e.g. 6.25\n"
         "  --state CODE=PERCENT   a tax state (code of 1 or 2 letters or digits);\n"
         "                         repeat for up to 12 states; the first must have a\n"
         "                         percent above 0\n"
         "  --drawer Y|N           a cash drawer is attached\n"
         "  --drawer-port 1|2|P    the drawer's serial port (COM1: or COM2:), or P: wired\n"
         "                         to the receipt printer, opened through it\n"
         "  --drawer-code N        character code that opens the drawer, 0 to 255\n"
         "  --quick-entry Y|N      stocked items entered with defaults\n"
         "  --history Y|N          tickets written to VRN.HST\n"
         "  --ticket-format 1|2|3  1: 80-column ticket, 2: condensed 132-column ticket,\n"
         "                         3: receipt for a receipt printer (ESC/POS)\n"
         "  --gst PERCENT          goods and services tax percent, 0 for none\n"
         "  --gst-reg TEXT         GST registration number printed after \"R: \" (up to 30)\n"
         "  --color Y|N            colour (Y) or monochrome (N) screen, in VRN.CLR\n"
         "  --receipt-width N      characters a line of a receipt: 32 (58 mm paper), 42 or\n"
         "                         48 (80 mm); 42 when not set; in VRN.RCP\n";
}

}  // namespace vrn::shop
