// What Undo costs in the host window. A paste of 100,000 cells (20,000 rows
// by five: numbers, texts and formulas reading their row) over cells that
// hold other values, its Undo and its Redo, each from the call to the
// repainted sheet area, and the memory the undo list holds for it. Then, in
// tables of 50,000 and 200,000 rows (a key, numbers, a text, a formula reading
// its row and one reading the row above), a row inserted in the middle, a
// row deleted there and column C inserted and deleted, each edit and its Undo timed,
// without and with five formulas reading the whole table (VLOOKUP, SUMIFS,
// COUNTIFS, SUM, MATCH), a conditional format, a validation list and a chart
// of a whole column; the growth exponent from 50,000 to 200,000 rows is
// log(t200 / t50) / log(4). Medians of three runs.
//
//   workbench_undo_bench            everything
//   workbench_undo_bench --paste    the paste alone
//   workbench_undo_bench --lines    the line edits alone
#include "bench_window.h"

#include "qelWorkbench/app/EditScope.h"
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/msgbox.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <QApplication>
#include <QLineEdit>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using qelWorkbench::app::EditScope;
using qelWorkbench::app::MainWindow;

double Ms(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Bytes the allocator has handed out and not had back.
double HeldMb() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// What the undo list holds: the memory let go when it is cleared, the
// workbook left as it is, in KB.
double ListKb(MainWindow& window) {
    const double before = HeldMb();
    window.ClearUndo();
    return (before - HeldMb()) * 1024.0;
}

// A value typed into `address` as a person types it, its step kept for Undo.
void Type(qelWorkbench::app::SheetArea& area, const std::string& address, const QString& text) {
    area.SelectAddress(address);
    workbenchbench::Key(&area, 0, text);
    workbenchbench::Key(area.Editor(), Qt::Key_Return);
}

qelxl::Worksheet& NewBook(MainWindow& window) {
    window.NewWorkbook();
    return window.App().ActiveWorkbook().ActiveSheet();
}

void Close(MainWindow& window) {
    window.App().ActiveWorkbook().SetSaved(true);
    window.CloseWorkbook();
}

// Rows 1..n: A a key, B and C numbers, D a text, E =B*2, F =E of the row above + C.
void FillTable(qelxl::Worksheet& ws, long n) {
    qelxl::Grid values(static_cast<size_t>(n), std::vector<qel::Variant>(4));
    for (long r = 0; r < n; ++r) {
        auto& row = values[static_cast<size_t>(r)];
        row[0] = static_cast<double>(r + 1);
        row[1] = static_cast<double>((r * 7) % 1000) / 4;
        row[2] = static_cast<double>(r % 13);
        row[3] = std::string(r % 2 ? "pump" : "fan");
    }
    const std::string last = std::to_string(n);
    ws.Range("A1:D" + last).SetValues(values);
    qelxl::Grid formulas(static_cast<size_t>(n), std::vector<qel::Variant>(2));
    for (long r = 1; r <= n; ++r) {
        auto& row = formulas[static_cast<size_t>(r - 1)];
        row[0] = "=B" + std::to_string(r) + "*2";
        row[1] = r == 1 ? std::string("=C1") : "=F" + std::to_string(r - 1) + "+C" + std::to_string(r);
    }
    ws.Range("E1:F" + last).SetFormulas(formulas);
}

// Five formulas in H1:H5 that read the whole table, and what a workbook
// another program wrote around such a table has besides: a conditional format
// over E, a validation list over D and a line chart of the whole of column E,
// all right of column C, so that its insert and delete move them.
void AddTableReaders(qelxl::Worksheet& ws, long n) {
    const std::string last = std::to_string(n);
    auto high = std::make_shared<qelxl::FormatCondition>();
    high->Type = qelxl::FormatCondition::CellValue;
    high->Operator = qelxl::xlGreater;
    high->Formula1 = "=400";
    high->OriginRow = 1;
    high->OriginCol = 5;
    high->FontColor = 0x0000FF;
    ws.Objects().Formats.AddFormatCondition(qelxl::Area{1, 5, n, 5}, high);
    ws.Range("D1:D" + last)
        .Validation()
        .Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, qelxl::xlBetween, "pump,fan");
    qelxl::Chart& chart = ws.ChartObjects().Add(ws.Range("J1").Left(), 0, 480, 300).Chart();
    chart.ChartType = qelxl::xlLine;
    chart.HasLegend = false;
    chart.NewSeries().SetFormula("=SERIES(,,Sheet1!$E$1:$E$" + last + ",1)");
    ws.Range("H1").SetFormula("=VLOOKUP(A" + std::to_string(n / 3) + ",$A$1:$F$" + last + ",3,FALSE)");
    ws.Range("H2").SetFormula("=SUMIFS($B$1:$B$" + last + ",$D$1:$D$" + last + ",\"pump\")");
    ws.Range("H3").SetFormula("=COUNTIFS($D$1:$D$" + last + ",\"fan\",$C$1:$C$" + last + ",\">5\")");
    ws.Range("H4").SetFormula("=SUM($B$1:$B$" + last + ")");
    ws.Range("H5").SetFormula("=MATCH(" + std::to_string(n / 2) + ",$A$1:$A$" + last + ",0)");
}

