// Moving around the workbook in the window: Find and Replace through its
// dialog, Go To and the Name Box, Select All, Ctrl+Home/End/Arrow, the run of
// Tabs ended by Enter, the menus' access keys and where the keys go first.
#include "window_fixture.h"

#include "WorkProgress.h"

#include "qelWorkbench/app/SheetLayout.h"

#include "qel/settings.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace windowtest {
namespace {

class MovingTest : public WindowTest {
protected:
    QDialog* FindDialog() { return window->findChild<QDialog*>("frm_Find"); }
    template <class T> T* Control(const char* name) {
        QDialog* d = FindDialog();
        return d ? d->findChild<T*>(name) : nullptr;
    }
    // Opens the dialog with its shortcut and fills it in.
    void Ask(Qt::Key shortcut, const QString& what, const QString& with = {}) {
        Press(shortcut, Qt::ControlModifier);
        ASSERT_NE(FindDialog(), nullptr) << "no Find and Replace dialog";
        Control<QLineEdit>("txt_FindWhat")->setText(what);
        if (!with.isNull()) Control<QLineEdit>("txt_ReplaceWith")->setText(with);
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }
    // "pump 1", "pump 2", … in `count` cells of column A from `row` down.
    void Pumps(long row, long count) {
        qelxl::Grid texts(static_cast<size_t>(count), std::vector<qel::Variant>(1));
        for (long r = 0; r < count; ++r)
            texts[static_cast<size_t>(r)][0] = "pump " + std::to_string(r + 1);
        Active().Range("A" + std::to_string(row) + ":A" + std::to_string(row + count - 1)).SetValues(texts);
    }
    std::string ActiveAddress() { return app.ActiveCell().Address(false, false); }
    // The cell shows whole in the sheet area.
    bool Shown(long row, long col) {
        const qelWorkbench::app::SheetLayout layout = Area().Layout();
        return layout.RowSpan(row).has_value() && layout.ColumnSpan(col).has_value();
    }
};

TEST_F(MovingTest, FindNextMakesTheHitActiveAndScrollsItIntoView) {
    Start();
    Activate();
    Active().Range("AB300").SetValue(std::string("Gear ratio"));
    Active().Range("C2").SetValue(std::string("gearbox"));
    Ask(Qt::Key_F, "GEAR");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "C2");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "AB300");
    EXPECT_GT(Area().ScrollRow(), 1);
    EXPECT_GT(Area().ScrollColumn(), 1);
    EXPECT_TRUE(Shown(300, 28));
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "C2") << "wraps round to the top";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, TheDialogStepsAsideFromTheCellFound) {
    Start();
    Activate();
    Active().Range("E12").SetValue(std::string("Gear ratio"));
    Ask(Qt::Key_F, "gear");
    const QRect cell = Area().Layout().AreaRect({12, 5, 12, 5});
    const QRect onScreen(Area().viewport()->mapToGlobal(cell.topLeft()), cell.size());
    FindDialog()->move(onScreen.topLeft() - QPoint(30, 30));
    ASSERT_TRUE(FindDialog()->frameGeometry().intersects(onScreen));
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "E12");
    EXPECT_FALSE(FindDialog()->frameGeometry().intersects(onScreen));
}

TEST_F(MovingTest, FindWithAnEmptyTextDoesNothing) {
    Start();
    Activate();
    Active().Range("B2").SetValue(std::string("x"));
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "");
    Click("but_FindNext");
    Click("but_FindAll");
    EXPECT_TRUE(Control<QLabel>("lbl_Status")->text().isEmpty()) << Control<QLabel>("lbl_Status")->text().toStdString();
    Press(Qt::Key_H, Qt::ControlModifier);
    Click("but_ReplaceAll");
    EXPECT_EQ(ActiveAddress(), "D4");
    EXPECT_EQ(Active().Range("B2").Value(), qel::Variant("x"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, NothingFoundIsSaidOnceAndNothingMoves) {
    Start();
    Activate();
    Active().Range("B2").SetValue(std::string("pump"));
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "valve");
    Click("but_FindNext");
    EXPECT_EQ(ActiveAddress(), "D4");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("valve"), std::string::npos) << Boxes()[0];
}

