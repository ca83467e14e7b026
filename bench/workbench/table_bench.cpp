// The window's steps on a large table written by another program
// (table_book.py): a sheet "Table" of ROWS rows by ten columns with formulas
// reading their own and other rows, SUMIFS and COUNTIFS over whole columns and
// a VLOOKUP over the whole table beside it, a conditional format, a validation
// list, a filter and a line chart of the whole Price column at L10. Each step
// the median of three runs, from the user's action to the repainted sheet area,
// each run undone untimed where it changed the workbook:
//   entry    a quantity typed into the middle row of the table (E of the row the
//            VLOOKUP finds), the chart scrolled away
//   paste    the first half of the table's A:E copied and pasted in column V
//            below the chart (Copy, then Paste)
//   repaint  the sheet area repainted at the top, the chart in view; and
//            (repaint_away) further down, the chart scrolled away
//   delete   column D deleted (kept for Undo), the chart scrolled away
//   pasteundo  the Undo of that paste, and (pasteundo_redo) its Redo
//   textpaste  the same cells pasted as another program's text (tab-separated)
//   fillundo   the Undo of Range.FillDown of the Price column's first half
//              (an edit of its own, as a method's command makes it)
//   bigcopy    A1:J(ROWS+1) copied, then pasted at P1: one run each (bigcopy,
//              bigpaste), the paste undone untimed
//   open       nothing more: open_ms is the open, its calculation included
//   sumproduct on the workbook of sumproduct_book.py (100 SUMPRODUCT of an
//            array expression over every row): sumproduct_open is the open, its
//            calculation included; the step a number typed into A2, which all
//            100 read, and (sumproduct_undo) its Undo
//   clear    P2:P<ROWS+1> holding =VLOOKUP(A<r>,Rates!$A$2:$B$9,2,FALSE), every
//            formula reading the same small table on a sheet "Rates" put in
//            untimed, cleared with the Delete key
//   dropsheet  the sheet "Rates" that the first 10,000 rows' VLOOKUPs read
//            deleted (Edit > Delete Sheet), the table coming back into view with
//            the chart scrolled away, and (dropsheet_undo) its Undo; delete also
//            times its Undo (delete_undo)
// Prints "key value" lines (<step>_ms, <step>_cpu_ms: this process's
// processor time, <step>_check), as lo_table_bench.py does.
//
//   workbench_table_bench BOOK.xlsx ROWS [step,...]
#include "bench_window.h"

#include "qelWorkbench/app/EditScope.h"
#include "qelWorkbench/app/SheetArea.h"

#include "qel/msgbox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

namespace {

// This process's processor time in ms.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

using workbenchbench::Clock;
using workbenchbench::Key;
using workbenchbench::Median;
using workbenchbench::Ms;

std::string Shown(const qel::Variant& v) {
    if (v.IsDouble()) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v.AsDouble());
        return text;
    }
    return v.IsString() ? v.AsString() : "?";
}

