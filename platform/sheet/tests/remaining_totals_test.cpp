// Aggregates over ranges that grow from their start: remaining totals
// (=SUM(A5:A$60) above =SUM(A6:A$60)), a row growing leftward, several
// columns growing upward. Their results equal full reads bit for bit through
// edits and structural edits, whatever the numbers; with numbers whose sums
// do not round (integers, halves) they cost the graph and the reads linear
// work in the rows.
#include "book.h"
#include "engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {
// Apart from the other tests compiled in the same batch.
namespace from_start {

using qelxl::Worksheet;

// The inputs a case fills its block with, by cell.
struct Data {
    const char* name;
    double (*at)(long r, long c);
};

long Scatter(long r, long c) {
    return (r * 37 + c * 11) % 101 - 50;
}

const Data kData[] = {
    {"Integers", [](long r, long c) { return static_cast<double>(Scatter(r, c)); }},
    {"Halves", [](long r, long c) { return static_cast<double>(Scatter(r, c)) / 4; }},
    // Sums of tenths round, differently in each order.
    {"Tenths", [](long r, long c) { return static_cast<double>(Scatter(r, c) + 50) / 10; }},
    // Integers, but 1e16 + 1 rounds back to 1e16 while 1 + 1 + 1e16 does not.
    {"HugeAndOnes", [](long r, long c) { return (r + c) % 7 == 0 ? 1e16 : (r + c) % 7 == 3 ? -1e16 : 1.0; }},
};

// A block of inputs and one line of formulas per function, each formula
// reading one of the block's ranges; ranges differ from the next by a line.
enum class Grows { Up, Left, Down };
struct Shape {
    const char* name;
    Grows grows;
    long width;        // input columns (Up, Down) or rows (Left)
    bool shorterFirst; // written from the shortest range to the longest
};

const Shape kShapes[] = {
    {"ColumnFilledUpward", Grows::Up, 1, true},
    {"RemainingTotalsFilledDown", Grows::Up, 1, false},
    {"RowFilledLeftward", Grows::Left, 1, true},
    {"ThreeColumnsFilledUpward", Grows::Up, 3, true},
    {"ThreeColumnsRemainingFilledDown", Grows::Up, 3, false},
    {"ThreeColumnsRunningDown", Grows::Down, 3, true},
};

const char* const kFns[] = {"SUM", "AVERAGE", "COUNT", "MAX", "MIN"};
constexpr long kLength = 200; // lines of inputs along the growth

struct Formula {
    std::string fn;
    long row, col;
    long r1, c1, r2, c2;
};

// The sheet as the test expects it: inputs and formulas, moved by the edits
// as the engine should move them.
struct Model {
    std::map<std::pair<long, long>, double> inputs;
    std::vector<Formula> formulas;

    // Lines from `at` on move by `count` (negative: -count lines from `at` go).
    void Edit(bool rows, long at, long count) {
        auto line = [&](long& r, long& c) -> long& { return rows ? r : c; };
        std::map<std::pair<long, long>, double> moved;
        for (const auto& [at0, v] : inputs) {
            std::pair<long, long> rc = at0;
            long& l = line(rc.first, rc.second);
            if (count < 0 && l >= at && l < at - count) continue;
            if (l >= at) l += count;
            moved[rc] = v;
        }
        inputs = std::move(moved);
        std::vector<Formula> kept;
        for (Formula f : formulas) {
            long& l = line(f.row, f.col);
            if (count < 0 && l >= at && l < at - count) continue;
            if (l >= at) l += count;
            long &first = line(f.r1, f.c1), &last = line(f.r2, f.c2);
            if (count > 0) {
                first += first >= at ? count : 0;
                last += last >= at ? count : 0;
            } else {
                const long gone = -count;
                first -= first >= at + gone ? gone : std::max(0L, first - at);
                last -= last >= at + gone ? gone : std::max(0L, last - at + 1);
            }
            kept.push_back(f);
        }
        formulas = std::move(kept);
    }

