// Items inserted, appended and deleted through Tavrin: each item's row and its
// matrix column move together, the judgements with them, and the results
// follow.
#include "importance_fixture.h"
#include "qfd_fixture.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"

#include "importance_internal.h"

#include "qel/sheet/sheetobjects.h"

#include <cmath>

namespace ahptest {
namespace {

using qelTavrin3::WorksheetType;

class ItemsTest : public ImportanceTest {
protected:
    // The judgements below the diagonal, row by row, as numbers.
    void Judgements(std::initializer_list<std::tuple<long, long, const char*>> entries) {
        for (const auto& [i, j, text] : entries)
            ASSERT_EQ(Judge(i, j, text), qelxl::EntryResult::Accepted) << i << "," << j;
    }
    double Number(long row, long column) { return qel::CDbl(Cell(row, column)); }
};

struct LimitCase {
    const char* name;
    WorksheetType kind;
    std::string message;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class LimitTest : public ItemsTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, TooManyItemsAreRefusedWithTheKindsWord) {
    qelxl::Worksheet& ws = NewSheet(1, GetParam().kind);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 20);
    Select(9, 4, 208, 4); // 200 more
    tavrin->InsertRow();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Tavrin Warning: " + GetParam().message}));
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbInformation | qel::vbOKOnly);
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(ws, 20, 20)).empty());
    EXPECT_TRUE(ws.ProtectContents());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LimitTest,
    ::testing::Values(LimitCase{"AHP", qelTavrin3::qelAHP, "Maximum number of Items exceeded (200)"},
                      LimitCase{"WhatImportance", qelTavrin3::qelWhatImportance,
                                "Maximum number of Whats exceeded (200)"},
                      LimitCase{"CriterionImportance", qelTavrin3::qelCriterionImportance,
                                "Maximum number of Criteria exceeded (200)"}),
    [](const ::testing::TestParamInfo<LimitCase>& p) { return std::string(p.param.name); });

TEST_F(ItemsTest, TwoHundredItemsAreAllowedAndNoMore) {
    qelxl::Worksheet& ws = NewSheet(198);
    Select(207, 4, 209, 4);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 12, 12);
    tavrin->InsertRow();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Tavrin Warning: Maximum number of Items exceeded (200)"}));
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(ws, 12, 12)).empty());
    EXPECT_EQ(Counts().n, 198);

    Select(207, 4, 208, 4);
    tavrin->InsertRow();
    EXPECT_EQ(Counts().n, 200);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
}

TEST_F(ItemsTest, ItemsInsertedAmongOthersMoveTheRestWithTheirJudgements) {
    qelxl::Worksheet& ws = NewSheet(5);
    NameItems();
    Judgements({{4, 3, "5"}, {5, 1, "0 1/5"}, {5, 4, "10"}, {2, 1, "0 1/10"}});
    Select(11, 4, 12, 6); // items 3 and 4
    tavrin->InsertRow();
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
    EXPECT_EQ(Counts().n, 7);
    // Rows 11 and 12 are the new items; the old items 3 to 5 are 5 to 7.
    const char* texts[] = {"Item 1", "Item 2", "", "", "Item 3", "Item 4", "Item 5"};
    for (long i = 1; i <= 7; ++i) {
        EXPECT_EQ(qel::CStr(Cell(8 + i, 4)), texts[i - 1]) << i;
        EXPECT_EQ(qel::CStr(Cell(8, 9 + i)), texts[i - 1]) << "heading of column " << 9 + i;
    }
    EXPECT_DOUBLE_EQ(qel::CDbl(A(2, 1)), 0.1);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(6, 5)), 5);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(7, 1)), 0.2);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(7, 6)), 10);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 7)), 5);
    // The new rows and columns 12 and 13 judge equal.
    for (long k : {3L, 4L})
        for (long other = 1; other <= 7; ++other) {
            EXPECT_DOUBLE_EQ(qel::CDbl(A(k, other)), 1) << k << "," << other;
            EXPECT_DOUBLE_EQ(qel::CDbl(A(other, k)), 1) << other << "," << k;
        }
}

TEST_F(ItemsTest, OnOneItemTheNewItemsComeBeforeIt) {
    qelxl::Worksheet& ws = NewSheet(1);
    Type(9, 4, "First");
    Select(9, 4, 10, 4);
    tavrin->InsertRow();
    EXPECT_EQ(Counts().n, 3);
    EXPECT_EQ(Cell(11, 4), qel::Variant("First"));
    EXPECT_EQ(Cell(9, 4), qel::Variant());
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            EXPECT_DOUBLE_EQ(qel::CDbl(A(i, j)), 1) << i << "," << j;
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
}

