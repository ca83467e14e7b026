// The host program's response times, offscreen at 1280 x 900: the data sheet
// of 65,535 rows by 20 numbers scrolled one screen down and one screen right,
// a value typed into the cell that 20,000 formulas of the model sheet depend
// on, each from the action to the repainted sheet area, and a value one
// formula reads, from the key press to the rows the event loop repaints.
// Find over the data sheet, from the button to the painted hit and through
// the whole sheet. The recovery copy of the workbook: what it costs the
// window, a value typed while it is written, how long it takes. Ctrl+Z after
// a paste of 10,000 cells, from the key press to the repainted area, and a
// data row deleted (kept for Undo) and undone. Medians of several runs.
//
//   workbench_bench            the workbook built in memory
//   workbench_bench FILE.xlsx  the file benchmark's workbook (sheets "MC" and
//                              "Model"), opened in the window; the 20,000
//                              formulas that read one cell are added to its
//                              model sheet before the timing
#include "bench_window.h"

#include "qelWorkbench/app/SheetArea.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/msgbox.h"
#include "qel/sheet/useractions.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using workbenchbench::Clock;
using workbenchbench::Key;
using workbenchbench::Median;
using workbenchbench::Ms;

// The shape of the file benchmark's workbook: a data sheet of 65,535 rows by
// 20 numbers, and 20,000 formulas that all read one input cell.
void BuildWorkbook(qelxl::Workbook& book) {
    qelxl::Worksheet& data = book.Worksheets().Item(1);
    data.SetName("MC");
    qelxl::Grid rows(65535, std::vector<qel::Variant>(20));
    for (long r = 0; r < 65535; ++r)
        for (long c = 0; c < 20; ++c)
            rows[static_cast<size_t>(r)][static_cast<size_t>(c)] =
                static_cast<double>((r * 20 + c) % 9973) / 7.0;
    data.Range("A1:T65535").SetValues(rows);
    book.Worksheets().Item(2).SetName("Model");
}

