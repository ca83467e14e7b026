// Which libraries the program runs with: the landed ones, and stand-ins for
// those still to come (each library's issue replaces its stand-in here).
#pragma once

#include "qelWorkbench/app/MainWindow.h"

namespace qelWorkbench::app {

// The add-in with every library's templates and objects.
std::unique_ptr<Addin> StartWorkbenchAddin(qelxl::Application& app, qel::WindowHandle mainWindow, bool splash);

// The workbook files the program reads and writes: .xlsx.
WorkbookFiles StandardFiles();

} // namespace qelWorkbench::app
