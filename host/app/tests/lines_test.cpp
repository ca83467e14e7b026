// Rows, columns and cells: inserted, deleted, cleared, sized and hidden from
// the menus and the right-click menus, as a user does it.
#include "menu_answers.h"
#include "window_fixture.h"

#include "qel/sheet/events.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/useractions.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <ostream>

namespace windowtest {
namespace {

using qelWorkbench::app::ContextMenu;

// Drives the window's row, column and cell commands by mouse, key and command id, then reads back
// the sheet's formulas, sizes, hidden lines and selection. A test calls Start() first, then fills
// or selects cells, and sets up the reader or answer for a menu, dialog or input box before the
// action that opens it, because results are compared as soon as that action returns. The
// table-driven suites derive from this fixture and take one case struct per run, whose name
// becomes the test's name. Expected formulas rest on the block that FillBlock() writes.
class LinesTest : public WindowTest {
protected:
    // Nine numbers in A1:C3 and their sum beside them.
    void FillBlock() {
        // Each inner list is a row, so B1 holds 2, A2 holds 4 and A3 holds 7. The expectations in
        // the edit tables are these numbers at their new places.
        Active().Range("A1:C3").SetValues({{1.0, 2.0, 3.0}, {4.0, 5.0, 6.0}, {7.0, 8.0, 9.0}});
        // D1 lies in row 1, right of the block: inserting rows below row 1 leaves the formula
        // where it is, while inserting or deleting whole columns among A to C moves it.
        Active().Range("D1").SetFormula("=SUM(A1:C3)");
        window->Sync();
    }
    void RightClick(QPoint at) { QTest::mouseClick(Area().viewport(), Qt::RightButton, Qt::NoModifier, at); }
    // The two false arguments give an address without dollar signs, such as B2:C3, which is how
    // the case tables write it.
    std::string Selected() { return app.Selection().Address(false, false); }
};

// ---------------------------------------------------------------- the menus

struct MenuCase {
    const char* name;
    const char* selected;                                       // before the right-click
    // A function rather than a point, because the table is built when the tests are registered,
    // before a window exists to measure. It is called after Start().
    std::function<QPoint(qelWorkbench::app::SheetArea&)> where; // the pixel clicked
    QStringList entries;
    const char* selectedAfter;
};

// GoogleTest finds this overload through the namespace of its argument, so a failing case is
// reported by name and not as raw bytes. The same holds for the other PrintTo functions here.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class ContextMenus : public LinesTest, public ::testing::WithParamInterface<MenuCase> {};

// Paste is greyed ("~"): the clipboard holds nothing.
const QStringList kCellMenu = {"Cu&t",          "&Copy",         "~&Paste",        "-",
                               "&Insert\u2026", "&Delete\u2026", "Clear Co&ntents"};
const QStringList kRowMenu = {
    "Cu&t",  "&Copy",  "~&Paste", "-", "&Insert", "&Delete", "Clear Co&ntents", "-", "&Row Height\u2026",
    "&Hide", "&Unhide"};
const QStringList kColumnMenu = {
    "Cu&t",  "&Copy",  "~&Paste", "-", "&Insert", "&Delete", "Clear Co&ntents", "-", "Column &Width\u2026",
    "&Hide", "&Unhide"};

TEST_P(ContextMenus, OfferTheirEntriesAndSelectAsSpreadsheetsDo) {
    const MenuCase& c = GetParam();
    Start();
    // The starting selection has to stand before the click, since the click keeps or replaces it
    // depending on whether it lands inside.
    Area().SelectAddress(c.selected);
    QStringList offered;
    ReadNextMenu(&offered);
    RightClick(c.where(Area()));
    EXPECT_EQ(offered, c.entries);
    EXPECT_EQ(Selected(), c.selectedAfter);
}

// CellCenter takes row, then column: (4, 3) is C4, outside A1:B2, so the selection moves there,
// while (2, 2) is B2, inside, so A1:B2 stays. The place clicked picks the menu, not the selection:
// a click on E3 within rows 2:4 still gives the cell menu. Row 3 crosses columns B:C but is not
// contained in them, so its heading selects 3:3.
INSTANTIATE_TEST_SUITE_P(
    Lines, ContextMenus,
    ::testing::Values(MenuCase{"CellOutsideTheSelection", "A1:B2", [](auto& a) { return a.CellCenter(4, 3); },
                               kCellMenu, "C4"},
                      MenuCase{"CellInsideTheSelection", "A1:B2", [](auto& a) { return a.CellCenter(2, 2); },
                               kCellMenu, "A1:B2"},
                      MenuCase{"RowHeadingOutsideTheSelection", "A1",
                               [](auto& a) { return a.RowHeadingCenter(3); }, kRowMenu, "3:3"},
                      MenuCase{"RowHeadingInsideSelectedRows", "2:4",
                               [](auto& a) { return a.RowHeadingCenter(3); }, kRowMenu, "2:4"},
                      MenuCase{"ColumnHeading", "B2", [](auto& a) { return a.ColumnHeadingCenter(3); },
                               kColumnMenu, "C:C"},
                      MenuCase{"RowHeadingWhileColumnsAreSelected", "B:C",
                               [](auto& a) { return a.RowHeadingCenter(3); }, kRowMenu, "3:3"},
                      MenuCase{"CellInsideSelectedRows", "2:4", [](auto& a) { return a.CellCenter(3, 5); },
                               kCellMenu, "2:4"}),
    [](const ::testing::TestParamInfo<MenuCase>& row) { return std::string(row.param.name); });

// A key has no pixel to go by, so here the selection decides the menu: B2 gives the cell menu and
// whole rows 2:3 give the row menu, although a mouse click on a cell in selected rows gives the
// cell menu.
TEST_F(LinesTest, MenuKeyAndShiftF10OpenTheMenuOfTheSelection) {
    Start();
    Area().setFocus();
    Area().SelectAddress("B2");
    QStringList offered;
    ReadNextMenu(&offered);
    Press(Qt::Key_Menu);
    EXPECT_EQ(offered, kCellMenu);
    Area().SelectAddress("2:3");
    // Emptied so that the second comparison sees what the second menu put there and nothing from
    // the first.
    offered.clear();
    ReadNextMenu(&offered);
    Press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(offered, kRowMenu);
}

// A handler of SheetBeforeRightClick that cancels the click (as the add-in
// does over its diagram items) keeps the window's menu away.
struct CancelRightClick : qelxl::ApplicationEvents {
    // The event passes cancel by reference, so setting it is how the handler answers the window.
    void SheetBeforeRightClick(qelxl::Worksheet&, const qelxl::Range&, bool& cancel) override {
        cancel = true;
    }
};

TEST_F(LinesTest, ACancelledRightClickShowsNoMenu) {
    Start();
    CancelRightClick handler;
    app.AddEventHandler(&handler);
    QStringList offered;
    ReadNextMenu(&offered);
    RightClick(Area().CellCenter(2, 2));
    // Lets queued events run before the check, so that a menu opened with a delay would be noticed
    // too.
    QCoreApplication::processEvents();
    EXPECT_TRUE(offered.isEmpty()) << offered.join(";").toStdString();
    // The handler is a local registered by pointer, so it is taken out before it goes out of
    // scope.
    app.RemoveEventHandler(&handler);
}

// The Menu key is a right-click on what is selected: the same event, which a
// handler may cancel.
struct RightClicks : qelxl::ApplicationEvents {
    std::vector<std::string> targets;
    void SheetBeforeRightClick(qelxl::Worksheet&, const qelxl::Range& target, bool& cancel) override {
        // The address is noted before cancelling, so the test can tell that the event was raised
        // and for which cells, not merely that no menu came.
        targets.push_back(target.Address(false, false));
        cancel = true;
    }
};

TEST_F(LinesTest, TheMenuKeyRaisesTheRightClickAHandlerMayCancel) {
    Start();
    Area().setFocus();
    Area().SelectAddress("B2:C3");
    RightClicks handler;
    app.AddEventHandler(&handler);
    QStringList offered;
    ReadNextMenu(&offered);
    Press(Qt::Key_Menu);
    QCoreApplication::processEvents();
    app.RemoveEventHandler(&handler);
    // Comparing with a one-element list checks two things: the event came once, and its target was
    // the whole selection B2:C3, not just its first cell.
    EXPECT_EQ(handler.targets, std::vector<std::string>{"B2:C3"});
    EXPECT_TRUE(offered.isEmpty()) << offered.join(";").toStdString();
    EXPECT_EQ(Selected(), "B2:C3");
}

TEST_F(LinesTest, TheMenuKeyOverAnAffinityGroupOffersTheAddinsList) {
    Start();
    NewDiagramWithAGroup("Price");
    // The group is selected by right-clicking it, its list closed unused.
    const std::optional<QPoint> group = Area().ShapeCenter("G_1");
    // A missing shape stops the test here, because the optional is dereferenced for the click
    // below.
    ASSERT_TRUE(group.has_value());
    QStringList byMouse, byKey;
    ReadNextMenu(&byMouse);
    RightClick(*group);
    ASSERT_TRUE(byMouse.contains("Move Active Ideas Here")) << byMouse.join(";").toStdString();
    // Nothing is selected in between, so the key acts on the group that the right-click left
    // selected. The mouse's list then serves as the expected one, which spares this test a fixed
    // copy of the add-in's entries.
    ReadNextMenu(&byKey);
    Press(Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(byKey.join(";").toStdString(), byMouse.join(";").toStdString());
}

TEST_F(LinesTest, CellCommandsAreOfferedOnlyOverCells) {
    Start();
    qelxl::Shape& box = Active().Shapes().AddShape(1, 200, 60, 80, 40);
    // With a shape selected there are no selected cells for the commands to work on.
    qelxl::UserActions(app).SelectObject(box.Name());
    window->Sync();
    for (const char* id :
         {"Insert.Rows", "Insert.Cells", "Edit.Delete", "Edit.ClearContents", "Format.HideRows"}) {
        EXPECT_FALSE(window->CommandAction(id)->isEnabled()) << id;
        // RunCommand must return false as well, so a command that is greyed in the menu cannot be
        // run by its id either.
        EXPECT_FALSE(window->RunCommand(id)) << id;
    }
    Area().SelectAddress("B2");
    window->Sync();
    // Selecting a cell again enables the command, which shows that the greying followed the
    // selection and was not permanent.
    EXPECT_TRUE(window->CommandAction("Insert.Rows")->isEnabled());
}

// ---------------------------------------------------------------- insert and delete

struct EditCase {
    const char* name;
    const char* selected;
    const char* command;
    const char* dialog; // the dialog answered, or nullptr when none opens
    const char* option;
    // Cells left out of the map are not checked. A constant reads back as its text, so the number
    // 4 is expected as "4".
    std::map<std::string, std::string> after; // cell -> formula ("" empty)
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

class InsertDelete : public LinesTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InsertDelete, MovesCellsAndAdjustsFormulas) {
    const EditCase& c = GetParam();
    Start();
    FillBlock();
    // Filling the block has already edited the book, so the flag is set back here. The final check
    // that the book is unsaved then speaks for the command alone.
    book->SetSaved(true);
    Area().SelectAddress(c.selected);
    bool shown = false;
    // The answer has to be in place before RunCommand, which is where the dialog opens. The flag
    // shows afterwards whether the expected dialog was really answered.
    if (c.dialog) AnswerShift(c.dialog, c.option, &shown);
    EXPECT_TRUE(window->RunCommand(c.command));
    EXPECT_EQ(shown, c.dialog != nullptr);
    for (const auto& [cell, formula] : c.after)
        EXPECT_EQ(Active().Range(cell).Formula(), formula) << cell;
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(book->Saved());
}

// Whole-line edits take their count from the selection: B2:B3 inserts two rows, so the 4 goes from
// A2 to A4 and the sum stretches to A1:C5. Cell shifts move one strip and leave the sum's range
// alone: inserting down at A1 pushes the 7 to A4, outside A1:C3. Deleting A1:A3 leftwards takes
// away a full side of the range, so the formula moves to C1 and reads A1:B3. Deleting all nine
// cells leaves it nothing to read, hence #REF!, while clearing them in part keeps its range.
INSTANTIATE_TEST_SUITE_P(
    Lines, InsertDelete,
    ::testing::Values(EditCase{"InsertRows",
                               "B2:B3",
                               "Insert.Rows",
                               nullptr,
                               nullptr,
                               {{"A2", ""}, {"A3", ""}, {"A4", "4"}, {"D1", "=SUM(A1:C5)"}}},
                      EditCase{"InsertColumns",
                               "B1:C1",
                               "Insert.Columns",
                               nullptr,
                               nullptr,
                               {{"B1", ""}, {"D1", "2"}, {"F1", "=SUM(A1:E3)"}}},
                      EditCase{"InsertCellsDown",
                               "A1",
                               "Insert.Cells",
                               "frm_InsertCells",
                               "opt_ShiftDown",
                               {{"A1", ""}, {"A2", "1"}, {"A4", "7"}, {"B1", "2"}, {"D1", "=SUM(A1:C3)"}}},
                      EditCase{"InsertCellsRight",
                               "A2",
                               "Insert.Cells",
                               "frm_InsertCells",
                               "opt_ShiftRight",
                               {{"A2", ""}, {"B2", "4"}, {"D2", "6"}, {"A1", "1"}, {"D1", "=SUM(A1:C3)"}}},
                      EditCase{"InsertEntireRowFromTheDialog",
                               "B2",
                               "Insert.Cells",
                               "frm_InsertCells",
                               "opt_EntireRow",
                               {{"A2", ""}, {"A3", "4"}, {"D1", "=SUM(A1:C4)"}}},
                      EditCase{"InsertOnSelectedRowsAsksNothing",
                               "2:2",
                               "Insert.Cells",
                               nullptr,
                               nullptr,
                               {{"A2", ""}, {"A3", "4"}, {"D1", "=SUM(A1:C4)"}}},
                      EditCase{"DeleteSelectedRows",
                               "2:2",
                               "Edit.Delete",
                               nullptr,
                               nullptr,
                               {{"A2", "7"}, {"A3", ""}, {"D1", "=SUM(A1:C2)"}}},
                      EditCase{"DeleteCellsUp",
                               "A1",
                               "Edit.Delete",
                               "frm_DeleteCells",
                               "opt_ShiftUp",
                               {{"A1", "4"}, {"A2", "7"}, {"A3", ""}, {"B1", "2"}}},
                      EditCase{"DeleteCellsLeft",
                               "A1:A3",
                               "Edit.Delete",
                               "frm_DeleteCells",
                               "opt_ShiftLeft",
                               {{"A1", "2"}, {"B3", "9"}, {"C1", "=SUM(A1:B3)"}, {"D1", ""}}},
                      EditCase{"DeleteEntireColumnFromTheDialog",
                               "B2",
                               "Edit.Delete",
                               "frm_DeleteCells",
                               "opt_EntireColumn",
                               {{"B1", "3"}, {"C1", "=SUM(A1:B3)"}}},
                      EditCase{"DeleteEveryCellTheSumReads",
                               "A1:C3",
                               "Edit.Delete",
                               "frm_DeleteCells",
                               "opt_ShiftUp",
                               {{"A1", ""}, {"D1", "=SUM(#REF!)"}}},
                      EditCase{"ClearContents",
                               "A1:B2",
                               "Edit.ClearContents",
                               nullptr,
                               nullptr,
                               {{"A1", ""}, {"B2", ""}, {"C1", "3"}, {"D1", "=SUM(A1:C3)"}}}),
    [](const ::testing::TestParamInfo<EditCase>& row) { return std::string(row.param.name); });

// Cells copied or cut before an insert or delete are no longer where they
// were: the copy ends, so a later Paste moves nothing that was not chosen. A
// cut pastes nothing; a copy pastes the texts it left on the clipboard.
struct CopyCase {
    const char* name;
    bool cut;
    const char* copied;
    const char* selected;
    const char* command;
    const char* option; // the delete dialog's choice, or nullptr when none opens
    const char* moved;  // a cell that took the neighbour's value ...
    const char* value;  // ... which it keeps
    const char* pasted; // what Paste then puts in F1
};

void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class CopyAcrossAnEdit : public LinesTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyAcrossAnEdit, EndsTheCopy) {
    const CopyCase& c = GetParam();
    Start();
    FillBlock();
    Area().SelectAddress(c.copied);
    ASSERT_TRUE(window->RunCommand(c.cut ? "Edit.Cut" : "Edit.Copy"));
    Area().SelectAddress(c.selected);
    bool shown = false;
    if (c.option) AnswerShift("frm_DeleteCells", c.option, &shown);
    ASSERT_TRUE(window->RunCommand(c.command));
    ASSERT_EQ(shown, c.option != nullptr);
    // Checks that the edit really brought the neighbour's value into this cell. Without that, the
    // checks after Paste would prove nothing.
    ASSERT_EQ(Active().Range(c.moved).Formula(), c.value);
    Area().SelectAddress("F1");
    // The return value is not checked, since the cut cases expect Paste to have nothing to put
    // down. What counts is the content of F1 and of the moved cell.
    window->RunCommand("Edit.Paste");
    EXPECT_EQ(Active().Range("F1").Formula(), c.pasted);
    // A cut that was still alive would move this cell's new value to F1 and leave the cell empty,
    // so it is read a second time after Paste.
    EXPECT_EQ(Active().Range(c.moved).Formula(), c.value);
    EXPECT_TRUE(Boxes().empty());
}

// In the first case the 4 in A2 is cut and row 1 deleted: the 4 rises to A1 and the 7 arrives in
// A2, where it must stay. In the second the 4 is copied and a row inserted above, so A2 now holds
// 1, yet Paste gives 4, the text taken at the time of copying. In the third, deleting A1 leftwards
// brings the 3 into B1, the cell that was cut.
INSTANTIATE_TEST_SUITE_P(
    Lines, CopyAcrossAnEdit,
    ::testing::Values(CopyCase{"CutThenDeleteTheRowAbove", true, "A2", "1:1", "Edit.Delete", nullptr, "A2", "7", ""},
                      CopyCase{"CopyThenInsertARowAbove", false, "A2", "B1", "Insert.Rows", nullptr, "A2", "1", "4"},
                      CopyCase{"CutThenDeleteCellsLeft", true, "B1", "A1", "Edit.Delete", "opt_ShiftLeft", "B1",
                               "3", ""}),
    [](const ::testing::TestParamInfo<CopyCase>& row) { return std::string(row.param.name); });

TEST_F(LinesTest, CancelInTheDialogChangesNothing) {
    Start();
    FillBlock();
    book->SetSaved(true);
    Area().SelectAddress("A1");
    bool shown = false;
    // The command does not return until its modal dialog closes, so the answer is queued
    // beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&shown] {
        QWidget* form = QApplication::activeModalWidget();
        // If another dialog or none is open, the flag stays false and the test fails on it below.
        if (!form || form->objectName() != "frm_DeleteCells") return;
        shown = true;
        form->grab().save(QString::fromStdString((ArtefactDir() / "delete-cells-dialog.png").string()));
        // Closing the form is also what lets RunCommand return to the test.
        form->findChild<QAbstractButton*>("but_Cancel")->click();
    });
    window->RunCommand("Edit.Delete");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Active().Range("A1").Formula(), "1");
    EXPECT_TRUE(book->Saved());
}