// 20,000 formulas on the model sheet that all read its cell F1.
void AddDependents(qelxl::Worksheet& model) {
    model.Range("F1").SetValue(1.0);
    qelxl::Grid formulas(20000, std::vector<qel::Variant>(1));
    for (long r = 0; r < 20000; ++r)
        formulas[static_cast<size_t>(r)][0] = "=MC!A" + std::to_string(r + 1) + "*$F$1+" + std::to_string(r);
    model.Range("D1:D20000").SetFormulas(formulas);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    qel::msgbox::Script boxes; // nothing may wait for a person
    qelxl::Application app;
    qelxl::UserActions user(app);
    app.SetSheetsInNewWorkbook(2);
    qelxl::Workbook& first = app.Workbooks().Add();
    workbenchbench::BenchWindow window(app);

    auto start = Clock::now();
    qelxl::Workbook* book = &first;
    if (argc > 1) {
        if (!window.OpenPath(argv[1])) return 1;
        book = &app.ActiveWorkbook();
    } else {
        BuildWorkbook(first);
    }
    const double loadMs = Ms(start, Clock::now());
    AddDependents(book->Worksheets().Item("Model"));
    qelWorkbench::app::SheetArea& area = window.Area();
    book->Worksheets().Item("MC").Activate();
    window.Sync();
    start = Clock::now();
    area.viewport()->repaint();
    const double firstPaintMs = Ms(start, Clock::now());

    // Each run: `prepare` untimed (and painted), then `action` to the repainted area: the whole
    // area repainted, or (`asked`) what the action asked to repaint, as the event loop paints it.
    auto timed = [&](const std::function<void()>& prepare, const std::function<void()>& action, int runs,
                     bool asked = false) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            prepare();
            area.viewport()->repaint();
            QCoreApplication::processEvents();
            auto t0 = Clock::now();
            action();
            if (asked)
                QCoreApplication::processEvents();
            else
                area.viewport()->repaint();
            times.push_back(Ms(t0, Clock::now()));
        }
        return Median(times);
    };
    const long page = static_cast<long>(area.Layout().Rows().size()) - 1;
    const long screen = static_cast<long>(area.Layout().Columns().size()) - 1;
    long row = 1;
    const double downMs = timed([] {}, [&] { area.ScrollTo(row += page, 1); }, 15);
    // One screen right from the first column, each run further down the sheet.
    const double rightMs =
        timed([&] { area.ScrollTo(row += page, 1); }, [&] { area.ScrollTo(row, 1 + screen); }, 15);

    book->Worksheets().Item("Model").Activate();
    window.Sync();
    area.SelectAddress("F1");
    double value = 1;
    const double editMs = timed([&] { area.SelectAddress("F1"); },
                                [&] {
                                    Key(&area, 0, QString::number(++value));
                                    Key(area.Editor(), Qt::Key_Return);
                                },
                                7);
    const qel::Variant input = book->Worksheets().Item("MC").Range("A3").Value();
    const qel::Variant result = book->Worksheets().Item("Model").Range("D3").Value();
    bool right = input.IsDouble() && result.IsDouble() && result.AsDouble() == input.AsDouble() * value + 2;

    // A value one formula reads, in the same view.
    book->Worksheets().Item("Model").Range("I1").SetFormula("=H1*2");
    window.Sync();
    const double oneMs = timed([&] { area.SelectAddress("H1"); },
                               [&] {
                                   Key(&area, 0, QString::number(++value));
                                   Key(area.Editor(), Qt::Key_Return);
                               },
                               7, true);
    right = right && book->Worksheets().Item("Model").Range("I1").Value() == qel::Variant(2 * value);

    // Find over the data sheet's 1,310,700 numbers, as the dialog's buttons run it, values as
    // shown: from A1 to a cell matched whole 1,000 rows down and to one halfway down (each
    // selected, scrolled to and painted), the latter also as a part of cells (every number
    // formatted on the way), through the whole sheet for a number that is not there and for a
    // word (no number can show it), and every cell holding a digit pair listed.
    qelxl::Worksheet& mc = book->Worksheets().Item("MC");
    mc.Activate();
    window.Sync();
    auto findFromA1 = [&](const std::string& what, int runs, bool whole = true) {
        qelWorkbench::app::SearchOptions o{.what = what, .formulas = false, .wholeCell = whole};
        return timed([&] { area.SelectAddress("A1"); }, [&] { window.FindNext(o); }, runs);
    };
    const std::string nearText = mc.Range("J1000").Text(), farText = mc.Range("J32768").Text();
    const double nearMs = findFromA1(nearText, 5);
    const std::string nearHit = app.ActiveCell().Address(false, false);
    const double farMs = findFromA1(farText, 5);
    const std::string farHit = app.ActiveCell().Address(false, false);
    const double farPartMs = findFromA1(farText, 5, false);
    const std::string farPartHit = app.ActiveCell().Address(false, false);
    const double noNumberMs = findFromA1("-1.5", 3);
    const double noWordMs = findFromA1("qel", 3);
    size_t hits = 0, formulaHits = 0;
    qelWorkbench::app::SearchOptions pair{.what = "12", .formulas = false};
    const double allMs = timed([] {}, [&] { hits = window.FindAll(pair).size(); }, 3);
    pair.formulas = true;
    const double allFormulasMs = timed([] {}, [&] { formulaHits = window.FindAll(pair).size(); }, 3);
    right = right && mc.Range(nearHit).Text() == nearText && mc.Range(farHit).Text() == farText &&
            farPartHit == farHit && hits > 1000 && formulaHits > 1000;

    // The recovery copy the timer writes: the main thread's part (the snapshot
    // and the start of the child that writes it), a value typed while the
    // child writes (key press to repaint), the time until the copy is written;
    // and, for scale, the same copy written on the main thread.
    std::vector<double> starts, typed, done, direct;
    auto type = [&] {
        area.SelectAddress("H1");
        Key(&area, 0, QString::number(++value));
        Key(area.Editor(), Qt::Key_Return);
        area.viewport()->repaint();
    };
    const std::string copyPath =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/workbench-bench-copy.xlsx";
    for (int i = 0; i < 5; ++i) {
        type();
        auto t0 = Clock::now();
        window.KeepRecoveryCopies();
        auto t1 = Clock::now();
        type();
        auto t2 = Clock::now();
        window.FinishRecoveryCopies();
        auto t3 = Clock::now();
        starts.push_back(Ms(t0, t1));
        typed.push_back(Ms(t1, t2));
        done.push_back(Ms(t0, t3));
        type();
        t0 = Clock::now();
        qel::xlsx::saveWorkbookCopy(*book, copyPath);
        direct.push_back(Ms(t0, Clock::now()));
    }
    std::remove(copyPath.c_str());
    right = right && !book->Saved();

    // Ctrl+Z after a paste of 100 x 100 cells: the block before it written
    // back, calculated and the sheet repainted.
    qelxl::Worksheet& model = book->Worksheets().Item("Model");
    qelxl::Grid block(100, std::vector<qel::Variant>(100));
    for (size_t r = 0; r < 100; ++r)
        for (size_t c = 0; c < 100; ++c)
            block[r][c] = static_cast<double>(r * 100 + c);
    model.Range("L1:DG100").SetValues(block);
    window.Sync();
    window.activateWindow();
    const bool active = QTest::qWaitForWindowActive(&window);
    const double undoMs = timed(
        [&] {
            area.SelectAddress("L1:DG100");
            window.Copy();
            area.SelectAddress("L201");
            window.Paste();
        },
        [&] { QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier); }, 7);
    right = right && active && model.Range("L201").Value().IsEmpty() &&
            model.Range("DG300").Value().IsEmpty() && model.Range("DG100").Value() == qel::Variant(9999.0);

    // A row of the data sheet deleted as the row commands delete it (kept for
    // Undo with the workbook's 20,000 formulas, which read that sheet), then
    // Ctrl+Z: the row and the formulas the delete turned into #REF! back.
    qelxl::Worksheet& data = book->Worksheets().Item("MC");
    user.ActivateSheet(data);
    window.Sync();
    std::vector<double> deletes;
    const double undoDeleteMs = timed(
        [&] {
            area.SelectAddress("A3");
            const qelxl::Range third = data.Range("3:3");
            const auto t0 = Clock::now();
            window.UserEdit({qelWorkbench::app::EditScope::Kind::DeleteRows, third, "Delete Rows"}, [&] {
                third.Delete();
                return true;
            });
            window.Sync();
            area.viewport()->repaint();
            deletes.push_back(Ms(t0, Clock::now()));
        },
        [&] { QTest::keyClick(&area, Qt::Key_Z, Qt::ControlModifier); }, 5);
    right = right && model.Range("D3").Formula() == "=MC!A3*$F$1+2" && model.Range("D3").Value().IsDouble();

    std::printf("workbook %s: %s %.1f ms, first paint %.1f ms\n", argc > 1 ? argv[1] : "built in memory",
                argc > 1 ? "File > Open" : "built", loadMs, firstPaintMs);
    std::printf("scroll one screen down          %8.2f ms  (median of 15, %ld rows)\n", downMs, page);
    std::printf("scroll one screen right         %8.2f ms  (median of 15, %ld columns)\n", rightMs, screen);
    std::printf("type a value 20,000 formulas use %7.2f ms  (median of 7, key press to repaint)\n", editMs);
    std::printf("type a value one formula uses    %7.2f ms  (median of 7, key press to the painted rows)\n",
                oneMs);
    std::printf("find next, a hit 1,000 rows down %7.2f ms  (median of 5, A1 to %s selected and painted)\n",
                nearMs, nearHit.c_str());
    std::printf("find next, a hit halfway down    %7.2f ms  (median of 5, A1 to %s)\n", farMs,
                farHit.c_str());
    std::printf("  the same as a part of cells    %7.2f ms  (median of 5, A1 to %s)\n", farPartMs,
                farPartHit.c_str());
    std::printf("find next, a number not there    %7.2f ms  (median of 3, the whole sheet and its message)\n",
                noNumberMs);
    std::printf("find next, a word not there      %7.2f ms  (median of 3, the whole sheet and its message)\n",
                noWordMs);
    std::printf("find all \"12\", values           %7.2f ms  (median of 3, %zu cells)\n", allMs, hits);
    std::printf("find all \"12\", formulas         %7.2f ms  (median of 3, %zu cells)\n", allFormulasMs,
                formulaHits);
    std::printf("recovery copy: snapshot, child  %7.2f ms  (median of 5, what the main thread spends)\n",
                Median(starts));
    std::printf("  a value typed while it writes %7.2f ms  (median of 5, key press to repaint)\n",
                Median(typed));
    std::printf("  the copy written after       %8.1f ms  (median of 5, by the child)\n", Median(done));
    std::printf("  the same on the main thread  %8.1f ms  (median of 5, saveWorkbookCopy)\n", Median(direct));
    std::printf("undo a paste of 10,000 cells     %7.2f ms  (median of 7, Ctrl+Z to repaint)\n", undoMs);
    std::printf("delete a data row, kept for undo %7.2f ms  (median of 5, to repaint; 20,000 formulas read "
                "the sheet)\n",
                Median(deletes));
    std::printf("undo that delete                 %7.2f ms  (median of 5, Ctrl+Z to repaint)\n",
                undoDeleteMs);
    std::printf("check: formulas follow the value, Find finds, the undo put the cells back: %s\n",
                right ? "yes" : "NO");
    return right ? 0 : 1;
}
