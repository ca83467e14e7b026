// Typing into the sheet with real key presses: each key goes to the widget
// with the keyboard focus, Shift held for capitals and symbols, as a person
// types.
#include "window_fixture.h"

#include "qelWorkbench/app/Scenario.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {
namespace {

const QString kTyped = "Motor Power (kW)";

TEST(KeyForCharacter, HoldsShiftForCapitalsAndShiftedSymbols) {
    using qelWorkbench::app::KeyForCharacter;
    struct Case {
        QChar c;
        int key;
        bool shift;
    };
    const Case cases[] = {{'a', Qt::Key_A, false},       {'M', Qt::Key_M, true},
                          {'7', Qt::Key_7, false},       {'(', Qt::Key_ParenLeft, true},
                          {'*', Qt::Key_Asterisk, true}, {':', Qt::Key_Colon, true},
                          {'"', Qt::Key_QuoteDbl, true}, {'=', Qt::Key_Equal, false},
                          {'/', Qt::Key_Slash, false},   {' ', Qt::Key_Space, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeyForCharacter(c.c).key, c.key) << QString(c.c).toStdString();
        EXPECT_EQ(bool(KeyForCharacter(c.c).modifiers & Qt::ShiftModifier), c.shift)
            << QString(c.c).toStdString();
    }
    EXPECT_EQ(KeyForCharacter(QChar(0x2013)).key, Qt::Key_unknown) << "an en dash has no key of its own";
}

TEST_F(WindowTest, CapitalsAndSymbolsTypedWithShiftGoInAsTyped) {
    Start();
    Activate();
    TypeInto("A1", kTyped.toStdString());
    Active().Range("C1:C2").SetValues({{1.0}, {2.0}});
    TypeInto("B1", "=SUM(C1:C2)*(2+1)");
    TypeInto("B2", "=B1/9&\" kW\"");
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(kTyped.toStdString()));
    EXPECT_EQ(Active().Range("B1").Formula(), "=SUM(C1:C2)*(2+1)");
    EXPECT_EQ(Active().Range("B1").Value(), qel::Variant(9.0));
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant("1 kW"));
    EXPECT_TRUE(boxes->Shown().empty());
}

// Each key pressed while the cell's editor holds the typed text, one cell
// of the sheet each: the key reaches one handler and nothing typed is lost.
TEST_F(WindowTest, KeysWhileEditingReachOneHandlerAndLoseNothing) {
    struct KeyCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool stillEditing;                 // the editor stays open with the text
        bool entered;                      // the text went into the cell
        Qt::Key thenKey = Qt::Key_unknown; // pressed before Enter ends a still open edit
        bool saves = false;                // the workbook is saved with the entry
        bool pagesOn = false;              // the active cell is a page further down
    };
    const KeyCase cases[] = {
        {"Shift", Qt::Key_Shift, Qt::NoModifier, true, true},
        {"Ctrl", Qt::Key_Control, Qt::NoModifier, true, true},
        // Alt alone puts the keys on the menu bar; Escape gives them back.
        {"Alt", Qt::Key_Alt, Qt::NoModifier, true, true, Qt::Key_Escape},
        {"F9", Qt::Key_F9, Qt::NoModifier, true, true},
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, false, true, Qt::Key_unknown, false, true},
        {"CtrlS", Qt::Key_S, Qt::ControlModifier, false, true, Qt::Key_unknown, true},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, false},
    };
    Start();
    Activate();
    // Ctrl+S asks where to save the new workbook.
    const std::string path = (home->Path() / "typed.xlsx").string();
    dialogs->Choose({QString::fromStdString(path)});
    long column = 2;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const qelxl::Range cell = Active().Cells(2, column++);
        Area().SelectAddress(cell.Address(false, false));
        PressKeys(kTyped);
        ASSERT_TRUE(Area().Editing());
        ASSERT_EQ(QApplication::focusWidget(), Area().Editor());
        Press(c.key, c.modifiers);
        EXPECT_EQ(Area().Editing(), c.stillEditing);
        if (c.stillEditing) {
            EXPECT_EQ(Area().Editor()->text(), kTyped);
            if (c.thenKey != Qt::Key_unknown) Press(c.thenKey);
            EXPECT_EQ(QApplication::focusWidget(), Area().Editor());
            Press(Qt::Key_Return);
        }
        EXPECT_EQ(cell.Value(), c.entered ? qel::Variant(kTyped.toStdString()) : qel::Variant());
        if (c.saves) {
            EXPECT_TRUE(book->Saved()) << "the save took the committed entry";
            EXPECT_EQ(book->FullName(), path);
        }
        if (c.pagesOn) {
            EXPECT_GT(app.ActiveCell().Row(), 10) << "a page further down";
        }
    }
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(WindowTest, TypingStartsInTheSheet) {
    Start();
    Activate();
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    PressKeys("42");
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(42.0));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "A2");
}

