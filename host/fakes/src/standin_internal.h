// What the stand-ins share.
#pragma once

#include "qelWorkbench/Fakes.h"

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

class QWidget;

namespace qelWorkbench::fakes {

// A copy of the add-in's template sheet under the first free name of `base`
// in the active workbook, made as a library makes its own sheets; nullptr
// after a reported failure.
qelxl::Worksheet* CopyStandInTemplate(qelxl::Application& app, std::string_view base, std::string_view templateName,
                                      std::string_view library);

// What every stand-in object keeps and how it notes its calls in the log:
// "<object>.<member>", the hand-overs with the sheet's name.
class StandIn {
protected:
    explicit StandIn(std::string object) : object_(std::move(object)) {}
    ~StandIn() { Note("Release"); }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    void Note(const std::string& member) const { Calls().Note(object_ + "." + member); }
    void KeepInstance(qelxl::Application* app, qel::WindowHandle hwnd) {
        app_ = app;
        hwnd_ = hwnd;
        Note("SetExcelInstance");
    }
    void KeepSheet(qelxl::Worksheet* sheet, const char* member) {
        sheet_ = sheet;
        Note(std::string(member) + "(" + SheetLabel(sheet) + ")");
    }

    qelxl::Application* app_ = nullptr;
    qel::WindowHandle hwnd_ = 0;
    qelxl::Worksheet* sheet_ = nullptr;

private:
    std::string object_;
};

// The host's main window of a handle, nullptr for none.
QWidget* HostWidget(qel::WindowHandle handle);

// Shows a stand-in's modeless window as a tool window above the main window.
void ShowAsToolWindow(QWidget& window, qel::WindowHandle host);

} // namespace qelWorkbench::fakes