// The dialog opens on the shorter move for the cells beside the selection,
// with the focus on it: Space where the focus opens keeps it.
struct PresetCase {
    const char* name;
    const char* selected;
    const char* command;
    const char* dialog;
    const char* checked;
};

void PrintTo(const PresetCase& c, std::ostream* os) {
    *os << c.name;
}

class ShiftPresets : public LinesTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(ShiftPresets, OpenOnTheShorterMove) {
    const PresetCase& c = GetParam();
    Start();
    Area().SelectAddress(c.selected);
    QString checked, focused, afterSpace;
    QTimer::singleShot(0, [&] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != c.dialog) return;
        // Gives the name of the checked option, or an empty string when none is checked. It is
        // used before and after the key press, so a changed choice shows up as a different name.
        const auto checkedOption = [form] {
            for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
                if (b->isCheckable() && b->isChecked()) return b->objectName();
            return QString();
        };
        checked = checkedOption();
        // There may be no focus widget until the form is active, so this waits for both. If the
        // wait runs out, the focused name stays empty and its check fails, but the form is still
        // cancelled below.
        if (QTest::qWaitFor([form] { return form->isActiveWindow() && QApplication::focusWidget(); })) {
            focused = QApplication::focusWidget()->objectName();
            // Space checks the option button that has the focus. Had the focus opened on another
            // option, the choice would change here and the last check would fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        }
        afterSpace = checkedOption();
        form->findChild<QAbstractButton*>("but_Cancel")->click();
    });
    window->RunCommand(c.command);
    EXPECT_EQ(checked.toStdString(), c.checked);
    EXPECT_EQ(focused.toStdString(), c.checked);
    EXPECT_EQ(afterSpace.toStdString(), c.checked);
}

