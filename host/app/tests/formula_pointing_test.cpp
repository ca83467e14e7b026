// Pointing at cells while a formula is typed: the arrows, Page Down, a click,
// a drag and a double-click put references into the formula, also on another
// sheet shown with Ctrl+Page Down or a click on its tab, and Enter puts the
// formula into its own cell.
#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// A formula typed with the arrow keys between its parts. Each step types a
// text or presses a key; Enter ends every case.
struct KeyStep {
    QString text;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct PointingCase {
    const char* name;
    const char* cell;
    const char* before;          // the cell's content first ("" for none)
    std::vector<KeyStep> steps;  // then Enter
    const char* formula;         // what the cell holds after
    const char* pointedAfter;    // the cell pointed at after the last step, "" for none
    bool entered = false;        // the last step entered the text (Enter is not pressed)
};

void PrintTo(const PointingCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyStep kLeft{{}, Qt::Key_Left}, kRight{{}, Qt::Key_Right}, kUp{{}, Qt::Key_Up}, kDown{{}, Qt::Key_Down};
const KeyStep kShiftLeft{{}, Qt::Key_Left, Qt::ShiftModifier}, kShiftRight{{}, Qt::Key_Right, Qt::ShiftModifier},
    kShiftUp{{}, Qt::Key_Up, Qt::ShiftModifier},
    kShiftDown{{}, Qt::Key_Down, Qt::ShiftModifier};

const PointingCase kPointing[] = {
    {"LeftAfterEqualsPointsAtTheCellBeside", "E1", "", {{"="}, kLeft, {"+1"}}, "=D1+1", ""},
    {"TheReferenceFollowsTheArrows", "E3", "", {{"="}, kUp, kUp, kLeft, kLeft, kDown}, "=C2", "C2"},
    {"EachOperatorStartsAgainFromTheCell", "E3", "", {{"="}, kLeft, {"*"}, kDown, kRight}, "=D3*F4", "F4"},
    {"AfterAnOpeningBracketAndAComma", "E5", "", {{"=SUM("}, kLeft, {","}, kUp, {")"}}, "=SUM(D5,E4)", ""},
    {"ElsewhereTheArrowsMoveTheCaret", "E6", "", {{"=D1+2"}, kLeft, kLeft, kLeft, {"5"}}, "=D51+2", ""},
    {"AfterF2TheArrowsMoveTheCaret", "E7", "=D1*2", {{{}, Qt::Key_F2}, kLeft, kLeft, {"0"}}, "=D10*2", ""},
    {"ATextIsEnteredByAnArrow", "E8", "", {{"ab"}, kRight}, "ab", "", true},
    {"F2WhileTypingEditsTheEntry", "D12", "",
     {{"abcdef"}, {{}, Qt::Key_F2}, {{}, Qt::Key_Home}, kShiftRight, kShiftRight, {"XY"}, {{}, Qt::Key_End}, {"!"}},
     "XYcdef!", ""},
    {"F2AgainEntersOnceMore", "E8", "", {{"ab"}, {{}, Qt::Key_F2}, kLeft, {"c"}, {{}, Qt::Key_F2}, kRight}, "acb",
     "", true},
    {"F2InAFormulaThenArrowsMoveTheCaret", "E5", "",
     {{"=1+"}, {{}, Qt::Key_F2}, kLeft, kLeft, {"5"}, {{}, Qt::Key_End}, {"3"}}, "=51+3", ""},
    {"F2TwiceInAFormulaPointsAgain", "E1", "", {{"="}, {{}, Qt::Key_F2}, {{}, Qt::Key_F2}, kLeft, {"+1"}}, "=D1+1",
     ""},
    {"ShiftStretchesARangeFromThePointedCell", "E5", "", {{"=SUM("}, kUp, kUp, kUp, kShiftDown, kShiftDown, {")"}},
     "=SUM(E2:E4)", ""},
    {"ARangeStretchedUpAndLeftReadsFromItsTopLeft", "E5", "", {{"="}, kLeft, kShiftUp, kShiftLeft}, "=C4:D5",
     "C4:D5"},
    {"AnArrowAfterAStretchPointsAtOneCellAgain", "E5", "", {{"="}, kUp, kShiftUp, kLeft}, "=D3", "D3"},
};

class Pointing : public WindowTest, public ::testing::WithParamInterface<PointingCase> {};

// The formula goes into its own cell, the cells pointed at keep what they
// hold, and the entry ends only with Enter.
TEST_P(Pointing, TheArrowsPutReferencesIntoTheFormula) {
    const PointingCase& c = GetParam();
    Start();
    Activate();
    for (const char* cell : {"C2", "D1", "D3", "D5", "E4", "F4"})
        Active().Range(cell).SetValue(5.0);
    if (*c.before) Active().Range(c.cell).SetFormula(c.before);
    Area().SelectAddress(c.cell);
    Area().setFocus();
    for (const KeyStep& step : c.steps)
        step.text.isEmpty() ? Press(step.key, step.modifiers) : PressKeys(step.text);
    std::string pointedAfter;
    if (const std::optional<qelxl::Area> pointed = Area().PointedArea()) {
        pointedAfter = Active().Cells(pointed->row1, pointed->col1).Address(false, false);
        if (pointed->Rows() > 1 || pointed->Columns() > 1)
            pointedAfter += ":" + Active().Cells(pointed->row2, pointed->col2).Address(false, false);
    }
    EXPECT_EQ(pointedAfter, c.pointedAfter);
    if (!c.entered) {
        ASSERT_TRUE(Area().Editing()) << "the arrows ended the entry";
        EXPECT_EQ(window->FormulaBar()->text().toStdString(), c.formula) << "the formula bar follows";
        Press(Qt::Key_Return);
    }
    EXPECT_EQ(Active().Range(c.cell).Formula(), c.formula);
    for (const char* cell : {"C2", "D1", "D3", "D5", "E4", "F4"})
        EXPECT_EQ(Active().Range(cell).Value(), qel::Variant(5.0)) << cell << " kept its value";
    EXPECT_TRUE(boxes->Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Formulas, Pointing, ::testing::ValuesIn(kPointing),
                         [](const ::testing::TestParamInfo<PointingCase>& p) { return std::string(p.param.name); });

// Page Down points a page below, as it moves the active cell; the edit stays open.
TEST_F(WindowTest, PageDownPointsAPageBelow) {
    Start();
    Activate();
    Area().SelectAddress("E1");
    Area().setFocus();
    const long page = static_cast<long>(Area().Layout().Rows().size()) - 1;
    PressKeys("=");
    Press(Qt::Key_PageDown);
    Press(Qt::Key_Up);
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=E" + std::to_string(page));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "E1");
}

// Three sheets with numbers to point at; typing starts on the first.
class SheetsPointingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        first = &book->Worksheets().Item(1);
        while (book->Worksheets().Count() < 3)
            book->Worksheets().Add(nullptr, &book->Worksheets().Item(book->Worksheets().Count()));
        second = &book->Worksheets().Item(2);
        third = &book->Worksheets().Item(3);
        second->SetName("Sheet2");
        third->SetName("Plan B");
        first->Activate();
        first->Range("A1").SetValue(1.0);
        second->Range("B2").SetValue(20.0);
        second->Range("B4:C6").SetValue(3.0);
        third->Range("A1").SetValue(300.0);
        Start();
        Activate();
        Area().SelectAddress("D1");
        Area().setFocus();
    }
    void ClickCell(const char* cell, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const qelxl::Range r = Active().Range(cell);
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, mods, Area().CellCenter(r.Row(), r.Column()));
    }
    qelxl::Worksheet* first = nullptr;
    qelxl::Worksheet* second = nullptr;
    qelxl::Worksheet* third = nullptr;
};

