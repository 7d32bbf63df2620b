// The demonstration shop: a hardware and gift shop with a few hundred items in eight
// departments (some at or below their reorder point), a few dozen clients, a table of tax
// states, no GST, a ticket footer and a colour screen. Always the same shop, so a walk through
// it can be described step by step.
#pragma once

#include <vector>

#include "vrn/shop/settings.h"
#include "vrninc/records.h"

namespace vrn::shop {

SettingsOptions DemoSettings();
const char* DemoFooter();  // "VRN.TKT", CR LF line ends
std::vector<InventoryRecord> DemoItems();
std::vector<ClientRecord> DemoClients();

}  // namespace vrn::shop
