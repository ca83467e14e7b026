/*
 * Gives the host its entry points: it passes in the worksheet, the application and its window
 * handle, then opens the TRIZ or the options window. The values land in the per-thread State,
 * where the windows and the reporter find them, so they belong before the call that shows a
 * window. The entries that set or show something run under Trapped, which reports errors under the
 * entry's name.
 */
#include "qelTRIZ3/TRIZ.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/frm_TRIZ.h"
#include "qelTRIZ3/frm_TRIZOptions.h"

#include "Windows.h"

#include "common/EntryTrap.h"

#include <QPointer>

namespace qelTRIZ3 {

namespace {

// The library's one instance of each form on this thread, made on first use.
struct Forms {
    // A QPointer turns null when its form is deleted. The TRIZ window deletes itself on closing,
    // so the next ShowTRIZ makes a new one.
    QPointer<frm_TRIZ> window;
    QPointer<frm_TRIZOptions> options;
};

Forms& Loaded() {
    thread_local Forms forms;
    return forms;
}

// The class's own members report under their bare names ("Options"), straight to the reporter.
constexpr auto ReporterHandOver = [](std::string_view procedure) noexcept {
    State().Reporter.HandOver(procedure);
};

} // namespace

void TRIZ::ShowTRIZ() {
    qelcommon::Trapped(HandOver, "TRIZ.ShowTRIZ", [&] {
        // The reporter comes first, since the form's constructor already runs handlers that report
        // through it.
        SetupErrorHandling();
        InstallExceptionFilter();
        State().IDefinitionShown = false;
        State().DDefinitionShown = false;
        if (!Loaded().window) Loaded().window = new frm_TRIZ();
        ShowModeless(*Loaded().window);
    });
}

void TRIZ::SetExcelWorksheet(qelxl::Worksheet* obj) {
    qelcommon::Trapped(ReporterHandOver, "SetExcelWorksheet", [&] { State().ExcelWorksheet = obj; });
}

void TRIZ::SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) {
    qelcommon::Trapped(ReporterHandOver, "SetExcelInstance", [&] {
        State().ExcelInstance = obj;
        State().ExcelHwnd = hwnd;
        State().Reporter.OwnerWindow(hwnd);
    });
}

std::string TRIZ::Version() {
    return qelcommon::Trapped(ReporterHandOver, "Version", {}, [&] { return VersionText(); });
}

void TRIZ::Options() {
    qelcommon::Trapped(ReporterHandOver, "Options", [&] {
        if (!Loaded().options) Loaded().options = new frm_TRIZOptions();
        ShowModeless(*Loaded().options);
    });
}

frm_TRIZ* TRIZ::Window() {
    return Loaded().window;
}

frm_TRIZOptions* TRIZ::OptionsDialog() {
    return Loaded().options;
}

} // namespace qelTRIZ3