// A double-click on a tab while a formula is typed points at that sheet, as
// its first click does: no sheet is renamed under the open formula, which
// would then read a sheet that is gone.
TEST_F(SheetsPointingTest, ADoubleClickOnATabWhileAFormulaIsTypedPointsThereAndRenamesNothing) {
    PressKeys("=A1+");
    QTabBar* tabs = window->Tabs();
    boxes->Input("Data");
    QTest::mouseDClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(Area().Editing()) << "the entry ended";
    EXPECT_EQ(&Active(), second);
    EXPECT_EQ(second->GetName(), "Sheet2") << "the sheet was renamed under the formula";
    Press(Qt::Key_Return);
    EXPECT_TRUE(Boxes().empty()) << Boxes().back();
    EXPECT_EQ(first->Range("D1").Formula(), "=A1+Sheet2!A1");
    EXPECT_EQ(first->Range("D1").Value(), qel::Variant(1.0));
}

// Ctrl+Page Down and Ctrl+Page Up while a formula is typed show the next
// (previous) sheet and keep the entry open; the arrows point there with the
// sheet's name, and Enter puts the formula into its own cell on its own sheet.
TEST_F(SheetsPointingTest, CtrlPageDownPointsOnTheNextSheet) {
    PressKeys("=A1+");
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(Area().Editing()) << "the entry ended";
    EXPECT_EQ(&Active(), second);
    Press(Qt::Key_Down);
    Press(Qt::Key_Right);
    EXPECT_EQ(window->FormulaBar()->text().toStdString(), "=A1+Sheet2!B2");
    EXPECT_EQ(Area().PointedArea(), std::optional<qelxl::Area>(qelxl::Area{2, 2, 2, 2}));
    Press(Qt::Key_Return);
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(&Active(), first) << "the entry ends on its own sheet";
    EXPECT_EQ(first->Range("D1").Formula(), "=A1+Sheet2!B2");
    EXPECT_EQ(first->Range("D1").Value(), qel::Variant(21.0));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "D2");
    EXPECT_TRUE(second->Range("D1").Value().IsEmpty());
    // A pointed cell moves on to the next sheet; Ctrl+Page Up comes back to
    // the formula's own sheet, where the reference has no sheet name.
    PressKeys("=2*");
    Press(Qt::Key_Up);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(&Active(), third);
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=2*'Plan B'!A1");
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    Press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(&Active(), first);
    Press(Qt::Key_Up);
    Press(Qt::Key_Return);
    EXPECT_EQ(first->Range("D2").Formula(), "=2*D1");
    // Where no reference may stand the sheet shows all the same, and the
    // formula is entered as typed.
    Area().SelectAddress("D4");
    PressKeys("=A1*2");
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(&Active(), second);
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=A1*2");
    Press(Qt::Key_Return);
    EXPECT_EQ(&Active(), first);
    EXPECT_EQ(first->Range("D4").Formula(), "=A1*2");
    EXPECT_TRUE(second->Range("D4").Value().IsEmpty());
    // Escape on another sheet leaves the cell as it was, on its own sheet.
    Area().SelectAddress("D3");
    PressKeys("=");
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    Press(Qt::Key_Escape);
    EXPECT_EQ(&Active(), first);
    EXPECT_TRUE(first->Range("D3").Value().IsEmpty());
    EXPECT_TRUE(boxes->Shown().empty());
}