struct EditTimes {
    double editMs = 0, undoMs = 0, redoMs = 0;
    double editCpuMs = 0, undoCpuMs = 0; // processor time
    bool right = true;
};

// Processor time of the whole process, in ms.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `f`'s wall time in ms, its processor time added to `cpu`.
double MsCpu(const std::function<void()>& f, std::vector<double>& cpu) {
    const double c0 = CpuMs();
    const double ms = Ms(f);
    cpu.push_back(CpuMs() - c0);
    return ms;
}

// An edit as the row and column commands make it, its Undo and its Redo (the
// Redo then undone untimed, so that the next run starts from the same table),
// each to the repainted area; medians of three.
EditTimes TimeEdit(MainWindow& window, qelxl::Worksheet& ws, EditScope::Kind kind, const std::string& address,
                   bool insert, const std::function<bool()>& holds) {
    std::vector<double> edits, undos, redos, editCpus, undoCpus;
    bool right = true;
    auto repaint = [&] {
        window.Sync();
        window.Area().viewport()->repaint();
    };
    for (int run = 0; run < 3; ++run) {
        const qelxl::Range r = ws.Range(address);
        edits.push_back(MsCpu(
            [&] {
                window.UserEdit({kind, r, "Edit"}, [&] {
                    insert ? r.Insert() : r.Delete();
                    return true;
                });
                repaint();
            },
            editCpus));
        undos.push_back(MsCpu(
            [&] {
                right = window.UndoEdit(false) && right;
                repaint();
            },
            undoCpus));
        right = right && holds();
        redos.push_back(Ms([&] {
            right = window.UndoEdit(true) && right;
            repaint();
        }));
        right = window.UndoEdit(false) && right && holds();
        window.Sync();
    }
    return {Median(edits), Median(undos), Median(redos), Median(editCpus), Median(undoCpus), right};
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    qel::msgbox::Script boxes; // nothing may wait for a person
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    app.Workbooks().Add();
    workbenchbench::BenchWindow window(app);
    qelWorkbench::app::SheetArea& area = window.Area();
    const bool paste = argc < 2 || std::strcmp(argv[1], "--lines") != 0;
    const bool lines = argc < 2 || std::strcmp(argv[1], "--paste") != 0;
    bool right = true;

    if (paste) {
        // 20,000 rows of A..E copied onto G..K, which hold numbers already.
        qelxl::Worksheet& ws = NewBook(window);
        constexpr long kRows = 20000;
        FillTable(ws, kRows);
        qelxl::Grid old(kRows, std::vector<qel::Variant>(5));
        for (long r = 0; r < kRows; ++r)
            for (long c = 0; c < 5; ++c)
                old[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<double>(r + c);
        ws.Range("G1:K20000").SetValues(old);
        window.ClearUndo();
        window.Sync();
        area.viewport()->repaint();
        std::vector<double> pastes, undos, redos, held;
        for (int run = 0; run < 3; ++run) {
            area.SelectAddress("A1:E20000");
            window.Copy();
            area.SelectAddress("G1");
            pastes.push_back(Ms([&] {
                window.Paste();
                area.viewport()->repaint();
            }));
            right = right && ws.Range("K20000").Formula() == "=H20000*2";
            // What the step holds: the memory let go when the list is cleared
            // after an undo and redo (both images, or both records, are made).
            undos.push_back(Ms([&] {
                window.UndoEdit(false);
                area.viewport()->repaint();
            }));
            right = right && ws.Range("K20000").Value() == qel::Variant(20003.0);
            redos.push_back(Ms([&] {
                window.UndoEdit(true);
                area.viewport()->repaint();
            }));
            right = right && ws.Range("K20000").Formula() == "=H20000*2";
            const double withStep = HeldMb();
            window.UndoEdit(false);
            window.ClearUndo();
            malloc_trim(0);
            held.push_back(withStep - HeldMb());
            window.Sync();
        }
        // The paste's step alone, just after the paste: what clearing the list lets go.
        area.SelectAddress("A1:E20000");
        window.Copy();
        area.SelectAddress("G1");
        window.Paste();
        const double pasteStep = ListKb(window);
        window.Sync();
        // And a typed value's.
        Type(area, "M5", "7");
        const double typedStep = ListKb(window);
        right = right && ws.Range("M5").Value() == qel::Variant(7.0);
        std::printf("paste of 100,000 cells (20,000 rows x 5) over numbers, ms to the repainted area, "
                    "medians of 3\n");
        std::printf("  paste %9.1f ms   undo %9.1f ms   redo %9.1f ms   the step held %.1f MB\n",
                    Median(pastes), Median(undos), Median(redos), Median(held));
        std::printf("  undo list after the paste alone: %.1f KB; after one typed value: %.1f KB\n", pasteStep,
                    typedStep);
        Close(window);
    }

    if (lines) {
        std::printf("\nrow inserted at the middle, row deleted there, column C inserted and deleted; ms to "
                    "the repainted "
                    "area, medians of 3\n");
        std::printf("%-26s %8s %10s %10s %10s %10s %10s\n", "", "rows", "edit", "undo", "redo", "edit cpu",
                    "undo cpu");
        struct Row {
            const char* name;
            EditScope::Kind kind;
            bool insert;
            bool column;
        };
        const Row kEdits[] = {{"insert a row", EditScope::Kind::InsertRows, true, false},
                              {"delete a row", EditScope::Kind::DeleteRows, false, false},
                              {"insert column C", EditScope::Kind::InsertColumns, true, true},
                              {"delete column C", EditScope::Kind::DeleteColumns, false, true}};
        constexpr int kKinds = static_cast<int>(std::size(kEdits));
        for (const bool readers : {false, true}) {
            EditTimes times[2][kKinds];
            const long kSizes[2] = {50000, 200000};
            for (int s = 0; s < 2; ++s) {
                const long n = kSizes[s];
                qelxl::Worksheet& ws = NewBook(window);
                FillTable(ws, n);
                if (readers) AddTableReaders(ws, n);
                window.ClearUndo();
                window.Sync();
                area.viewport()->repaint();
                const std::string middle = std::to_string(n / 2);
                const std::string lastF = "F" + std::to_string(n);
                const qel::Variant total = ws.Range(lastF).Value();
                auto holds = [&] { return ws.Range(lastF).Value() == total; };
                for (int k = 0; k < kKinds; ++k) {
                    const Row& e = kEdits[k];
                    times[s][k] = TimeEdit(window, ws, e.kind, e.column ? "C:C" : middle + ":" + middle,
                                           e.insert, holds);
                    right = right && times[s][k].right;
                    std::printf("%-26s %8ld %10.1f %10.1f %10.1f %10.1f %10.1f\n",
                                (std::string(e.name) + (readers ? ", table readers" : "")).c_str(), n,
                                times[s][k].editMs, times[s][k].undoMs, times[s][k].redoMs,
                                times[s][k].editCpuMs, times[s][k].undoCpuMs);
                }
                // What one step holds here: a typed value, then a row inserted at the middle.
                window.ClearUndo();
                Type(area, "B" + middle, "7");
                const double typed = ListKb(window);
                window.UserEdit({EditScope::Kind::InsertRows, ws.Range(middle + ":" + middle), "Edit"}, [&] {
                    ws.Range(middle + ":" + middle).Insert();
                    return true;
                });
                const double inserted = ListKb(window);
                std::printf(
                    "%-26s %8ld   undo list after one typed value %.1f KB, after a row insert %.1f KB\n",
                    readers ? "  memory, table readers" : "  memory", n, typed, inserted);
                Close(window);
            }
            for (int k = 0; k < kKinds; ++k) {
                auto exponent = [&](double EditTimes::*t) {
                    return std::log(times[1][k].*t / times[0][k].*t) / std::log(4.0);
                };
                std::printf("  %-24s growth exponent: edit %.2f, undo %.2f, redo %.2f; processor time: edit "
                            "%.2f, undo %.2f\n",
                            kEdits[k].name, exponent(&EditTimes::editMs), exponent(&EditTimes::undoMs),
                            exponent(&EditTimes::redoMs), exponent(&EditTimes::editCpuMs),
                            exponent(&EditTimes::undoCpuMs));
            }
        }
    }
    std::printf("check: the pastes, undos and redos left what they should: %s\n", right ? "yes" : "NO");
    return right ? 0 : 1;
}