TEST_F(WindowTest, GoToScrollsTheCellIntoViewAndTheEditorOpensOverIt) {
    Start();
    Activate();
    window->NameBox()->setFocus();
    window->NameBox()->selectAll(); // the address shown is typed over
    QTest::keyClicks(window->NameBox(), "T200");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    EXPECT_EQ(app.ActiveCell().Address(false, false), "T200");
    const qelWorkbench::app::SheetLayout layout = Area().Layout();
    ASSERT_TRUE(layout.RowSpan(200).has_value());
    ASSERT_TRUE(layout.ColumnSpan(20).has_value());
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    PressKeys("7");
    ASSERT_TRUE(Area().Editing());
    const QRect cell = Area().Layout().AreaRect({200, 20, 200, 20});
    EXPECT_TRUE(cell.contains(Area().Editor()->geometry().topLeft() - QPoint(1, 1)))
        << "the editor stands on its cell, not over the headings";
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("T200").Value(), qel::Variant(7.0));
}

// The editor shows the text as the cell does: its font at the zoom shown.
TEST_F(WindowTest, TheEditorTakesTheCellsFontAtTheZoom) {
    struct FontCase {
        const char* cell;
        double zoom;
        const char* font;
        double size;
        const char* family;
    };
    const FontCase cases[] = {{"B2", 100, "Arial", 8, "Liberation Sans"},
                              {"B3", 50, "Times New Roman", 12, "Liberation Serif"},
                              {"B4", 200, "Arial", 9, "Liberation Sans"}};
    Start();
    for (const FontCase& c : cases) {
        SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(c.zoom));
        Active().Range(c.cell).Font().SetName(c.font);
        Active().Range(c.cell).Font().SetSize(c.size);
        Active().Range(c.cell).Font().SetBold(true);
        app.ActiveWindow().SetZoom(c.zoom);
        Area().Refresh();
        Area().SelectAddress(c.cell);
        Area().setFocus();
        Press(Qt::Key_F2);
        ASSERT_TRUE(Area().Editing());
        const QFont font = Area().Editor()->font();
        EXPECT_EQ(font.family(), c.family);
        EXPECT_EQ(font.pixelSize(), static_cast<int>(std::lround(c.size * 4.0 / 3.0 * c.zoom / 100)));
        EXPECT_TRUE(font.bold());
        Press(Qt::Key_Escape);
    }
}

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
const KeyStep kShiftLeft{{}, Qt::Key_Left, Qt::ShiftModifier}, kShiftUp{{}, Qt::Key_Up, Qt::ShiftModifier},
    kShiftDown{{}, Qt::Key_Down, Qt::ShiftModifier};

