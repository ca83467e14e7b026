// Typing into the sheet with real key presses: each key goes to the widget
// with the keyboard focus, Shift held for capitals and symbols, as a person
// types.
#include "window_fixture.h"

#include "qelWorkbench/app/Scenario.h"
#include "qelWorkbench/app/SheetLayout.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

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
} // namespace
} // namespace windowtest
