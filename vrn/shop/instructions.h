// The two text files the layaway program's instructions item shows through the pager:
// "INSTRUCT.DOC" (how the layaway program is used) and "LAYAWAY.DOC" (how a layaway comes about
// and what each figure means). A new shop gets both; a shop's own copies are never replaced.
#pragma once

#include <string>

namespace vrn::shop {

// The text of each file, lines ended by carriage return and line feed.
std::string InstructDocText();
std::string LayawayDocText();

// Writes either file that is not in the current directory yet, as one step of the journal.
void WriteMissingInstructionFiles();

}  // namespace vrn::shop