const PointingCase kPointing[] = {
    {"LeftAfterEqualsPointsAtTheCellBeside", "E1", "", {{"="}, kLeft, {"+1"}}, "=D1+1", ""},
    {"TheReferenceFollowsTheArrows", "E3", "", {{"="}, kUp, kUp, kLeft, kLeft, kDown}, "=C2", "C2"},
    {"EachOperatorStartsAgainFromTheCell", "E3", "", {{"="}, kLeft, {"*"}, kDown, kRight}, "=D3*F4", "F4"},
    {"AfterAnOpeningBracketAndAComma", "E5", "", {{"=SUM("}, kLeft, {","}, kUp, {")"}}, "=SUM(D5,E4)", ""},
    {"ElsewhereTheArrowsMoveTheCaret", "E6", "", {{"=D1+2"}, kLeft, kLeft, kLeft, {"5"}}, "=D51+2", ""},
    {"AfterF2TheArrowsMoveTheCaret", "E7", "=D1*2", {{{}, Qt::Key_F2}, kLeft, kLeft, {"0"}}, "=D10*2", ""},
    {"ATextIsEnteredByAnArrow", "E8", "", {{"ab"}, kRight}, "ab", "", true},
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

// Shift+Space selects the rows of the selection, Ctrl+Space its columns;
// neither starts an entry.
TEST_F(WindowTest, ShiftSpaceSelectsTheRowsAndCtrlSpaceTheColumns) {
    Start();
    Activate();
    Active().Range("B2").SetValue(7.0);
    Area().SelectAddress("B2:C3");
    Area().setFocus();
    Press(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(app.Selection().Address(false, false), "2:3");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B2");
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant(7.0));
    Area().SelectAddress("B2:C3");
    Press(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(Area().Editing());
    EXPECT_EQ(app.Selection().Address(false, false), "B:C");
    EXPECT_EQ(app.ActiveCell().Address(false, false), "B2");
    // A space alone is typed.
    Press(Qt::Key_Escape);
    PressKeys(" x");
    EXPECT_TRUE(Area().Editing());
    EXPECT_EQ(Area().Editor()->text(), " x");
}

// Alt+Enter starts a new line in the cell being edited: the text typed after
// it stays in the same cell, the cell below keeps what it holds, and the row
// grows to show both lines; Undo takes it all back.
TEST_F(WindowTest, AltEnterStartsANewLineInTheCell) {
    Start();
    Activate();
    Active().Range("A2").SetValue(std::string("keep"));
    const double standard = Active().Range("A1").RowHeight();
    Area().SelectAddress("A1");
    Area().setFocus();
    PressKeys("first");
    Press(Qt::Key_Return, Qt::AltModifier);
    PressKeys("second");
    ASSERT_TRUE(Area().Editing()) << "Alt+Enter ended the entry";
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("first\nsecond"));
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant("keep"));
    EXPECT_EQ(app.ActiveCell().Address(false, false), "A2");
    EXPECT_GE(Active().Range("A1").RowHeight(), 2 * standard);
    const std::optional<qelWorkbench::app::LineSpan> row = Area().Layout().RowSpan(1);
    ASSERT_TRUE(row.has_value());
    EXPECT_GE(row->end - row->start, 2 * QFontMetricsF(Area().CellFont(1, 1)).height())
        << "the row shows both lines";
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Active().Range("A1").Value().IsEmpty());
    EXPECT_EQ(Active().Range("A1").RowHeight(), standard);
    EXPECT_TRUE(boxes->Shown().empty());
}