TEST_F(MovingTest, FindInTheWorkbookShowsTheOtherSheet) {
    Start();
    Activate();
    qelxl::Worksheet& other = book->Worksheets().Add(nullptr, &Active());
    other.SetName("Specs");
    other.Range("E40").SetValue(std::string("Torque"));
    book->Worksheets().Item(1).Activate();
    window->Sync();
    Ask(Qt::Key_F, "torque");
    Click("but_FindNext");
    EXPECT_EQ(Active().GetName(), "Sheet1") << "the sheet alone is searched at first";
    ASSERT_EQ(Boxes().size(), 1u);
    Control<QComboBox>("cbo_Within")->setCurrentIndex(1);
    Click("but_FindNext");
    EXPECT_EQ(Active().GetName(), "Specs");
    EXPECT_EQ(Area().Sheet(), &other);
    EXPECT_EQ(ActiveAddress(), "E40");
    EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Specs");
}

TEST_F(MovingTest, FindAllListsTheCellsAndAChosenOneBecomesActive) {
    Start();
    Activate();
    Active().Range("A2").SetValue(std::string("Motor"));
    Active().Range("C9").SetFormula("=\"motor \"&A2");
    Active().Range("AB300").SetValue(std::string("motor housing"));
    Area().SelectAddress("D4");
    Ask(Qt::Key_F, "motor");
    Click("but_FindAll");
    auto* list = Control<QTreeWidget>("lst_Found");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "C9");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "=\"motor \"&A2");
    EXPECT_EQ(ActiveAddress(), "A2") << "the first cell found";
    list->setCurrentItem(list->topLevelItem(2));
    EXPECT_EQ(ActiveAddress(), "AB300");
    EXPECT_TRUE(Shown(300, 28));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, ReplaceChangesTheActiveMatchThenGoesToTheNext) {
    Start();
    Activate();
    Active().Range("A1").SetValue(std::string("motor mount"));
    Active().Range("A2").SetValue(std::string("spare"));
    Active().Range("A3").SetFormula("=LEN(\"motor\")");
    Area().SelectAddress("A1");
    Ask(Qt::Key_H, "motor", "engine");
    Click("but_Replace");
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("engine mount"));
    EXPECT_EQ(ActiveAddress(), "A3");
    Click("but_Replace");
    EXPECT_EQ(Active().Range("A3").Formula(), "=LEN(\"engine\")");
    EXPECT_EQ(Active().Range("A3").Value(), qel::Variant(6.0));
    EXPECT_FALSE(book->Saved());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, ReplaceAllRetypesEveryMatchAndSaysHowMany) {
    Start();
    Activate();
    Active().Range("A1").SetValue(std::string("Motor"));
    Active().Range("B5").SetValue(std::string("motor, motor"));
    Active().Range("C7").SetValue(12.0);
    Active().Range("C8").SetFormula("=C7*2");
    Ask(Qt::Key_H, "motor", "pump");
    Click("but_ReplaceAll");
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("pump"));
    EXPECT_EQ(Active().Range("B5").Value(), qel::Variant("pump, pump"));
    // A number replaced in is a number again, as it would be typed.
    Control<QLineEdit>("txt_FindWhat")->setText("12");
    Control<QLineEdit>("txt_ReplaceWith")->setText("30");
    Click("but_ReplaceAll");
    EXPECT_EQ(Active().Range("C7").Value(), qel::Variant(30.0));
    EXPECT_EQ(Active().Range("C8").Value(), qel::Variant(60.0));
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].find("2 cells"), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[1].find("1 cell"), std::string::npos) << Boxes()[1];
}

TEST_F(MovingTest, ReplacingInATextKeepsItAText) {
    Start();
    Activate();
    struct Case {
        const char* text;
        const char* what;
        const char* with;
        const char* replaced;
    };
    // Typed bare, each replaced text would turn into something else.
    const Case cases[] = {{"0012", "1", "2", "0022"},          // a number losing its zeros
                          {"1/2 inch", " inch", "", "1/2"},    // a date
                          {"x=1", "x", "", "=1"},              // a formula
                          {"true story", " story", "", "true"}, // a truth value
                          {"'quoted'", "q", "Q", "'Quoted'"}};  // a text losing its apostrophe
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Typed as texts, as a person keeps them from converting.
        const QString typed = "'" + QString::fromStdString(c.text);
        Area().SelectAddress("B1");
        ASSERT_EQ(Area().TypeIntoActiveCell(typed), qelxl::EntryResult::Accepted);
        Area().SelectAddress("A1");
        ASSERT_EQ(Area().TypeIntoActiveCell(typed), qelxl::EntryResult::Accepted);
        ASSERT_EQ(Active().Range("A1").Value(), qel::Variant(std::string(c.text)));
        Area().SelectAddress("A1");
        Ask(Qt::Key_H, c.what, c.with);
        Click("but_Replace");
        EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(std::string(c.replaced)));
        Click("but_ReplaceAll");
        EXPECT_EQ(Active().Range("B1").Value(), qel::Variant(std::string(c.replaced)));
    }
}

