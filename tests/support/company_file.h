// Writes a test shop's "VRN.CMP" straight to the disk, as a fixture: the programs change it only
// through a step of the crash journal (StageCompanyTotals). Every money value of t is rounded to
// cents first, as the programs file them; the file is written beside the old one, flushed and
// renamed into place.
#pragma once

#include "platform/files.h"
#include "vrninc/company.h"

namespace vrn {

inline void WriteCompanyTotals(CompanyTotals& t) {
  t = CompanyTotalsAsFiled(std::move(t));
  ReplaceFileAtomically("VRN.CMP", CompanyTotalsText(t));
}

}  // namespace vrn
