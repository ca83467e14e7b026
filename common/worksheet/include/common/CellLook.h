// The look of a freshly entered cell on the method worksheets: white fill
// (palette entry 2), Arial 9, black, regular, no underline or strikethrough.
#pragma once

#include "qel/sheet/sheet.h"

namespace qelcommon::m_Interface {

void ApplyDefaultCellLook(const qelxl::Range& range);

} // namespace qelcommon::m_Interface