// A block with more rows than columns shifts sideways: B2:B5 is four by one and goes right, B2:C5
// is four by two and goes left. B2:E3, two rows by four columns, goes up, and the single cell,
// equal both ways, goes down.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShiftPresets,
    ::testing::Values(PresetCase{"OneCellInsertsDown", "B2", "Insert.Cells", "frm_InsertCells", "opt_ShiftDown"},
                      PresetCase{"TallBlockInsertsRight", "B2:B5", "Insert.Cells", "frm_InsertCells",
                                 "opt_ShiftRight"},
                      PresetCase{"WideBlockDeletesUp", "B2:E3", "Edit.Delete", "frm_DeleteCells", "opt_ShiftUp"},
                      PresetCase{"TallBlockDeletesLeft", "B2:C5", "Edit.Delete", "frm_DeleteCells",
                                 "opt_ShiftLeft"}),
    [](const ::testing::TestParamInfo<PresetCase>& row) { return std::string(row.param.name); });

TEST_F(LinesTest, InsertFromTheRowHeadingMenu) {
    Start();
    FillBlock();
    // The second argument names the entry to choose, written with its ampersand as in the menu.
    // The null list means that the entries themselves are not wanted.
    ReadNextMenu(nullptr, "&Insert");
    // The click selects row 2 first, so one row goes in above it: the 4 moves to A3 and the sum
    // reaches row 4.
    RightClick(Area().RowHeadingCenter(2));
    EXPECT_EQ(Active().Range("A3").Formula(), "4");
    EXPECT_EQ(Active().Range("D1").Formula(), "=SUM(A1:C4)");
}