TEST_F(MovingTest, ReplaceAllThatWouldBreakFormulasLeavesThemAndSaysSoOnce) {
    Start();
    Activate();
    Active().Range("A1:A2").SetValues({{1.0}, {2.0}});
    Active().Range("B1").SetFormula("=SUM(A1:A2)");
    Active().Range("B2").SetFormula("=MAX(A1,A2)");
    Active().Range("C1").SetValue(std::string("SUM(x)"));
    Active().Range("D1:D2").SetFormulaArray("=A1:A2*(2)");
    window->Sync();
    Ask(Qt::Key_H, "(", "((");
    Click("but_ReplaceAll");
    EXPECT_EQ(Active().Range("B1").Formula(), "=SUM(A1:A2)");
    EXPECT_EQ(Active().Range("B2").Formula(), "=MAX(A1,A2)");
    EXPECT_EQ(Active().Range("D1").FormulaArray(), "=A1:A2*(2)");
    EXPECT_EQ(Active().Range("C1").Value(), qel::Variant("SUM((x)"));
    ASSERT_EQ(Boxes().size(), 1u) << "one message, not one a cell";
    EXPECT_NE(Boxes()[0].find("Replaced in 1 cell."), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("4 cells were not changed"), std::string::npos) << Boxes()[0];
}

TEST_F(MovingTest, ReplaceAllInTheWorkbookChangesEverySheetButTheActiveStays) {
    Start();
    Activate();
    qelxl::Worksheet& other = book->Worksheets().Add(nullptr, &Active());
    other.SetName("Specs");
    other.Range("B3").SetValue(std::string("steel frame"));
    qelxl::Worksheet& first = book->Worksheets().Item(1);
    first.Range("A1").SetValue(std::string("Steel"));
    first.Activate();
    window->Sync();
    Ask(Qt::Key_H, "steel", "brass");
    Control<QComboBox>("cbo_Within")->setCurrentIndex(1);
    Click("but_ReplaceAll");
    EXPECT_EQ(first.Range("A1").Value(), qel::Variant("brass"));
    EXPECT_EQ(other.Range("B3").Value(), qel::Variant("brass frame"));
    EXPECT_EQ(Area().Sheet(), &first);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Qel Workbench: Replaced in 2 cells."});
}

// Replaced formulas that each read their own cell close three circles: the
// circle is told once, naming the first cell, then the replace is.
TEST_F(MovingTest, ReplaceAllTellsTheCirclesItClosesOnce) {
    Start();
    Activate();
    for (const char* cell : {"A1", "A2", "A3"})
        Active().Range(cell).SetFormula(std::string("=X") + (cell + 1) + "+1");
    window->Sync();
    Ask(Qt::Key_H, "X", "A");
    Click("but_ReplaceAll");
    EXPECT_EQ(Active().Range("A3").Formula(), "=A3+1");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[0].find("The formula in A1 makes a circular reference"), std::string::npos) << Boxes()[0];
    EXPECT_EQ(Boxes()[1], "Qel Workbench: Replaced in 3 cells.");
}

TEST_F(MovingTest, ReplaceInAProtectedAreaSaysSoOnceAndChangesNothing) {
    Start();
    Activate();
    Active().Range("A1").SetValue(std::string("steel"));
    Active().Range("A2").SetValue(std::string("steel"));
    Active().Range("A3").SetValue(std::string("steel"));
    Active().Protect();
    book->SetSaved(true);
    window->Sync();
    Area().SelectAddress("A1");
    Ask(Qt::Key_H, "steel", "brass");
    Click("but_ReplaceAll");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Qel Workbench: Nothing was replaced: 3 cells locked on a protected sheet.");
    Click("but_Replace");
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_NE(Boxes()[1].find("locked"), std::string::npos) << Boxes()[1];
    for (const char* cell : {"A1", "A2", "A3"})
        EXPECT_EQ(Active().Range(cell).Value(), qel::Variant("steel")) << cell;
    EXPECT_TRUE(book->Saved());
}

