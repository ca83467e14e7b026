// Formats through structural edits: the grid keeps its records at physical
// rows behind a row map, so it must answer exactly as a plain map rekeyed on
// every edit would, and a whole-row edit or a write of merged areas must cost
// what it touches, not the records of the rest of the sheet.
#include "qel/sheet/cellformat.h"
#include "qel/sheet/editrecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qelxl;

// What the grid must hold, as a plain map by (row, column): each record is
// its number format only.
struct Reference {
    std::map<std::pair<long, long>, std::string> cells;
    std::map<long, std::string> rows, cols;

    std::string At(long r, long c) const {
        if (auto it = cells.find({r, c}); it != cells.end()) return it->second;
        if (auto it = rows.find(r); it != rows.end()) return it->second;
        if (auto it = cols.find(c); it != cols.end()) return it->second;
        return "General";
    }
    void Apply(const Area& a, const std::string& tag) {
        const bool wr = a.col1 == 1 && a.col2 == kMaxColumns, wc = a.row1 == 1 && a.row2 == kMaxRows;
        // A crossing of a formatted row and column shows the row's format; it
        // becomes a cell of its own where the change makes of it what the
        // rule would not show after (each tag is the whole record here, so
        // only a column's tag over a row of another does).
        if (wr) {
            for (long r = a.row1; r <= a.row2; ++r)
                rows[r] = tag;
        } else if (wc) {
            for (const auto& [r, f] : rows)
                if (f != tag)
                    for (long c = a.col1; c <= a.col2; ++c)
                        cells.emplace(std::make_pair(r, c), f);
            for (long c = a.col1; c <= a.col2; ++c)
                cols[c] = tag;
        } else {
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c)
                    cells[{r, c}] = tag;
            return;
        }
        for (auto& [k, v] : cells)
            if (Holds(a, k.first, k.second)) v = tag;
    }
    void Clear(const Area& a) {
        std::erase_if(cells, [&](const auto& kv) { return Holds(a, kv.first.first, kv.first.second); });
        if (a.col1 == 1 && a.col2 == kMaxColumns)
            std::erase_if(rows, [&](const auto& kv) { return kv.first >= a.row1 && kv.first <= a.row2; });
    }
    // Rows from `first` on move by `count` (negative: deleted) in columns band1..band2.
    void RowEdit(long first, long count, long band1, long band2) {
        auto moved = [&](long r) -> std::optional<long> {
            if (r < first) return r;
            if (count < 0 && r < first - count) return std::nullopt;
            long to = r + count;
            if (to > kMaxRows) return std::nullopt;
            return to;
        };
        std::map<std::pair<long, long>, std::string> next;
        for (const auto& [k, v] : cells) {
            if (k.second < band1 || k.second > band2) {
                next[k] = v;
                continue;
            }
            if (auto r = moved(k.first)) next[{*r, k.second}] = v;
        }
        cells.swap(next);
        if (band1 > 1 || band2 < kMaxColumns) return;
        std::map<long, std::string> lines;
        for (const auto& [r, v] : rows)
            if (auto to = moved(r)) lines[*to] = v;
        rows.swap(lines);
    }
};

void Tag(FormatGrid& g, const Area& a, const std::string& tag) {
    g.Apply(a, [&](CellFormat& f) { f.NumberFormat = tag; });
}

