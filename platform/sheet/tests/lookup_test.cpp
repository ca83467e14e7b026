// Queries a painter makes of a sheet: merged areas and notes by area, the
// size of a run of rows or columns, and which way a line runs. The indexed
// answers must equal a plain scan of everything, through merges, unmerges
// and structural edits.
#include "book.h"

#include "qel/sheet/fileaccess.h"
#include "qel/sheet/rangeformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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

// Each line's size read through the object model and summed one by one: what
// the sums of a span must come to. prefix[k] holds lines 1..k.
std::vector<double> PlainStarts(Worksheet& ws, bool rows, long lines) {
    std::vector<double> prefix(static_cast<size_t>(lines) + 1, 0.0);
    for (long k = 1; k <= lines; ++k) {
        Range line = rows ? ws.Rows(k) : ws.Columns(k);
        const double size = line.Hidden() ? 0 : rows ? line.RowHeight() : ColumnWidthPoints(line.ColumnWidth());
        prefix[static_cast<size_t>(k)] = prefix[static_cast<size_t>(k - 1)] + size;
    }
    return prefix;
}

// Sizes set, lines hidden and shown, sizes put back to the standard, lines
// inserted and deleted, the standard size changed and the sheet copied: the
// extent of any span, near the top or far down, and where a cell starts,
// stay the plain sum of the lines' own sizes.
TEST(LineExtentTest, StaysThePlainSumThroughEdits) {
    sheettest::Book b;
    std::mt19937 rng(5);
    const long kLines = 400, kFar = 1500; // edits land in 1..kLines; inserts push no line past kFar
    std::uniform_int_distribution<long> at(1, kLines), span(0, 25), far(1, kFar), pick(0, 3);
    const double heights[] = {0, 9.75, 13.2, 30}, widths[] = {0, 2.5, 8.43, 20};
    const double standardHeights[] = {12.75, 15, 9, 13.2}, standardWidths[] = {8.43, 10, 4, 6.5};
    Worksheet* ws = &b.ws;
    for (int step = 0; step < 120; ++step) {
        const bool rows = step % 2 == 0;
        const long first = at(rng), last = std::min(kLines, first + span(rng));
        const Range lines = rows ? ws->Range(ws->Cells(first, 1), ws->Cells(last, 1)).EntireRow()
                                 : ws->Range(ws->Cells(1, first), ws->Cells(1, last)).EntireColumn();
        switch (step / 2 % 8) {
        case 0:
        case 1:
            rows ? lines.SetRowHeight(heights[pick(rng)]) : lines.SetColumnWidth(widths[pick(rng)]);
            break;
        case 2:
            lines.SetHidden(pick(rng) != 0);
            break;
        case 3:
            lines.Insert();
            break;
        case 4:
            lines.Delete();
            break;
        case 5:
            SetLineSizing(*ws, rows, first, {});
            break;
        case 6:
            rows ? ws->SetStandardHeight(standardHeights[pick(rng)]) : ws->SetStandardWidth(standardWidths[pick(rng)]);
            break;
        default:
            if (ws == &b.ws) {
                b.ws.Copy(nullptr, &b.ws);
                ws = &b.book.GetWorksheets().Item(2);
            }
            break;
        }
        const std::vector<double> plain = PlainStarts(*ws, rows, kFar);
        auto extent = [&](long a, long z) { return rows ? RowsHeight(*ws, a, z) : ColumnsWidth(*ws, a, z); };
        auto start = [&](long line) { return rows ? ws->Cells(line, 1).Top() : ws->Cells(1, line).Left(); };
        const double standard = rows ? ws->StandardHeight() : ColumnWidthPoints(ws->StandardWidth());
        for (long line : {1L, 31L, 32L, 33L, 256L, 257L, far(rng), far(rng), kFar}) {
            ASSERT_NEAR(extent(1, line), plain[static_cast<size_t>(line)], 1e-6) << "step " << step << ", to " << line;
            ASSERT_NEAR(start(line + 1), plain[static_cast<size_t>(line)], 1e-6) << "step " << step << ", " << line;
            const long from = std::min(line, at(rng));
            ASSERT_NEAR(extent(from, line), plain[static_cast<size_t>(line)] - plain[static_cast<size_t>(from - 1)], 1e-6)
                << "step " << step << ", " << from << " to " << line;
        }
        const long end = rows ? kMaxRows : kMaxColumns;
        ASSERT_NEAR(extent(1, end), plain.back() + standard * static_cast<double>(end - kFar), 1e-6) << "step " << step;
    }
    EXPECT_EQ(ws, &b.book.GetWorksheets().Item(2)) << "the copy was edited too";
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