TEST_F(MovingTest, ReplaceAllChangesTheUnlockedCellsOfAProtectedSheetOnly) {
    Start();
    Activate();
    Active().Range("A1:A3").SetValues(
        {{std::string("steel")}, {std::string("steel")}, {std::string("steel")}});
    Active().Range("A2").SetLocked(false);
    Active().Protect();
    window->Sync();
    Ask(Qt::Key_H, "steel", "brass");
    Click("but_ReplaceAll");
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("steel"));
    EXPECT_EQ(Active().Range("A2").Value(), qel::Variant("brass"));
    EXPECT_EQ(Active().Range("A3").Value(), qel::Variant("steel"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("1 cell."), std::string::npos) << Boxes()[0];
    EXPECT_NE(Boxes()[0].find("2 cells locked"), std::string::npos) << Boxes()[0];
}

// A column whose list refuses the new text keeps its cells: Replace All
// opens no alert for each of them, says once how many it replaced and how
// many it left, and one Undo takes back what it replaced.
TEST_F(MovingTest, ReplaceAllLeavesTheCellsAListRefusesAndSaysSoOnce) {
    Start();
    Activate();
    const std::string north = "North";
    Active().Range("A1:A5").SetValues({{north}, {std::string("South")}, {north}, {north}, {north}});
    Active().Range("A1:A5").Validation().Add(qelxl::xlValidateList, qelxl::xlValidAlertStop, 1,
                                             "North,South");
    Active().Range("B1:B3").SetValues({{north}, {north}, {std::string("North-east")}});
    Active().Range("C1").SetValue(std::string("Nord"));
    window->ClearUndo();
    window->Sync();
    Area().SelectAddress("A1");
    EXPECT_EQ(window->ReplaceAll({.what = "North"}, "Nord"), 3);
    ASSERT_EQ(Boxes().size(), 1u) << "one summary, no alert a cell";
    EXPECT_EQ(Boxes()[0],
              "Qel Workbench: Replaced in 3 cells. 4 cells were left as they were: their validation "
              "refuses the new value.");
    for (const char* cell : {"A1", "A3", "A4", "A5"})
        EXPECT_EQ(Active().Range(cell).Value(), qel::Variant(north)) << cell;
    EXPECT_EQ(Active().Range("B3").Value(), qel::Variant("Nord-east"));
    ASSERT_TRUE(window->UndoEdit(false));
    EXPECT_EQ(Active().Range("B1").Value(), qel::Variant(north));
    EXPECT_EQ(Active().Range("B3").Value(), qel::Variant("North-east"));
    EXPECT_FALSE(window->UndoEdit(false)) << "one Undo took the whole replace back";

    // Every match refused: nothing changes, and there is nothing to undo.
    Active().Range("B1:B3").ClearContents();
    window->ClearUndo();
    EXPECT_EQ(window->ReplaceAll({.what = "North"}, "Nord"), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1],
              "Qel Workbench: Nothing was replaced: 4 cells were left as they were: their validation "
              "refuses the new value.");
    EXPECT_FALSE(window->UndoEdit(false));
}

// However many cells it changes, Replace All (and its undo) calculates the
// workbook once, after the last cell: formulas that read every cell replaced
// and a volatile one are each evaluated once, not once a cell.
TEST_F(MovingTest, ReplaceAllAndItsUndoCalculateOnce) {
    Start();
    Activate();
    constexpr long kCells = 300;
    Pumps(1, kCells);
    Active().Range("C1").SetFormula("=COUNTA(A:A)");
    Active().Range("C2").SetFormula("=COUNTIF(A:A,\"fan*\")");
    Active().Range("C3").SetFormula("=RAND()");
    window->Sync();
    struct Phase {
        const char* name;
        std::function<void()> run;
        double fans;
    };
    const Phase phases[] = {
        {"replace", [&] { EXPECT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), kCells); }, kCells},
        {"undo", [&] { Press(Qt::Key_Z, Qt::ControlModifier); }, 0},
    };
    for (const Phase& phase : phases) {
        SCOPED_TRACE(phase.name);
        book->ResetRecalculations();
        phase.run();
        const qelxl::RecalcCounters calculated = book->Recalculations();
        EXPECT_EQ(calculated.passes, 1u);
        EXPECT_EQ(calculated.evaluations, 3u);
        EXPECT_EQ(Active().Range("C1").Value(), qel::Variant(static_cast<double>(kCells)));
        EXPECT_EQ(Active().Range("C2").Value(), qel::Variant(phase.fans));
    }
}

