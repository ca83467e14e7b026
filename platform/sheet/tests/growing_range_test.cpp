// Running totals, extremes and counts over ranges that grow by a row each
// (=SUM($A$1:A5) under =SUM($A$1:A4)), and by a column, a band or from their
// start: their results after edits inside and at the ends of the block,
// through a circle, and what they cost the graph.
#include "book.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using qelxl::Variant;
using qelxl::Worksheet;

// Row 1 holds an input alone; from row 2 each row holds an input and
//   B =SUM($A$1:A<r>)   C =MAX(B$1:B<r>)   D =MAX(D$1:D<r-1>)+1
//   E =AVERAGE($A$1:A<r>)   F =COUNT(A$1:A<r>)   G =MIN($A$1:A<r>)
// The inputs stand as their rows' in `Model` below.
constexpr long kLast = 80; // last row of the block: its ranges reach past the cell-by-cell size

double Input(long r) {
    return static_cast<double>((r * 37) % 101 - 50) / 4;
}

void Fill(Worksheet& ws, long last) {
    ws.Cells(1, 1).SetValue(Input(1));
    for (long r = 2; r <= last; ++r) {
        const std::string row = std::to_string(r), above = std::to_string(r - 1);
        ws.Cells(r, 1).SetValue(Input(r));
        ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + row + ")");
        ws.Cells(r, 3).SetFormula("=MAX(B$1:B" + row + ")");
        ws.Cells(r, 4).SetFormula("=MAX(D$1:D" + above + ")+1");
        ws.Cells(r, 5).SetFormula("=AVERAGE($A$1:A" + row + ")");
        ws.Cells(r, 6).SetFormula("=COUNT(A$1:A" + row + ")");
        ws.Cells(r, 7).SetFormula("=MIN($A$1:A" + row + ")");
    }
}

// The sheet's rows as the test sees them: an input or none, and whether the
// row holds the block's formulas. The ranges start at the row `first`.
struct Row {
    std::optional<double> a;
    bool formulas;
};

struct Model {
    std::vector<Row> rows; // rows[0] is row 1
    long first = 1;

    Model() {
        rows.push_back({Input(1), false});
        for (long r = 2; r <= kLast; ++r)
            rows.push_back({Input(r), true});
    }
    // What each formula of row r shows, worked out one row after another.
    struct Expected {
        double b, c, d, e, f, g;
    };
    std::vector<std::optional<Expected>> Results() const {
        std::vector<std::optional<Expected>> out(rows.size());
        double sum = 0, count = 0, maxB = -HUGE_VAL, maxD = -HUGE_VAL, minA = HUGE_VAL;
        for (size_t i = 0; i < rows.size(); ++i) {
            const long r = static_cast<long>(i) + 1;
            if (r < first) continue;
            if (rows[i].a) sum += *rows[i].a, count += 1, minA = std::min(minA, *rows[i].a);
            if (!rows[i].formulas) continue;
            Expected x;
            x.b = sum;
            maxB = std::max(maxB, x.b);
            x.c = maxB;
            x.d = (std::isinf(maxD) ? 0 : maxD) + 1;
            maxD = std::max(maxD, x.d);
            x.e = sum / count;
            x.f = count;
            x.g = std::isinf(minA) ? 0 : minA;
            out[i] = x;
        }
        return out;
    }
};

// Every formula of the block against the model; "" when all agree.
std::string Differences(Worksheet& ws, const Model& m) {
    const auto expected = m.Results();
    std::string out;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (!expected[i]) continue;
        const long r = static_cast<long>(i) + 1;
        const double want[] = {expected[i]->b, expected[i]->c, expected[i]->d,
                               expected[i]->e, expected[i]->f, expected[i]->g};
        for (long c = 2; c <= 7; ++c) {
            const Variant v = ws.Cells(r, c).Value();
            const double w = want[c - 2];
            if (!v.IsDouble() || std::fabs(v.AsDouble() - w) > 1e-12 * std::max(1.0, std::fabs(w)))
                out += " " + qelxl::ColumnLetters(c) + std::to_string(r) + " " + ws.Cells(r, c).Formula() +
                       " shows " + (v.IsDouble() ? std::to_string(v.AsDouble()) : std::string("no number")) +
                       ", not " + std::to_string(w) + ";";
        }
    }
    return out;
}

