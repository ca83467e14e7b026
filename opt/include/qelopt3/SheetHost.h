// The engine's ranges on the suite's spreadsheet engine: part of the adapter
// library qelopt3_sheet, which links the engine core and the spreadsheet engine.
#pragma once

#include "qelopt3/host.h"

#include "qel/sheet/sheet.h"

namespace qelopt3 {

// A range of the spreadsheet engine as the engine's cell.
RangePtr SheetRange(const qelxl::Range& range);
// The spreadsheet engine's application as the engine's; it must outlive the result.
std::shared_ptr<Application> SheetApp(qelxl::Application& app);

} // namespace qelopt3
