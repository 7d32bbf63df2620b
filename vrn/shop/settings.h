// The shop's settings as the set-up commands take them from options: which lines of "VRN.CMP",
// "VRN.CLR" and "VRN.RCP" an option sets, the checks each value must pass, a new shop's company
// totals (settings from options, every total zero) and the listing of the settings of a shop.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vrninc/company.h"

namespace vrn::shop {

// Settings named on a command line; an option not given leaves its setting as it is.
struct SettingsOptions {
  std::optional<std::string> name;           // line 1, --name
  std::optional<std::string> address;        // line 2, --address
  std::optional<std::string> city;           // line 3, --city (city, state and ZIP)
  std::optional<std::string> phone;          // line 4, --phone
  std::optional<std::string> sales_tax;      // line 5, --sales-tax PERCENT
  std::vector<std::pair<std::string, std::string>> states;  // --state CODE=PERCENT, in order
  std::vector<std::string> remove_states;    // --remove-state CODE (settings only)
  std::optional<std::string> drawer;         // line 448, --drawer Y|N
  std::optional<std::string> drawer_port;    // line 449, --drawer-port 1|2|P
  std::optional<std::string> drawer_code;    // line 450, --drawer-code 0..255
  std::optional<std::string> quick_entry;    // line 451, --quick-entry Y|N
  std::optional<std::string> history;        // line 452, --history Y|N
  std::optional<std::string> ticket_format;  // line 453, --ticket-format 1|2|3
  std::optional<std::string> gst;            // line 454, --gst PERCENT
  std::optional<std::string> gst_reg;        // line 455, --gst-reg TEXT
  std::optional<std::string> color;          // "VRN.CLR", --color Y|N
  std::optional<std::string> receipt_width;  // "VRN.RCP", --receipt-width 32|42|48
  bool force = false;                        // --force (init only)
  bool repair = false;                       // --repair (settings only)

  bool ChangesAnything() const;  // a setting is given (not --force or --repair)
};

// Reads the options of "VRN init" (init set: --force is taken) or "VRN settings" (--remove-state
// and --repair are taken) from args[first] on ("--name TEXT" or "--name=TEXT"). Returns "" or a
// message.
std::string ParseSettingsOptions(const std::vector<std::string>& args, size_t first,
                                 SettingsOptions& o, bool init);

// The company totals of a new shop: default settings (overridden by ApplySettings) and every
// total zero in the form the file holds it (money " 0", salesman " 0 ", last ticket " 0").
CompanyTotals NewShopTotals();

// Checks every option given and puts it into t (texts turned into code page 437). When
// new_table is set, the tax states given replace the whole table; otherwise each code given
// is changed in place (its collected tax kept) or added in the first free place. Returns "" or
// a message; on a message t may be half changed and must not be written.
std::string ApplySettings(const SettingsOptions& o, CompanyTotals& t, bool new_table);

// The checks of one tax state given as --state CODE=PERCENT: the code (one or two letters or
// digits, put into capitals) and then its percent (stored in its short form). Each returns ""
// or a message (out is then not to be used).
std::string CheckStateCode(const std::string& value, std::string& out);
std::string CheckStatePercent(const std::string& code, const std::string& value, std::string& out);

// The colour answer an option asks for ("Y" or "N"), or empty when --color was not given.
std::string ColorAnswerOf(const SettingsOptions& o);
// The receipt width an option asks for (checked by ApplySettings), or 0 when --receipt-width was
// not given.
int ReceiptWidthOf(const SettingsOptions& o);

// The settings of a shop, one per line with the option that changes it (UTF-8 text); the receipt
// width is read from the shop's "VRN.RCP".
std::string SettingsListing(const CompanyTotals& t, const std::string& color_answer);

// The usage text of the settings options, shared by init, settings and --help.
const char* SettingsOptionsHelp();

}  // namespace vrn::shop
