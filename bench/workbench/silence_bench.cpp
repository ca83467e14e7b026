// How long the window stands still within a long edit: a column of ROWS
// formulas copied, pasted beside it, the paste undone and redone, the workbook
// saved (File > Save As…) and opened again, each with the progress window
// allowed at once (no delay). A timer of no interval fires
// whenever the program takes its events (a repaint, a click on Cancel); the
// longest time between two firings is the longest the person waits on a
// window that neither paints nor answers. The first gap counts from the step's
// start.
//   workbench_silence_bench [ROWS [FILE]]   (default 1,000,000; the save goes to
//                                            FILE, else to silence.xlsx in TMPDIR)
#include "bench_window.h"

#include "qelWorkbench/app/SheetArea.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/sheet/sheet.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using workbenchbench::Clock;
using workbenchbench::Ms;

struct Silence {
    double totalMs = 0, longestMs = 0;
    long firings = 0;
};

Silence Watch(const std::function<void()>& step) {
    Silence s;
    Clock::time_point last = Clock::now();
    const Clock::time_point start = last;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        s.longestMs = std::max(s.longestMs, Ms(last, now));
        last = now;
        ++s.firings;
    });
    timer.start();
    step();
    const Clock::time_point end = Clock::now();
    timer.stop();
    s.longestMs = std::max(s.longestMs, Ms(last, end));
    s.totalMs = Ms(start, end);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QApplication qt(argc, argv);
    workbenchbench::OneSheetSitting sitting;
    workbenchbench::BenchWindow& window = sitting.window;
    qelxl::Worksheet& ws = sitting.app.ActiveSheet();
    const std::string last = std::to_string(rows);
    {
        qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qelxl::Variant>(1));
        for (size_t r = 0; r < numbers.size(); ++r) numbers[r][0] = static_cast<double>(r);
        ws.Range("A1:A" + last).SetValues(numbers);
    }
    ws.Range("B1:B" + last).SetFormula("=A1+1");
    window.Sync();
    window.SetProgressDelay(std::chrono::milliseconds(0));
    qelWorkbench::app::SheetArea& area = window.Area();
    auto print = [](const char* step, const Silence& s) {
        std::printf("%-6s %9.1f ms  longest still %7.1f ms  (%ld times the events were taken)\n", step, s.totalMs,
                    s.longestMs, s.firings);
        std::fflush(stdout);
    };
    area.SelectAddress("B1:B" + last);
    print("copy", Watch([&] { window.Copy(); }));
    area.SelectAddress("D1");
    print("paste", Watch([&] { window.Paste(); }));
    const std::string pasted = qel::CStr(ws.Range("D" + last).Formula());
    print("undo", Watch([&] { window.UndoEdit(false); }));
    const bool undone = ws.Range("D" + last).Value().IsEmpty();
    print("redo", Watch([&] { window.UndoEdit(true); }));
    const bool redone = qel::CStr(ws.Range("D" + last).Formula()) == pasted;
    const char* tmp = std::getenv("TMPDIR");
    const QString file = argc > 2 ? QString(argv[2]) : QString(tmp ? tmp : "/tmp") + "/silence.xlsx";
    qelcommon::FileDialogScript dialogs;
    dialogs.Choose({file});
    print("save", Watch([&] { window.SaveAs(); }));
    window.CloseWorkbook();
    print("open", Watch([&] { window.OpenPath(file.toStdString()); }));
    const bool reopened = qel::CStr(sitting.app.ActiveSheet().Range("D" + last).Formula()) == pasted;
    std::printf("check %s %s\n", pasted.c_str(), undone && redone && reopened ? "yes" : "no");
    sitting.app.ActiveWorkbook().SetSaved(true);
    return 0;
}
