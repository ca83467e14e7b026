#include "qelTRIZ3/TRIZ.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/frm_TRIZ.h"
#include "qelTRIZ3/frm_TRIZOptions.h"

#include "Windows.h"

#include <QPointer>

namespace qelTRIZ3 {

namespace {

// The library's one instance of each form on this thread, made on first use.
struct Forms {
    QPointer<frm_TRIZ> window;
    QPointer<frm_TRIZOptions> options;
};

Forms& Loaded() {
    thread_local Forms forms;
    return forms;
}

} // namespace

void TRIZ::ShowTRIZ() {
    try {
        SetupErrorHandling();
        InstallExceptionFilter();
        State().IDefinitionShown = false;
        State().DDefinitionShown = false;
        if (!Loaded().window) Loaded().window = new frm_TRIZ();
        ShowModeless(*Loaded().window);
    } catch (...) {
        HandOver("TRIZ.ShowTRIZ");
    }
}

void TRIZ::SetExcelWorksheet(qelxl::Worksheet* obj) {
    try {
        State().ExcelWorksheet = obj;
    } catch (...) {
        HandOverBare("SetExcelWorksheet");
    }
}

void TRIZ::SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) {
    try {
        State().ExcelInstance = obj;
        State().ExcelHwnd = hwnd;
        State().Reporter.OwnerWindow(hwnd);
    } catch (...) {
        HandOverBare("SetExcelInstance");
    }
}

std::string TRIZ::Version() {
    try {
        return VersionText();
    } catch (...) {
        HandOverBare("Version");
        return {};
    }
}

void TRIZ::Options() {
    try {
        if (!Loaded().options) Loaded().options = new frm_TRIZOptions();
        ShowModeless(*Loaded().options);
    } catch (...) {
        HandOverBare("Options");
    }
}

frm_TRIZ* TRIZ::Window() {
    return Loaded().window;
}

frm_TRIZOptions* TRIZ::OptionsDialog() {
    return Loaded().options;
}

} // namespace qelTRIZ3
