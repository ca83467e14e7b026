// Dates written into title blocks, as the runtime turns a date value into
// text: the short date of the spreadsheet's US locale.
#pragma once

#include <string>

namespace qelcommon::m_Interface {

// "m/d/yyyy" without leading zeros ("3/7/2024"); error 6 for a serial outside
// the worksheet's dates.
std::string ShortDate(double serial);

} // namespace qelcommon::m_Interface
