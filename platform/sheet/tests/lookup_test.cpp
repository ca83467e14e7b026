// Queries a painter makes of a sheet: merged areas and notes by area, the
// size of a run of rows or columns, and which way a line runs. The indexed
// answers must equal a plain scan of everything, through merges, unmerges
// and structural edits.
#include "book.h"

#include "qel/sheet/rangeformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace qelxl;

std::vector<Area> Sorted(std::vector<Area> v) {
    std::sort(v.begin(), v.end(), [](const Area& a, const Area& b) {
        return std::tie(a.row1, a.col1, a.row2, a.col2) < std::tie(b.row1, b.col1, b.row2, b.col2);
    });
    return v;
}

std::vector<Area> Scan(const FormatGrid& g, const Area& q) {
    std::vector<Area> out;
    for (const Area& m : g.MergedAreas())
        if (Overlaps(m, q)) out.push_back(m);
    return Sorted(out);
}

Area RandomArea(std::mt19937& rng, long rows, long cols, long maxSpan) {
    std::uniform_int_distribution<long> r(1, rows), c(1, cols), span(0, maxSpan);
    long r1 = r(rng), c1 = c(rng);
    return Area{r1, c1, std::min(kMaxRows, r1 + span(rng) * span(rng)), std::min(kMaxColumns, c1 + span(rng))};
}

TEST(MergeIndexTest, AgreesWithAScanThroughMergesAndEdits) {
    sheettest::Book b;
    std::mt19937 rng(7);
    SheetObjects& so = b.ws.Objects();
    so.Formats.Merge(Area{1, 8, kMaxRows, 8}); // a whole column
    for (int step = 0; step < 300; ++step) {
        Area a = RandomArea(rng, 3000, 40, 12);
        switch (step % 6) {
        case 0:
        case 1:
        case 2:
            so.Formats.Merge(a);
            break;
        case 3:
            so.Formats.UnMerge(a);
            break;
        case 4:
            // Whole rows in or out, as the worksheet does them (never across a merged area's band).
            if (!so.Formats.EditSplitsMerge(StructuralEdit{StructuralEdit::Rows, &b.ws, a.row1, 3, 1, 0}))
                so.Formats.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, &b.ws, a.row1, 3, 1, 0});
            break;
        default:
            if (!so.Formats.EditSplitsMerge(StructuralEdit{StructuralEdit::Rows, &b.ws, a.row1, -2, 1, 0}))
                so.Formats.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, &b.ws, a.row1, -2, 1, 0});
            break;
        }
        for (int q = 0; q < 5; ++q) {
            Area query = RandomArea(rng, 3100, 45, 30);
            ASSERT_EQ(Sorted(so.Formats.MergesIn(query)), Scan(so.Formats, query)) << "step " << step;
        }
    }
    EXPECT_GT(so.Formats.MergedAreas().size(), 10u);
}

TEST(NoteIndexTest, FindsTheNotesOfAnAreaRowByRow) {
    sheettest::Book b;
    std::mt19937 rng(11);
    std::uniform_int_distribution<long> row(1, 500), col(1, 30);
    for (int k = 0; k < 400; ++k) {
        long r = row(rng), c = col(rng);
        if (!b.ws.Objects().Comments.Find(r, c)) b.ws.Objects().Comments.Add(r, c, "n");
    }
    const Comments& notes = b.ws.Objects().Comments;
    for (int q = 0; q < 200; ++q) {
        Area a = RandomArea(rng, 520, 32, 8);
        std::vector<std::pair<long, long>> expected, found;
        for (long i = 1; i <= notes.Count(); ++i) {
            auto cell = notes.Cell(i);
            if (Holds(a, cell.first, cell.second)) expected.push_back(cell);
        }
        for (const Comments::Placed& p : notes.InArea(a)) {
            found.push_back({p.row, p.col});
            EXPECT_EQ(p.note, b.ws.Objects().Comments.Find(p.row, p.col));
        }
        ASSERT_EQ(found, expected);
    }
}

// Sums over lines agree with the cells' own geometry, over spans shorter
// and longer than the list of lines with their own sizes.
TEST(LineExtentTest, AgreesWithCellGeometry) {
    sheettest::Book b;
    b.ws.Rows(3).SetRowHeight(30);
    b.ws.Rows(5).SetHidden(true);
    b.ws.Range("8:10").EntireRow().SetRowHeight(0);
    b.ws.Columns(2).SetColumnWidth(20);
    b.ws.Columns(4).SetHidden(true);
    for (long last : {1L, 2L, 4L, 6L, 12L, 500L, 16000L}) {
        EXPECT_DOUBLE_EQ(RowsHeight(b.ws, 1, last), b.ws.Cells(last + 1, 1).Top()) << last;
        EXPECT_DOUBLE_EQ(ColumnsWidth(b.ws, 1, last), b.ws.Cells(1, last + 1).Left()) << last;
    }
    EXPECT_DOUBLE_EQ(RowsHeight(b.ws, 3, 7), 30 + 3 * 12.75); // row 5 hidden
    EXPECT_DOUBLE_EQ(RowsHeight(b.ws, 5, 4), 0);
    EXPECT_DOUBLE_EQ(ColumnsWidth(b.ws, 4, 4), 0);
}

struct LineCase {
    const char* name;
    float x1, y1, x2, y2;
    bool flipH, flipV;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class LineDirectionTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineDirectionTest, KeepsWhichWayItRuns) {
    const LineCase& c = GetParam();
    sheettest::Book b;
    Shape& s = b.ws.Shapes().AddLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_FLOAT_EQ(s.Left, 10);
    EXPECT_FLOAT_EQ(s.Top, 20);
    EXPECT_FLOAT_EQ(s.Width, 30);
    EXPECT_FLOAT_EQ(s.Height, 40);
    EXPECT_EQ(s.HorizontalFlip, c.flipH);
    EXPECT_EQ(s.VerticalFlip, c.flipV);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LineDirectionTest,
                         testing::Values(LineCase{"DownRight", 10, 20, 40, 60, false, false},
                                         LineCase{"UpRight", 10, 60, 40, 20, false, true},
                                         LineCase{"DownLeft", 40, 20, 10, 60, true, false},
                                         LineCase{"UpLeft", 40, 60, 10, 20, true, true}),
                         [](const testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

} // namespace