TEST(FormatGridTest, AnswersAsAPlainMapThroughRandomEdits) {
    FormatGrid g;
    Reference ref;
    std::mt19937 rng(2024);
    std::uniform_int_distribution<long> row(1, 400), col(1, 12), span(0, 5), pick(0, 99);
    for (int step = 0; step < 1500; ++step) {
        const std::string tag = "t" + std::to_string(step);
        const long r = row(rng), c = col(rng), k = pick(rng);
        if (k < 35) {
            Area a{r, c, r + span(rng), c + span(rng)};
            Tag(g, a, tag), ref.Apply(a, tag);
        } else if (k < 42) {
            Area a{r, 1, r + span(rng), kMaxColumns};
            Tag(g, a, tag), ref.Apply(a, tag);
        } else if (k < 45) {
            Area a{1, c, kMaxRows, c};
            Tag(g, a, tag), ref.Apply(a, tag);
        } else if (k < 52) {
            Area a{r, c, r + span(rng), c + span(rng)};
            if (k % 2) a.col1 = 1, a.col2 = kMaxColumns;
            g.ClearFormats(a), ref.Clear(a);
        } else if (k < 70) {
            const long n = 1 + span(rng);
            g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, r, n, 1, 0});
            ref.RowEdit(r, n, 1, kMaxColumns);
        } else if (k < 88) {
            const long n = 1 + span(rng);
            g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, r, -n, 1, 0});
            ref.RowEdit(r, -n, 1, kMaxColumns);
        } else if (k < 94) {
            const long n = (k % 2 ? 1 : -1) * (1 + span(rng)), c2 = c + span(rng);
            g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, r, n, c, c2});
            ref.RowEdit(r, n, c, c2);
        } else {
            // Pasted formats, within the grid and onto itself.
            Area from{r, c, r + span(rng), c + span(rng)};
            const long to = row(rng);
            g.CopyArea(g, from, to, c);
            const long dr = to - from.row1;
            std::map<std::pair<long, long>, std::pair<std::string, bool>>
                pasted; // format, a record of its own
            for (long y = from.row1; y <= from.row2; ++y)
                for (long x = from.col1; x <= from.col2; ++x)
                    pasted[{y + dr, x}] = {ref.At(y, x), ref.cells.count({y, x}) > 0};
            ref.Clear(Area{from.row1 + dr, from.col1, from.row2 + dr, from.col2});
            for (const auto& [key, v] : pasted)
                if (v.second || v.first != ref.At(key.first, key.second)) ref.cells[key] = v.first;
        }
        if (step % 25 == 0 || step > 1480) {
            for (long y = 1; y <= 460; y += 3)
                for (long x = 1; x <= 20; x += 2)
                    ASSERT_EQ(g.At(y, x).NumberFormat, ref.At(y, x))
                        << "step " << step << " at " << y << "," << x;
            std::map<std::pair<long, long>, std::string> own;
            for (const auto& [key, f] : g.OwnCells())
                own[key] = f.NumberFormat;
            ASSERT_EQ(own, ref.cells) << "step " << step;
            std::map<long, std::string> lines;
            for (const auto& [line, f] : g.RowFormats())
                lines[line] = f.NumberFormat;
            ASSERT_EQ(lines, ref.rows) << "step " << step;
        }
    }
    long last = 0;
    for (const auto& [key, v] : ref.cells)
        last = std::max(last, key.first);
    for (const auto& [line, v] : ref.rows)
        last = std::max(last, line);
    EXPECT_EQ(g.LastLine(true), last);
}

// Pasted cells, cells changed together and a copy of the grid hold formats
// that stay theirs: a change to one cell (a property, a border, a whole
// column) reaches no other cell that showed the same format, and a change
// to many reaches each of them once.
TEST(FormatGridTest, CellsThatShowedOneFormatChangeApart) {
    auto shown = [](const FormatGrid& g, long r, long c) {
        const CellFormat& f = g.At(r, c);
        return f.NumberFormat + (f.Font.Bold ? " bold" : "") + (f.Font.Italic ? " italic" : "") + " " +
               std::to_string(static_cast<int>(f.Font.Size)) +
               (f.Border(xlEdgeTop).LineStyle == xlContinuous ? " top" : "");
    };
    FormatGrid g;
    Tag(g, Area{1, 1, 2, 2}, "0.00");
    g.Apply(Area{1, 1, 1, 1}, [](CellFormat& f) { f.Font.Bold = true; });
    g.CopyArea(g, Area{1, 1, 2, 2}, 1, 4); // A1:B2 onto D1:E2
    g.CopyArea(g, Area{1, 1, 2, 2}, 5, 1); // and onto A5:B6
    const FormatGrid before = g;
    BorderFormat line;
    line.LineStyle = xlContinuous;
    g.SetBorder(Area{1, 4, 1, 4}, xlEdgeTop, line);                      // D1 alone
    g.Apply(Area{2, 4, 2, 5}, [](CellFormat& f) { f.Font.Italic = true; }); // D2:E2
    g.Apply(Area{1, 1, 6, 5}, [](CellFormat& f) { f.Font.Size = 14; });     // every cell of A1:E6
    g.Apply(Area{1, 2, kMaxRows, 2}, [](CellFormat& f) { f.NumberFormat = "0%"; }); // column B
    const struct {
        long r, c;
        const char* now;
        const char* before;
    } cells[] = {
        {1, 1, "0.00 bold 14", "0.00 bold 10"}, {1, 2, "0% 14", "0.00 10"},
        {2, 1, "0.00 14", "0.00 10"},           {2, 2, "0% 14", "0.00 10"},
        {1, 4, "0.00 bold 14 top", "0.00 bold 10"}, {1, 5, "0.00 14", "0.00 10"},
        {2, 4, "0.00 italic 14", "0.00 10"},    {2, 5, "0.00 italic 14", "0.00 10"},
        {5, 1, "0.00 bold 14", "0.00 bold 10"}, {5, 2, "0% 14", "0.00 10"},
        {6, 1, "0.00 14", "0.00 10"},           {6, 2, "0% 14", "0.00 10"},
        {3, 3, "General 14", "General 10"},     {7, 1, "General 10", "General 10"},
        {9, 2, "0% 10", "General 10"},
    };
    for (const auto& cell : cells) {
        EXPECT_EQ(shown(g, cell.r, cell.c), cell.now) << cell.r << "," << cell.c;
        EXPECT_EQ(shown(before, cell.r, cell.c), cell.before) << "the copy, " << cell.r << "," << cell.c;
    }
    // The copy of the grid changes apart from the grid too.
    FormatGrid copy = g;
    copy.Apply(Area{1, 1, 1, 1}, [](CellFormat& f) { f.Font.Bold = false; });
    EXPECT_EQ(shown(g, 1, 1), "0.00 bold 14");
    EXPECT_EQ(shown(copy, 1, 1), "0.00 14");
    EXPECT_EQ(shown(copy, 5, 1), "0.00 bold 14");
}

