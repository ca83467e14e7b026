// The host window as the workbench benchmarks drive it: the add-in started as
// the program starts it (without the splash), offscreen at 1280 x 900, shown
// and laid out before the first timing.
#pragma once

#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/MainWindow.h"

#include <QCoreApplication>

namespace workbenchbench {

class BenchWindow : public qelWorkbench::app::MainWindow {
public:
    explicit BenchWindow(qelxl::Application& app)
        : MainWindow(
              app,
              [](qelxl::Application& a, qel::WindowHandle h) {
                  return qelWorkbench::app::StartWorkbenchAddin(a, h, false);
              },
              qelWorkbench::app::StandardFiles()) {
        resize(1280, 900);
        show();
        QCoreApplication::processEvents();
    }
};

} // namespace workbenchbench
