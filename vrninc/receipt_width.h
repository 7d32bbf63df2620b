// The receipt printer's width, the setting of ticket format 3 kept in a file of its own
// ("VRN.RCP", one line): the characters a line of the printer holds, 32 on 58 mm paper, 42 or
// 48 on 80 mm. The ticket format itself is line 453 of "VRN.CMP".
#pragma once

#include <string>
#include <string_view>

namespace vrn {

inline constexpr int kReceiptTicketFormat = 3;  // TicketFormat of the receipt
inline constexpr int kReceiptWidths[] = {32, 42, 48};
inline constexpr int kDefaultReceiptWidth = 42;  // a shop without the file

bool IsReceiptWidth(int width);
// The file's text for a width ("42" and a line end).
std::string ReceiptWidthFileText(int width);
// The width the file's text holds (its first line, blanks around it allowed), or 0 when that is
// none of the widths.
int ReceiptWidthOf(std::string_view text);
// The shop's receipt width: the file's, or the default when there is no file or it holds no width.
int ReadReceiptWidth();

}  // namespace vrn