// Undo and Redo of Replace All select the cells it changed as their runs, not
// one area a cell: a column replaced is one area. The workbook saved after
// keeps that selection and opens at the top of the sheet.
TEST_F(MovingTest, UndoAndRedoOfReplaceAllSelectTheRunsItChanged) {
    Start();
    Activate();
    constexpr long kCells = 2000;
    Active().Range("A1").SetValue(std::string("Part"));
    Pumps(2, kCells);
    Active().Range("C5").SetValue(std::string("pump"));
    Area().SelectAddress("A1");
    ASSERT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), kCells + 1);
    const std::string changed = "A2:A" + std::to_string(kCells + 1) + ",C5";
    for (auto [key, step] : {std::pair{Qt::Key_Z, "undo"}, std::pair{Qt::Key_Y, "redo"}}) {
        SCOPED_TRACE(step);
        Press(key, Qt::ControlModifier);
        EXPECT_EQ(app.Selection().Address(false, false), changed);
        EXPECT_EQ(ActiveAddress(), "A2");
    }
    EXPECT_EQ(Active().Range("A2001").Value(), qel::Variant("fan 2000"));

    const std::filesystem::path file = home->Path() / "replaced.xlsx";
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(window->CloseWorkbook());
    dialogs->Choose({QString::fromStdString(file.string())});
    ASSERT_TRUE(window->Open());
    EXPECT_EQ(app.Selection().Address(false, false), changed);
    EXPECT_EQ(Area().ScrollRow(), 1);
    EXPECT_TRUE(Shown(1, 1)) << "the heading row shows";
}

// Past its delay Replace All shows its progress; Cancel, Esc or closing the
// window stops it where it is: the cells replaced stay, the formulas reading
// them are calculated, it says so, and one undo takes them back.
TEST_F(MovingTest, ReplaceAllShowsItsProgressAndStopsWhereCancelled) {
    Start();
    Activate();
    const std::pair<const char*, std::function<void(QWidget&)>> ways[] = {
        {"Cancel", [](QWidget& w) { w.findChild<QPushButton*>("but_Cancel")->click(); }},
        {"Esc", [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"closed", [](QWidget& w) { w.close(); }},
    };
    window->SetProgressDelay(std::chrono::milliseconds(0));
    for (const auto& [way, cancel] : ways) {
        SCOPED_TRACE(way);
        for (long r = 1; r <= 20; ++r)
            Active().Cells(r, 1).SetValue(std::string("pump"));
        Active().Range("C1").SetFormula("=COUNTIF(A:A,\"fan\")");
        window->Sync();
        const size_t told = Boxes().size();
        QString shown;
        // Cancelled once the bar shows a cell done.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&, cancel = cancel] {
            QWidget* progress = TopLevel("frm_WorkProgress");
            if (!progress || !progress->isVisible() || progress->findChild<QProgressBar*>()->value() <= 0) return;
            watch.stop();
            shown = progress->findChild<QLabel*>("lbl_Message")->text();
            // For a person to look at.
            progress->grab().save(QString::fromStdString((ArtefactDir() / "replace-progress.png").string()));
            cancel(*progress);
        });
        watch.start(0);
        EXPECT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), 1);
        EXPECT_EQ(shown, "Replacing in 20 cells\u2026");
        EXPECT_EQ(TopLevel("frm_WorkProgress"), nullptr);
        EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("fan"));
        EXPECT_EQ(Active().Range("A2").Value(), qel::Variant("pump"));
        EXPECT_EQ(Active().Range("A20").Value(), qel::Variant("pump"));
        EXPECT_EQ(Active().Range("C1").Value(), qel::Variant(1.0));
        ASSERT_EQ(Boxes().size(), told + 1);
        EXPECT_EQ(Boxes().back(), "Qel Workbench: Replace All was cancelled: replaced in 1 cell.");
        Activate();
        Press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Active().Range("A1").Value(), qel::Variant("pump"));
        EXPECT_EQ(Active().Range("C1").Value(), qel::Variant(0.0));
    }
}

// The delay runs from the start of the work: over a million cells the search
// and the cells kept for Undo take seconds before the first cell changes, and
// the window shows meanwhile.
TEST_F(MovingTest, ReplaceAllShowsItsProgressFromTheStartOfTheWork) {
    Start();
    Activate();
    for (long r = 1; r <= 20; ++r)
        Active().Cells(r, 1).SetValue(std::string("pump"));
    window->SetProgressDelay(std::chrono::milliseconds(0));
    window->Sync();
    qel::Variant firstCell;
    QString said;
    FirstShown shown("frm_WorkProgress", [&](QWidget& progress) {
        firstCell = Active().Range("A1").Value();
        said = progress.findChild<QLabel*>("lbl_Message")->text();
    });
    EXPECT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), 20);
    ASSERT_TRUE(shown.seen);
    EXPECT_EQ(firstCell, qel::Variant("pump")) << "shown only once cells were replaced";
    EXPECT_EQ(said.toStdString(), "Searching\u2026");
    EXPECT_EQ(Active().Range("A20").Value(), qel::Variant("fan"));
}

