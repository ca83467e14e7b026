// Times rows inserted and deleted near the top of a sheet, each followed by a
// read of a row's top, with one row of a height of its own further down: at
// row 1,000 and at row 1,000,000. An insert or delete costs what the lines it
// moves cost, so the two loops take about as long.
//
//   line_moves_bench
//
// Prints "key value" lines: sized_row_1000_ms, sized_row_1000000_ms, ratio.
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// 300 rows inserted at row 5 and 300 deleted there, each followed by the top
// of row 200; the best of five runs, in milliseconds.
double Loop(long sizedRow) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        qelxl::Application app;
        app.SetSheetsInNewWorkbook(1);
        qelxl::Workbook& book = app.GetWorkbooks().Add();
        qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
        ws.Rows(sizedRow).SetRowHeight(30);
        ws.Range("A1").SetValue(1.0);
        double tops = 0;
        const auto start = Clock::now();
        for (int k = 0; k < 300; ++k) {
            ws.Rows(5).Insert();
            tops += qelxl::Top(ws.Cells(200, 1));
        }
        for (int k = 0; k < 300; ++k) {
            ws.Rows(5).Delete();
            tops += qelxl::Top(ws.Cells(200, 1));
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Row 200 lies above the sized row, at 199 rows of the standard height.
        if (tops != 600 * qelxl::Top(ws.Cells(200, 1))) std::printf("check failed: tops %.17g\n", tops);
        best = std::min(best, ms);
    }
    return best;
}

} // namespace

int main() {
    const double near = Loop(1000), far = Loop(1000000);
    std::printf("sized_row_1000_ms %.3f\nsized_row_1000000_ms %.3f\nratio %.2f\n", near, far, far / near);
    return 0;
}
