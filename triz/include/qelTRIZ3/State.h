// What every TRIZ object, form and module of qelTRIZ3 share on one thread: the
// spreadsheet application and its main window, the session sheet worked on,
// the library's error reporter with its error-handler object, the library's
// hold on the process's exception filter and the flags of the two definition
// pop-ups. Each thread that uses the library has a set of its own.
#pragma once

#include "common/ErrorReporting.h"

#include "qel/errorhandler.h"

#include <string>
#include <string_view>

namespace qelxl {
class Application;
class Worksheet;
} // namespace qelxl

namespace qelTRIZ3 {

struct LibraryState {
    qelxl::Application* ExcelInstance = nullptr;
    qel::WindowHandle ExcelHwnd = 0;
    // The TRIZ session sheet the library works on: set by SetExcelWorksheet,
    // replaced by a new session sheet and by the copy a save forks off.
    qelxl::Worksheet* ExcelWorksheet = nullptr;
    // Its error-handler object exists from ShowTRIZ until the window unloads;
    // without one a failure goes to standard error.
    qelcommon::ErrorReporter Reporter{qelcommon::TRIZStyle()};
    // The library's one hold on the process's exception filter.
    bool ExceptionFilterHeld = false;
    // Whether frm_IDefinition and frm_DDefinition are on screen.
    bool IDefinitionShown = false;
    bool DDefinitionShown = false;
    // Where help would be looked up (the window sets it; no viewer is asked).
    std::string HelpFile;
};

LibraryState& State();

// The release this library stamps on its session sheets ("3.10.8").
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 10;
inline constexpr int kVersionRevision = 8;
std::string VersionText();
qel::AppIdentity Identity();

// A new error-handler object for the library (the one before is released).
void SetupErrorHandling();
// The error tail: hands the error in flight over as "qelTRIZ3." + `procedure`.
// Call it inside a catch block only.
void HandOver(std::string_view procedure) noexcept;

// The library's hold on the exception filter: taken when the library holds
// none, given back when it holds one. Errors are ignored.
void InstallExceptionFilter() noexcept;
void RemoveExceptionFilter() noexcept;

} // namespace qelTRIZ3