// The count in the message groups its digits by the program's thousands separator.
TEST_F(MovingTest, ReplaceAllCountsTheCellsWithTheThousandsSeparator) {
    Start();
    Activate();
    for (const char* separator : {",", "."}) {
        SCOPED_TRACE(separator);
        app.SetInternational(qelxl::xlThousandsSeparator, std::string(separator));
        for (long r = 1; r <= 1234; ++r)
            Active().Cells(r, 1).SetValue(std::string("pump"));
        window->Sync();
        EXPECT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), 1234);
        EXPECT_EQ(Boxes().back(), std::string("Qel Workbench: Replaced in 1") + separator + "234 cells.");
    }
}

// A Replace All of as many cells as the undo limit can be undone; one cell
// more cannot, and the status bar says so.
TEST_F(MovingTest, ReplaceAllOfAsManyCellsAsTheUndoLimitCanBeUndone) {
    const char* key = "Software\\Corvane, LLC\\QEL Tools 3\\Workbench";
    qel::settings::Store store;
    ASSERT_TRUE(store.CreateKey(qel::settings::HKEY_CURRENT_USER, key));
    ASSERT_TRUE(store.SetValue(qel::settings::HKEY_CURRENT_USER, key, "UndoCellLimit", qel::settings::Value::Dword(6)));
    Start();
    Activate();
    for (const long cells : {6L, 7L}) {
        SCOPED_TRACE(cells);
        window->statusBar()->clearMessage();
        for (long r = 1; r <= cells; ++r)
            Active().Cells(r, 1).SetValue(std::string("pump"));
        window->Sync();
        window->ClearUndo();
        EXPECT_EQ(window->ReplaceAll({.what = "pump"}, "fan"), cells);
        const bool tooLarge = cells > 6;
        EXPECT_EQ(window->CommandAction("Edit.Undo")->isEnabled(), !tooLarge);
        EXPECT_EQ(window->statusBar()->currentMessage().contains("too large"), tooLarge)
            << window->statusBar()->currentMessage().toStdString();
    }
}

// The progress window waits out its delay, then shows the part done.
TEST_F(MovingTest, TheProgressWindowShowsOnlyPastItsDelay) {
    using qelWorkbench::app::WorkProgress;
    WorkProgress late(nullptr, "Replace All", "Replacing", 8, std::chrono::hours(1));
    EXPECT_TRUE(late.Step(2));
    EXPECT_FALSE(late.isVisible());
    WorkProgress now(nullptr, "Replace All", "Replacing", 8, std::chrono::milliseconds(0));
    EXPECT_TRUE(now.Step(2));
    EXPECT_TRUE(now.isVisible());
    const auto* bar = now.findChild<QProgressBar*>("bar_Progress");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value() * 4, bar->maximum());
}

TEST_F(MovingTest, GoToTakesAnotherSheetAndScrollsTheCellIntoView) {
    Start();
    Activate();
    qelxl::Worksheet& other = book->Worksheets().Add(nullptr, &Active());
    other.SetName("Data");
    book->Worksheets().Item(1).Activate();
    window->Sync();
    boxes->Input("Data!AD400");
    Press(Qt::Key_F5);
    EXPECT_EQ(Area().Sheet(), &other);
    EXPECT_EQ(ActiveAddress(), "AD400");
    EXPECT_GT(Area().ScrollRow(), 1);
    EXPECT_TRUE(Shown(400, 30));
    EXPECT_EQ(QApplication::focusWidget(), &Area());
}

TEST_F(MovingTest, GoToAnInvalidReferenceSaysSoAndNothingMoves) {
    Start();
    Activate();
    Area().SelectAddress("C3");
    for (const char* text : {"Nowhere!A1", "A1:", "not a name"}) {
        SCOPED_TRACE(text);
        window->NameBox()->setFocus();
        window->NameBox()->selectAll();
        QTest::keyClicks(window->NameBox(), text);
        QTest::keyClick(window->NameBox(), Qt::Key_Return);
        EXPECT_EQ(ActiveAddress(), "C3");
        EXPECT_EQ(window->NameBox()->text(), "C3");
    }
    EXPECT_EQ(Boxes().size(), 3u);
}