// A double-click while a formula is typed points as a click does: the
// formula stays, on this sheet and after Ctrl+Page Down on another.
TEST_F(SheetsPointingTest, ADoubleClickPointsAndKeepsTheFormula) {
    // As the system sends one: press, release, double-click, release.
    const auto doubleClick = [this](const qelxl::Range& cell) {
        const QPoint at = Area().CellCenter(cell.Row(), cell.Column());
        QTest::mousePress(Area().viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(at), QPointF(Area().viewport()->mapToGlobal(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Area().viewport(), &twice);
        QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, at);
    };
    PressKeys("=A1+");
    const qelxl::Range b4 = Active().Range("B4");
    doubleClick(b4);
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=A1+B4");
    PressKeys("+");
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(&Active(), second);
    doubleClick(second->Range("B4"));
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=A1+B4+Sheet2!B4");
    Press(Qt::Key_Return);
    EXPECT_EQ(&Active(), first);
    EXPECT_EQ(first->Range("D1").Formula(), "=A1+B4+Sheet2!B4");
    EXPECT_EQ(first->Range("D1").Value(), qel::Variant(4.0));
    EXPECT_EQ(second->Range("B4").Value(), qel::Variant(3.0)) << "the cell double-clicked was not edited";
}

// Choosing another workbook in the Window menu while typing enters what was
// typed into its own cell first, as a click on a sheet's tab does; a formula
// pointing at another sheet goes into its own sheet.
TEST_F(SheetsPointingTest, TheWindowMenuEntersWhatIsTypedBeforeItShowsAnotherWorkbook) {
    qelxl::Workbook& typed = *book;
    ASSERT_TRUE(window->RunCommand("File.New"));
    qelxl::Workbook& other = app.ActiveWorkbook();
    ASSERT_NE(&other, &typed);
    const auto choose = [this](const qelxl::Workbook& b) {
        QMenu* menu = nullptr;
        for (QAction* a : window->menuBar()->actions())
            if (a->text() == "&Window") menu = a->menu();
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        for (QAction* a : menu->actions())
            if (a->text().toStdString() == b.GetName()) {
                a->trigger();
                return;
            }
        FAIL() << "no entry for " << b.GetName();
    };
    choose(typed);
    Activate();
    Area().SelectAddress("D1");
    Area().setFocus();
    PressKeys("pump");
    choose(other);
    EXPECT_EQ(&app.ActiveWorkbook(), &other);
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(first->Range("D1").Value(), qel::Variant("pump"));

    choose(typed);
    Activate();
    Area().SelectAddress("D2");
    Area().setFocus();
    PressKeys("=A1+");
    Press(Qt::Key_PageDown, Qt::ControlModifier);
    Press(Qt::Key_Down);
    ASSERT_EQ(&Active(), second);
    choose(other);
    EXPECT_EQ(&app.ActiveWorkbook(), &other);
    EXPECT_EQ(first->Range("D2").Formula(), "=A1+Sheet2!A2");
    EXPECT_TRUE(second->Range("D2").Value().IsEmpty());
    EXPECT_TRUE(other.Worksheets().Item(1).Range("D2").Value().IsEmpty());
    EXPECT_TRUE(boxes->Shown().empty());
}

// A merged cell pointed at is named by its first cell, which holds what it
// shows, whether clicked or reached with the arrows; the arrows leave a merged
// cell (the one typed in too) from its far edge, as they move the selection.
TEST_F(SheetsPointingTest, AMergedCellIsPointedAtByItsFirstCell) {
    first->Range("C12:C13").Merge();
    first->Range("C12").SetValue(std::string("Pump"));
    first->Range("A20:B21").Merge();
    Area().SelectAddress("E1");
    PressKeys("=");
    ClickCell("C13");
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=C12");
    Press(Qt::Key_Return);
    EXPECT_EQ(first->Range("E1").Value(), qel::Variant("Pump"));

    Area().SelectAddress("D14");
    PressKeys("=");
    Press(Qt::Key_Left);
    Press(Qt::Key_Up);
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=C12");
    Press(Qt::Key_Down);
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=C14") << "Down leaves the merged cell";
    Press(Qt::Key_Escape);

    Area().SelectAddress("A20");
    PressKeys("=");
    Press(Qt::Key_Down);
    EXPECT_EQ(Area().Editor()->text().toStdString(), "=A22") << "the cell typed in is left from its far edge";
    Press(Qt::Key_Escape);
    EXPECT_TRUE(boxes->Shown().empty());
}

// A click on a cell while a formula is typed points at it, a drag at a
// range, and after a click on a sheet's tab the reference names the sheet.
TEST_F(SheetsPointingTest, ClickingAndDraggingPointAtCells) {
    PressKeys("=");
    ClickCell("A1");
    ASSERT_TRUE(Area().Editing()) << "the click ended the entry";
    EXPECT_EQ(app.ActiveCell().Address(false, false), "D1") << "the click selected nothing";
    PressKeys("+");
    const qelxl::Range b4 = Active().Range("B4"), c6 = Active().Range("C6");
    QTest::mousePress(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(b4.Row(), b4.Column()));
    QMouseEvent move(QEvent::MouseMove, QPointF(Area().CellCenter(c6.Row(), c6.Column())),
                     QPointF(Area().viewport()->mapToGlobal(Area().CellCenter(c6.Row(), c6.Column()))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Area().viewport(), &move);
    QTest::mouseRelease(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(c6.Row(), c6.Column()));
    ASSERT_TRUE(Area().Editing());
    EXPECT_EQ(window->FormulaBar()->text().toStdString(), "=A1+B4:C6");
    PressKeys("+");
    ASSERT_TRUE(window->ActivateTab(1));
    ASSERT_TRUE(Area().Editing()) << "the tab's click ended the entry";
    EXPECT_EQ(&Active(), second);
    ClickCell("B4");
    EXPECT_EQ(window->FormulaBar()->text().toStdString(), "=A1+B4:C6+Sheet2!B4");
    Press(Qt::Key_Return);
    EXPECT_EQ(&Active(), first);
    EXPECT_EQ(first->Range("D1").Formula(), "=A1+B4:C6+Sheet2!B4");
    // Where no reference may stand, a click ends the entry and selects the cell.
    Area().SelectAddress("D5");
    PressKeys("=A1");
    ClickCell("B2");
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(first->Range("D5").Formula(), "=A1");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B2");
}
} // namespace
} // namespace windowtest