// Alt with a letter that no menu takes types nothing, in the cell's editor
// and in the formula bar alike.
TEST_F(WindowTest, AltWithALetterNoMenuTakesTypesNothing) {
    Start();
    Activate();
    QString used;
    for (const QAction* menu : window->menuBar()->actions())
        if (const qsizetype amp = menu->text().indexOf('&'); amp >= 0) used += menu->text()[amp + 1].toLower();
    QChar free;
    for (char c = 'z'; c >= 'a' && free.isNull(); --c)
        if (!used.contains(QChar(c))) free = QChar(c);
    ASSERT_FALSE(free.isNull()) << "every letter opens a menu";
    const auto key = static_cast<Qt::Key>(free.toUpper().unicode());
    const std::pair<QWidget*, const char*> targets[] = {{&Area(), "A1"}, {window->FormulaBar(), "A2"}};
    for (const auto& [typedInto, cell] : targets) {
        SCOPED_TRACE(typedInto->metaObject()->className());
        Area().SelectAddress(cell);
        typedInto->setFocus();
        PressKeys("first");
        Press(key, Qt::AltModifier);
        PressKeys("!");
        Press(Qt::Key_Return);
        EXPECT_EQ(Active().Range(cell).Value(), qel::Variant("first!"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    }
}

// The same in the formula bar: Alt+Enter there starts a new line too, and
// the cell below keeps what it holds.
TEST_F(WindowTest, AltEnterInTheFormulaBarStartsANewLine) {
    Start();
    Activate();
    Active().Range("A2").SetValue(std::string("keep"));
    const double standard = Active().Range("A1").RowHeight();
    Area().SelectAddress("A1");
    window->FormulaBar()->setFocus();
    PressKeys("first");
    Press(Qt::Key_Return, Qt::AltModifier);
    Press(Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
    PressKeys("second");
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("first\n\nsecond"));
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant("keep"));
    EXPECT_GE(Active().Range("A1").RowHeight(), 3 * standard);
    EXPECT_TRUE(boxes->Shown().empty());
}

// A click on the sheet (or a sheet's tab, or a command) while an entry typed
// in the formula bar is open enters it first, as a click does while typing in
// the cell: nothing typed is lost. A formula that cannot be read stays in the
// bar, the cell selected as it was.
TEST_F(WindowTest, AClickOnTheSheetEntersWhatTheFormulaBarHolds) {
    Start();
    Activate();
    Active().Range("B4").SetValue(5.0);
    Area().SelectAddress("D1");
    QLineEdit* bar = window->FormulaBar();
    QTest::mouseClick(bar, Qt::LeftButton);
    PressKeys("=2*3");
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(4, 2));
    EXPECT_EQ(Active().Range("D1").Formula(), "=2*3");
    EXPECT_EQ(Active().Range("D1").Value(), qel::Variant(6.0));
    EXPECT_EQ(app.Selection().Address(false, false), "B4");
    EXPECT_EQ(bar->text().toStdString(), "5");

    Area().SelectAddress("D2");
    QTest::mouseClick(bar, Qt::LeftButton);
    PressKeys("=1+");
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(4, 2));
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_TRUE(Active().Range("D2").Value().IsEmpty());
    EXPECT_EQ(app.Selection().Address(false, false), "D2");
    EXPECT_EQ(bar->text().toStdString(), "=1+") << "the entry stays to be mended";

    // A click on a sheet's tab and a command enter it too.
    Press(Qt::Key_Escape);
    Area().SelectAddress("D3");
    QTest::mouseClick(bar, Qt::LeftButton);
    PressKeys("tabbed");
    ASSERT_TRUE(window->ActivateTab(1));
    EXPECT_EQ(Active().Parent().Worksheets().Item(1).Range("D3").Value(), qel::Variant("tabbed"));
    ASSERT_TRUE(window->ActivateTab(0));
    Area().SelectAddress("D4");
    QTest::mouseClick(bar, Qt::LeftButton);
    PressKeys("commanded");
    ASSERT_TRUE(window->RunCommand("Insert.Rows"));
    EXPECT_EQ(Active().Range("D5").Value(), qel::Variant("commanded")) << "entered, then a row inserted above";

    // A bar emptied for a selected shape holds nothing typed: the cell keeps its content.
    Active().Range("F1").SetValue(std::string("keep"));
    Area().SelectAddress("F1");
    Active().Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, 300, 200, 80, 30).SetName("Box");
    ASSERT_TRUE(Area().ShapeCenter("Box"));
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, *Area().ShapeCenter("Box"));
    ASSERT_NE(app.SelectedShape(), nullptr);
    ASSERT_TRUE(bar->text().isEmpty());
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, Area().CellCenter(1, 1));
    EXPECT_EQ(Active().Range("F1").Value(), qel::Variant("keep"));
    EXPECT_EQ(Active().Range("D1").Value(), qel::Variant(6.0));
}

