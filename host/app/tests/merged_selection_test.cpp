// Merged cells in the selection, as a person selects with the mouse and the
// keys: a merged cell is selected whole, a block of cells grows until it holds
// every merged area it meets (whole lines stay as their headings chose them),
// and the arrows step over a merged cell as over one cell; so a command on the
// selected rows takes every row of a merged cell.
#include "menu_answers.h"
#include "method_sheets.h"

#include "qel/sheet/rangeformat.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace windowtest {
namespace {

// Merged B2:C3, A3:A4 (below A2, which a drag over A2:B2 reaches only through
// B2:C3), C12:C13 and E1:G1; what the person does, and the selection and
// active cell it leaves.
struct MergedCase {
    const char* name;
    std::function<void(WindowTest&, qelWorkbench::app::SheetArea&)> act;
    const char* selection;
    const char* active;
};

void PrintTo(const MergedCase& c, std::ostream* os) {
    *os << c.name;
}

void ClickCell(qelWorkbench::app::SheetArea& area, long row, long column, Qt::KeyboardModifiers with = {}) {
    QTest::mouseClick(area.viewport(), Qt::LeftButton, with, area.CellCenter(row, column));
}

void DragOver(qelWorkbench::app::SheetArea& area, long row1, long col1, long row2, long col2) {
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, area.CellCenter(row1, col1));
    QTest::mouseMove(area.viewport(), area.CellCenter(row2, col2));
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, area.CellCenter(row2, col2));
}

struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers with = {};
};

// A click on a cell, then the keys pressed in turn.
auto ClickThenKeys(long row, long column, std::vector<KeyStroke> keys) {
    return [=](WindowTest&, qelWorkbench::app::SheetArea& area) {
        ClickCell(area, row, column);
        area.setFocus();
        for (const KeyStroke& k : keys)
            QTest::keyClick(&area, k.key, k.with);
    };
}

const MergedCase kMergedCases[] = {
    {"AClickOnItsLowerCellSelectsItWhole", [](WindowTest&, auto& area) { ClickCell(area, 13, 3); }, "C12:C13",
     "C12"},
    {"AClickOnItsFirstCell", [](WindowTest&, auto& area) { ClickCell(area, 2, 2); }, "B2:C3", "B2"},
    {"ADragIntoItTakesItWhole", [](WindowTest&, auto& area) { DragOver(area, 12, 1, 12, 3); }, "A12:C13",
     "A12"},
    {"ADragGrowsOverEveryAreaItComesToMeet", [](WindowTest&, auto& area) { DragOver(area, 2, 1, 2, 2); },
     "A2:C4", "A2"},
    {"ShiftClickGrowsToo",
     [](WindowTest&, auto& area) {
         ClickCell(area, 1, 1);
         ClickCell(area, 2, 2, Qt::ShiftModifier);
     },
     "A1:C4", "A1"},
    {"CtrlClickAddsItWhole",
     [](WindowTest&, auto& area) {
         ClickCell(area, 20, 1);
         ClickCell(area, 13, 3, Qt::ControlModifier);
     },
     "C12:C13,A20", "C12"},
    {"ARightClickSelectsItWhole",
     [](WindowTest&, auto& area) {
         ReadNextMenu(nullptr);
         QTest::mouseClick(area.viewport(), Qt::RightButton, {}, area.CellCenter(13, 3));
     },
     "C12:C13", "C12"},
    {"ARowHeadingSelectsItsRowAlone",
     [](WindowTest&, auto& area) {
         QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, area.RowHeadingCenter(13));
     },
     "13:13", "A13"},
    // A heading whose line runs through a merged cell selects its line, as
    // Ctrl+Space does; the active cell is the line's first that no merged
    // cell hides.
    {"AColumnHeadingThroughAMergedCellSelectsTheColumn",
     [](WindowTest&, auto& area) {
         QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, area.ColumnHeadingCenter(6));
     },
     "F:F", "F2"},
    {"ARowHeadingThroughAMergedCellSelectsTheRow",
     [](WindowTest&, auto& area) {
         QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, area.RowHeadingCenter(4));
     },
     "4:4", "B4"},
    {"CtrlSpaceSelectsTheSameColumn", ClickThenKeys(2, 6, {{Qt::Key_Space, Qt::ControlModifier}}), "F:F", "F2"},
    {"ShiftDownGrowsOverIt", ClickThenKeys(11, 3, {{Qt::Key_Down, Qt::ShiftModifier}}), "C11:C13", "C11"},
    {"ShiftUpFromItGrowsAboveIt", ClickThenKeys(12, 3, {{Qt::Key_Up, Qt::ShiftModifier}}), "C11:C13", "C12"},
    {"ShiftUpDropsItWhole",
     ClickThenKeys(11, 3, {{Qt::Key_Down, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}}), "C11", "C11"},
    {"DownStepsOverIt", ClickThenKeys(12, 3, {{Qt::Key_Down}}), "C14", "C14"},
    {"RightStepsOverIt", ClickThenKeys(2, 2, {{Qt::Key_Right}}), "D2", "D2"},
    {"UpComesToItsFirstCell", ClickThenKeys(14, 3, {{Qt::Key_Up}}), "C12:C13", "C12"},
};