TEST_F(ItemsTest, SelectionsAwayFromTheItemsInsertNothing) {
    qelxl::Worksheet& ws = NewSheet(3);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 20);
    for (const char* address : {"D13:D14", "D5"}) {
        Select(address);
        tavrin->InsertRow();
    }
    EXPECT_TRUE(qfdtest::Differences(before, qfdtest::Take(ws, 20, 20)).empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ItemsTest, DeletingAllLeavesOneEmptyItem) {
    qelxl::Worksheet& ws = NewSheet(4);
    NameItems();
    Select("A5:A20"); // rows above and below the items as well
    tavrin->DeleteRow();
    EXPECT_EQ(Counts().n, 1);
    EXPECT_EQ(qelTavrin3::m_Interface::GetNumberofColumns(), 1);
    EXPECT_EQ(Cell(9, 4), qel::Variant());
    EXPECT_EQ(Cell(9, 3), qel::Variant(1.0));
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
    // The title rows above were not touched.
    EXPECT_EQ(Cell(1, 4), qel::Variant("Title:"));
}

TEST_F(ItemsTest, DeletingAnItemTakesItsRowAndColumnAndRewritesTheCaptions) {
    qelxl::Worksheet& ws = NewSheet(3, qelTavrin3::qelWhatImportance, "Whats");
    NameItems();
    Judgements({{2, 1, "5"}, {3, 1, "0 1/10"}, {3, 2, "10"}});
    Select("B9"); // item 1 holds both captions
    tavrin->DeleteRow();
    EXPECT_EQ(Counts().n, 2);
    EXPECT_EQ(Cell(9, 4), qel::Variant("Item 2"));
    EXPECT_DOUBLE_EQ(qel::CDbl(A(2, 1)), 10);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 2)), 0.1);
    EXPECT_EQ(Cell(6, 10), qel::Variant("Whats"));
    EXPECT_EQ(Cell(9, 2), qel::Variant("Items"));
    EXPECT_EQ(Cell(8, 14), qel::Variant("Scaled Importance"));
    EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
}

// Row totals, their shares, and the shares mapped onto 1 to 5.
TEST_F(ItemsTest, ResultsFollowTheJudgementsAcrossAppendAndDelete) {
    NewSheet(3);
    Judgements({{2, 1, "5"}, {3, 1, "0 1/5"}, {3, 2, "0 1/10"}});
    auto check = [&](const char* when) {
        const Layout l = Counts();
        const double totals[] = {6.2, 16, 1.3};
        double shares = 0;
        for (long i = 1; i <= 3; ++i) {
            EXPECT_NEAR(Number(8 + i, l.RowTotalColumn()), totals[i - 1] + (l.n == 4 ? 1 : 0), 1e-12)
                << when << i;
            shares += Number(8 + i, l.RelativeImportanceColumn());
        }
        if (l.n == 4) shares += Number(12, l.RelativeImportanceColumn());
        EXPECT_NEAR(shares, 1, 1e-12) << when;
        EXPECT_NEAR(Number(9, l.ScaledImportanceColumn()), 7.0 / 3, 1e-12) << when;
        EXPECT_NEAR(Number(10, l.ScaledImportanceColumn()), 5, 1e-12) << when;
        EXPECT_NEAR(Number(11, l.ScaledImportanceColumn()), 1, 1e-12) << when;
        EXPECT_EQ(Sheet().Cells(9, l.RelativeImportanceColumn()).Text(), l.n == 3 ? "26.38%" : "23.61%")
            << when;
    };
    // The reciprocals first.
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 2)), 0.2);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(1, 3)), 5);
    EXPECT_DOUBLE_EQ(qel::CDbl(A(2, 3)), 10);
    check("three items, item ");
    Select("D12");
    tavrin->InsertRow();
    ASSERT_EQ(Counts().n, 4);
    check("appended, item ");
    Select("D12");
    tavrin->DeleteRow();
    ASSERT_EQ(Counts().n, 3);
    check("deleted again, item ");
}

TEST_F(ItemsTest, AllEqualItemsScaleToTheUpperEnd) {
    NewSheet(3);
    const Layout l = Counts();
    for (long i = 1; i <= 3; ++i)
        EXPECT_DOUBLE_EQ(Number(8 + i, l.ScaledImportanceColumn()), 5) << i;
    EXPECT_EQ(Cell(6, l.ScaledImportanceColumn()), qel::Variant(5.0));
    EXPECT_EQ(Cell(7, l.ScaledImportanceColumn()), qel::Variant(1.0));
}

