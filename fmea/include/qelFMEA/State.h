// What every FMEA object and every procedure of qelFMEA share: the
// spreadsheet application, its main window, the worksheet the commands work
// on and the library's own error reporter (its error-handler object).
#pragma once

#include "common/ErrorReporting.h"

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelFMEA {

struct LibraryState {
    // The spreadsheet's Application object.
    qelxl::Application* ExcelInstance = nullptr;
    // Its main window: owner of the dialogs and of the error reports.
    qel::WindowHandle ExcelHwnd = 0;
    // The worksheet the commands work on; NewWorksheet replaces it by the sheet it makes.
    qelxl::Worksheet* ExcelWorksheet = nullptr;
    // Where the dialogs' help context numbers point; no viewer is asked for.
    std::string HelpFile;
};

LibraryState& State();

// The release new FMEA worksheets are stamped with ("3.10.59").
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 10;
inline constexpr int kVersionRevision = 59;
std::string VersionText();
qel::AppIdentity Identity();

// The library's error reporter (ErrHandler and HandleErrors); every report
// goes to "qelTavrinErrorLog.txt".
qelcommon::ErrorReporter& Reporter();

// The error tail of a procedure of the library: hands the error in flight
// over as "qelFMEA." + `procedure` ("m_Interface.InsertWhat"). Call it inside
// a catch block only.
void HandOver(std::string_view procedure) noexcept;

} // namespace qelFMEA