// A percentage, an amount and a date typed into the sheet show as typed;
// the date's column widens so that the painter's font fits it, and Undo
// takes the entry and the width back.
TEST_F(WindowTest, TypedFormatsShowAsTypedAndADateFitsItsColumn) {
    Start();
    Activate();
    TypeInto("A1", "5%");
    TypeInto("A2", "$12.50");
    EXPECT_EQ(Active().Range("A1").Text(), "5%");
    EXPECT_EQ(Active().Range("A2").Text(), "$12.50");
    const double standard = Active().Range("C1").ColumnWidth();
    TypeInto("C1", "15-Mar-2024");
    EXPECT_EQ(Active().Range("C1").NumberFormat(), std::optional<std::string>("d-mmm-yyyy"));
    EXPECT_EQ(Active().Range("C1").Text(), "15-Mar-2024");
    const std::optional<qelWorkbench::app::LineSpan> column = Area().Layout().ColumnSpan(3);
    ASSERT_TRUE(column.has_value());
    const double drawn = QFontMetricsF(Area().CellFont(1, 3)).horizontalAdvance("15-Mar-2024");
    EXPECT_LT(drawn + 4, column->end - column->start) << "the date shows whole, not as ####";
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Active().Range("C1").Value().IsEmpty());
    EXPECT_EQ(Active().Range("C1").ColumnWidth(), standard);
}

// A typed date widens its column as far as the font it is drawn with needs:
// a column dates widened widens again for a longer one, and a font the
// system lacks is measured as the one drawn in its place.
TEST_F(WindowTest, ATypedDateShowsWholeInTheFontItIsDrawnWith) {
    Start();
    Activate();
    Active().Range("E:E").Font().SetName("Qel Absent Sans");
    const struct {
        const char* cell;
        const char* shown;
    } dates[] = {{"C1", "3-Mar-2026"}, {"C2", "28-Dec-2026"}, {"E1", "28-Dec-2026"}};
    for (const auto& d : dates) {
        TypeInto(d.cell, d.shown);
        const qelxl::Range cell = Active().Range(d.cell);
        ASSERT_EQ(cell.NumberFormat(), std::optional<std::string>("d-mmm-yyyy"));
        const std::optional<qelWorkbench::app::LineSpan> column = Area().Layout().ColumnSpan(cell.Column());
        ASSERT_TRUE(column.has_value());
        const double drawn =
            QFontMetricsF(Area().CellFont(cell.Row(), cell.Column())).horizontalAdvance(d.shown);
        EXPECT_LT(drawn + 4, column->end - column->start) << d.cell << " shows ####";
    }
    // Undo gives the column back its width as typed dates left it, and the
    // longer date typed again widens it again.
    const double width = Active().Range("C1").ColumnWidth();
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_LT(Active().Range("C1").ColumnWidth(), width);
    TypeInto("C2", "28-Dec-2026");
    EXPECT_EQ(Active().Range("C1").ColumnWidth(), width);
}