TEST(FormatGridTest, RowsPushedOffTheSheetAreDropped) {
    FormatGrid g;
    Tag(g, Area{kMaxRows - 1, 2, kMaxRows, 2}, "near the end");
    Tag(g, Area{5, 2, 5, 2}, "top");
    g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, 3, 1, 1, 0});
    EXPECT_EQ(g.At(6, 2).NumberFormat, "top");
    EXPECT_EQ(g.At(kMaxRows, 2).NumberFormat, "near the end");
    EXPECT_EQ(g.OwnCount(), 2u);
}

// A cell with no format of its own where a formatted row crosses a formatted
// column shows the row's format, as other programs read their files. Setting
// whole lines makes a crossing a cell of its own only where what it showed,
// changed, is not what that rule shows after the change: a file's formats,
// given whole, make none, whatever the columns they cross.
TEST(FormatGridTest, CrossingsOfFormattedRowsAndColumns) {
    CellFormat percent, blueBold;
    percent.NumberFormat = "0%";
    blueBold.Font.Bold = true;
    blueBold.Interior.SetColor(RGB(0, 0, 255));
    auto set = [](const CellFormat& whole) { return [whole](CellFormat& f) { f = whole; }; };
    auto bold = [](CellFormat& f) { f.Font.Bold = true; };
    auto pct = [](CellFormat& f) { f.NumberFormat = "0%"; };
    auto shown = [](const FormatGrid& g, long r, long c) {
        const CellFormat& f = g.At(r, c);
        return f.NumberFormat + (f.Font.Bold ? " bold" : "") + (f.Interior.Pattern == xlSolid ? " blue" : "");
    };
    const Area columnsBC{1, 2, kMaxRows, 3}, columnB{1, 2, kMaxRows, 2}, row2{2, 1, 2, kMaxColumns},
        rows2to3{2, 1, 3, kMaxColumns};
    using Step = std::function<void(FormatGrid&)>;
    auto apply = [](const Area& a, std::function<void(CellFormat&)> f) {
        return [a, f](FormatGrid& g) { g.Apply(a, f); };
    };
    auto columnsIn = [](long first, long count) {
        return [first, count](FormatGrid& g) {
            g.OnStructuralEdit(StructuralEdit{StructuralEdit::Columns, nullptr, first, count, 1, 0});
        };
    };
    struct Probe {
        long r, c;
        const char* shows;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        size_t own; // cells of their own
        std::vector<Probe> probes;
    } cases[] = {
        {"a file's columns, then its rows",
         {apply(columnsBC, set(percent)), apply(row2, set(blueBold))},
         0,
         {{2, 2, "General bold blue"}, {2, 5, "General bold blue"}, {3, 2, "0%"}, {3, 5, "General"}}},
        {"a file's rows, then its columns",
         {apply(row2, set(blueBold)), apply(columnsBC, set(percent))},
         2,
         {{2, 2, "0%"}, {2, 5, "General bold blue"}, {3, 3, "0%"}}},
        {"bold given to rows under percent columns",
         {apply(columnsBC, pct), apply(rows2to3, bold)},
         4,
         {{2, 2, "0% bold"}, {3, 3, "0% bold"}, {2, 4, "General bold"}, {4, 2, "0%"}}},
        {"percent given to a column over a bold row",
         {apply(row2, bold), apply(columnB, pct)},
         1,
         {{2, 2, "0% bold"}, {2, 3, "General bold"}, {5, 2, "0%"}}},
        {"percent given to a column over a row already percent",
         {apply(row2, pct), apply(columnB, pct)},
         0,
         {{2, 2, "0%"}, {5, 2, "0%"}}},
        {"a row's format given again over its crossings",
         {apply(columnsBC, pct), apply(row2, bold), apply(row2, bold)},
         2,
         {{2, 2, "0% bold"}, {2, 4, "General bold"}}},
        {"the sheet's last columns under a file's rows",
         {apply(Area{1, 33, kMaxRows, kMaxColumns}, set(percent)),
          apply(Area{1, 1, 40, kMaxColumns}, set(blueBold))},
         0,
         {{40, kMaxColumns, "General bold blue"}, {41, kMaxColumns, "0%"}, {40, 32, "General bold blue"}}},
        {"bold given to a row after a column went in among the percent ones",
         {apply(columnsBC, pct), columnsIn(3, 1), apply(row2, bold)},
         2,
         {{2, 2, "0% bold"}, {2, 3, "General bold"}, {2, 4, "0% bold"}, {3, 4, "0%"}}},
        {"a column deleted after bold was given to a row over the percent ones",
         {apply(columnsBC, pct), apply(row2, bold), columnsIn(2, -1)},
         1,
         {{2, 2, "0% bold"}, {2, 3, "General bold"}, {3, 2, "0%"}}},
    };
    for (const auto& c : cases) {
        FormatGrid g;
        const FormatGrid before = g;
        EditRecord record;
        {
            Recorded recording(&record);
            for (const Step& step : c.steps)
                step(g);
        }
        EXPECT_EQ(g.OwnCount(), c.own) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(shown(g, p.r, p.c), p.shows) << c.name << " at " << p.r << "," << p.c;
        // Undo takes the lines and the crossings made back together.
        record.Undo();
        EXPECT_EQ(g.OwnCount(), 0u) << c.name;
        EXPECT_TRUE(g.RowFormats().empty() && g.ColumnFormats().empty()) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(shown(g, p.r, p.c), shown(before, p.r, p.c))
                << c.name << " undone at " << p.r << "," << p.c;
    }
}

