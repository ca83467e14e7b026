// A method worksheet starts as a copy of one of the add-in workbook's template
// sheets. The copy never leaves the user's workbook half-changed: a failure
// removes what the copy added and hands the error over once.
#pragma once

#include "common/ErrorReporting.h"

#include "qel/sheet/sheet.h"

namespace qelcommon {
class ErrorReporter;
}

#include <string_view>

namespace qelcommon::m_Interface {

// Copies the sheet `templateName` of the add-in workbook "qelTavrin.xla" before
// the first sheet of the active workbook (or of a new workbook), renames the
// copy to `newName`, gives the workbook the add-in's 56 palette colours and
// returns the copy, which is the active sheet.
//
// With `overwrite` (and not `newWorkbook`) the sheet bearing `newName` is
// deleted after the template has been copied, so a failed copy never costs the
// user that sheet (a name that some sheet bears is one the copy can take once
// that sheet is gone); a missing sheet to replace is no error. Alert prompts are off around the copy
// and the deletions.
//
// On a failure (no add-in, no such template, no active workbook, a name the
// sheet cannot take) the copy is deleted, a workbook made for it is closed, the
// error is handed over as "<library>.m_Interface.CopyTemplate" to the library's
// reporter and the result is nullptr.
qelxl::Worksheet* CopyTemplate(qelxl::Application& app, std::string_view newName,
                               std::string_view templateName, bool newWorkbook, bool overwrite,
                               std::string_view library, ErrorReporter& reporter = Reporter());

// Prompts off for one scope, then as they were.
class QuietAlerts {
public:
    explicit QuietAlerts(qelxl::Application& app) : app_(app), was_(app.DisplayAlerts()) {
        app.SetDisplayAlerts(false);
    }
    ~QuietAlerts() { app_.SetDisplayAlerts(was_); }
    QuietAlerts(const QuietAlerts&) = delete;
    QuietAlerts& operator=(const QuietAlerts&) = delete;

private:
    qelxl::Application& app_;
    bool was_;
};

} // namespace qelcommon::m_Interface