// An entry that closes a circle says so once; the status bar names a cell of
// the circle while it stands, with its sheet's name on another sheet.
TEST_F(WindowTest, ACircleIsToldOnceAndShownInTheStatusBarWhileItStands) {
    Start();
    Activate();
    QLabel* circular = window->CircularText();
    TypeInto("A1", "=A2+1");
    EXPECT_TRUE(circular->isHidden());
    TypeInto("A2", "=A1*2");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes().front().find("The formula in A2 makes a circular reference"), std::string::npos);
    EXPECT_FALSE(circular->isHidden());
    EXPECT_EQ(circular->text(), "Circular References: A1");
    EXPECT_EQ(Active().Range("A1").Text(), "0");
    TypeInto("B1", "4");
    EXPECT_EQ(Boxes().size(), 1u) << "told once";
    ASSERT_TRUE(window->ActivateTab(1));
    EXPECT_EQ(circular->text(), "Circular References: Sheet1!A1");
    ASSERT_TRUE(window->ActivateTab(0));
    Area().SelectAddress("A2");
    Press(Qt::Key_Delete);
    EXPECT_TRUE(circular->isHidden());
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(1.0));
}

// A house of quality of 2 Whats and 2 Hows, protected for the user interface.
class HouseTest : public WindowTest {
protected:
    qelxl::Worksheet& House() {
        Start();
        return NewMethodSheet("QFD", "House", 2, 2);
    }
};

TEST_F(HouseTest, ALockedCellRefusesAsTypingBegins) {
    qelxl::Worksheet& house = House();
    const std::string formula = house.Range("J11").Formula();
    const size_t shown = boxes->Count();
    Area().SelectAddress("J11");
    Area().setFocus();
    PressKeys("5");
    EXPECT_FALSE(Area().Editing());
    ASSERT_EQ(boxes->Count(), shown + 1);
    EXPECT_EQ(boxes->Last().request.prompt, kProtectedText);
    Press(Qt::Key_F2);
    EXPECT_FALSE(Area().Editing()) << "F2 is refused the same way";
    EXPECT_EQ(boxes->Count(), shown + 2);
    EXPECT_EQ(house.Range("J11").Formula(), formula);
    // An entry cell opens as before.
    Area().SelectAddress("J9");
    PressKeys("H");
    EXPECT_TRUE(Area().Editing());
}

TEST_F(HouseTest, TheListButtonStandsAgainstTheCellsRightEdgeWithinItsRow) {
    House();
    for (double zoom : {50.0, 200.0}) {
        app.ActiveWindow().SetZoom(zoom);
        Area().Refresh();
        for (const char* address : {"I9", "J10"}) {
            SCOPED_TRACE(std::string(address) + " at " + std::to_string(zoom));
            Area().SelectAddress(address);
            const qelxl::Range cell = Active().Range(address);
            const QRect box =
                Area().Layout().AreaRect({cell.Row(), cell.Column(), cell.Row(), cell.Column()});
            const QRect button = Area().DropDownButton();
            ASSERT_FALSE(button.isEmpty());
            EXPECT_EQ(button.left(), box.right() + 1);
            EXPECT_GE(button.top(), box.top());
            EXPECT_EQ(button.bottom(), box.bottom());
        }
    }
}

TEST_F(HouseTest, TheRoofOffersItsMarksAndSaysWhatItTakes) {
    qelxl::Worksheet& house = House();
    // Block rows W + 27 on; How 2's row, How 1's column is an entry cell.
    Area().SelectAddress("J30");
    const std::vector<std::string> marks = {"+ +", "+", "\u2013", "\u2013 \u2013"};
    EXPECT_EQ(Area().ListEntries(), marks);
    EXPECT_FALSE(Area().DropDownButton().isEmpty());
    boxes->Answer(qel::vbCancel);
    TypeInto("J30", "-");
    EXPECT_TRUE(house.Range("J30").Value().IsEmpty());
    ASSERT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(boxes->Last().request.title, "Correlation Error");
    EXPECT_EQ(boxes->Last().request.prompt, "Correlation must be + +, +, \u2013, or \u2013 \u2013 (en "
                                            "dashes).  Select from in-cell drop-down list.");
    TypeInto("J30", "+");
    EXPECT_EQ(house.Range("J30").Value(), qel::Variant("+"));
}

} // namespace
} // namespace windowtest