// A border given to whole rows or columns is the lines' format, as any
// other format given them: the lines it runs along take the edge and their
// neighbours the opposite one, at the cost of their records (a crossing with
// a formatted column keeps that column's format as a cell of its own), not a
// cell for each of the sheet's columns or rows. Undo takes it all back.
TEST(FormatGridTest, BordersOfWholeLinesAreTheLinesFormats) {
    BorderFormat thick;
    thick.LineStyle = xlContinuous;
    thick.Weight = xlThick;
    const Area columnC{1, 3, kMaxRows, 3};
    auto rows = [](long r1, long r2) { return Area{r1, 1, r2, kMaxColumns}; };
    auto columns = [](long c1, long c2) { return Area{1, c1, kMaxRows, c2}; };
    // The edges a cell shows thick (of t, b, l, r, d for the down diagonal),
    // and whether it shows the percent format.
    auto shown = [](const FormatGrid& g, long r, long c) {
        std::string out;
        const std::pair<long, char> edges[] = {
            {xlEdgeTop, 't'}, {xlEdgeBottom, 'b'}, {xlEdgeLeft, 'l'}, {xlEdgeRight, 'r'}, {xlDiagonalDown, 'd'}};
        for (const auto& [edge, name] : edges)
            if (g.At(r, c).Border(edge).Weight == xlThick) out += name;
        return out + (g.At(r, c).NumberFormat == "0%" ? " %" : "");
    };
    struct Probe {
        long r, c;
        const char* shows;
    };
    const struct {
        const char* name;
        Area area;
        long edge;
        size_t own, rowFormats, columnFormats;
        std::vector<Probe> probes;
    } cases[] = {
        {"the top of row 3",
         rows(3, 3),
         xlEdgeTop,
         2, 2, 1,
         {{3, 5, "t"}, {2, 5, "b"}, {3, 3, "t %"}, {2, 3, "b %"}, {3, kMaxColumns, "t"}, {4, 5, ""}, {1, 3, " %"}}},
        {"the bottom of the sheet's last row",
         rows(kMaxRows, kMaxRows),
         xlEdgeBottom,
         1, 1, 1,
         {{kMaxRows, 7, "b"}, {kMaxRows, 3, "b %"}, {kMaxRows - 1, 7, ""}}},
        {"inside rows 2 to 4",
         rows(2, 4),
         xlInsideHorizontal,
         3, 3, 1,
         {{2, 9, "b"}, {3, 9, "tb"}, {4, 9, "t"}, {3, 3, "tb %"}, {1, 9, ""}, {5, 9, ""}}},
        {"the left of column E",
         columns(5, 5),
         xlEdgeLeft,
         0, 0, 3,
         {{100000, 5, "l"}, {7, 4, "r"}, {7, 3, " %"}, {7, 6, ""}}},
        {"inside columns D to F",
         columns(4, 6),
         xlInsideVertical,
         0, 0, 4,
         {{9, 4, "r"}, {9, 5, "lr"}, {9, 6, "l"}, {9, 7, ""}}},
        {"down diagonals on rows 2 and 3",
         rows(2, 3),
         xlDiagonalDown,
         2, 2, 1,
         {{2, 8, "d"}, {3, 3, "d %"}, {4, 8, ""}}},
    };
    for (const auto& c : cases) {
        FormatGrid g;
        g.Apply(columnC, [](CellFormat& f) { f.NumberFormat = "0%"; });
        EditRecord record;
        {
            Recorded recording(&record);
            g.SetBorder(c.area, c.edge, thick);
        }
        EXPECT_EQ(g.OwnCount(), c.own) << c.name;
        EXPECT_EQ(g.RowFormats().size(), c.rowFormats) << c.name;
        EXPECT_EQ(g.ColumnFormats().size(), c.columnFormats) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(shown(g, p.r, p.c), p.shows) << c.name << " at " << p.r << "," << p.c;
        record.Undo();
        EXPECT_EQ(g.OwnCount(), 0u) << c.name;
        EXPECT_TRUE(g.RowFormats().empty()) << c.name;
        EXPECT_EQ(g.ColumnFormats().size(), 1u) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_EQ(shown(g, p.r, p.c), p.c == 3 ? " %" : "") << c.name << " undone at " << p.r << "," << p.c;
    }
}

