// The comparison matrix as the formatting pass lays it out, on worksheets
// made through Tavrin, and the judgements a user enters into it.
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Importance.h"

#include "common/WorksheetSettings.h"
#include "common/gui/ProgressScope.h"

#include "qel/sheet/rangeformat.h"

namespace ahptest {
namespace {

namespace mi = qelTavrin3::m_Importance;

// One scale and what it must give: scale is always semicolon-separated, sep joins the values in
// list, and message is joined with " ," in all four cases, whichever sep is used.
struct ListCase {
    const char* name;
    std::string scale, sep, list, message;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class ScaleListTest : public ::testing::TestWithParam<ListCase> {};

// Reciprocals run backwards through the scale, and the value left out is the last by position, not
// the smallest. So "10;5;1" drops 1/1 and ends in 1/5, 1/10, while "1;3;5;7;9" drops 1/9 and ends
// in 1/7, 1/5, 1/3, 1/1.
TEST_P(ScaleListTest, EveryValueThenAllButTheLastAsAReciprocal) {
    const ListCase& c = GetParam();
    mi::ScaleLists lists = mi::BuildScaleLists(c.scale, c.sep);
    EXPECT_EQ(lists.list, c.list);
    EXPECT_EQ(lists.message, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, ScaleListTest,
    ::testing::Values(
        ListCase{"QEL", "10;5;1", ",", "10,5,1,0 1/5,0 1/10", "10 ,5 ,1 ,0 1/5 ,0 1/10"},
        ListCase{"Saaty", "9;8;7;6;5;4;3;2;1", ",",
                 "9,8,7,6,5,4,3,2,1,0 1/2,0 1/3,0 1/4,0 1/5,0 1/6,0 1/7,0 1/8,0 1/9",
                 "9 ,8 ,7 ,6 ,5 ,4 ,3 ,2 ,1 ,0 1/2 ,0 1/3 ,0 1/4 ,0 1/5 ,0 1/6 ,0 1/7 ,0 1/8 ,0 1/9"},
        ListCase{"Ascending", "1;3;5;7;9", ",", "1,3,5,7,9,0 1/7,0 1/5,0 1/3,0 1/1",
                 "1 ,3 ,5 ,7 ,9 ,0 1/7 ,0 1/5 ,0 1/3 ,0 1/1"},
        ListCase{"QELWithSemicolons", "10;5;1", ";", "10;5;1;0 1/5;0 1/10", "10 ,5 ,1 ,0 1/5 ,0 1/10"}),
    [](const ::testing::TestParamInfo<ListCase>& p) { return std::string(p.param.name); });

// Judgement a(i, j) stands in row 8 + i, column 9 + j. The addresses below follow from that: J10
// is a(2, 1), K11 is a(3, 2) and K9 is a(1, 2), the mirror of J10.
class LayoutTest : public ImportanceTest {
protected:
    // Writes the scale and forced consistency as the options dialog does,
    // then lays the matrix out again.
    void Options(const std::string& scale, bool forced) {
        // Both settings are written before the pass, which takes no arguments and has to find them
        // on the worksheet. One bracket holds all three steps and is finished before a test looks
        // at the result.
        qelTavrin3::m_Interface::EditBracket bracket;
        qelcommon::m_Interface::AddSetting(Sheet(), "qelImportanceScale",
                                           qelcommon::m_Interface::TextSetting(scale));
        qelTavrin3::m_Interface::SetForcedConsistency(forced);
        mi::FormatWhatImportanceMatrix();
        bracket.finish();
    }
    // Addresses of the unlocked matrix cells, row by row, so expected lists read J10, J11, K11 and
    // not column by column.
    std::vector<std::string> InputCells() {
        std::vector<std::string> out;
        const Layout l = Counts();
        for (long i = 1; i <= l.n; ++i)
            for (long j = 1; j <= l.n; ++j) {
                qelxl::Range cell = Sheet().Cells(l.ItemRow(i), l.MatrixColumn(j));
                if (cell.Locked() == qel::Variant(false)) out.push_back(cell.Address(false, false));
            }
        return out;
    }
};

TEST_F(LayoutTest, OneItemIsASingleBlackLockedOne) {
    qelxl::Worksheet& ws = NewSheet(1);
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
    EXPECT_EQ(A(1, 1), qel::Variant(1.0));
    // Black fill under colour index 2, white in the default palette, keeps the diagonal's figure
    // readable.
    EXPECT_EQ(ws.Objects().Formats.At(9, 10).Interior.Color, 0);
    EXPECT_EQ(ws.Cells(9, 10).Font().ColorIndex(), 2L);
    EXPECT_TRUE(InputCells().empty());
    // Nothing was filled right of the one matrix column.
    EXPECT_EQ(ws.Cells(8, 11).Value(), qel::Variant("Row Total"));
}

TEST_F(LayoutTest, TwoItemsHaveOneInputAndItsReciprocal) {
    qelxl::Worksheet& ws = NewSheet(2);
    EXPECT_EQ(InputCells(), (std::vector<std::string>{"J10"}));
    // The leading "0 " makes the entry a fraction; a bare 1/5 could be read as a date. The cell
    // then holds the number 0.2, and its mirror shows 1 / 0.2 = 5.
    EXPECT_EQ(Judge(2, 1, "0 1/5"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(A(2, 1), qel::Variant(0.2));
    // The fraction format pads the missing whole part and the denominator.
    EXPECT_EQ(ws.Cells(10, 10).Text(), " 1/5 ");
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 2)), 5);
    // Forced consistency needs three items to derive anything.
    Options("10;5;1", true);
    // J10 is the only cell below the diagonal and lies directly under it, so it stays an input
    // even when consistency is forced.
    EXPECT_EQ(InputCells(), (std::vector<std::string>{"J10"}));
}

TEST_F(LayoutTest, FormulasAreExactlyTheReciprocalAndTheDerivedProduct) {
    NewSheet(3);
    Options("10;5;1", true);
    // As written; the spreadsheet shows function names in capitals.
    EXPECT_EQ(Sheet().Range("K9").Formula(),
              "=IF(ISERROR(1/OFFSET($K$9,1,-1))=FALSE,1/OFFSET($K$9,1,-1),\"\")");
    // From J11, a(3, 1), the first OFFSET goes one column right to K11, a(3, 2), and the second
    // one row up to J10, a(2, 1).
    EXPECT_EQ(Sheet().Range("J11").Formula(), "=OFFSET($J$11,0,1)*OFFSET($J$11,-1,0)");
    // a(3,1) = a(3,2) × a(2,1).
    Judge(2, 1, "5");
    Judge(3, 2, "0 1/10");
    // 0.1 × 5 = 0.5, which is not on the scale: a derived cell is calculated, so the list does not
    // restrict it. Its mirror is 1 / 0.5 = 2.
    EXPECT_DOUBLE_EQ(qel::CDbl(A(3, 1)), 0.5);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 3)), 2);
}

