// What every Tavrin object and every module of qelTavrin3 share: the
// spreadsheet application, its main window, the current worksheet and the edit
// bracket's chart flag. The error-handler object is the shared reporter of
// common/ErrorReporting.h; the progress window and its bar are those of
// common/gui/ProgressScope.h.
#pragma once

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelTavrin3 {

struct LibraryState {
    // The spreadsheet's Application object: every spreadsheet call goes through it.
    qelxl::Application* ExcelInstance = nullptr;
    // The spreadsheet's main window: parent of the dialogs, owner of error reports.
    qel::WindowHandle ExcelHwnd = 0;
    // The worksheet every command works on; replaced by each worksheet the
    // library creates or copies.
    qelxl::Worksheet* ExcelWorksheet = nullptr;
    // Set when the edit bracket opens: the result chart is to be drawn again
    // when it closes. One flag for the library, so brackets do not nest.
    bool ParetoChartShown = false;
    // Where the dialogs' help context numbers point; no viewer is asked for.
    std::string HelpFile;
};

LibraryState& State();

// The release the worksheets' version stamp names ("3.10.395"). Worksheets
// stamped 3.0 to 3.2 are upgraded in place, so this is no build number.
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 10;
inline constexpr int kVersionRevision = 395;
std::string VersionText();
qel::AppIdentity Identity();

// The worksheet password and the access code, read from their settings on each use.
std::string WorksheetPassword();
std::string AccessCode();

// The error tail of a procedure of the library: hands the error in flight over
// as "qelTavrin3." + `procedure` ("m_Interface.CopyTemplate"). Call it inside a
// catch block only.
void HandOver(std::string_view procedure) noexcept;

} // namespace qelTavrin3