    // The inputs as a table of rows (NaN for none), for reading many ranges.
    struct Grid {
        long cols = 0;
        std::vector<double> cells;
        double At(long r, long c) const {
            const size_t i = static_cast<size_t>(r * cols + c);
            return c < cols && i < cells.size() ? cells[i] : std::nan("");
        }
    };
    Grid Table() const {
        Grid g;
        long rows = 0;
        for (const auto& [rc, v] : inputs)
            rows = std::max(rows, rc.first + 1), g.cols = std::max(g.cols, rc.second + 1);
        g.cells.assign(static_cast<size_t>(rows * g.cols), std::nan(""));
        for (const auto& [rc, v] : inputs)
            g.cells[static_cast<size_t>(rc.first * g.cols + rc.second)] = v;
        return g;
    }

    // What a full read gives: cell by cell in the engine's order (column by
    // column, each from the top), from 0.
    static double FullRead(const Formula& f, const Grid& g) {
        double sum = 0, count = 0, max = -HUGE_VAL, min = HUGE_VAL;
        for (long c = f.c1; c <= f.c2; ++c)
            for (long r = f.r1; r <= f.r2; ++r) {
                const double v = g.At(r, c);
                if (std::isnan(v)) continue;
                sum += v, count += 1, max = std::max(max, v), min = std::min(min, v);
            }
        if (f.fn == "SUM") return sum;
        if (f.fn == "COUNT") return count;
        if (f.fn == "AVERAGE") return sum / count;
        if (f.fn == "MAX") return std::isinf(max) ? 0 : max;
        return std::isinf(min) ? 0 : min;
    }
};

std::string Letters(long c) {
    std::string s;
    for (; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
    return s;
}

std::string At(long r, long c, bool absolute) {
    return (absolute ? "$" : "") + Letters(c) + (absolute ? "$" : "") + std::to_string(r);
}

// Fills the sheet and the model with a shape's block of `length` lines.
Model Fill(Worksheet& ws, const Shape& s, const Data& d, long length, const std::vector<std::string>& fns) {
    Model m;
    const bool left = s.grows == Grows::Left;
    const long rows = left ? s.width : length, cols = left ? length : s.width;
    for (size_t line = 0; line < fns.size(); ++line)
        for (long i = 1; i <= length; ++i) {
            // Shorter ranges first: for Up and Left the last ones, for Down the first.
            const long k = s.shorterFirst == (s.grows == Grows::Down) ? i : length + 1 - i;
            const long beside = static_cast<long>(line) + 2;
            Formula f{fns[line], k, s.width + beside, k, 1, rows, cols};
            if (left) f = {fns[line], s.width + beside, k, 1, k, rows, cols};
            if (s.grows == Grows::Down) f = {fns[line], k, s.width + beside, 1, 1, k, cols};
            // The fixed end absolute, as a fill writes it.
            const bool fixedStart = s.grows == Grows::Down;
            ws.Cells(f.row, f.col)
                .SetFormula("=" + f.fn + "(" + At(f.r1, f.c1, fixedStart) + ":" + At(f.r2, f.c2, !fixedStart) +
                            ")");
            m.formulas.push_back(f);
        }
    // The inputs last: formulas entered over empty cells read none.
    for (long r = 1; r <= rows; ++r)
        for (long c = 1; c <= cols; ++c) {
            ws.Cells(r, c).SetValue(d.at(r, c));
            m.inputs[{r, c}] = d.at(r, c);
        }
    return m;
}

// Every formula (or every `step`-th) whose value is not its full read's to
// the bit; "" for none.
std::string Differences(Worksheet& ws, const Model& m, size_t step = 1) {
    std::string out;
    const Model::Grid inputs = m.Table();
    for (size_t k = 0; k < m.formulas.size(); k += step) {
        const Formula& f = m.formulas[k];
        const double want = Model::FullRead(f, inputs);
        const qelxl::Variant v = ws.Cells(f.row, f.col).Value();
        const double got = v.IsDouble() ? v.AsDouble() : std::nan("");
        if (std::memcmp(&got, &want, sizeof got) != 0) {
            char buf[120];
            std::snprintf(buf, sizeof buf, " %s%ld %s: %.17g not %.17g;", Letters(f.col).c_str(), f.row,
                          ws.Cells(f.row, f.col).Formula().c_str(), got, want);
            out += buf;
        }
    }
    return out;
}

using Case = std::tuple<Shape, Data>;

// Failures name their case, not its bytes.
void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name;
}
void PrintTo(const Data& d, std::ostream* os) {
    *os << d.name;
}

class RemainingTotals : public ::testing::TestWithParam<Case> {};

TEST_P(RemainingTotals, AreFullReadsThroughEdits) {
    const auto& [shape, data] = GetParam();
    const std::vector<std::string> fns(std::begin(kFns), std::end(kFns));
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    Model m = Fill(b.ws, shape, data, kLength, fns);
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    b.app.Calculate();
    EXPECT_EQ(Differences(b.ws, m), "") << "first calculation";
    // The reads of numbers whose sums do not round grow with the cells, not
    // with their square: under 5 cells for each cell of the block and line of
    // formulas (ranges up to 32 cells are read whole), where a full read of
    // each range the lines share takes some 100 (20,000 cells of 200).
    const bool exact = std::string(data.name) == "Integers" || std::string(data.name) == "Halves";
    if (exact) {
        EXPECT_LT(e.costs.areaCells, 5 * fns.size() * static_cast<size_t>(kLength * shape.width));
    }

    const bool left = shape.grows == Grows::Left;
    auto step = [&](const char* what, auto edit) {
        edit();
        b.app.Calculate();
        EXPECT_EQ(Differences(b.ws, m), "") << what;
    };
    auto setInput = [&](long line, long across, double v) {
        const long r = left ? across : line, c = left ? line : across;
        b.ws.Cells(r, c).SetValue(v);
        m.inputs[{r, c}] = v;
    };
    auto lines = [&](long at, long count) {
        const long last = at + std::abs(count) - 1;
        qelxl::Range cells = b.ws.Range(left ? At(1, at, false) + ":" + At(1, last, false)
                                             : At(at, 1, false) + ":" + At(last, 1, false));
        qelxl::Range whole = left ? cells.EntireColumn() : cells.EntireRow();
        if (count > 0)
            whole.Insert();
        else
            whole.Delete();
        m.Edit(!left, at, count);
    };
    step("after an input in the linked lines", [&] { setInput(12, shape.width, data.at(3, 1)); });
    step("after an input in the shortest range", [&] { setInput(kLength - 10, 1, data.at(4, 2)); });
    step("after a line inserted in the linked lines", [&] { lines(10, 1); });
    step("after a line deleted in the linked lines", [&] { lines(20, -1); });
    step("after lines inserted before every range", [&] { lines(1, 2); });
    step("after the first line deleted", [&] { lines(1, -1); });
    step("after an input in the inserted line", [&] { setInput(9, 1, data.at(9, 1)); });
    step("after the last line deleted", [&] { lines(kLength + 1, -1); });
    b.app.CalculateFull();
    EXPECT_EQ(Differences(b.ws, m), "") << "after a full calculation";
}

INSTANTIATE_TEST_SUITE_P(Shapes, RemainingTotals,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::ValuesIn(kData)),
                         [](const ::testing::TestParamInfo<Case>& p) {
                             return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// Errors in the inputs: an aggregate shows the first one a full read meets
// (column by column, each from the top), though a range that grew at its
// start took the error of the range it extends before reading its first line.
class RemainingTotalsErrors : public ::testing::TestWithParam<Shape> {};

TEST_P(RemainingTotalsErrors, ShowTheFirstAFullReadMeets) {
    const Shape& shape = GetParam();
    const std::vector<std::string> fns = {"SUM", "AVERAGE", "MAX", "MIN"};
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    Model m = Fill(b.ws, shape, kData[0], kLength, fns);
    // #N/A in the first column, #DIV/0! in the last, the #N/A in the line
    // that ranges growing toward it add later.
    const bool left = shape.grows == Grows::Left;
    const long across = shape.width, na = shape.grows == Grows::Down ? 80 : 50, div0 = 130 - na;
    struct Bad {
        long r, c;
        const char* formula;
        const char* shown;
    };
    const Bad bad[] = {{left ? 1 : na, left ? na : 1, "=NA()", "#N/A"},
                       {left ? across : div0, left ? div0 : across, "=1/0", "#DIV/0!"}};
    for (const Bad& x : bad) {
        b.ws.Cells(x.r, x.c).SetFormula(x.formula);
        m.inputs.erase({x.r, x.c});
    }
    b.app.Calculate();
    std::string out;
    for (const Formula& f : m.formulas) {
        const Bad* first = nullptr;
        for (const Bad& x : bad)
            if (x.r >= f.r1 && x.r <= f.r2 && x.c >= f.c1 && x.c <= f.c2 &&
                (!first || x.c < first->c || (x.c == first->c && x.r < first->r)))
                first = &x;
        if (!first) continue;
        const qelxl::Variant v = b.ws.Cells(f.row, f.col).Value();
        const std::string shown = v.IsError() ? qel::CellErrorText(v.AsError()) : "no error";
        if (shown != first->shown)
            out += " " + Letters(f.col) + std::to_string(f.row) + " " + f.fn + " shows " + shown + ";";
    }
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Shapes, RemainingTotalsErrors, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& p) { return std::string(p.param.name); });

// What thousands of remaining totals of integers cost: cells read, and what
// the graph keeps (cell entries and the cells of the areas its sheets scan).
struct Cost {
    uint64_t read, keys, scanned;
};

Cost CostOf(const Shape& s, const char* fn, long length) {
    sheettest::Book b;
    b.app.SetCalculation(qelxl::xlCalculationManual);
    const Model m = Fill(b.ws, s, kData[0], length, {fn});
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    b.app.Calculate();
    EXPECT_EQ(Differences(b.ws, m, 997), "");
    Cost c{e.costs.areaCells, e.graph.cellDeps.Keys(), 0};
    for (const auto& d : e.graph.sheets)
        for (const auto& r : d.rangeDeps)
            c.scanned += static_cast<uint64_t>(r.a.Rows()) * static_cast<uint64_t>(r.a.Columns());
    return c;
}

struct CostCase {
    const char* name;
    Shape shape;
    const char* fn;
    long lines;
};

const CostCase kCosts[] = {
    {"SumFilledUpward", kShapes[0], "SUM", 20000},
    {"SumFilledDown", kShapes[1], "SUM", 20000},
    {"MaxFilledDown", kShapes[1], "MAX", 5000},
    {"AverageAlongARowLeftward", kShapes[2], "AVERAGE", 5000},
    {"SumOfThreeColumnsUpward", kShapes[3], "SUM", 5000},
};

void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

class RemainingTotalsCost : public ::testing::TestWithParam<CostCase> {};

TEST_P(RemainingTotalsCost, IsLinearInTheLines) {
    const CostCase& x = GetParam();
    const uint64_t cells = static_cast<uint64_t>(x.lines * x.shape.width);
    const Cost c = CostOf(x.shape, x.fn, x.lines);
    EXPECT_LT(c.read, 3 * cells);
    EXPECT_LT(c.keys, 3 * cells);
    EXPECT_LT(c.scanned, 3 * cells);
}

INSTANTIATE_TEST_SUITE_P(Shapes, RemainingTotalsCost, ::testing::ValuesIn(kCosts),
                         [](const ::testing::TestParamInfo<CostCase>& p) { return std::string(p.param.name); });

} // namespace from_start
} // namespace