TEST_F(LayoutTest, ForcedConsistencyLeavesOnlyTheFirstSubDiagonalAsInput) {
    qelxl::Worksheet& ws = NewSheet(4);
    Options("10;5;1", true);
    // Four items need only n - 1 = 3 judgements here; without forced consistency all n(n - 1)/2 =
    // 6 cells below the diagonal are inputs.
    EXPECT_EQ(InputCells(), (std::vector<std::string>{"J10", "K11", "L12"}));
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
    // Off again: the derived cells take input again and keep their formulas
    // until a user types over them.
    Options("10;5;1", false);
    EXPECT_EQ(InputCells(), (std::vector<std::string>{"J10", "J11", "K11", "J12", "K12", "L12"}));
    EXPECT_EQ(ws.Range("J11").Formula(), "=OFFSET($J$11,0,1)*OFFSET($J$11,-1,0)");
    // J11 was derived a moment ago, so its dropdown list must be there again along with the
    // unlocking.
    EXPECT_EQ(ws.Objects().Validation.At(11, 10)->Type, qelxl::xlValidateList);
}

TEST_F(LayoutTest, ASecondPassChangesNothing) {
    qelxl::Worksheet& ws = NewSheet(4);
    NameItems();
    Judge(2, 1, "5");
    Judge(4, 3, "0 1/10");
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 20);
    // The same scale and unforced state the new worksheet already has, so any difference comes
    // from the pass itself.
    Options("10;5;1", false);
    std::vector<std::string> changes = qfdtest::Differences(before, qfdtest::Take(ws, 20, 20));
    EXPECT_TRUE(changes.empty()) << ::testing::PrintToString(changes);
}

