// Undo puts back what it took and nothing less: a merged cell an entry went
// into stays merged, and a sheet-level name a cut rewrote reads the cut
// cell's old place again after its sheet was deleted and brought back.
#include "undo_fixture.h"

#include "qelWorkbench/app/CellSearch.h"

#include <functional>
#include <ostream>
#include <string>

namespace windowtest {
namespace {

using qel::Variant;

class UndoMergeTest;

// An entry into the merged cell A1:B1, which holds "old".
struct MergedEntry {
    const char* name;
    std::function<void(UndoMergeTest&)> enter;
};

void PrintTo(const MergedEntry& e, std::ostream* os) {
    *os << e.name;
}

class UndoMergeTest : public UndoTest, public ::testing::WithParamInterface<MergedEntry> {
public:
    std::string Merge(const char* cell) {
        const qelxl::Range c = Sheet1().Range(cell);
        return qelxl::Range(Sheet1(), Sheet1().Objects().Formats.MergeArea(c.Row(), c.Column())).Address(false, false);
    }
};

const MergedEntry kMergedEntries[] = {
    {"Typing", [](UndoMergeTest& t) { t.TypeInto("A1", "new"); }},
    {"Replace",
     [](UndoMergeTest& t) {
         t.Select("A1");
         EXPECT_TRUE(t.window->Replace({.what = "old"}, "new"));
     }},
    {"ReplaceAll", [](UndoMergeTest& t) { EXPECT_EQ(t.window->ReplaceAll({.what = "old"}, "new"), 1); }},
};

TEST_P(UndoMergeTest, UndoAndRedoKeepTheMerge) {
    Sheet1().Range("A1:B1").Merge();
    Sheet1().Range("A1").SetValue(Variant("old"));
    Start();
    Activate();
    GetParam().enter(*this);
    ASSERT_EQ(Sheet1().Range("A1").Value(), Variant("new"));
    ASSERT_EQ(Merge("A1"), "A1:B1");
    Select("D4");
    Keys(Qt::Key_Z);
    EXPECT_EQ(Sheet1().Range("A1").Value(), Variant("old"));
    EXPECT_EQ(Merge("A1"), "A1:B1");
    EXPECT_EQ(Merge("B1"), "A1:B1");
    Keys(Qt::Key_Y);
    EXPECT_EQ(Sheet1().Range("A1").Value(), Variant("new"));
    EXPECT_EQ(Merge("A1"), "A1:B1");
}

INSTANTIATE_TEST_SUITE_P(Entries, UndoMergeTest, ::testing::ValuesIn(kMergedEntries),
                         [](const ::testing::TestParamInfo<MergedEntry>& p) { return std::string(p.param.name); });

TEST_F(UndoTest, UndoingACutGivesASheetLevelNameItsPlaceBackAfterItsSheetCameBack) {
    qelxl::Worksheet& s1 = book->Worksheets().Item(1);
    qelxl::Worksheet& s2 = book->Worksheets().Item(2);
    s1.Range("A1").SetValue(7.0);
    s2.Names().Add("Local", "=Sheet1!$A$1");
    s2.Range("B1").SetFormula("=Local*2");
    s1.Activate();
    Start();
    Activate();
    Select("A1");
    Keys(Qt::Key_X);
    Select("C1");
    Keys(Qt::Key_V);
    ASSERT_EQ(s2.Names().Item("Local").RefersTo(), "=Sheet1!$C$1");
    boxes->Answer(qel::vbOK);
    ASSERT_TRUE(window->ActivateTab(1));
    ASSERT_TRUE(window->RunCommand("Edit.DeleteSheet"));
    ASSERT_EQ(book->Worksheets().Find("Sheet2"), nullptr);
    Area().setFocus();
    Keys(Qt::Key_Z); // the sheet comes back
    qelxl::Worksheet* back = book->Worksheets().Find("Sheet2");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Range("B1").Value(), Variant(14.0));
    Keys(Qt::Key_Z); // the cut taken back
    EXPECT_EQ(book->Worksheets().Item(1).Range("A1").Value(), Variant(7.0));
    EXPECT_EQ(back->Names().Item("Local").RefersTo(), "=Sheet1!$A$1");
    EXPECT_EQ(back->Range("B1").Value(), Variant(14.0));
    Keys(Qt::Key_Y); // and made again
    EXPECT_EQ(back->Names().Item("Local").RefersTo(), "=Sheet1!$C$1");
    EXPECT_EQ(back->Range("B1").Value(), Variant(14.0));
}

} // namespace
} // namespace windowtest