TEST_F(MovingTest, ClickingTheNameBoxLetsTheAddressBeTypedOver) {
    Start();
    Activate();
    Area().SelectAddress("B2");
    QTest::mouseClick(window->NameBox(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 8));
    QCoreApplication::processEvents();
    QTest::keyClicks(window->NameBox(), "T200");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "T200");
    EXPECT_TRUE(Shown(200, 20));
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, NameBoxTakesADefinedName) {
    Start();
    Activate();
    book->Names().Add("Inputs", "=Sheet1!$K$90:$L$95");
    window->NameBox()->setFocus();
    window->NameBox()->selectAll();
    QTest::keyClicks(window->NameBox(), "Inputs");
    QTest::keyClick(window->NameBox(), Qt::Key_Return);
    EXPECT_EQ(app.Selection().Address(false, false), "K90:L95");
    EXPECT_TRUE(Shown(90, 11));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MovingTest, CtrlASelectsTheWholeSheet) {
    Start();
    Activate();
    Area().SelectAddress("D4");
    Press(Qt::Key_A, Qt::ControlModifier);
    const qelxl::Area all = app.Selection().AreaList().front();
    EXPECT_EQ(all, (qelxl::Area{1, 1, qelxl::kMaxRows, qelxl::kMaxColumns}));
}

TEST_F(MovingTest, CtrlEndLandsOnTheLastUsedCellAndCtrlHomeGoesBack) {
    Start();
    Activate();
    Active().Range("B7").SetValue(1.0);
    Active().Range("H3").SetValue(2.0);
    window->Sync();
    Area().SelectAddress("C4");
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ActiveAddress(), "H7");
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ActiveAddress(), "A1");
    // With frozen panes Home is the first cell that scrolls.
    app.ActiveWindow().SetSplitRow(2);
    app.ActiveWindow().SetSplitColumn(1);
    app.ActiveWindow().SetFreezePanes(true);
    Press(Qt::Key_End, Qt::ControlModifier);
    Press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ActiveAddress(), "B3");
}

TEST_F(MovingTest, ShiftWithHomeOrEndExtendsTheSelectionFromTheActiveCell) {
    Start();
    Activate();
    Active().Range("B7").SetValue(1.0);
    Active().Range("H3").SetValue(2.0);
    window->Sync();
    struct Step {
        Qt::KeyboardModifiers mods;
        Qt::Key key;
        const char* selection;
    };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {{ctrlShift, Qt::Key_End, "C4:H7"},
                          {ctrlShift, Qt::Key_Home, "A1:C4"},
                          {Qt::ShiftModifier, Qt::Key_Home, "A4:C4"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key | s.mods).toString().toStdString());
        Area().SelectAddress("C4");
        Press(s.key, s.mods);
        EXPECT_EQ(app.Selection().Address(false, false), s.selection);
        EXPECT_EQ(ActiveAddress(), "C4");
    }
}

TEST_F(MovingTest, CtrlArrowsJumpToTheEdgesOfTheData) {
    Start();
    Activate();
    // Column B: B2:B4, B8; row 2: B2:D2, G2.
    for (const char* a : {"B2", "B3", "B4", "B8", "C2", "D2", "G2"})
        Active().Range(a).SetValue(1.0);
    window->Sync();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* active;
        const char* selection;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, extend = Qt::ControlModifier | Qt::ShiftModifier;
    const Step steps[] = {
        {Qt::Key_Down, ctrl, "B4", "B4"},
        {Qt::Key_Down, ctrl, "B8", "B8"},
        {Qt::Key_Down, ctrl, "B1048576", "B1048576"},
        {Qt::Key_Up, ctrl, "B8", "B8"},
        {Qt::Key_Up, ctrl, "B4", "B4"},
        {Qt::Key_Up, ctrl, "B2", "B2"},
        {Qt::Key_Right, ctrl, "D2", "D2"},
        {Qt::Key_Right, ctrl, "G2", "G2"},
        {Qt::Key_Left, ctrl, "D2", "D2"},
        {Qt::Key_Left, ctrl, "B2", "B2"},
        {Qt::Key_Down, extend, "B2", "B2:B4"},
        {Qt::Key_Up, extend, "B2", "B2"},
        {Qt::Key_Right, extend, "B2", "B2:D2"},
    };
    Area().SelectAddress("B2");
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(QKeySequence(s.key | s.mods).toString().toStdString()) + " to " + s.active);
        Press(s.key, s.mods);
        EXPECT_EQ(ActiveAddress(), s.active);
        EXPECT_EQ(app.Selection().Address(false, false), s.selection);
    }
    EXPECT_TRUE(Shown(2, 4));
}