// The summary's results: the SUMIFS and COUNTIFS of the four regions and the
// VLOOKUP, `shift` columns left of where the file put them.
std::string Summary(qelxl::Worksheet& ws, int shift = 0) {
    const std::string sums(1, static_cast<char>('M' - shift)), counts(1, static_cast<char>('N' - shift));
    std::string out;
    for (const std::string& col : {sums, counts})
        for (int r = 2; r <= 5; ++r)
            out += Shown(ws.Range(col + std::to_string(r)).Value()) + " ";
    return out + Shown(ws.Range(sums + "8").Value());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: workbench_table_bench BOOK.xlsx ROWS [entry,paste,repaint,delete,clear,dropsheet,...]\n");
        return 2;
    }
    const long rows = std::atol(argv[2]);
    const std::string steps = argc > 3 ? argv[3] : "entry,paste,repaint,delete";
    auto wanted = [&](const std::string& step) { return ("," + steps + ",").find("," + step + ",") != std::string::npos; };
    QApplication qt(argc, argv);
    qel::msgbox::Script boxes; // nothing may wait for a person
    qelxl::Application app;
    app.Workbooks().Add();
    workbenchbench::BenchWindow window(app);
    qelWorkbench::app::SheetArea& area = window.Area();

    auto start = Clock::now();
    const double openCpu = CpuMs();
    if (!window.OpenPath(argv[1])) return 1;
    const double openMs = Ms(start, Clock::now()), openCpuMs = CpuMs() - openCpu;
    std::printf("open_ms %.1f\nopen_cpu_ms %.1f\n", openMs, openCpuMs);
    qelxl::Worksheet& ws = app.ActiveWorkbook().Worksheets().Item("Table");
    ws.Activate();
    window.Sync();
    area.viewport()->repaint();

    const long keyRow = rows / 2 + 1; // the sheet row of the VLOOKUP's key, rows / 2
    const long half = rows / 2;
    // Pastes land below the rows the chart covers: its repaint is the repaint step's.
    const long pasteRow = half + 10;
    bool right = true;
    // Three runs: `prepare` untimed and painted, `action` to the repainted area, `after` untimed.
    // The median processor time of the last timed step.
    double cpu = 0;
    auto timed = [&](const std::function<void()>& prepare, const std::function<void()>& action,
                     const std::function<void()>& after, int runs = 3) {
        std::vector<double> times, cpus;
        for (int i = 0; i < runs; ++i) {
            prepare();
            area.viewport()->repaint();
            QCoreApplication::processEvents();
            const auto t0 = Clock::now();
            const double c0 = CpuMs();
            action();
            area.viewport()->repaint();
            times.push_back(Ms(t0, Clock::now()));
            cpus.push_back(CpuMs() - c0);
            after();
        }
        cpu = Median(cpus);
        return Median(times);
    };
    auto print = [&](const char* step, double ms, const std::string& check) {
        std::printf("%s_ms %.1f\n%s_cpu_ms %.1f\n%s_check %s\n", step, ms, step, cpu, step, check.c_str());
        std::fflush(stdout);
    };
    auto undo = [&] { right = window.UndoEdit(false) && right; };
    // An Undo to the repainted area: its wall time in ms, its processor time added to `cpus`.
    auto UndoTimed = [&](std::vector<double>& cpus) {
        const auto t0 = Clock::now();
        const double c0 = CpuMs();
        undo();
        area.viewport()->repaint();
        cpus.push_back(CpuMs() - c0);
        return Ms(t0, Clock::now());
    };

    if (wanted("entry")) {
        int value = 6;
        const double ms = timed([&] { area.SelectAddress("E" + std::to_string(keyRow)); },
                                [&] {
                                    Key(&area, 0, QString::number(++value));
                                    Key(area.Editor(), Qt::Key_Return);
                                },
                                [] {});
        print("entry", ms, Summary(ws));
    }
    if (wanted("paste")) {
        std::string seen;
        const double ms = timed([] {},
                                [&] {
                                    area.SelectAddress("A2:E" + std::to_string(half + 1));
                                    window.Copy();
                                    area.SelectAddress("V" + std::to_string(pasteRow));
                                    window.Paste();
                                },
                                [&] {
                                    const std::string last = std::to_string(pasteRow + half - 1);
                                    seen = Shown(ws.Range("V" + last).Value()) + " " +
                                           Shown(ws.Range("X" + last).Value());
                                    undo();
                                    right = right && ws.Range("V" + last).Value().IsEmpty();
                                });
        print("paste", ms, seen);
    }
    if (wanted("repaint")) {
        const double top = timed([&] { area.ScrollTo(1, 1); }, [] {}, [] {});
        const double away = timed([&] { area.ScrollTo(keyRow, 1); }, [] {}, [] {});
        std::printf("repaint_ms %.1f\nrepaint_away_ms %.1f\n", top, away);
    }
    if (wanted("delete")) {
        std::string seen;
        std::vector<double> undoMs, undoCpus;
        const double ms = timed(
            [&] {
                area.SelectAddress("D:D");
                area.ScrollTo(keyRow, 1);
            },
            [&] { right = window.DeleteCells() && right; },
            [&] {
                seen = Shown(ws.Range("D" + std::to_string(keyRow)).Value()) + " " + Summary(ws, 1);
                undoMs.push_back(UndoTimed(undoCpus));
                right = right && ws.Range("D2").Value() == qel::Variant(std::string("Pump 2"));
            });
        print("delete", ms, seen);
        std::printf("delete_undo_ms %.1f\ndelete_undo_cpu_ms %.1f\n", Median(undoMs), Median(undoCpus));
    }
    // The rates table the lookups of `clear` and `dropsheet` read: Ids 1..8 and a rate each.
    auto addRates = [&] {
        qelxl::Worksheet& rates = app.ActiveWorkbook().Worksheets().Add(nullptr, &ws);
        rates.SetName("Rates");
        for (long r = 2; r <= 9; ++r) {
            rates.Cells(r, 1).SetValue(static_cast<double>(r - 1));
            rates.Cells(r, 2).SetValue(0.5 * static_cast<double>(r));
        }
        ws.Activate();
    };
    // =VLOOKUP(A<r>,Rates!$A$2:$B$9,2,FALSE) in P2:P<last>.
    auto addLookups = [&](long last) {
        qelxl::Grid formulas(static_cast<size_t>(last - 1), std::vector<qel::Variant>(1));
        for (long r = 2; r <= last; ++r)
            formulas[static_cast<size_t>(r - 2)][0] =
                "=VLOOKUP(A" + std::to_string(r) + ",Rates!$A$2:$B$9,2,FALSE)";
        ws.Range("P2:P" + std::to_string(last)).SetFormulas(formulas);
        app.Calculate();
        window.ClearUndo();
        window.Sync();
    };
    if (wanted("clear")) {
        addRates();
        const std::string end = std::to_string(rows + 1);
        addLookups(rows + 1);
        std::string seen;
        const double ms =
            timed([&] { area.SelectAddress("P2:P" + end); }, [&] { Key(&area, Qt::Key_Delete); },
                  [&] {
                      seen = ws.Range("P" + end).Formula().empty() ? "cleared" : "left";
                      undo();
                      right = right && ws.Range("P9").Value() == qel::Variant(4.5);
                  });
        print("clear", ms, seen + " " + Shown(ws.Range("P9").Value()));
        app.ActiveWorkbook().Worksheets().Item("Rates").Delete();
        ws.Range("P:P").ClearContents();
        window.ClearUndo();
    }
    if (wanted("dropsheet")) {
        const long readers = std::min(rows, 10000L);
        addRates();
        addLookups(readers + 1);
        std::vector<double> undos, undoCpus;
        std::string seen;
        const double ms = timed(
            [&] {
                // The table comes back into view with the chart scrolled away.
                ws.Activate();
                window.Sync();
                area.ScrollTo(keyRow, 1);
                app.ActiveWorkbook().Worksheets().Item("Rates").Activate();
                window.Sync();
            },
            [&] { right = window.DeleteSheet() && right; },
            [&] {
                seen = ws.Range("P9").Text();
                undos.push_back(UndoTimed(undoCpus));
                right = right && ws.Range("P9").Value() == qel::Variant(4.5);
            });
        print("dropsheet", ms, seen);
        std::printf("dropsheet_undo_ms %.1f\ndropsheet_undo_cpu_ms %.1f\n", Median(undos), Median(undoCpus));
    }
    const std::string block = "A2:E" + std::to_string(half + 1), last = std::to_string(pasteRow + half - 1);
    auto pasted = [&] { return Shown(ws.Range("V" + last).Value()) + " " + Shown(ws.Range("X" + last).Value()); };
    if (wanted("pasteundo")) {
        std::string seen;
        std::vector<double> redos, redoCpus;
        const double ms = timed(
            [&] {
                area.SelectAddress(block);
                window.Copy();
                area.SelectAddress("V" + std::to_string(pasteRow));
                window.Paste();
                seen = pasted();
            },
            [&] { undo(); },
            [&] {
                right = right && ws.Range("V" + last).Value().IsEmpty();
                const auto t0 = Clock::now();
                const double c0 = CpuMs();
                right = window.UndoEdit(true) && right;
                area.viewport()->repaint();
                redoCpus.push_back(CpuMs() - c0);
                redos.push_back(Ms(t0, Clock::now()));
                right = right && pasted() == seen;
                undo();
            });
        print("pasteundo", ms, seen);
        std::printf("pasteundo_redo_ms %.1f\npasteundo_redo_cpu_ms %.1f\n", Median(redos), Median(redoCpus));
    }
    if (wanted("replace")) {
        // Replace All of "Pump 1" by "Fan 1" in the products (one row in 40 whole,
        // ten in 40 as a part: runs apart), its Undo and its Redo.
        std::string seen;
        std::vector<double> undoMs, undoCpus, redoMs, redoCpus;
        const double ms = timed([&] { area.SelectAddress("A1"); },
                                [&] { right = window.ReplaceAll({.what = "Pump 1"}, "Fan 1") > 0 && right; },
                                [&] {
                                    seen = Shown(ws.Range("D2").Value()) + " " + Shown(ws.Range("D11").Value());
                                    undoMs.push_back(UndoTimed(undoCpus));
                                    right = right && ws.Range("D2").Value() == qel::Variant(std::string("Pump 2"));
                                    const auto t0 = Clock::now();
                                    const double c0 = CpuMs();
                                    right = window.UndoEdit(true) && right;
                                    area.viewport()->repaint();
                                    redoCpus.push_back(CpuMs() - c0);
                                    redoMs.push_back(Ms(t0, Clock::now()));
                                    seen += " redone " + Shown(ws.Range("D11").Value());
                                    undo();
                                });
        print("replace", ms, seen);
        std::printf("replace_undo_ms %.1f\nreplace_undo_cpu_ms %.1f\nreplace_redo_ms %.1f\nreplace_redo_cpu_ms %.1f\n",
                    Median(undoMs), Median(undoCpus), Median(redoMs), Median(redoCpus));
    }
    if (wanted("textpaste")) {
        area.SelectAddress(block);
        window.Copy();
        const QString text = QGuiApplication::clipboard()->mimeData()->text();
        std::string seen;
        const double ms = timed(
            [&] {
                // Another program's text: the window's own copy is no longer on the clipboard.
                auto* data = new QMimeData;
                data->setText(text);
                QGuiApplication::clipboard()->setMimeData(data);
                area.SelectAddress("V" + std::to_string(pasteRow));
            },
            [&] { window.Paste(); },
            [&] {
                seen = pasted();
                undo();
                right = right && ws.Range("V" + last).Value().IsEmpty();
            });
        print("textpaste", ms, seen);
    }
    if (wanted("fillundo")) {
        const std::string column = "F2:F" + std::to_string(half + 1);
        std::string seen;
        const double ms = timed(
            [&] {
                const qelxl::Range cells = ws.Range(column);
                right = window.UserEdit({qelWorkbench::app::EditScope::Kind::Cells, cells, "Fill Down"},
                                        [&] { return cells.FillDown(), true; }) &&
                        right;
                seen = Shown(ws.Range("F" + std::to_string(half + 1)).Value());
            },
            [&] { undo(); },
            [&] { right = right && ws.Range("F3").Value() != ws.Range("F2").Value(); });
        print("fillundo", ms, seen);
    }
    if (wanted("bigcopy")) {
        const std::string all = "A1:J" + std::to_string(rows + 1), end = std::to_string(rows + 1);
        const double copyMs = timed([&] { area.SelectAddress(all); }, [&] { window.Copy(); }, [] {}, 1);
        print("bigcopy", copyMs, std::to_string(QGuiApplication::clipboard()->mimeData()->text().size()));
        std::string seen;
        const double pasteMs = timed([&] { area.SelectAddress("P1"); }, [&] { window.Paste(); },
                                     [&] {
                                         seen = Shown(ws.Range("P" + end).Value()) + " " +
                                                Shown(ws.Range("W" + end).Value());
                                         undo();
                                         right = right && ws.Range("P" + end).Value().IsEmpty();
                                     },
                                     1);
        print("bigpaste", pasteMs, seen);
    }
    if (wanted("sumproduct")) {
        std::printf("sumproduct_open_ms %.1f\nsumproduct_open_cpu_ms %.1f\n", openMs, openCpuMs);
        std::vector<double> undos, undoCpus;
        int value = 1;
        std::string seen;
        const double ms = timed([&] { area.SelectAddress("A2"); },
                                [&] {
                                    Key(&area, 0, QString::number(value += 2));
                                    Key(area.Editor(), Qt::Key_Return);
                                },
                                [&] {
                                    seen = Shown(ws.Range("F2").Value()) + " " + Shown(ws.Range("F101").Value());
                                    undos.push_back(UndoTimed(undoCpus));
                                    right = right && ws.Range("A2").Value() == qel::Variant(38.0);
                                });
        print("sumproduct", ms, seen + " " + Shown(ws.Range("F2").Value()));
        std::printf("sumproduct_undo_ms %.1f\nsumproduct_undo_cpu_ms %.1f\n", Median(undos), Median(undoCpus));
    }
    if (wanted("open"))
        std::printf("open_check %s %s\n", Shown(ws.Range("D2").Value()).c_str(),
                    Shown(ws.Range("D" + std::to_string(rows + 1)).Value()).c_str());
    app.ActiveWorkbook().SetSaved(true);
    window.CloseWorkbook();
    std::printf("check %s\n", right ? "yes" : "NO");
    return right ? 0 : 1;
}