TEST_F(LayoutTest, TheListAcceptsOnlyTheScalesJudgements) {
    qelxl::Worksheet& ws = NewSheet(3);
    Options("9;8;7;6;5;4;3;2;1", false);
    EXPECT_EQ(Judge(2, 1, "3"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Judge(3, 1, "0 1/9"), qelxl::EntryResult::Accepted);
    // The answer is set before the typing because the refusal's message box comes up during the
    // entry.
    boxes->Answer(qel::vbCancel);
    EXPECT_NE(Judge(3, 2, "10"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Boxes().back(),
              "Tavrin Warning: Cell values are restricted to 9 ,8 ,7 ,6 ,5 ,4 ,3 ,2 ,1 ,0 1/2 ,0 1/3 "
              ",0 1/4 ,0 1/5 ,0 1/6 ,0 1/7 ,0 1/8 ,0 1/9.  Use the in-cell dropdown.");
    EXPECT_EQ(A(3, 2), qel::Variant(1.0));
    // The reciprocal half and the diagonal take no typing.
    EXPECT_NE(Type(9, 11, "5"), qelxl::EntryResult::Accepted);
    // Still 1/3, the reciprocal of the 3 typed into J10; an accepted entry would have shown 5.
    EXPECT_EQ(ws.Cells(9, 11).Text(), "0.333333333");
}

TEST_F(LayoutTest, ANoughtOrTextAlreadyInAnInputStaysAndItsMirrorShowsNothing) {
    qelxl::Worksheet& ws = NewSheet(3);
    {
        qelTavrin3::m_Interface::EditBracket bracket;
        // Values set from code are not checked against the list, so a nought and a text can get
        // in. Their mirrors would be 1/0 and 1/"high", both errors, which the ISERROR test in the
        // formula turns into an empty text.
        ws.Cells(10, 10).SetValue(0.0);
        ws.Cells(11, 10).SetValue("high");
        bracket.finish();
    }
    Options("10;5;1", false);
    EXPECT_EQ(A(2, 1), qel::Variant(0.0));
    EXPECT_EQ(A(3, 1), qel::Variant("high"));
    EXPECT_EQ(A(1, 2), qel::Variant(""));
    EXPECT_EQ(A(1, 3), qel::Variant(""));
    // Cleared judgements judge equal again.
    {
        qelTavrin3::m_Interface::EditBracket bracket;
        // Empty differs from nought: the pass fills an empty input with 1 but keeps a 0 that is
        // there.
        ws.Cells(10, 10).ClearContents();
        bracket.finish();
    }
    Options("10;5;1", false);
    EXPECT_EQ(A(2, 1), qel::Variant(1.0));
}

TEST_F(LayoutTest, HeadingsNameEachColumnsItem) {
    qelxl::Worksheet& ws = NewSheet(3);
    NameItems();
    for (long j = 1; j <= 3; ++j) {
        // Row 7 carries the item's number and row 8 its name, both over the item's matrix column.
        EXPECT_EQ(ws.Cells(7, 9 + j).Value(), qel::Variant(static_cast<double>(j)));
        EXPECT_EQ(ws.Cells(8, 9 + j).Value(), qel::Variant("Item " + std::to_string(j)));
    }
    EXPECT_EQ(ws.Cells(6, 10).Value(), qel::Variant("Items"));
}

// A pass closes only the progress window it opened: a caller's (a flow-down,
// a creation) stays up for the rest of its work.
TEST_F(LayoutTest, APassLeavesACallersProgressWindowOpenAndClosesItsOwn) {
    NewSheet(3);
    {
        // The caller's scope ends with this block, so a window still up after the second pass
        // could only be that pass's own.
        const qelcommon::ProgressScope caller("Caller");
        Options("10;5;1", false);
        EXPECT_TRUE(qelcommon::ProgressShown());
    }
    Options("9;5;1", false);
    EXPECT_FALSE(qelcommon::ProgressShown());
    // An empty name means that no procedure reported an error during either pass.
    EXPECT_EQ(LastProcedure(), "");
}

TEST_F(LayoutTest, APassOnAMissingCountIsReportedAndChangesNothing) {
    qelxl::Worksheet& ws = NewSheet(3);
    {
        qelTavrin3::m_Interface::EditBracket bracket;
        ws.Names().Item("qelNumberofRows").Delete();
        bracket.finish();
    }
    // Taken after the name is deleted, so that only what the failing pass does could show as a
    // difference.
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 20);
    {
        // The pass is called directly because Options would also write settings. It reports the
        // error itself and returns, so finish() is still reached.
        qelTavrin3::m_Interface::EditBracket bracket;
        mi::FormatWhatImportanceMatrix();
        bracket.finish();
    }
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Importance.FormatWhatImportanceMatrix");
    std::vector<std::string> changes = qfdtest::Differences(before, qfdtest::Take(ws, 20, 20));
    EXPECT_TRUE(changes.empty()) << ::testing::PrintToString(changes);
}

} // namespace
} // namespace ahptest
