// A pending cut ends with any change to the workbook: the paste after it moves
// nothing, so that no cell the user did not cut is moved or emptied. Looking
// around (another sheet, another cell) keeps it.
#include "undo_fixture.h"

#include "qelWorkbench/app/CellSearch.h"

#include <QTabBar>
#include <QTest>

#include <functional>
#include <ostream>
#include <string>

namespace windowtest {
namespace {

using qel::Variant;

class PendingCutTest : public UndoTest {
public:
    void CutAt(const std::string& cell) {
        Select(cell);
        Keys(Qt::Key_X);
    }
    qelxl::Worksheet& First() { return book->Worksheets().Item(1); }
    Variant At(qelxl::Worksheet& ws, const char* cell) { return ws.Range(cell).Value(); }
    // The tab of `ws`, clicked.
    void Show(const qelxl::Worksheet& ws) {
        for (int i = 0; i < window->Tabs()->count(); ++i)
            if (window->Tabs()->tabText(i).toStdString() == ws.GetName()) {
                ASSERT_TRUE(window->ActivateTab(i));
                Area().setFocus();
                return;
            }
        FAIL() << "no tab " << ws.GetName();
    }
};

TEST_F(PendingCutTest, TypingInTheCutCellEndsTheCut) {
    Begin();
    First().Range("A1").SetValue(Variant("pear"));
    First().Range("B1").SetFormula("=A1&\"!\"");
    CutAt("A1");
    TypeInto("A1", "apple");
    PasteAt("D1");
    EXPECT_EQ(At(First(), "A1"), Variant("apple"));
    EXPECT_TRUE(At(First(), "D1").IsEmpty());
    EXPECT_EQ(First().Range("B1").Formula(), "=A1&\"!\"");
    EXPECT_EQ(At(First(), "B1"), Variant("apple!"));
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Typing \"apple\" in A1") << "the paste made no step";
}

TEST_F(PendingCutTest, DeleteOnTheCutCellEndsTheCut) {
    Begin();
    First().Range("A5").SetValue(Variant("plum"));
    First().Range("D5").SetValue(Variant("keep"));
    CutAt("A5");
    Keys(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_TRUE(At(First(), "A5").IsEmpty());
    PasteAt("D5");
    EXPECT_EQ(At(First(), "D5"), Variant("keep"));
    EXPECT_EQ(Undo()->text().toStdString(), "&Undo Clear");
}

TEST_F(PendingCutTest, AnUndoThatMovesTheCutCellsEndsTheCut) {
    Begin();
    First().Range("A1:A4").SetValues({{Variant("one")}, {Variant("two")}, {Variant("three")}, {Variant("four")}});
    First().Range("C1").SetValue(Variant("keep"));
    Select("A2");
    ASSERT_TRUE(window->RunCommand("Insert.Rows"));
    ASSERT_EQ(At(First(), "A3"), Variant("two"));
    CutAt("A3");
    Keys(Qt::Key_Z); // the insert taken back: "three" stands at A3 now
    ASSERT_EQ(At(First(), "A3"), Variant("three"));
    PasteAt("C1");
    EXPECT_EQ(At(First(), "C1"), Variant("keep"));
    EXPECT_EQ(At(First(), "A3"), Variant("three"));
    EXPECT_EQ(At(First(), "A2"), Variant("two"));
}

// A workbook opened after the cut is no change to the cut's, but cut cells
// move only within their own workbook, where what reads them follows them:
// the paste into the other is refused saying so, nothing moves, and the cut
// still moves the cells back in their own workbook.
TEST_F(PendingCutTest, CutCellsPastedIntoAnotherWorkbookAreRefusedAndStayCut) {
    Begin();
    qelxl::Workbook& from = *book;
    First().Range("A1").SetValue(Variant(7.0));
    First().Range("B1").SetFormula("=A1*2");
    CutAt("A1");
    ASSERT_TRUE(window->RunCommand("File.New"));
    Activate();
    qelxl::Worksheet& into = app.ActiveSheet();
    ASSERT_NE(&into.Parent(), &from);
    PasteAt("B2");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("only within their own workbook"), std::string::npos) << Boxes()[0];
    EXPECT_TRUE(At(into, "B2").IsEmpty());
    EXPECT_EQ(At(First(), "A1"), Variant(7.0));
    EXPECT_EQ(At(First(), "B1"), Variant(14.0));
    EXPECT_FALSE(Undo()->isEnabled()) << Undo()->text().toStdString();
    ASSERT_TRUE(window->ActivateWorkbook(from.GetName()));
    PasteAt("D1");
    EXPECT_EQ(At(First(), "D1"), Variant(7.0));
    EXPECT_EQ(First().Range("B1").Formula(), "=D1*2");
    EXPECT_EQ(At(First(), "B1"), Variant(14.0));
}

// Ctrl+X on a block that takes part of a merged cell (a column chosen by
// its heading through it) is refused with a message before anything
// changes: the clipboard keeps the copy before it, and a paste after it
// moves nothing. Clearing the row leaves the merged cell, and the cut is
// refused again; once a paste has undone the merge the cut goes, and after
// Undo brings the merge back it is refused once more.
TEST_F(PendingCutTest, ACutThroughPartOfAMergedCellIsRefusedBeforeAnythingChanges) {
    Begin();
    First().Range("A8:C8").Merge();
    First().Range("A8").SetValue(Variant("Subtotal"));
    First().Range("B7").SetValue(5.0);
    First().Range("E1").SetValue(Variant("copied"));
    Select("E1");
    Keys(Qt::Key_C);
    const auto cutColumnB = [&] {
        QTest::mouseClick(Area().viewport(), Qt::LeftButton, {}, Area().ColumnHeadingCenter(2));
        Area().setFocus();
        Keys(Qt::Key_X);
    };
    const std::string refusal = "Cannot cut part of a merged cell: select all of it, or unmerge it first.";
    const auto refused = [&](size_t shown) {
        EXPECT_EQ(Boxes().size(), shown);
        return !Boxes().empty() && Boxes().back().ends_with(refusal);
    };
    cutColumnB();
    ASSERT_TRUE(refused(1)) << (Boxes().empty() ? "no message" : Boxes().back());
    PasteAt("D4");
    EXPECT_EQ(At(First(), "D4"), Variant("copied")) << "the clipboard kept the copy";
    EXPECT_EQ(At(First(), "B7"), Variant(5.0));
    EXPECT_EQ(First().Range("A8").MergeArea().Address(false, false), "A8:C8");

    Select("A8");
    Keys(Qt::Key_Delete, Qt::NoModifier);
    ASSERT_TRUE(At(First(), "A8").IsEmpty());
    cutColumnB();
    EXPECT_TRUE(refused(2)) << "after the row was cleared";

    Select("E1");
    Keys(Qt::Key_C);
    PasteAt("B8");
    ASSERT_EQ(First().Range("A8").MergeArea().Address(false, false), "A8");
    cutColumnB();
    EXPECT_EQ(Boxes().size(), 2u) << Boxes().back();
    PasteAt("F1");
    EXPECT_EQ(At(First(), "F7"), Variant(5.0));
    EXPECT_EQ(At(First(), "F8"), Variant("copied"));
    Keys(Qt::Key_Z);
    Keys(Qt::Key_Z);
    ASSERT_EQ(First().Range("A8").MergeArea().Address(false, false), "A8:C8");
    cutColumnB();
    EXPECT_TRUE(refused(3)) << "after Undo brought the merged cell back";
}

// One change between the cut of A1 ("pear") and its paste on C1 ("keep").
struct CutEnder {
    const char* name;
    std::function<void(PendingCutTest&)> before; // made before the cut
    std::function<void(PendingCutTest&)> change;
    bool ends; // false: no change, the cut moves A1 to C1
};

void PrintTo(const CutEnder& c, std::ostream* os) {
    *os << c.name;
}

const CutEnder kCutEnders[] = {
    {"TypingElsewhere", nullptr, [](PendingCutTest& t) { t.TypeInto("E5", "x"); }, true},
    {"DeleteElsewhere", [](PendingCutTest& t) { t.First().Range("E5").SetValue(1.0); },
     [](PendingCutTest& t) {
         t.Select("E5");
         t.Keys(Qt::Key_Delete, Qt::NoModifier);
     },
     true},
    {"Undo", [](PendingCutTest& t) { t.TypeInto("E5", "x"); }, [](PendingCutTest& t) { t.Keys(Qt::Key_Z); }, true},
    {"Redo",
     [](PendingCutTest& t) {
         t.TypeInto("E5", "x");
         t.Keys(Qt::Key_Z);
     },
     [](PendingCutTest& t) { t.Keys(Qt::Key_Y); }, true},
    {"ReplaceAll", [](PendingCutTest& t) { t.First().Range("E5").SetValue(Variant("old")); },
     [](PendingCutTest& t) { EXPECT_EQ(t.window->ReplaceAll({.what = "old"}, "new"), 1); }, true},
    {"HidingARow", nullptr,
     [](PendingCutTest& t) {
         t.Select("E5");
         EXPECT_TRUE(t.window->HideLines(true, true));
     },
     true},
    {"RenamingTheSheet", nullptr,
     [](PendingCutTest& t) {
         t.boxes->Input("Data");
         EXPECT_TRUE(t.window->RunCommand("Edit.RenameSheet"));
     },
     true},
    {"InsertingASheet", nullptr, [](PendingCutTest& t) { EXPECT_TRUE(t.window->RunCommand("Insert.Worksheet")); },
     true},
    {"AMethodCommand", nullptr,
     [](PendingCutTest& t) { EXPECT_TRUE(t.window->RunCommand("Affinity.NewAffinityDiagram")); }, true},
    {"CodeOfAToolWindow", nullptr,
     [](PendingCutTest& t) {
         t.First().Range("E5").SetValue(1.0);
         t.window->Sync();
     },
     true},
    {"LookingAtAnotherSheet", nullptr, [](PendingCutTest& t) { t.Show(t.book->Worksheets().Item(2)); }, false},
};

class PendingCutAfter : public PendingCutTest, public ::testing::WithParamInterface<CutEnder> {};

TEST_P(PendingCutAfter, AChangeEndsItAndThePasteMovesNothing) {
    const CutEnder& c = GetParam();
    qelxl::Worksheet& s1 = First();
    book->Worksheets().Add(nullptr, &s1);
    s1.Activate();
    s1.Range("A1").SetValue(Variant("pear"));
    s1.Range("C1").SetValue(Variant("keep"));
    s1.Range("B1").SetFormula("=A1&\"!\"");
    Begin();
    if (c.before) c.before(*this);
    CutAt("A1");
    c.change(*this);
    Show(s1);
    PasteAt("C1");
    if (!c.ends) {
        EXPECT_EQ(At(s1, "C1"), Variant("pear"));
        EXPECT_TRUE(At(s1, "A1").IsEmpty());
        EXPECT_EQ(s1.Range("B1").Formula(), "=C1&\"!\"");
        return;
    }
    EXPECT_EQ(At(s1, "C1"), Variant("keep"));
    EXPECT_EQ(At(s1, "A1"), Variant("pear"));
    EXPECT_EQ(s1.Range("B1").Formula(), "=A1&\"!\"");
    EXPECT_NE(Undo()->text().toStdString(), "&Undo Cut");
}

INSTANTIATE_TEST_SUITE_P(Changes, PendingCutAfter, ::testing::ValuesIn(kCutEnders),
                         [](const ::testing::TestParamInfo<CutEnder>& p) { return std::string(p.param.name); });

} // namespace
} // namespace windowtest
