// The How-versus-How block: marks entered below the diagonal, mirrored above
// it, laid out again after every How change without losing a mark.
#include "qfd_fixture.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"

namespace qfdtest {
namespace {

using namespace qelTavrin3;
using m_QFD::detail::Cells;

// With three Hows the block's first row is 30 and How 1 stands in column 10 (J), so the cell for
// How i against How j takes its mark from j - i rows down and j - i columns left of itself. How 1
// against How 3, in L30, therefore reads J32.
TEST_F(QfdTest, MirrorFormulasCountFromTheirOwnCell) {
    qelxl::Worksheet& ws = NewQFD(3, 3);
    // How 1 against How 3, above the diagonal, shows How 3 against How 1.
    EXPECT_EQ(ws.Cells(30, 12).Formula(), "=IF(ISBLANK(OFFSET($L$30,2,-2))=FALSE,OFFSET($L$30,2,-2),\"\")");
    // The labels of a block row count from I29, the corner above and left of the block: row -1,
    // column 1 is J28 and row 0, column 1 is J29, both in How 1's own column.
    EXPECT_EQ(ws.Cells(30, 4).Formula(), "=IF(ISBLANK(OFFSET($I$29,-1,1))=FALSE,OFFSET($I$29,-1,1),\"\")");
    EXPECT_EQ(ws.Cells(30, 9).Formula(), "=IF(ISBLANK(OFFSET($I$29,0,1))=FALSE,OFFSET($I$29,0,1),\"\")");
    // These are the three cells above the diagonal of a 3 x 3 block. They hold formulas, so they
    // must stay locked and keep the General format; a spreadsheet shows a formula entered in a
    // text cell as its bare text.
    for (auto [r, c] : {std::pair{30L, 11L}, {30L, 12L}, {31L, 12L}}) {
        EXPECT_EQ(ws.Cells(r, c).Locked(), qel::Variant(true)) << r << "," << c;
        EXPECT_EQ(ws.Cells(r, c).FormulaHidden(), std::optional<bool>(true)) << r << "," << c;
        EXPECT_EQ(ws.Cells(r, c).NumberFormat(), std::optional<std::string>("General")) << r << "," << c;
    }
    // J31 is How 2 against How 1, below the diagonal, where the user types. The text format keeps
    // a mark such as "+" as typed instead of reading it as the start of a formula.
    EXPECT_EQ(ws.Cells(31, 10).NumberFormat(), std::optional<std::string>("@"));
    EXPECT_EQ(ws.Cells(31, 10).Locked(), qel::Variant(false));
}

TEST_F(QfdTest, AMarkTypedBelowTheDiagonalShowsAboveIt) {
    qelxl::Worksheet& ws = NewQFD(3, 3);
    const Layout l = Counts();
    EXPECT_EQ(Type(l.BlockRow(2), 10, kStrongNegative), qelxl::EntryResult::Accepted);
    EXPECT_EQ(Type(l.BlockRow(3), 11, "+"), qelxl::EntryResult::Accepted);
    EXPECT_EQ(ws.Cells(l.BlockRow(1), 11).Value(), qel::Variant(kStrongNegative));
    EXPECT_EQ(ws.Cells(l.BlockRow(2), 12).Value(), qel::Variant("+"));
    // How 3 against How 1 was left empty. The ISBLANK test in the mirror formula turns that into
    // an empty text; a plain reference to an empty cell would show 0.
    EXPECT_EQ(ws.Cells(l.BlockRow(1), 12).Value(), qel::Variant(""));
    // Neither a hyphen nor a formula is a mark: the list's alert sends the
    // user back to the cell, which keeps its mark.
    EXPECT_EQ(Type(l.BlockRow(2), 10, "-"), qelxl::EntryResult::Retry);
    EXPECT_EQ(Type(l.BlockRow(2), 10, "=1"), qelxl::EntryResult::Retry);
    EXPECT_EQ(ws.Cells(l.BlockRow(2), 10).Value(), qel::Variant(kStrongNegative));
    // The alert names the marks it takes, and the cell offers them in its list.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes().front(),
              "Correlation Error: Correlation must be + +, +, \u2013, or \u2013 \u2013 (en dashes).  "
              "Select from in-cell drop-down list.");
    EXPECT_TRUE(ws.Cells(l.BlockRow(2), 10).Validation().Rule().InCellDropdown);
    // The mirrored half and the diagonal are locked.
    EXPECT_EQ(Type(l.BlockRow(1), 11, "+"), qelxl::EntryResult::Refused);
    EXPECT_EQ(Type(l.BlockRow(1), 10, "+"), qelxl::EntryResult::Refused);
}

TEST_F(QfdTest, ASecondLayoutChangesNothing) {
    qelxl::Worksheet& ws = NewQFD(3, 4);
    const Layout l = Counts();
    Type(l.BlockRow(2), 10, "+ +");
    Type(l.BlockRow(4), 11, "\u2013");
    // Protection comes off before the first snapshot, so the layout call is the one step between
    // the two. The marks in the second and fourth block rows must come through it unchanged.
    ws.Unprotect(WorksheetPassword());
    const Snapshot before = Take(ws);
    m_QFD::FormatHowvsHowMatrix();
    for (const std::string& d : Differences(before, Take(ws))) ADD_FAILURE() << d;
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(QfdTest, MarksSurviveAnInsertedWhatAndAnInsertedHow) {
    qelxl::Worksheet& ws = NewQFD(3, 3);
    Layout l = Counts();
    Type(l.BlockRow(2), 10, "+");           // How 2 with How 1
    Type(l.BlockRow(3), 11, kStrongNegative); // How 3 with How 2
    Select("D10");
    tavrin->InsertRow();
    // K is How 2's column, so the new How takes that place and the old Hows 2 and 3 move one
    // column right and one block row down. The new What has already pushed the whole block down a
    // row, which is why the counts are read again before any cell is looked up.
    Select("K7");
    tavrin->InsertColumn();
    l = Counts();
    ASSERT_EQ(l.W, 4);
    ASSERT_EQ(l.H, 4);
    // The Hows 2 and 3 are now Hows 3 and 4.
    EXPECT_EQ(ws.Cells(l.BlockRow(3), 10).Value(), qel::Variant("+"));
    EXPECT_EQ(ws.Cells(l.BlockRow(4), 12).Value(), qel::Variant(kStrongNegative));
    // The mirrored cells must follow too: How 1 against How 3 is now in column 12, and How 3
    // against How 4 in column 13.
    EXPECT_EQ(ws.Cells(l.BlockRow(1), 12).Value(), qel::Variant("+"));
    EXPECT_EQ(ws.Cells(l.BlockRow(3), 13).Value(), qel::Variant(kStrongNegative));
    for (const std::string& s : Invariants(ws)) ADD_FAILURE() << s;
}

// With a single How the block is just its diagonal: black, locked and without a list rule, so that
// asking for the rule throws.
TEST_F(QfdTest, OneHowIsOneBlackCell) {
    qelxl::Worksheet& ws = NewQFD(2, 1);
    const Layout l = Counts();
    qelxl::Range cell = ws.Cells(l.FirstBlockRow(), 10);
    EXPECT_EQ(cell.Interior().Color(), std::optional<long>(0));
    EXPECT_EQ(cell.Locked(), qel::Variant(true));
    EXPECT_THROW(cell.Validation().Rule(), qel::Error);
    ws.Unprotect(WorksheetPassword());
    long steps = 0, done = 0;
    m_QFD::detail::BlockProgress progress{[&](long n) { steps = n; }, [&] { ++done; }};
    m_QFD::detail::LayOutBlock(ws, l, ",", progress);
    // One correlation cell and one row label make two steps. The number announced to `start` must
    // equal the calls of `step`, or a progress display would stop short or overrun.
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(done, 2);
}

TEST_F(QfdTest, AFoldedBlockFoldsTheRowsOfNewHows) {
    qelxl::Worksheet& ws = NewQFD(2, 2);
    Layout l = Counts();
    ws.Unprotect(WorksheetPassword());
    Cells(ws, l.HowsHeadingRow(), 1, l.LastBlockRow(), 1).EntireRow().SetHidden(true);
    ws.Protect(WorksheetPassword(), true, true, true, true);
    // Column L is the one just after the two Hows in J and K, so the How is added at the end and
    // the block grows by a row at its foot. That row must be hidden like the others, while the row
    // below the block stays visible.
    Select("L7");
    tavrin->InsertColumn();
    l = Counts();
    for (long r = l.HowsHeadingRow(); r <= l.LastBlockRow(); ++r)
        EXPECT_TRUE(ws.Rows(r).Hidden()) << "row " << r;
    EXPECT_FALSE(ws.Rows(l.LastBlockRow() + 1).Hidden());
}

TEST(MatrixBorders, FrameASingleCellAndSetItsFormat) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    m_QFD::MatrixBorders(ws.Range("C3"), true);
    for (long edge : {qelxl::xlEdgeLeft, qelxl::xlEdgeTop, qelxl::xlEdgeBottom, qelxl::xlEdgeRight})
        EXPECT_EQ(ws.Range("C3").Borders(edge).LineStyle(), std::optional<long>(qelxl::xlContinuous)) << edge;
    EXPECT_EQ(ws.Range("C3").NumberFormat(), std::optional<std::string>("@"));
    // Inside borders exist only between cells, so this part needs a range of several cells. The
    // flag picks the number format: text when true, General when false.
    m_QFD::MatrixBorders(ws.Range("C3:D4"), false);
    EXPECT_EQ(ws.Range("C3:D4").Borders(qelxl::xlInsideVertical).LineStyle(), std::optional<long>(qelxl::xlContinuous));
    EXPECT_EQ(ws.Range("D4").NumberFormat(), std::optional<std::string>("General"));
}

} // namespace
} // namespace qfdtest