struct EditCase {
    const char* name;
    void (*edit)(Worksheet&, Model&);
};

void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.name;
}

const EditCase kEdits[] = {
    {"InputInTheMiddle",
     [](Worksheet& ws, Model& m) {
         ws.Cells(40, 1).SetValue(1000.0);
         m.rows[39].a = 1000.0;
     }},
    {"InputAtTheTop",
     [](Worksheet& ws, Model& m) {
         ws.Cells(1, 1).SetValue(-500.0);
         m.rows[0].a = -500.0;
     }},
    {"InputEmptied",
     [](Worksheet& ws, Model& m) {
         ws.Cells(41, 1).ClearContents();
         m.rows[40].a.reset();
     }},
    {"InputMadeText",
     [](Worksheet& ws, Model& m) {
         ws.Cells(42, 1).SetValue(Variant(std::string("n/a")));
         m.rows[41].a.reset();
     }},
    {"RowInsertedInTheMiddle",
     [](Worksheet& ws, Model& m) {
         ws.Rows(40).Insert();
         m.rows.insert(m.rows.begin() + 39, Row{std::nullopt, false});
     }},
    {"RowDeletedInTheMiddle",
     [](Worksheet& ws, Model& m) {
         ws.Rows(40).Delete();
         m.rows.erase(m.rows.begin() + 39);
     }},
    {"RowsDeletedInTheMiddle",
     [](Worksheet& ws, Model& m) {
         ws.Range("A30:A45").EntireRow().Delete();
         m.rows.erase(m.rows.begin() + 29, m.rows.begin() + 45);
     }},
    {"RowInsertedAboveTheFirstFormulas",
     [](Worksheet& ws, Model& m) {
         ws.Rows(2).Insert();
         m.rows.insert(m.rows.begin() + 1, Row{std::nullopt, false});
     }},
    {"RowInsertedAboveTheRanges",
     [](Worksheet& ws, Model& m) {
         ws.Rows(1).Insert();
         m.rows.insert(m.rows.begin(), Row{std::nullopt, false});
         m.first = 2;
     }},
    {"FirstFormulaRowDeleted",
     [](Worksheet& ws, Model& m) {
         ws.Rows(2).Delete();
         m.rows.erase(m.rows.begin() + 1);
     }},
    {"LastRowDeleted",
     [](Worksheet& ws, Model& m) {
         ws.Rows(kLast).Delete();
         m.rows.pop_back();
     }},
    {"RowInsertedAboveTheLast",
     [](Worksheet& ws, Model& m) {
         ws.Rows(kLast).Insert();
         m.rows.insert(m.rows.end() - 1, Row{std::nullopt, false});
     }},
    {"RowInsertedBelowTheBlock",
     [](Worksheet& ws, Model& m) {
         ws.Rows(kLast + 1).Insert();
         m.rows.push_back(Row{std::nullopt, false});
     }},
    {"InsertThenInputBelowIt",
     [](Worksheet& ws, Model& m) {
         ws.Rows(50).Insert();
         ws.Cells(60, 1).SetValue(77.0);
         m.rows.insert(m.rows.begin() + 49, Row{std::nullopt, false});
         m.rows[59].a = 77.0;
     }},
};

class GrowingRanges : public ::testing::TestWithParam<EditCase> {};

TEST_P(GrowingRanges, ResultsFollowTheEdit) {
    sheettest::Book b;
    Fill(b.ws, kLast);
    Model m;
    ASSERT_EQ(Differences(b.ws, m), "") << "before the edit";
    GetParam().edit(b.ws, m);
    EXPECT_EQ(Differences(b.ws, m), "");
    // Calculated again from scratch, the same.
    b.app.CalculateFull();
    EXPECT_EQ(Differences(b.ws, m), "") << "after a full calculation";
}

INSTANTIATE_TEST_SUITE_P(Edits, GrowingRanges, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& p) {
                             return std::string(p.param.name);
                         });

