// The worksheet dialogs' entries of the library's service table.
#pragma once

#include "qelTavrin3/Services.h"

namespace qelTavrin3 {

void RegisterWorksheetDialogs(ServiceTable& table);

} // namespace qelTavrin3
