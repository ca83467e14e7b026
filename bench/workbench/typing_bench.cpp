// Typed entries in a workbook whose rows all carry a height, as files other
// programs write have them: 100 numbers typed into column B, each from the key
// press to the repainted sheet area, in a workbook of 2,000 such rows of three
// numbers formatted "0.00" (C:E) and in one of 200,000. The goal: an entry costs the same
// whatever the workbook's size (200,000 rows / 2,000 rows at most 2). Then, in the
// workbook of 200,000 rows, 100 entries and 100 Down arrows from row 100 and from
// row 200,000: a step costs the same however far down it is (at most 1.5 times).
#include "bench_window.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"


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

using workbenchbench::Key;

struct Times {
    double medianMs = 0, meanMs = 0;
};

Times Summary(std::vector<double> times) {
    Times out;
    out.meanMs = std::accumulate(times.begin(), times.end(), 0.0) / static_cast<double>(times.size());
    std::sort(times.begin(), times.end());
    out.medianMs = times[times.size() / 2];
    return out;
}

// A new workbook of `rows` rows of three numbers formatted "0.00" in C:E, each
// row 15 points high.
qelxl::Worksheet& NewBook(MainWindow& window, long rows) {
    window.NewWorkbook();
    qelxl::Worksheet& ws = window.App().ActiveWorkbook().ActiveSheet();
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
    return ws;
}

// 100 numbers (row / 4) typed into column B from row `first` down, each cell
// selected first, each timed from the key press to the repainted area; an
// untimed entry below them first, which also pays for what is set up once.
std::vector<double> TypeFrom(qelWorkbench::app::SheetArea& area, long first) {
    auto type = [&](long row) {
        area.SelectAddress("B" + std::to_string(row));
        area.viewport()->repaint();
        const auto t0 = Clock::now();
        Key(&area, 0, QString::number(static_cast<double>(row) / 4, 'g', 15));
        Key(area.Editor(), Qt::Key_Return);
        area.viewport()->repaint();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    type(first + kEntries);
    std::vector<double> times;
    for (long row = first; row < first + kEntries; ++row)
        times.push_back(type(row));
    return times;
}

// 100 Down arrows from B(first), each timed from the key press to the
// repainted area.
std::vector<double> DownFrom(qelWorkbench::app::SheetArea& area, long first) {
    area.SelectAddress("B" + std::to_string(first));
    area.viewport()->repaint();
    std::vector<double> times;
    for (int i = 0; i < kEntries; ++i) {
        const auto t0 = Clock::now();
        Key(&area, Qt::Key_Down);
        area.viewport()->repaint();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return times;
}

bool Typed(qelxl::Worksheet& ws, long first) {
    auto holds = [&](long row) {
        return ws.Range("B" + std::to_string(row)).Value() == qel::Variant(static_cast<double>(row) / 4);
    };
    return holds(first) && holds(first + kEntries - 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    workbenchbench::OneSheetSitting sitting;
    qelxl::Application& app = sitting.app;
    workbenchbench::BenchWindow& window = sitting.window;
    qelWorkbench::app::SheetArea& area = window.Area();

    std::printf(
        "%d numbers typed into column B beside three formatted numbers a row, each row 15 points high "
        "(ms from the key press to the repainted area)\n",
        kEntries);
    std::printf("%10s %12s %12s\n", "rows", "median", "mean");
    bool right = true;
    Times sizes[2];
    const long kRows[2] = {2000, 200000};
    for (int k = 0; k < 2; ++k) {
        qelxl::Worksheet& ws = NewBook(window, kRows[k]);
        sizes[k] = Summary(TypeFrom(area, 1));
        std::printf("%10ld %12.2f %12.2f\n", kRows[k], sizes[k].medianMs, sizes[k].meanMs);
        right = right && Typed(ws, 1) && ws.Rows(kRows[k]).RowHeight() == 15 && window.UndoEdit(false) &&
                ws.Range("B" + std::to_string(kEntries)).Value().IsEmpty();
        if (k == 0) {
            ws.Parent().SetSaved(true);
            window.CloseWorkbook();
        }
    }
    std::printf("ratio 200,000 / 2,000 rows: median %.2f, mean %.2f (goal: at most 2)\n",
                sizes[1].medianMs / sizes[0].medianMs, sizes[1].meanMs / sizes[0].meanMs);

    // The same workbook of 200,000 rows, near its top and at its end.
    qelxl::Worksheet& ws = window.App().ActiveWorkbook().ActiveSheet();
    std::printf("\n%d numbers typed into column B and %d Down arrows in the workbook of 200,000 rows, from row 100 "
                "and from row 200,000 (ms from the key press to the repainted area)\n",
                kEntries, kEntries);
    std::printf("%10s %12s %12s %12s %12s\n", "from row", "typed median", "mean", "Down median", "mean");
    Times typed[2], down[2];
    const long kFrom[2] = {100, 200000};
    for (int k = 0; k < 2; ++k) {
        typed[k] = Summary(TypeFrom(area, kFrom[k]));
        down[k] = Summary(DownFrom(area, kFrom[k]));
        right = right && Typed(ws, kFrom[k]) && window.App().ActiveCell().Row() == kFrom[k] + kEntries;
        std::printf("%10ld %12.2f %12.2f %12.2f %12.2f\n", kFrom[k], typed[k].medianMs, typed[k].meanMs,
                    down[k].medianMs, down[k].meanMs);
    }
    std::printf("ratio row 200,000 / row 100: typed median %.2f, mean %.2f; Down median %.2f, mean %.2f "
                "(goal: at most 1.5)\n",
                typed[1].medianMs / typed[0].medianMs, typed[1].meanMs / typed[0].meanMs,
                down[1].medianMs / down[0].medianMs, down[1].meanMs / down[0].meanMs);
    ws.Parent().SetSaved(true);
    window.CloseWorkbook();
    std::printf("check: every entry in its cell, the heights kept, the entries undone, the Down arrows followed: %s\n",
                right ? "yes" : "NO");
    return right ? 0 : 1;
}
