// Application events, as a handler the add-in registers receives them. They
// are raised by the user's entry path and by Activate and Select, never by a
// program's cell writes, and not at all while Application.EnableEvents is
// False. An error a handler raises is swallowed: the action that raised the
// event has happened and stays done.
#pragma once

#include "qel/sheet/sheet.h"

namespace qelxl {

class ApplicationEvents {
public:
    virtual ~ApplicationEvents() = default;
    // A workbook has been opened from a file.
    virtual void WorkbookOpen(Workbook&) {}
    // A workbook is about to close; setting `cancel` keeps it open.
    virtual void WorkbookBeforeClose(Workbook&, bool& /*cancel*/) {}
    virtual void SheetActivate(Worksheet&) {}
    // Cells were changed by the user; `target` is the changed range.
    virtual void SheetChange(Worksheet&, const Range& /*target*/) {}
    virtual void SheetSelectionChange(Worksheet&, const Range& /*target*/) {}
    // The user right-clicked; setting `cancel` stops the default (the context menu).
    virtual void SheetBeforeRightClick(Worksheet&, const Range& /*target*/, bool& /*cancel*/) {}
};

} // namespace qelxl
