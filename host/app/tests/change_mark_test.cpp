// The change mark the undo list compares: it sees every kind of change an
// undo step puts back, sees none where nothing changed, and costs a typed
// entry nothing that grows with the workbook. The workbook's saved state
// reads the same counters: every change the file holds leaves it unsaved,
// the view commands' too, and nothing else does.
#include "undo_fixture.h"

#include "ChangeMark.h"
#include "book_writes.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/window.h"
#include "qel/xlsx/xlsx.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace windowtest {
namespace {

using qelWorkbench::app::SameInBoth;
using qelWorkbench::app::TakeChangeMark;

// Typing in a workbook whose rows all carry a height (as files other
// programs write have them) visits none of those rows: the marks taken for
// each entry, its undo and its redo read counters only.
TEST_F(UndoTest, TypingVisitsNoLineOfTheWorkbook) {
    qelxl::Worksheet& s1 = book->Worksheets().Item(1);
    for (long r = 1; r <= 2000; ++r)
        qelxl::SetFittedRowHeight(s1, r, 15);
    Start();
    Activate();
    const std::uint64_t before = qelxl::LineVisits(s1);
    for (int i = 1; i <= 10; ++i)
        TypeInto("B" + std::to_string(i), std::to_string(i));
    Keys(Qt::Key_Z);
    Keys(Qt::Key_Y);
    EXPECT_EQ(s1.Range("B10").Value(), qel::Variant(10.0)) << "typed, undone and made again";
    EXPECT_EQ(qelxl::LineVisits(s1) - before, 0u);
}

// Saving reads every note's box, which writes nothing: the edit stays to be
// undone.
TEST_F(UndoTest, SavingABookWithANoteKeepsTheEditToUndo) {
    book->Worksheets().Item(1).Range("D9").AddComment("a note");
    Start();
    Activate();
    TypeInto("B1", "7");
    dialogs->Choose({QString::fromStdString((home->Path() / "noted.xlsx").string())});
    ASSERT_TRUE(window->SaveAs());
    Area().setFocus();
    Keys(Qt::Key_Z);
    EXPECT_TRUE(book->Worksheets().Item(1).Range("B1").Value().IsEmpty()) << "the typing was not undone";
}

class ChangeMarkTest : public WrittenBook {
protected:
    // Whether the mark sees what `change` does.
    bool Seen(const std::function<void(qelxl::Worksheet&)>& change) {
        const auto before = TakeChangeMark(app);
        change(Sheet());
        return !SameInBoth(before, TakeChangeMark(app));
    }
};

class ChangeMarkSees : public ChangeMarkTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeMarkSees, TheChange) {
    EXPECT_TRUE(Seen(GetParam().make));
    EXPECT_FALSE(book->Saved()) << "closing would not ask";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChangeMarkSees, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// Reading, and writing what is there already, changes nothing: a command that
// does only that leaves the user's edits to be undone.
const Change kNoChanges[] = {
    {"EverythingRead",
     [](qelxl::Worksheet& s) {
         (void)s.Range("D9").NoteText();
         (void)s.Range("F9").Validation().Type();
         (void)s.Range("F9").Validation().Formula1();
         (void)s.Objects().Hyperlinks.Find(9, 5);
         (void)s.Objects().Validation.At(9, 6);
         (void)s.Rows(3).RowHeight();
         (void)s.Range("D1").MergeArea();
         (void)s.Parent().Names().Item("Rate").RefersTo();
         (void)qelxl::LinesWithAttributes(s, true);
         (void)qelxl::RowsHeight(s, 1, 100000);
     }},
    {"ARowSizedAsItIs", [](qelxl::Worksheet& s) { s.Rows(3).SetRowHeight(30); }},
    {"ValuesWrittenAsTheyHold",
     [](qelxl::Worksheet& s) {
         s.Range("A1").SetValue(4.0);
         s.Range("A2").SetValue(std::string("pump"));
         s.Range("H1:H3").SetValues({{1.0}, {2.0}, {3.0}});
         s.Range("A30").SetValue(qel::Variant());
     }},
    {"AFormulaWrittenAsItReads", [](qelxl::Worksheet& s) { s.Range("G1").SetFormula("=A1*2"); }},
    {"ARowShownThatWasShown", [](qelxl::Worksheet& s) { s.Rows(3).SetHidden(false); }},
    {"ANameDefinedAsItReads",
     [](qelxl::Worksheet& s) { s.Parent().Names().Item("Rate").SetRefersTo("=Sheet1!$A$1"); }},
    {"ANameShownThatWasShown", [](qelxl::Worksheet& s) { s.Parent().Names().Item("Rate").SetVisible(true); }},
    {"ANoteWrittenAsItReads", [](qelxl::Worksheet& s) { s.Range("D9").SetNoteText("a note"); }},
    {"NotesClearedWhereThereAreNone", [](qelxl::Worksheet& s) { s.Range("A20:C30").ClearComments(); }},
    {"RulesDeletedWhereThereAreNone", [](qelxl::Worksheet& s) { s.Range("A20:C30").Validation().Delete(); }},
    {"LinksDeletedWhereThereAreNone",
     [](qelxl::Worksheet& s) {
         s.Objects().Hyperlinks.Delete({20, 1, 30, 3});
     }},
    {"UnmergedWhereNothingIsMerged",
     [](qelxl::Worksheet& s) {
         s.Objects().Formats.UnMerge({20, 1, 30, 3});
     }},
    {"FormatsClearedWhereThereAreNone",
     [](qelxl::Worksheet& s) {
         s.Objects().Formats.ClearFormats({20, 1, 30, 3});
     }},
    {"AnotherSheetActivated", [](qelxl::Worksheet& s) { Locked(s).Activate(); }},
    {"CellsSelected", [](qelxl::Worksheet& s) { s.Range("B3:C4").Select(); }},
    {"Zoomed", [](qelxl::Worksheet& s) { s.View().SetZoom(150); }},
    {"Scrolled",
     [](qelxl::Worksheet& s) {
         s.View().ScrollRow = 40;
         s.View().ScrollColumn = 3;
     }},
    // The program's setting, which a workbook records only when it is saved.
    {"CalculationMadeManual",
     [](qelxl::Worksheet& s) { s.Parent().Parent().SetCalculation(qelxl::xlCalculationManual); }},
    {"AShapePlacedWhereItIs",
     [](qelxl::Worksheet& s) {
         qelxl::Shape& idea = s.Shapes().Item("Idea");
         idea.Left = idea.Left;
         idea.TextFrame.SetText(idea.TextFrame.Text.get());
         s.Shapes().Item("Logo").ZOrder(qelxl::msoBringToFront);
     }},
    {"AProtectionPutBack",
     [](qelxl::Worksheet& s) {
         Locked(s).Unprotect("one");
         Locked(s).Protect("one", true, true, true, false);
     }},
    {"SavedAsACopy",
     [](qelxl::Worksheet& s) {
         qel::xlsx::saveWorkbookCopy(s.Parent(),
                                     (std::filesystem::path(::testing::TempDir()) / "copy.xlsx").string());
     }},
};

class ChangeMarkKeeps : public ChangeMarkTest, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangeMarkKeeps, WhatDidNotChange) {
    EXPECT_FALSE(Seen(GetParam().make));
    EXPECT_TRUE(book->Saved()) << "closing would ask for nothing";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChangeMarkKeeps, ::testing::ValuesIn(kNoChanges),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

INSTANTIATE_TEST_SUITE_P(FileWrites, ChangeMarkSees, ::testing::ValuesIn(kFileWrites),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// A new password on a protected sheet is the protection's own: no undo puts
// it back, but the workbook is no longer saved.
TEST_F(ChangeMarkTest, ANewProtectionPasswordLeavesTheWorkbookUnsaved) {
    Locked(Sheet()).Unprotect("one");
    Locked(Sheet()).Protect("two", true, true, true, false);
    EXPECT_FALSE(book->Saved()) << "closing would not ask";
}

} // namespace
} // namespace windowtest