class MergedSelection : public WindowTest, public ::testing::WithParamInterface<MergedCase> {};

TEST_P(MergedSelection, HoldsEveryMergedAreaItMeets) {
    const MergedCase& c = GetParam();
    Start();
    Activate();
    for (const char* merged : {"B2:C3", "A3:A4", "C12:C13", "E1:G1"})
        Active().Range(merged).Merge();
    c.act(*this, Area());
    EXPECT_EQ(app.Selection().Address(false, false), c.selection);
    EXPECT_EQ(app.ActiveCell().Address(false, false), c.active);
}

// Right-click > Delete on the heading of a column that runs through a merged
// cell deletes the column, as on any other: the merged cell narrows by it,
// and no cells shift.
class MergedHeadings : public WindowTest {};

TEST_F(MergedHeadings, DeleteFromTheHeadingOfAColumnThroughAMergedCellDeletesTheColumn) {
    Start();
    Activate();
    qelxl::Worksheet& ws = Active();
    ws.Range("A1:F1").Merge();
    ws.Range("A1").SetValue(qel::Variant("Subtotal"));
    ws.Range("A2:F2").SetValues({{1.0, 2.0, 3.0, 4.0, 5.0, 6.0}});
    ShiftAnswer answer("frm_DeleteCells", "opt_ShiftUp");
    ReadNextMenu(nullptr, "&Delete");
    QTest::mouseClick(Area().viewport(), Qt::RightButton, {}, Area().ColumnHeadingCenter(3));
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer.Shown());
    EXPECT_EQ(ws.Range("A1").MergeArea().Address(false, false), "A1:E1");
    EXPECT_EQ(ws.Range("A1").Value(), qel::Variant("Subtotal"));
    EXPECT_EQ(ws.Range("C2").Value(), qel::Variant(4.0));
    EXPECT_EQ(ws.Range("B2").Value(), qel::Variant(2.0));
    EXPECT_TRUE(Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Window, MergedSelection, ::testing::ValuesIn(kMergedCases),
                         [](const ::testing::TestParamInfo<MergedCase>& row) {
                             return std::string(row.param.name);
                         });

// The fault as it was met: after FMEA > Group a click on the merged item and
// FMEA > Delete Rows deleted its first row alone.
TEST_F(MethodSheetTest, DeleteRowsAfterAClickOnAGroupedItemDeletesEachOfItsRows) {
    Start();
    Activate();
    qelxl::Worksheet& ws = Make(MethodKindNamed("FMEA"));
    Area().SelectAddress("C13:C14");
    ASSERT_TRUE(window->RunCommand("FMEA.InsertRow"));
    ASSERT_EQ(ws.Names().Item("qelNumberofRows").RefersTo(), "=3");
    TypeInto("C12", "Pump");
    TypeInto("C13", "Pump");
    TypeInto("C14", "Motor");
    Area().SelectAddress("C12");
    ASSERT_TRUE(window->RunCommand("FMEA.GroupFMEA"));
    ASSERT_EQ(ws.Range("C12").MergeArea().Address(false, false), "C12:C13");
    ClickCell(Area(), 12, 3);
    EXPECT_EQ(app.Selection().Address(false, false), "C12:C13");
    boxes->Answer(qel::vbYes);
    ASSERT_TRUE(window->RunCommand("FMEA.DeleteRow"));
    EXPECT_EQ(ws.Names().Item("qelNumberofRows").RefersTo(), "=1");
    EXPECT_EQ(ws.Range("C12").Value(), qel::Variant("Motor"));
    EXPECT_EQ(ws.Range("C12").MergeArea().Address(false, false), "C12");
}

} // namespace
} // namespace windowtest