// ---------------------------------------------------------------- refusals

TEST_F(LinesTest, DataPushedOffTheSheetIsRefusedAndNothingChanges) {
    Start();
    FillBlock();
    // A value in the sheet's last row has no row below to move to, so inserting even one row would
    // push it off.
    Active().Cells(qelxl::kMaxRows, 1).SetValue("last");
    book->SetSaved(true);
    Area().SelectAddress("B2");
    // True although the edit is refused: the result says that the command ran, not that it changed
    // the sheet. A disabled command gives false instead.
    EXPECT_TRUE(window->RunCommand("Insert.Rows"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt,
              "To prevent possible loss of data, the spreadsheet cannot shift nonblank "
              "cells off of the worksheet.");
    EXPECT_EQ(Active().Range("A2").Formula(), "4");
    EXPECT_EQ(Active().Range("D1").Formula(), "=SUM(A1:C3)");
    EXPECT_EQ(Active().Cells(qelxl::kMaxRows, 1).Formula(), "last");
    EXPECT_TRUE(book->Saved());
}

// Each command of a row heading's menu on a protected house of quality: the
// sheet's own message once, and nothing changed (not even a height or a
// hidden row, which program code may change there).
struct HouseCase {
    const char* name;
    const char* entry;
    const char* typed; // the answer to an input box, or nullptr
};

void PrintTo(const HouseCase& c, std::ostream* os) {
    *os << c.name;
}

class ProtectedHouse : public LinesTest, public ::testing::WithParamInterface<HouseCase> {};

TEST_P(ProtectedHouse, RefusesWithTheEnginesMessage) {
    const HouseCase& c = GetParam();
    Start();
    qelxl::Worksheet& house = NewMethodSheet("QFD", "House", 4, 3);
    ASSERT_TRUE(house.ProtectContents());
    // Formulas, used range and row height are recorded before the command, so a partial change
    // ahead of the refusal would show in one of them.
    const qelxl::Grid before = house.Range("A1:Z40").Formulas();
    const std::string used = house.UsedRange().Address();
    const double height = house.Rows(10).RowHeight();
    book->SetSaved(true);
    // A fresh script starts with no records, so whatever was shown while the sheet was being made
    // is not counted below.
    boxes = std::make_unique<qel::msgbox::Script>();
    if (c.typed) boxes->Input(c.typed);
    ReadNextMenu(nullptr, c.entry);
    RightClick(Area().RowHeadingCenter(10));
    ASSERT_EQ(Selected(), "10:10");
    std::vector<std::string> shown;
    // The script records input boxes as well, so the list is narrowed to messages. It must then
    // hold exactly one entry.
    for (const qel::msgbox::Record& r : boxes->Shown())
        if (r.request.kind == qel::msgbox::Kind::Message) shown.push_back(app.Name() + ": " + r.request.prompt);
    EXPECT_EQ(shown, (std::vector<std::string>{app.Name() + ": " + kProtectedText}));
    EXPECT_EQ(house.Range("A1:Z40").Formulas(), before);
    EXPECT_EQ(house.UsedRange().Address(), used);
    EXPECT_FALSE(house.Rows(10).Hidden());
    EXPECT_DOUBLE_EQ(house.Rows(10).RowHeight(), height);
    EXPECT_TRUE(book->Saved());
}

// Inserting and deleting a What row runs the house's own commands
// (method_lines_test.cpp).
INSTANTIATE_TEST_SUITE_P(Lines, ProtectedHouse,
                         ::testing::Values(HouseCase{"HideRow", "&Hide", nullptr},
                                           HouseCase{"RowHeight", "&Row Height\u2026", "30"}),
                         [](const ::testing::TestParamInfo<HouseCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- sizes and hiding

struct SizeCase {
    const char* name;
    const char* command;
    const char* selected;
    std::optional<std::string> typed; // nothing: Cancel
    std::optional<double> expected;   // the size of the first and last selected line; nothing: as before
    const char* box;                  // the message, or nullptr
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class LineSizes : public LinesTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(LineSizes, TakeANumberInTheEnginesRange) {
    const SizeCase& c = GetParam();
    Start();
    Area().SelectAddress(c.selected);
    const bool rows = std::string(c.command) == "Format.RowHeight";
    const qelxl::Range sel = Active().Range(c.selected);
    // The bottom right cell of the selection: for B2:C4 this is Cells(3, 2), or C4, so row 4 is
    // measured as well as row 2. A command that sized just the first line would fail.
    const qelxl::Range last = sel.Cells(sel.RowsCount(), sel.ColumnsCount());
    auto size = [rows](const qelxl::Range& r) { return rows ? r.RowHeight() : r.ColumnWidth(); };
    // Read before the command, as the value to expect when the entry is refused or cancelled.
    const double before = size(sel);
    // Queued before the command runs, because the command asks for its number while it is running.
    c.typed ? boxes->Input(*c.typed) : boxes->CancelInput();
    window->RunCommand(c.command);
    EXPECT_DOUBLE_EQ(size(sel), c.expected.value_or(before));
    EXPECT_DOUBLE_EQ(size(last), c.expected.value_or(before));
    std::vector<std::string> shown;
    for (const qel::msgbox::Record& r : boxes->Shown())
        if (r.request.kind == qel::msgbox::Kind::Message) shown.push_back(r.request.prompt);
    EXPECT_EQ(shown, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
}

const char* kRowRange = "Row height must be between 0 and 409.";
const char* kColumnRange = "Column width must be between 0 and 255 characters.";

// Both limits belong to the range: 409 is taken and 409.5 refused, a width of 0 is taken and 256
// refused. A refused entry leaves the old size and shows the range, and text that is no number
// gets the same message. Cancel also leaves the size but shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineSizes,
    ::testing::Values(
        SizeCase{"RowHeightOfSeveralRows", "Format.RowHeight", "B2:C4", "30", 30, nullptr},
        SizeCase{"RowHeightAtItsLimit", "Format.RowHeight", "B2", "409", 409, nullptr},
        SizeCase{"RowHeightTooLarge", "Format.RowHeight", "B2", "409.5", std::nullopt, kRowRange},
        SizeCase{"RowHeightNegative", "Format.RowHeight", "B2", "-1", std::nullopt, kRowRange},
        SizeCase{"RowHeightNotANumber", "Format.RowHeight", "B2", "tall", std::nullopt, kRowRange},
        SizeCase{"RowHeightCancelled", "Format.RowHeight", "B2", std::nullopt, std::nullopt, nullptr},
        SizeCase{"ColumnWidthOfSeveralColumns", "Format.ColumnWidth", "B2:D2", "12.5", 12.5, nullptr},
        SizeCase{"ColumnWidthZeroHides", "Format.ColumnWidth", "C1", "0", 0, nullptr},
        SizeCase{"ColumnWidthTooLarge", "Format.ColumnWidth", "C1", "256", std::nullopt, kColumnRange}),
    [](const ::testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

TEST_F(LinesTest, HideAndUnhideSeveralRowsAndColumns) {
    Start();
    Area().SelectAddress("B2:C4");
    EXPECT_TRUE(window->RunCommand("Format.HideRows"));
    for (long r : {2, 3, 4})
        EXPECT_TRUE(Active().Rows(r).Hidden()) << r;
    // The rows on either side are checked too, so that hiding one row too many is caught.
    EXPECT_FALSE(Active().Rows(1).Hidden());
    EXPECT_FALSE(Active().Rows(5).Hidden());
    // Rows 1 to 5 from their headings: the hidden ones between come back.
    Area().SelectAddress("1:5");
    ReadNextMenu(nullptr, "&Unhide");
    // Heading 1 lies inside the selected rows 1:5, so the right-click keeps them all and Unhide
    // reaches rows 2 to 4, which have no visible heading to click.
    RightClick(Area().RowHeadingCenter(1));
    for (long r : {2, 3, 4})
        EXPECT_FALSE(Active().Rows(r).Hidden()) << r;
    Area().SelectAddress("C:D");
    ReadNextMenu(nullptr, "&Hide");
    RightClick(Area().ColumnHeadingCenter(3));
    EXPECT_TRUE(Active().Columns(3).Hidden());
    EXPECT_TRUE(Active().Columns(4).Hidden());
    EXPECT_FALSE(Active().Columns(5).Hidden());
    // The selection runs from B to E, the visible columns on both sides, and so takes in the
    // hidden C and D.
    Area().SelectAddress("B1:E1");
    EXPECT_TRUE(window->RunCommand("Format.UnhideColumns"));
    EXPECT_FALSE(Active().Columns(3).Hidden());
    EXPECT_FALSE(Active().Columns(4).Hidden());
}

TEST_F(LinesTest, MenusOfferTheCommandsWhereASpreadsheetHasThem) {
    Start();
    // Separators become "-" as in the right-click lists, but greyed entries carry no "~" here, so
    // the comparison does not depend on what is enabled.
    auto entries = [this](const char* title) {
        QStringList out;
        for (QAction* a : window->Menu(title)->actions())
            out.push_back(a->isSeparator() ? "-" : a->text());
        return out;
    };
    const QStringList insert = entries("Insert");
    EXPECT_EQ(insert.mid(0, 4), (QStringList{"&Rows", "&Columns", "C&ells\u2026", "&Worksheet"}));
    const QStringList edit = entries("Edit");
    const auto paste = edit.indexOf("&Paste");
    // indexOf gives -1 when the entry is missing, and the slice below would then start at the top
    // of the menu, so the test stops here.
    ASSERT_GE(paste, 0);
    EXPECT_EQ(edit.mid(paste + 1, 3), (QStringList{"-", "&Delete\u2026", "Clear Co&ntents"}));
    EXPECT_TRUE(edit.contains("De&lete Sheet")) << "Alt+E, D is Delete\u2026 as in a spreadsheet";
    // The lambda dereferences the menu it is given, so a missing Format menu has to end the test
    // before its entries are read.
    ASSERT_NE(window->Menu("Format"), nullptr);
    EXPECT_EQ(entries("Format"), (QStringList{"Row &Height\u2026", "Hi&de Rows", "&Unhide Rows", "-",
                                              "Column &Width\u2026", "Hide &Columns", "Unhide Co&lumns", "-",
                                              "&Sheet"}));
}

} // namespace
} // namespace windowtest
