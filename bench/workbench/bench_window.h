// The host window as the workbench benchmarks drive it: the add-in started as
// the program starts it (without the splash), offscreen at 1280 x 900, shown
// and laid out before the first timing; and what the benchmarks time it with.
#pragma once

#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/MainWindow.h"

#include "qel/msgbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <chrono>
#include <vector>

namespace workbenchbench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A key pressed on `target`, as the keyboard sends it.
inline void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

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

// A new workbook of one sheet in the window, and no box waiting for a person:
// the script answers each.
inline qelxl::Application& WithOneSheetBook(qelxl::Application& app) {
    app.SetSheetsInNewWorkbook(1);
    app.Workbooks().Add();
    return app;
}

struct OneSheetSitting {
    qel::msgbox::Script boxes;
    qelxl::Application app;
    BenchWindow window{WithOneSheetBook(app)};
};

} // namespace workbenchbench
