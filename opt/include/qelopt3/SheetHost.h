// The engine's ranges on the suite's spreadsheet engine. Available when the
// library is built with the spreadsheet engine (QELOPT3_HAVE_SHEET).
#pragma once

#include "qelopt3/host.h"

#include "qel/sheet/sheet.h"

namespace qelopt3 {

// A range of the spreadsheet engine as the engine's cell.
RangePtr SheetRange(const qelxl::Range& range);

} // namespace qelopt3
