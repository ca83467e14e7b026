// Worksheet names as the worksheet libraries check and choose them. The
// spreadsheet treats names that differ only in letter case as the same sheet,
// so uniqueness ignores case.
#pragma once

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelcommon::m_Interface {

// False, after an information box titled "Excel Worksheet Name Error" naming
// the rule, for a name of more than 31 characters, one holding ? / \ : * [ or ],
// one holding a control character (a line break, a tab), or one that begins
// or ends with an apostrophe (tested in that order). The
// empty name passes: callers refuse it themselves.
bool IsGoodWorksheetName(std::string_view name);

// True when no sheet of the application's active workbook bears the name, in
// any letter case; also when there is no application or no workbook.
bool IsUniqueWorksheetName(qelxl::Application* app, std::string_view name);

// The base when it is unique, else the first unique "base (i)" for i = 1 to 98;
// "base (99)" when none of them is, free or not.
std::string GetUniqueWorksheetName(qelxl::Application* app, std::string_view base);

} // namespace qelcommon::m_Interface
