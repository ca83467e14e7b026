// What the sheet area repaints and when the workbook calculates: a typed
// value repaints the rows of the cells it changed (and the selection), not the
// whole sheet; painting calculates nothing; every command ends calculated.
#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/msgbox.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace windowtest {
namespace {

class Repainting : public WindowTest {
protected:
    // A1 feeds B3 and C8; E5 and G12 stand apart.
    void Model() {
        qelxl::Worksheet& ws = Active();
        ws.Range("A1").SetValue(1.0);
        ws.Range("B3").SetFormula("=A1*2");
        ws.Range("C8").SetFormula("=A1+1");
        ws.Range("E5").SetValue(7.0);
        ws.Range("G12").SetFormula("=E5*3");
        window->Sync();
        QCoreApplication::processEvents();
    }
    QRect CellRect(const char* address) {
        const qelxl::Range cell = Active().Range(address);
        return Area().Layout().AreaRect({cell.Row(), cell.Column(), cell.Row(), cell.Column()});
    }
};

TEST_F(Repainting, TypedValueRepaintsTheRowsOfItsDependantsAndNothingElse) {
    Start();
    Activate();
    Model();
    Area().SelectAddress("A1");
    QCoreApplication::processEvents();
    book->ResetRecalculations();
    PaintSpy spy(Area().viewport());

    TypeInto("A1", "5");
    QCoreApplication::processEvents();

    EXPECT_EQ(Active().Range("B3").Value(), qel::Variant(10.0));
    EXPECT_EQ(book->Recalculations().passes, 1u) << "the entry's own step, once";
    ASSERT_GT(spy.events, 0);
    for (const char* changed : {"A1", "B3", "C8"})
        EXPECT_TRUE(spy.painted.contains(CellRect(changed))) << changed << " was not repainted";
    for (const char* untouched : {"E5", "G12"})
        EXPECT_FALSE(spy.painted.intersects(CellRect(untouched))) << untouched << " was repainted";
}

TEST_F(Repainting, PaintingCalculatesNothingAndTheCommandsEndCalculated) {
    Start();
    Model();
    Active().Range("A1").SetValue(4.0); // program code: B3 and C8 are due
    book->ResetRecalculations();

    Area().viewport()->repaint();
    const QImage stale = Picture();

    EXPECT_EQ(book->Recalculations().passes, 0u);
    EXPECT_EQ(book->Recalculations().evaluations, 0u);
    window->Sync(); // as every command ends
    EXPECT_EQ(book->Recalculations().passes, 1u);
    EXPECT_NE(Picture(), stale) << "the repaint after the step shows the new results";
}

// While an entry's message box is up (here a relationship the list refuses),
// the cell being edited shows what was typed, and the computed cells beside
// it stay painted: the editor covers no more than its text needs.
TEST_F(Repainting, AnEntrysBoxLeavesTheComputedCellsBesideTheEditorPainted) {
    Start();
    Activate();
    NewMethodSheet("QFD", "House", 2, 2);
    TypeInto("J9", "H"); // What 1's completeness in L9: 9
    window->Sync();
    // L9 right of the list's drop-down button, which stands beside the cell edited.
    const QRect completeness = CellRect("L9").adjusted(20, 0, 0, 0);
    const QImage before = Picture().copy(completeness);

    struct Peek : qel::msgbox::Presenter {
        std::function<void()> during;
        int ShowMessage(const qel::msgbox::Request&) override {
            during();
            return qel::vbCancel;
        }
        std::optional<std::string> ShowInput(const qel::msgbox::Request&) override { return std::nullopt; }
    } peek;
    QImage during;
    bool shown = false;
    QRect editor;
    peek.during = [&] {
        shown = true;
        during = Picture().copy(completeness);
        editor = Area().findChild<QWidget*>("cellEditor")->geometry();
    };
    boxes.reset();
    qel::msgbox::Presenter* previous = qel::msgbox::SetPresenter(&peek);
    TypeInto("K9", "X");
    qel::msgbox::SetPresenter(previous);
    boxes = std::make_unique<qel::msgbox::Script>();

    ASSERT_TRUE(shown) << "the list refused the entry with a box";
    EXPECT_FALSE(editor.intersects(CellRect("L9"))) << "the editor reached over L9";
    EXPECT_EQ(during, before) << "L9 was covered while the box was up";
    EXPECT_EQ(Active().Range("L9").Value(), qel::Variant(9.0));
}

// Row numbers show whole however many digits they have: here rows 2 to
// 20,000 are hidden, so that row 20,001 stands near the top.
TEST_F(Repainting, RowHeadingsOfFiveDigitsShowWhole) {
    Start();
    Activate();
    Active().Range("A2:A20000").EntireRow().SetHidden(true);
    window->Sync();
    const qelWorkbench::app::SheetLayout layout = Area().Layout();
    ASSERT_FALSE(layout.Rows().empty());
    const long last = layout.Rows().back().index;
    ASSERT_GT(last, 20000);
    QFont font("Liberation Sans");
    font.setPixelSize(std::max(6, static_cast<int>(std::lround(10 * layout.Ppp()))));
    EXPECT_GE(layout.HeadingWidth(), QFontMetrics(font).horizontalAdvance(QString::number(last)) + 4)
        << "row " << last << "'s number is clipped";
}

// While Replace All's progress window is up, the cells it has already
// changed show what they showed before, not 0: the sheet shows its results
// when the replace has calculated them.
TEST_F(Repainting, CellsReplaceAllChangedDoNotShowZeroWhileItsProgressIsUp) {
    Start();
    Activate();
    window->SetProgressDelay(std::chrono::milliseconds(0));
    qelxl::Worksheet& ws = Active();
    ws.Range("B1:B2").SetValue(5.0);
    for (long r = 1; r <= 20; ++r)
        ws.Cells(r, 1).SetFormula("=B1*2");
    window->Sync();
    const QImage before = Picture().copy(CellRect("A1"));
    QImage during;
    std::string formulaDuring;
    // The window is up from the search on: the picture is taken once A1 has
    // been replaced.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* progress = TopLevel("frm_WorkProgress");
        if (!during.isNull() || !progress || !progress->isVisible()) return;
        formulaDuring = ws.Range("A1").Formula();
        if (formulaDuring == "=B2*2") during = Picture().copy(CellRect("A1"));
    });
    watch.start();
    EXPECT_EQ(window->ReplaceAll({.what = "B1"}, "B2"), 20);
    watch.stop();
    ASSERT_EQ(formulaDuring, "=B2*2") << "A1 was replaced while the window was up";
    EXPECT_EQ(during, before) << "A1 showed something else while the window was up";
    EXPECT_EQ(ws.Range("A1").Value(), qel::Variant(10.0));
    EXPECT_EQ(Picture().copy(CellRect("A1")), before);
}

} // namespace
} // namespace windowtest
