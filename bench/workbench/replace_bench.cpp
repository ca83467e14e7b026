// Replace All in the host window, and its undo, as the cells replaced grow:
// 10,000 to 100,000 texts in column A, alone and with =COUNTA(A:A) beside
// them (a formula that reads every cell replaced), and a chain of formulas
// each reading the one above (A2 =A1+1, A3 =A2+1, ...) retyped, each from the
// call to the repainted sheet area. Then 400 cells replaced in a workbook that also holds
// a house of quality of 200 Whats by 200 Hows. The goal: linear in the cells
// replaced (100,000 / 10,000 at most 12) and a few seconds for 100,000.
// Each figure is the median of three runs.
//
//   workbench_replace_bench              every size
//   workbench_replace_bench N...         those sizes only (0: none)
//   workbench_replace_bench --no-house   without the house
#include "bench_window.h"

#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qelTavrin3/frm_New.h"


#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qelWorkbench::app::MainWindow;

double Ms(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Column A of the active sheet: "pump 1" .. "pump n".
void FillTexts(qelxl::Worksheet& ws, long n) {
    qelxl::Grid texts(static_cast<size_t>(n), std::vector<qel::Variant>(1));
    for (long r = 0; r < n; ++r)
        texts[static_cast<size_t>(r)][0] = "pump " + std::to_string(r + 1);
    ws.Range("A1:A" + std::to_string(n)).SetValues(texts);
}

// A1 0, then n formulas each adding 1 to the cell above: A2 =A1+1 .. A(n+1).
void FillChain(qelxl::Worksheet& ws, long n) {
    ws.Range("A1").SetValue(0.0);
    qelxl::Grid formulas(static_cast<size_t>(n), std::vector<qel::Variant>(1));
    for (long r = 0; r < n; ++r)
        formulas[static_cast<size_t>(r)][0] = "=A" + std::to_string(r + 1) + "+1";
    ws.Range("A2:A" + std::to_string(n + 1)).SetFormulas(formulas);
}

struct Run {
    double replaceMs = 0, undoMs = 0;
    bool right = false;
};

// Replaces "pump" by "fan" in column A of the active sheet, then undoes it.
Run ReplaceAndUndo(MainWindow& window, qelxl::Worksheet& ws, long n, const char* counter) {
    Run run;
    int changed = 0;
    const qelWorkbench::app::SearchOptions o{.what = "pump"};
    run.replaceMs = Ms([&] {
        changed = window.ReplaceAll(o, "fan");
        window.Area().viewport()->repaint();
    });
    const std::string last = "A" + std::to_string(n);
    run.right = changed == n && ws.Range(last).Value() == qel::Variant("fan " + std::to_string(n)) &&
                (!counter || ws.Range(counter).Value() == qel::Variant(static_cast<double>(n)));
    run.undoMs = Ms([&] {
        window.UndoEdit(false);
        window.Area().viewport()->repaint();
    });
    run.right = run.right && ws.Range(last).Value() == qel::Variant("pump " + std::to_string(n));
    return run;
}

// Retypes the chain, each formula adding 2 instead of 1, then undoes it.
Run RetypeChainAndUndo(MainWindow& window, qelxl::Worksheet& ws, long n) {
    Run run;
    int changed = 0;
    const qelWorkbench::app::SearchOptions o{.what = "+1"};
    run.replaceMs = Ms([&] {
        changed = window.ReplaceAll(o, "+2");
        window.Area().viewport()->repaint();
    });
    const std::string last = "A" + std::to_string(n + 1);
    run.right = changed == n && ws.Range(last).Value() == qel::Variant(2.0 * static_cast<double>(n));
    run.undoMs = Ms([&] {
        window.UndoEdit(false);
        window.Area().viewport()->repaint();
    });
    run.right = run.right && ws.Range(last).Value() == qel::Variant(static_cast<double>(n));
    return run;
}

// A workbook of its own for each run, closed after it.
template <class F> Run InNewWorkbook(MainWindow& window, F&& f) {
    window.NewWorkbook();
    qelxl::Workbook& book = window.App().ActiveWorkbook();
    const Run run = f(book.ActiveSheet());
    book.SetSaved(true);
    window.CloseWorkbook();
    return run;
}

// Each time the median of `runs` (right only when every run was).
constexpr int kRuns = 3;
template <class F> Run MedianOf(int runs, F&& f) {
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i)
        all.push_back(f());
    auto median = [&](double Run::*time) {
        std::vector<double> v;
        for (const Run& r : all)
            v.push_back(r.*time);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Run out{median(&Run::replaceMs), median(&Run::undoMs), true};
    for (const Run& r : all)
        out.right = out.right && r.right;
    return out;
}

// A house of quality made as the user makes one, through New Worksheet.
bool NewHouse(MainWindow& window, long whats, long hows) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<qelTavrin3::frm_New*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown = true;
        dialog->setModel({"QFD", "QFD", "House", std::to_string(whats), std::to_string(hows), false, false});
        dialog->findChild<QPushButton*>("but_OK")->click();
    });
    return window.RunCommand("Tavrin.NewWorksheet") && shown;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    workbenchbench::OneSheetSitting sitting;
    qelxl::Application& app = sitting.app;
    workbenchbench::BenchWindow& window = sitting.window;

    std::vector<long> sizes;
    bool withHouse = true, sized = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--no-house") {
            withHouse = false;
            continue;
        }
        sized = true;
        if (const long n = std::atol(argv[i]); n > 0) sizes.push_back(n);
    }
    if (!sized) sizes = {10000, 20000, 40000, 100000};

    bool right = true;
    std::printf("replace all \"pump\" by \"fan\" in column A, then undo (ms to the repainted area, median of %d)\n",
                kRuns);
    std::printf("%10s %12s %12s %16s %16s %16s %16s\n", "cells", "replace", "undo", "with COUNTA", "its undo",
                "chain retyped", "its undo");
    std::vector<Run> plain, counted, chained;
    // Once untimed: the first run also pays for what the program sets up once.
    right = InNewWorkbook(window, [&](qelxl::Worksheet& ws) {
                FillTexts(ws, 1000);
                window.Sync();
                return ReplaceAndUndo(window, ws, 1000, nullptr);
            }).right;
    for (long n : sizes) {
        plain.push_back(MedianOf(kRuns, [&] {
            return InNewWorkbook(window, [&](qelxl::Worksheet& ws) {
                FillTexts(ws, n);
                window.Sync();
                return ReplaceAndUndo(window, ws, n, nullptr);
            });
        }));
        counted.push_back(MedianOf(kRuns, [&] {
            return InNewWorkbook(window, [&](qelxl::Worksheet& ws) {
                FillTexts(ws, n);
                ws.Range("C1").SetFormula("=COUNTA(A:A)");
                window.Sync();
                return ReplaceAndUndo(window, ws, n, "C1");
            });
        }));
        chained.push_back(MedianOf(kRuns, [&] {
            return InNewWorkbook(window, [&](qelxl::Worksheet& ws) {
                FillChain(ws, n);
                window.Sync();
                return RetypeChainAndUndo(window, ws, n);
            });
        }));
        right = right && plain.back().right && counted.back().right && chained.back().right;
        std::printf("%10ld %12.1f %12.1f %16.1f %16.1f %16.1f %16.1f\n", n, plain.back().replaceMs,
                    plain.back().undoMs, counted.back().replaceMs, counted.back().undoMs, chained.back().replaceMs,
                    chained.back().undoMs);
    }
    for (size_t i = 0; i < sizes.size(); ++i)
        for (size_t k = 0; k < sizes.size(); ++k)
            if (sizes[i] == 10000 && sizes[k] == 100000)
                std::printf("ratio 100,000 / 10,000: replace %.2f, undo %.2f; with COUNTA %.2f, undo %.2f; "
                            "chain %.2f, undo %.2f (goal: at most 12)\n",
                            plain[k].replaceMs / plain[i].replaceMs, plain[k].undoMs / plain[i].undoMs,
                            counted[k].replaceMs / counted[i].replaceMs, counted[k].undoMs / counted[i].undoMs,
                            chained[k].replaceMs / chained[i].replaceMs, chained[k].undoMs / chained[i].undoMs);

    if (!withHouse) {
        std::printf("check: every cell replaced, COUNTA and the chain followed, the undo put them back: %s\n",
                    right ? "yes" : "NO");
        return right ? 0 : 1;
    }
    // 400 cells of another sheet, with a house of 200 x 200 in the workbook.
    window.NewWorkbook();
    qelxl::Workbook& book = app.ActiveWorkbook();
    qelxl::Worksheet& texts = book.ActiveSheet();
    double houseMs = Ms([&] { right = NewHouse(window, 200, 200) && right; });
    FillTexts(texts, 400);
    window.Sync();
    window.ClearUndo();
    texts.Activate();
    window.Sync();
    const Run house = ReplaceAndUndo(window, texts, 400, nullptr);
    right = right && house.right;
    std::printf("with a house of 200 x 200 (made in %.0f ms): 400 cells replaced %.1f ms (%.3f ms a cell), "
                "undo %.1f ms\n",
                houseMs, house.replaceMs, house.replaceMs / 400, house.undoMs);
    std::printf("check: every cell replaced, COUNTA and the chain followed, the undo put them back: %s\n",
                right ? "yes" : "NO");
    book.SetSaved(true);
    return right ? 0 : 1;
}
