// Typed entries in a workbook whose rows all carry a height, as files other
// programs write have them: 100 numbers typed into column B, each from the key
// press to the repainted sheet area, in a workbook of 2,000 such rows of three
// numbers formatted "0.00" (C:E) and in one of 200,000. The goal: an entry costs the same
// whatever the workbook's size (200,000 rows / 2,000 rows at most 2).
#include "bench_window.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/msgbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qelWorkbench::app::MainWindow;

constexpr int kEntries = 100;

void Key(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

struct Typing {
    double medianMs = 0, meanMs = 0;
    bool right = false;
};

// A new workbook of `rows` rows of three numbers formatted "0.00" in C:E, each
// row 15 points high; 100 entries typed into B1:B100; the workbook closed after.
Typing TypeInto(MainWindow& window, long rows) {
    window.NewWorkbook();
    qelxl::Workbook& book = window.App().ActiveWorkbook();
    qelxl::Worksheet& ws = book.ActiveSheet();
    qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qel::Variant>(3));
    for (long r = 0; r < rows; ++r)
        for (qel::Variant& v : numbers[static_cast<size_t>(r)])
            v = static_cast<double>(r + 1);
    const std::string last = std::to_string(rows);
    ws.Range("C1:E" + last).SetValues(numbers);
    ws.Range("C1:E" + last).SetNumberFormat("0.00");
    ws.Range("1:" + last).SetRowHeight(15);
    window.ClearUndo();
    window.Sync();
    qelWorkbench::app::SheetArea& area = window.Area();
    auto type = [&](long row, double value) {
        area.SelectAddress("B" + std::to_string(row));
        area.viewport()->repaint();
        const auto t0 = Clock::now();
        Key(&area, 0, QString::number(value));
        Key(area.Editor(), Qt::Key_Return);
        area.viewport()->repaint();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    type(kEntries + 1, 0); // untimed: the first entry also pays for what is set up once
    std::vector<double> times;
    for (long i = 1; i <= kEntries; ++i)
        times.push_back(type(i, static_cast<double>(i) / 4));
    Typing out;
    out.meanMs = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    out.medianMs = times[times.size() / 2];
    out.right = ws.Range("B1").Value() == qel::Variant(0.25) &&
                ws.Range("B" + std::to_string(kEntries)).Value() == qel::Variant(kEntries / 4.0) &&
                ws.Rows(rows).RowHeight() == 15 && window.UndoEdit(false) &&
                ws.Range("B" + std::to_string(kEntries)).Value().IsEmpty();
    book.SetSaved(true);
    window.CloseWorkbook();
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    qel::msgbox::Script boxes; // nothing may wait for a person
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    app.Workbooks().Add();
    workbenchbench::BenchWindow window(app);

    std::printf(
        "%d numbers typed into column B beside three formatted numbers a row, each row 15 points high "
        "(ms from the key press to the repainted area)\n",
        kEntries);
    std::printf("%10s %12s %12s\n", "rows", "median", "mean");
    const Typing small = TypeInto(window, 2000);
    std::printf("%10d %12.2f %12.2f\n", 2000, small.medianMs, small.meanMs);
    const Typing large = TypeInto(window, 200000);
    std::printf("%10d %12.2f %12.2f\n", 200000, large.medianMs, large.meanMs);
    std::printf("ratio 200,000 / 2,000 rows: median %.2f, mean %.2f (goal: at most 2)\n",
                large.medianMs / small.medianMs, large.meanMs / small.meanMs);
    const bool right = small.right && large.right;
    std::printf("check: every entry in its cell, the heights kept, the last entry undone: %s\n",
                right ? "yes" : "NO");
    return right ? 0 : 1;
}
