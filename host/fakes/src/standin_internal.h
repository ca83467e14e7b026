// What the stand-ins share.
#pragma once

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string_view>

class QWidget;

namespace qelWorkbench::fakes {

// A copy of the add-in's template sheet under the first free name of `base`
// in the active workbook, made as a library makes its own sheets; nullptr
// after a reported failure.
qelxl::Worksheet* CopyStandInTemplate(qelxl::Application& app, std::string_view base, std::string_view templateName,
                                      std::string_view library);

// The host's main window of a handle, nullptr for none.
QWidget* HostWidget(qel::WindowHandle handle);

// Shows a stand-in's modeless window as a tool window above the main window.
void ShowAsToolWindow(QWidget& window, qel::WindowHandle host);

} // namespace qelWorkbench::fakes
