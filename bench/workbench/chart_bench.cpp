// A chart over a long column in view while the user types and pages: a line
// chart of 50,000 points and a column chart of 200,000 bars, each 480 x 1,000
// points (taller than a page) at the top of a sheet of that many rows. Timed from the key press
// to the repainted sheet area: 40 numbers typed into column A (the chart
// reads column B) and 40 Page Downs, with the chart in view and with it
// scrolled away. The goal: with the chart in view, each costs at most 1.5
// times what it costs with the chart away.
#include "bench_window.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/sheet/chart.h"

#include <QApplication>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using qelWorkbench::app::MainWindow;
using workbenchbench::Clock;
using workbenchbench::Key;
using workbenchbench::Median;
using workbenchbench::Ms;

constexpr int kSteps = 40;

// A new workbook: `rows` numbers in column B, a chart of them from D1.
qelxl::Worksheet& NewBook(MainWindow& window, long rows, long type) {
    window.NewWorkbook();
    qelxl::Worksheet& ws = window.App().ActiveWorkbook().ActiveSheet();
    qelxl::Grid numbers(static_cast<size_t>(rows), std::vector<qel::Variant>(1));
    for (long r = 0; r < rows; ++r)
        numbers[static_cast<size_t>(r)][0] = 50 + 40 * std::sin(static_cast<double>(r) / 300.0) + (r % 7);
    const std::string last = std::to_string(rows);
    ws.Range("B1:B" + last).SetValues(numbers);
    qelxl::Chart& chart = ws.ChartObjects().Add(ws.Range("D1").Left(), 0, 480, 1000).Chart();
    chart.ChartType = type;
    chart.HasLegend = false;
    chart.NewSeries().SetFormula("=SERIES(,,Sheet1!$B$1:$B$" + last + ",1)");
    window.ClearUndo();
    window.Sync();
    return ws;
}

// 40 numbers typed into column A from row `first` down, each timed from the
// key press to the repainted area.
double TypeFrom(qelWorkbench::app::SheetArea& area, long first) {
    auto type = [&](long row) {
        area.SelectAddress("A" + std::to_string(row));
        area.viewport()->repaint();
        const auto t0 = Clock::now();
        Key(&area, 0, QString::number(row));
        Key(area.Editor(), Qt::Key_Return);
        area.viewport()->repaint();
        return Ms(t0, Clock::now());
    };
    type(first + kSteps);
    std::vector<double> times;
    for (long row = first; row < first + kSteps; ++row)
        times.push_back(type(row));
    return Median(times);
}

// 40 Page Downs, each from A(first) after a Page Up back, timed from the key
// press to the repainted area: the chart at the top is in the first screen
// and, being taller than a page, in the second.
double PageFrom(qelWorkbench::app::SheetArea& area, long first) {
    std::vector<double> times;
    for (int i = 0; i < kSteps; ++i) {
        area.SelectAddress("A" + std::to_string(first));
        area.viewport()->repaint();
        const auto t0 = Clock::now();
        Key(&area, Qt::Key_PageDown);
        area.viewport()->repaint();
        times.push_back(Ms(t0, Clock::now()));
    }
    return Median(times);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    workbenchbench::OneSheetSitting sitting;
    qelxl::Application& app = sitting.app;
    workbenchbench::BenchWindow& window = sitting.window;
    qelWorkbench::app::SheetArea& area = window.Area();
    struct Case {
        const char* name;
        long type, rows;
    } cases[] = {{"line chart of 50,000 points", qelxl::xlLine, 50000},
                 {"column chart of 200,000 bars", qelxl::xlColumnClustered, 200000}};
    std::printf(
        "Median ms from the key press to the repainted area, %d steps each; the chart 480 x 1,000 points at "
        "the top, \"away\" from row 5,000 on\n",
        kSteps);
    std::printf("%-30s %10s %10s %8s %10s %10s %8s\n", "", "typed in", "away", "ratio", "PgDn in", "away",
                "ratio");
    bool right = true;
    for (const Case& c : cases) {
        qelxl::Worksheet& ws = NewBook(window, c.rows, c.type);
        const double typedIn = TypeFrom(area, 2), typedAway = TypeFrom(area, 5000);
        const double pageIn = PageFrom(area, 2), pageAway = PageFrom(area, 5000);
        std::printf("%-30s %10.2f %10.2f %8.2f %10.2f %10.2f %8.2f\n", c.name, typedIn, typedAway,
                    typedIn / typedAway, pageIn, pageAway, pageIn / pageAway);
        right = right && ws.Range("A2").Value() == qel::Variant(2.0) &&
                ws.Range("A5000").Value() == qel::Variant(5000.0);
        ws.Parent().SetSaved(true);
        window.CloseWorkbook();
    }
    std::printf("goal: each ratio at most 1.5\ncheck: every entry in its cell: %s\n", right ? "yes" : "NO");
    return right ? 0 : 1;
}
