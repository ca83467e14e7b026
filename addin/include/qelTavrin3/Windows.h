// The framework's own windows in the library's service table: the toolbar
// chooser, the about box and the splash window. The about box's version
// entries are the composer's to fill.
#pragma once

#include "qelTavrin3/Services.h"

namespace qelTavrin3 {

void RegisterWindows(ServiceTable& table);

} // namespace qelTavrin3