TEST_F(MovingTest, EnterAfterARunOfTabsGoesBackToWhereTheRunBegan) {
    Start();
    Activate();
    Area().SelectAddress("B2");
    PressKeys("Part");
    Press(Qt::Key_Tab);
    PressKeys("Mass");
    Press(Qt::Key_Tab);
    PressKeys("Cost");
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "B3");
    EXPECT_EQ(Active().Range("D2").Value(), qel::Variant("Cost"));
    // Without typing, and a run broken by an arrow starts again.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "B4");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Right);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "D5");
    // So does a run broken by a click on another cell.
    Press(Qt::Key_Tab);
    const QRect f8 = Area().Layout().AreaRect({8, 6, 8, 6});
    QTest::mouseClick(Area().viewport(), Qt::LeftButton, Qt::NoModifier, f8.center());
    ASSERT_EQ(ActiveAddress(), "F8");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Return);
    EXPECT_EQ(ActiveAddress(), "F9");
}

TEST_F(MovingTest, EveryMenuHasAnAccessKeyOfItsOwn) {
    Start();
    std::set<QChar> keys;
    int menus = 0;
    for (QAction* a : window->menuBar()->actions()) {
        if (!a->menu()) continue;
        ++menus;
        const QString title = a->text();
        const qsizetype amp = title.indexOf('&');
        ASSERT_GE(amp, 0) << title.toStdString() << " has no access key";
        ASSERT_LT(amp + 1, title.size()) << title.toStdString();
        EXPECT_TRUE(keys.insert(title.at(amp + 1).toLower()).second)
            << title.toStdString() << ": its key is another menu's";
    }
    EXPECT_GT(menus, 5) << "the add-in's menus are on the bar";
    EXPECT_NE(window->Menu("Tavrin"), nullptr) << "menus are still found by their titles";
}

TEST(WithAccessKey, KeepsItsOwnOrTakesTheFirstFreeLetter) {
    using qelWorkbench::app::WithAccessKey;
    std::string taken;
    EXPECT_EQ(WithAccessKey("&File", taken), "&File");
    EXPECT_EQ(WithAccessKey("F&ormat", taken), "F&ormat");
    EXPECT_EQ(WithAccessKey("FMEA", taken), "F&MEA");
    EXPECT_EQ(WithAccessKey("Fm", taken), "Fm") << "every letter taken";
    EXPECT_EQ(taken, "fom");
}

// The add-in's menus keep their keys whichever of the usual menus the bar
// has: a Format, Tools or Data menu added later does not move them.
TEST(WithAccessKey, TheAddinsKeysDoNotDependOnTheUsualMenus) {
    using qelWorkbench::app::WithAccessKey;
    const std::vector<std::string> addin = {"Tavrin", "FMEA", "Affinity", "TRIZ", "Ombrel", "Data sets"};
    const std::vector<std::vector<std::string>> bars = {
        {"&File", "&Edit", "&View", "&Insert", "&Window"},
        {"&File", "&Edit", "&View", "&Insert", "F&ormat", "&Tools", "&Data", "&Window", "&Help"}};
    std::vector<std::vector<std::string>> keyed;
    for (const std::vector<std::string>& bar : bars) {
        std::string taken;
        for (const std::string& title : bar)
            WithAccessKey(title, taken);
        std::vector<std::string> titles;
        for (const std::string& title : addin)
            titles.push_back(WithAccessKey(title, taken));
        keyed.push_back(titles);
    }
    EXPECT_EQ(keyed[0], keyed[1]);
    EXPECT_EQ(keyed[1], (std::vector<std::string>{"T&avrin", "F&MEA", "Affi&nity", "T&RIZ", "Om&brel", "Data &sets"}));
}

// Also after the open's progress window came and went.
TEST_F(MovingTest, KeysGoToTheSheetAfterAFileIsOpened) {
    Start();
    Activate();
    window->SetProgressDelay(std::chrono::milliseconds(0));
    Active().Range("A1").SetValue(5.0);
    const std::string path = (home->Path() / "focus.xlsx").string();
    dialogs->Choose({QString::fromStdString(path)});
    ASSERT_TRUE(window->SaveAs());
    ASSERT_TRUE(window->CloseWorkbook());
    window->NameBox()->setFocus();
    FirstShown progress("frm_WorkProgress", [](QWidget&) {});
    ASSERT_TRUE(window->OpenPath(path));
    ASSERT_TRUE(progress.seen);
    EXPECT_EQ(QApplication::focusWidget(), &Area());
    PressKeys("7");
    Press(Qt::Key_Return);
    EXPECT_EQ(Active().Range("A1").Value(), qel::Variant(7.0));
}

} // namespace
} // namespace windowtest