// Formats on `rows` rows of five columns; with `merged`, merged pairs down
// column 2 as well.
FormatGrid GridOf(long rows, bool merged) {
    FormatGrid g;
    Tag(g, Area{1, 1, rows, 5}, "0.00");
    if (merged)
        for (long r = 1; r + 1 <= rows; r += 2)
            g.Merge(Area{r, 2, r + 1, 2});
    return g;
}

struct Cost {
    uint64_t insert, remove, merge;
};

Cost Measure(long rows) {
    Cost c{};
    FormatGrid g = GridOf(rows, false);
    uint64_t before = g.Visits();
    g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, 501, 100, 1, 0});
    c.insert = g.Visits() - before;
    EXPECT_EQ(g.At(601, 3).NumberFormat, "0.00");
    EXPECT_EQ(g.At(550, 3).NumberFormat, "General");
    before = g.Visits();
    g.OnStructuralEdit(StructuralEdit{StructuralEdit::Rows, nullptr, 501, -100, 1, 0});
    c.remove = g.Visits() - before;
    EXPECT_EQ(g.At(rows, 5).NumberFormat, "0.00");
    EXPECT_EQ(g.At(rows + 1, 5).NumberFormat, "General");

    FormatGrid m = GridOf(rows, true);
    before = m.Visits();
    m.UnMerge(Area{401, 1, 500, 5});
    for (long r = 401; r < 500; r += 4)
        m.Merge(Area{r, 2, r + 3, 2});
    c.merge = m.Visits() - before;
    EXPECT_EQ(m.MergeArea(401, 2), (Area{401, 2, 404, 2}));
    EXPECT_EQ(m.MergeArea(rows - 1, 2), (Area{rows - 1, 2, rows, 2}));
    return c;
}

TEST(FormatGridTest, WholeRowEditsAndMergesCostWhatTheyTouch) {
    const Cost small = Measure(1'000), large = Measure(8'000);
    EXPECT_EQ(large.insert, small.insert) << "records below the insert were visited";
    EXPECT_EQ(large.remove, small.remove) << "records below the deletion were visited";
    EXPECT_LE(large.remove, 500u); // the deleted rows' own records
    // Where a freed place is filled from decides a few steps; the 3,500 merged
    // areas more of the larger sheet must not count.
    EXPECT_LT(large.merge, small.merge + 100) << "merged areas elsewhere were visited";
}

} // namespace