// Rows inserted again and again above sliding sums (=SUM(A61:A100) in B100)
// move their range nodes to areas never seen before each time; the nodes are
// still found, a new one can be made, and the sums stay right.
TEST(GrowingRangesEdits, ManyInsertsAboveMovedRangesKeepTheirSums) {
    sheettest::Book b;
    for (long r = 1; r <= 400; ++r)
        b.ws.Cells(r, 1).SetValue(Input(r));
    for (long r = 100; r <= 400; ++r)
        b.ws.Cells(r, 2).SetFormula("=SUM(A" + std::to_string(r - 39) + ":A" + std::to_string(r) + ")");
    const long inserted = 40;
    for (long k = 0; k < inserted; ++k)
        b.ws.Rows(10).Insert();
    b.ws.Cells(1, 3).SetFormula("=SUM(B1:B1000)");
    double all = 0;
    for (long r = 100; r <= 400; ++r) {
        double window = 0;
        for (long i = r - 39; i <= r; ++i)
            window += Input(i);
        EXPECT_DOUBLE_EQ(b.ws.Cells(r + inserted, 2).Value().AsDouble(), window) << "B" << r + inserted;
        all += window;
    }
    EXPECT_NEAR(b.ws.Cells(1, 3).Value().AsDouble(), all, 1e-9 * std::fabs(all) + 1e-9);
}

// One node alone in the smallest lookup table, moved by hundreds of inserts:
// each move may leave a slot gone and take an empty one, so without making
// the table afresh no empty slot is left to end the search for an area that
// has no node, and entering a formula over a new area never returns.
TEST(GrowingRangesEdits, OneNodeMovedManyTimesLeavesRoomForNewAreas) {
    sheettest::Book b;
    for (long r = 1; r <= 100; ++r)
        b.ws.Cells(r, 1).SetValue(Input(r));
    b.ws.Cells(100, 2).SetFormula("=SUM(A61:A100)");
    const long inserted = 600;
    for (long k = 0; k < inserted; ++k)
        b.ws.Rows(10).Insert();
    b.ws.Cells(1, 3).SetFormula("=SUM(A1:A" + std::to_string(100 + inserted) + ")");
    double window = 0, all = 0;
    for (long r = 1; r <= 100; ++r) {
        if (r >= 61) window += Input(r);
        all += Input(r);
    }
    EXPECT_EQ(b.ws.Cells(100 + inserted, 2).Value().AsDouble(), window);
    EXPECT_EQ(b.ws.Cells(1, 3).Value().AsDouble(), all);
}

// A circle through a growing range: A1 reads the running total of row 40,
// which reads A1. The circle is reported, its cells show 0, and once it is
// broken every total is right again.
TEST(GrowingRangesCircle, IsReportedAndLeavesNoStaleTotals) {
    sheettest::Book b;
    Fill(b.ws, kLast);
    b.ws.Cells(1, 1).SetFormula("=B40");
    ASSERT_FALSE(b.ws.CircularReference().IsNothing());
    EXPECT_EQ(b.ws.Cells(1, 1).Value(), Variant(0.0));
    EXPECT_EQ(b.ws.Cells(40, 2).Value(), Variant(0.0));
    double sum = 0;
    for (long r = 2; r <= 39; ++r) {
        sum += Input(r);
        EXPECT_DOUBLE_EQ(b.ws.Cells(r, 2).Value().AsDouble(), sum) << "B" << r;
    }
    b.ws.Cells(1, 1).SetValue(Input(1));
    EXPECT_TRUE(b.ws.CircularReference().IsNothing());
    EXPECT_EQ(Differences(b.ws, Model()), "");
}

// What a column of growing ranges costs: the readers the walk for a change
// at its top meets grow with the rows, not with their square, and so do the
// range nodes and cell entries kept.
struct GraphCost {
    uint64_t walked, nodes, keys;
};

GraphCost CostOf(long rows) {
    sheettest::Book b;
    Fill(b.ws, rows);
    b.app.Calculate();
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    b.ws.Cells(1, 1).SetValue(3.0);
    b.app.Calculate();
    EXPECT_DOUBLE_EQ(b.ws.Cells(rows, 2).Value().AsDouble(),
                     b.ws.Cells(rows - 1, 2).Value().AsDouble() + Input(rows));
    return {e.costs.walked, e.graph.ranges.Live(), e.graph.cellDeps.Keys()};
}