// An item added after the last and deleted again moves the formats of its own
// row and column and of the result columns beside them, not the whole matrix:
// six times the items may cost about six times the format records met, never
// the forty-odd times of the matrix's cells.
TEST_F(ItemsTest, AnAddedItemMeetsTheFormatsOfItsOwnLinesNotTheWholeMatrix) {
    auto visitsOfOneItem = [&](long n) {
        qelxl::Worksheet& ws = NewSheet(n, qelTavrin3::qelAHP, "AHP " + std::to_string(n));
        const qelxl::FormatGrid& grid = ws.Objects().Formats;
        const uint64_t before = grid.Visits();
        Select(n + 9, 4, n + 9, 4);
        tavrin->InsertRow();
        EXPECT_EQ(Counts().n, n + 1);
        Select(n + 9, 4, n + 9, 4);
        tavrin->DeleteRow();
        EXPECT_EQ(Counts().n, n);
        EXPECT_TRUE(Invariants(ws).empty()) << ::testing::PrintToString(Invariants(ws));
        return grid.Visits() - before;
    };
    const uint64_t small = visitsOfOneItem(10), large = visitsOfOneItem(60);
    EXPECT_GT(small, 0u);
    EXPECT_LT(large, 8 * small) << small << " records met at 10 items, " << large << " at 60";
}

// Appended items frame only their own lines of the caption bands, as copies
// of the first item's, whose edges inside the bands may be bare: the bands
// still show their whole frame, and framing them whole again changes nothing.
TEST_F(ItemsTest, AppendedItemsLeaveTheCaptionBandsFramedWhole) {
    qelxl::Worksheet& ws = NewSheet(2);
    qelxl::FormatGrid& grid = ws.Objects().Formats;
    grid.SetBorder({Layout::kFirstItemRow, Layout::kCaptionColumn, Layout::kFirstItemRow, Layout::kCaptionColumn},
                   qelxl::xlEdgeBottom, qelxl::BorderFormat{});
    grid.SetBorder({Layout::kCaptionRow, Layout::kFirstMatrixColumn, Layout::kCaptionRow, Layout::kFirstMatrixColumn},
                   qelxl::xlEdgeRight, qelxl::BorderFormat{});
    Select(Counts().n + 9, 4, Counts().n + 9, 4);
    tavrin->InsertRow();
    Select(Counts().n + 9, 4, Counts().n + 10, 4);
    tavrin->InsertRow();
    const Layout l = Counts();
    ASSERT_EQ(l.n, 5);
    for (long edge : {qelxl::xlEdgeLeft, qelxl::xlEdgeTop, qelxl::xlEdgeBottom, qelxl::xlEdgeRight}) {
        const auto items = grid.Border(
            {Layout::kFirstItemRow, Layout::kCaptionColumn, l.LastItemRow(), Layout::kCaptionColumn}, edge);
        const auto matrix = grid.Border(
            {Layout::kCaptionRow, Layout::kFirstMatrixColumn, Layout::kCaptionRow, l.LastMatrixColumn()}, edge);
        ASSERT_TRUE(items && matrix) << "edge " << edge << " differs along a band";
        EXPECT_EQ(items->LineStyle, qelxl::xlContinuous) << "item band, edge " << edge;
        EXPECT_EQ(matrix->LineStyle, qelxl::xlContinuous) << "matrix band, edge " << edge;
    }
    const long rows = l.LastItemRow() + 2, columns = l.LastMatrixColumn() + 6;
    const qfdtest::Snapshot grown = qfdtest::Take(ws, rows, columns);
    {
        qelTavrin3::m_Interface::EditBracket bracket;
        qelTavrin3::m_Importance::detail::MergeItemBand(ws, l);
        qelTavrin3::m_Importance::detail::MergeMatrixBand(ws, l);
        bracket.finish();
    }
    const std::vector<std::string> changed = qfdtest::Differences(grown, qfdtest::Take(ws, rows, columns));
    EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
}

// Every reciprocal reads its mirror through OFFSET, so each recalculation
// calculates all n(n - 1)/2 of them. An added item is one command, calculated
// once when it ends: opening it calculates nothing when nothing is left to
// calculate.
TEST_F(ItemsTest, AnAddedItemIsCalculatedOnceWhateverTheMatrixHolds) {
    for (long n : {4L, 12L}) {
        qelxl::Worksheet& ws = NewSheet(n, qelTavrin3::qelAHP, "AHP " + std::to_string(n));
        Judge(2, 1, "5");
        const Layout before = Counts();
        EXPECT_DOUBLE_EQ(qel::CDbl(Cell(9, before.RowTotalColumn())), static_cast<double>(n) - 0.8) << n;
        qelxl::Workbook& workbook = ws.Parent();
        workbook.ResetRecalculations();
        Select(n + 9, 4, n + 9, 4);
        tavrin->InsertRow();
        ASSERT_EQ(Counts().n, n + 1);
        const Layout l = Counts();
        // The new item's judgements are 1: item 1's row total grows by one.
        EXPECT_DOUBLE_EQ(qel::CDbl(Cell(9, l.RowTotalColumn())), static_cast<double>(n) + 0.2) << n;
        EXPECT_EQ(workbook.Recalculations().passes, 1u) << n;
    }
}

} // namespace
} // namespace ahptest