TEST(GrowingRangesCost, GrowsWithTheRows) {
    const GraphCost small = CostOf(1000), large = CostOf(4000);
    EXPECT_GT(small.walked, 0u);
    EXPECT_LT(large.walked, 4.4 * static_cast<double>(small.walked));
    EXPECT_LT(large.nodes, 4.4 * static_cast<double>(small.nodes));
    EXPECT_LT(large.keys, 4.4 * static_cast<double>(small.keys));
}

// Running aggregates over ranges growing other ways than down one column:
// along a row to the right (=SUM($A$1:B1), =SUM($A$1:C1), ...), as a band of
// rows to the right, as a band of columns downward, and from their start
// upward (=SUM(A5:$A$40) above =SUM(A6:$A$40)). Inputs that round make any
// sum added in another order than a full read's show.
enum class Growth { Right, Down, Up };

struct Running {
    const char* name;
    std::vector<std::string> fns; // one line of formulas each, over the same areas
    long rows, cols;              // the inputs: rows 1..rows, columns 1..cols
    Growth growth;
};

double GridInput(long r, long c) {
    return static_cast<double>((r * 37 + c * 11) % 101 - 50) / 7;
}

std::string Letters(long c) {
    std::string s;
    for (; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string At(long r, long c, bool absRow, bool absCol) {
    return (absCol ? "$" : "") + Letters(c) + (absRow ? "$" : "") + std::to_string(r);
}

// The k-th area of a case (k from 1) and where its formula of line `line` stands.
struct Placed {
    long r1, c1, r2, c2, row, col;
};

long Steps(const Running& x) {
    return x.growth == Growth::Right ? x.cols : x.rows;
}

Placed Place(const Running& x, long k, long line) {
    switch (x.growth) {
    case Growth::Right: return {1, 1, x.rows, k, x.rows + 1 + line, k};
    case Growth::Down: return {1, 1, k, x.cols, k, x.cols + 1 + line};
    case Growth::Up: break;
    }
    return {k, 1, x.rows, x.cols, k, x.cols + 1 + line};
}

void FillRunning(Worksheet& ws, const Running& x) {
    for (long r = 1; r <= x.rows; ++r)
        for (long c = 1; c <= x.cols; ++c)
            ws.Cells(r, c).SetValue(GridInput(r, c));
    for (size_t line = 0; line < x.fns.size(); ++line)
        for (long k = 1; k <= Steps(x); ++k) {
            const Placed p = Place(x, k, static_cast<long>(line));
            const bool right = x.growth == Growth::Right, up = x.growth == Growth::Up;
            ws.Cells(p.row, p.col)
                .SetFormula("=" + x.fns[line] + "(" + At(p.r1, p.c1, !up, true) + ":" +
                            At(p.r2, p.c2, up || right, !right) + ")");
        }
}

// What a full read gives, cell by cell in the engine's order (column by
// column, each from the top), from the inputs as `input` has them.
template <class In> double FullRead(const std::string& fn, const Placed& p, In input) {
    double sum = 0, count = 0, max = -HUGE_VAL, min = HUGE_VAL;
    for (long c = p.c1; c <= p.c2; ++c)
        for (long r = p.r1; r <= p.r2; ++r) {
            const double v = input(r, c);
            sum += v, count += 1, max = std::max(max, v), min = std::min(min, v);
        }
    if (fn == "SUM") return sum;
    if (fn == "COUNT") return count;
    if (fn == "AVERAGE") return sum / count;
    if (fn == "MAX") return std::isinf(max) ? 0 : max;
    return std::isinf(min) ? 0 : min;
}

template <class In> std::string RunningDifferences(Worksheet& ws, const Running& x, In input) {
    std::string out;
    for (size_t line = 0; line < x.fns.size(); ++line)
        for (long k = 1; k <= Steps(x); ++k) {
            const Placed p = Place(x, k, static_cast<long>(line));
            const double want = FullRead(x.fns[line], p, input);
            const double got = ws.Cells(p.row, p.col).Value().AsDouble();
            // Bit for bit: a sum added in another order rounds otherwise.
            if (std::memcmp(&got, &want, sizeof got) != 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, ": %.17g not %.17g\n", got, want);
                out += x.fns[line] + " at " + At(p.row, p.col, false, false) + buf;
            }
        }
    return out;
}

const Running kRunning[] = {
    {"SumAlongARow", {"SUM"}, 1, 120, Growth::Right},
    {"ExtremesCountAverageAlongARow", {"MAX", "MIN", "COUNT", "AVERAGE"}, 1, 120, Growth::Right},
    {"SumOfTwoRowsRightward", {"SUM", "AVERAGE"}, 2, 90, Growth::Right},
    {"MaxThenSumOfThreeRowsRightward", {"MAX", "SUM", "COUNT"}, 3, 60, Growth::Right},
    {"SumOfThreeColumnsDownward", {"SUM", "AVERAGE"}, 90, 3, Growth::Down},
    {"MaxThenSumOfThreeColumnsDownward", {"MAX", "SUM", "MIN", "COUNT", "AVERAGE"}, 90, 3, Growth::Down},
    {"SumUpAColumn", {"SUM", "MAX", "COUNT"}, 120, 1, Growth::Up},
    {"SumUpTwoColumns", {"MIN", "SUM", "AVERAGE"}, 80, 2, Growth::Up},
};

class RunningTotals : public ::testing::TestWithParam<Running> {};

TEST_P(RunningTotals, AreFullReadsBeforeAndAfterAnEdit) {
    const Running& x = GetParam();
    sheettest::Book b;
    FillRunning(b.ws, x);
    b.app.Calculate();
    EXPECT_EQ(RunningDifferences(b.ws, x, GridInput), "") << "first calculation";
    // An edit in the first cell every area holds reaches every formula.
    const long r = x.growth == Growth::Up ? x.rows : 1;
    b.ws.Cells(r, 1).SetValue(1.0 / 3);
    b.app.Calculate();
    auto edited = [&](long rr, long cc) { return rr == r && cc == 1 ? 1.0 / 3 : GridInput(rr, cc); };
    EXPECT_EQ(RunningDifferences(b.ws, x, edited), "") << "after the edit";
    b.app.CalculateFull();
    EXPECT_EQ(RunningDifferences(b.ws, x, edited), "") << "after a full calculation";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RunningTotals, ::testing::ValuesIn(kRunning),
                         [](const ::testing::TestParamInfo<Running>& p) { return std::string(p.param.name); });

// What a row of running totals growing rightward costs the graph, as the
// column above: linear in its length.
GraphCost RowCostOf(long cols, const std::vector<std::string>& fns, long rows) {
    sheettest::Book b;
    const Running x{"", fns, rows, cols, Growth::Right};
    FillRunning(b.ws, x);
    b.app.Calculate();
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    b.ws.Cells(1, 1).SetValue(3.0);
    b.app.Calculate();
    auto edited = [](long r, long c) { return r == 1 && c == 1 ? 3.0 : GridInput(r, c); };
    EXPECT_EQ(RunningDifferences(b.ws, x, edited), "");
    return {e.costs.walked, e.graph.ranges.Live(), e.graph.cellDeps.Keys()};
}

struct RowCostCase {
    const char* name;
    std::vector<std::string> fns;
    long rows;
};

const RowCostCase kRowCosts[] = {
    {"SumAlongARow", {"SUM"}, 1},
    {"MaxAndAverageOfTwoRows", {"MAX", "AVERAGE"}, 2},
};

class RunningTotalsCost : public ::testing::TestWithParam<RowCostCase> {};

TEST_P(RunningTotalsCost, GrowsWithTheColumns) {
    const RowCostCase& x = GetParam();
    const GraphCost small = RowCostOf(1000, x.fns, x.rows), large = RowCostOf(4000, x.fns, x.rows);
    EXPECT_GT(small.walked, 0u);
    EXPECT_LT(large.walked, 4.4 * static_cast<double>(small.walked));
    EXPECT_LT(large.nodes, 4.4 * static_cast<double>(small.nodes));
    EXPECT_LT(large.keys, 4.4 * static_cast<double>(small.keys));
}

INSTANTIATE_TEST_SUITE_P(Rows, RunningTotalsCost, ::testing::ValuesIn(kRowCosts),
                         [](const ::testing::TestParamInfo<RowCostCase>& p) { return std::string(p.param.name); });

} // namespace
