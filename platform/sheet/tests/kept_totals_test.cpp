// Totals of running sums, extremes and counts kept from one calculation to
// the next: they follow every way a cell of their area can change, and
// entering running totals one by one, each calculated at once, costs what
// each new one adds.
#include "book.h"
#include "engine.h"
#include "qel/sheet/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kepttotals {
namespace {

using qelxl::Variant;
using qelxl::Worksheet;

constexpr long kRows = 120; // past the size from which areas keep totals

double Input(long r) {
    return static_cast<double>((r * 37) % 101 - 50) / 7;
}

// Column A holds inputs; B, C and D the running SUM, MAX and COUNT of A
// from row 1 to their own row.
void Fill(Worksheet& ws) {
    for (long r = 1; r <= kRows; ++r) {
        const std::string row = std::to_string(r);
        ws.Cells(r, 1).SetValue(Input(r));
        ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + row + ")");
        ws.Cells(r, 3).SetFormula("=MAX($A$1:A" + row + ")");
        ws.Cells(r, 4).SetFormula("=COUNT($A$1:A" + row + ")");
    }
}

// The running results as a full read of column A's values gives them, row
// by row from the top, compared bit for bit with what the sheet shows on the
// rows holding them (a row inserted or deleted moves them).
std::string Differences(Worksheet& ws) {
    std::string out;
    double sum = 0, count = 0, max = -HUGE_VAL;
    long rows = 0;
    for (long r = 1; r <= kRows + 1; ++r) {
        const Variant a = ws.Cells(r, 1).Value();
        if (a.IsDouble()) sum += a.AsDouble(), count += 1, max = std::max(max, a.AsDouble());
        if (ws.Cells(r, 2).HasFormula() != Variant(true)) continue;
        ++rows;
        const double want[3] = {sum, std::isinf(max) ? 0 : max, count};
        for (int k = 0; k < 3; ++k) {
            const Variant got = ws.Cells(r, 2 + k).Value();
            const double g = got.IsDouble() ? got.AsDouble() : NAN;
            if (std::memcmp(&g, &want[k], sizeof g) != 0) {
                char buf[120];
                std::snprintf(buf, sizeof buf, "%c%ld: %.17g not %.17g\n", static_cast<char>('B' + k), r, g,
                              want[k]);
                out += buf;
            }
        }
    }
    if (rows < kRows - 1) out += "only " + std::to_string(rows) + " rows of running results\n";
    return out;
}

struct Change {
    const char* name;
    std::function<void(sheettest::Book&)> prepare; // before the first calculation; may be empty
    std::function<void(sheettest::Book&)> change;  // between two calculations
};

const Change kChanges[] = {
    {"NumberInTheMiddle", {}, [](sheettest::Book& b) { b.ws.Cells(60, 1).SetValue(1.0 / 3); }},
    {"CellCleared", {}, [](sheettest::Book& b) { b.ws.Cells(60, 1).ClearContents(); }},
    {"TextForANumber", {}, [](sheettest::Book& b) { b.ws.Cells(60, 1).SetValue("n/a"); }},
    {"FormulaForANumber", {}, [](sheettest::Book& b) { b.ws.Cells(60, 1).SetFormula("=2^60+1"); }},
    {"PrecedentOfAnInput",
     [](sheettest::Book& b) { b.ws.Cells(60, 1).SetFormula("=$H$1*3"); },
     [](sheettest::Book& b) { b.ws.Cells(1, 8).SetValue(1e16); }},
    {"PrecedentOnAnotherSheet",
     [](sheettest::Book& b) { b.ws.Cells(60, 1).SetFormula("=Sheet2!A1/7"); },
     [](sheettest::Book& b) { b.other.Cells(1, 1).SetValue(5.0); }},
    {"NameRedefined",
     [](sheettest::Book& b) {
         b.book.GetNames().Add("Rate", "=0.25");
         b.ws.Cells(60, 1).SetFormula("=Rate*10");
     },
     [](sheettest::Book& b) { b.book.GetNames().Add("Rate", "=0.1"); }},
    {"SmallBlockWritten",
     {},
     [](sheettest::Book& b) {
         qelxl::Grid g;
         for (long r = 0; r < 20; ++r)
             g.push_back({Variant(0.1 * static_cast<double>(r))});
         b.ws.Range("A50:A69").SetValues(g);
     }},
    {"LargeBlockWritten",
     {},
     [](sheettest::Book& b) {
         // More cells than are queued one by one: the block is looked up as an area.
         qelxl::Grid g;
         for (long r = 0; r < 300; ++r)
             g.push_back({Variant(0.3 * static_cast<double>(r))});
         b.ws.Range("A1:A300").SetValues(g);
     }},
    {"CellsCopiedOverInputs",
     [](sheettest::Book& b) {
         for (long r = 1; r <= 30; ++r)
             b.ws.Cells(r, 7).SetValue(100.0 + static_cast<double>(r) / 8);
     },
     [](sheettest::Book& b) { b.ws.Range("G1:G30").Copy(b.ws.Range("A40")); }},
    {"ManualThenCalculated",
     {},
     [](sheettest::Book& b) {
         b.app.SetCalculation(qelxl::xlCalculationManual);
         b.ws.Cells(60, 1).SetValue(-1e3);
         b.ws.Cells(90, 1).SetFormula("=A60*2");
         b.app.Calculate();
         b.app.SetCalculation(qelxl::xlCalculationAutomatic);
     }},
    {"SheetCalculatedAlone",
     {},
     [](sheettest::Book& b) {
         b.ws.Cells(60, 1).SetValue(0.7);
         b.ws.Calculate();
     }},
    {"VolatileInput",
     [](sheettest::Book& b) { b.ws.Cells(60, 1).SetFormula("=RAND()"); },
     [](sheettest::Book& b) { b.app.Calculate(); }},
    {"InputsSorted",
     {},
     [](sheettest::Book& b) {
         b.ws.Range("A1:A" + std::to_string(kRows))
             .Sort(b.ws.Range("A1"), qelxl::xlDescending, qelxl::xlNo);
         EXPECT_GT(b.ws.Cells(1, 1).Value().AsDouble(), b.ws.Cells(kRows, 1).Value().AsDouble()) << "sorted";
     }},
    {"RowDeletedInside", {}, [](sheettest::Book& b) { b.ws.Rows(60).Delete(); }},
    {"RowInsertedInsideThenFilled",
     {},
     [](sheettest::Book& b) {
         b.ws.Rows(60).Insert();
         b.ws.Cells(60, 1).SetValue(9.5);
     }},
    {"RowDeletedAboveAll", {}, [](sheettest::Book& b) { b.ws.Rows(1).Delete(); }},
};

// Failures name their case, not its bytes.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class KeptTotals : public ::testing::TestWithParam<Change> {};

TEST_P(KeptTotals, FollowTheChange) {
    sheettest::Book b;
    Fill(b.ws);
    if (GetParam().prepare) GetParam().prepare(b);
    b.app.Calculate();
    ASSERT_EQ(Differences(b.ws), "") << "first calculation";
    // Calculated again with nothing changed, the kept totals stand.
    b.app.Calculate();
    ASSERT_EQ(Differences(b.ws), "") << "second calculation";
    GetParam().change(b);
    b.app.Calculate();
    EXPECT_EQ(Differences(b.ws), "") << "after the change";
    // And once more, from what the change left.
    b.ws.Cells(kRows / 2 + 5, 1).SetValue(0.1);
    b.app.Calculate();
    EXPECT_EQ(Differences(b.ws), "") << "after a second change";
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptTotals, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

// Extremes over a band of columns growing downward (=MIN($C$5:F<r>)) walk on
// from the band a row shorter, so a row added under the band may hold an
// error that a full read, column by column, meets before one kept above.
struct ErrorCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> cells; // address, formula
};

const ErrorCase kErrorCases[] = {
    {"LaterRowEarlierColumn", {{"E30", "=SQRT(-1)"}, {"C41", "=\"a\"+1"}}},
    {"SameColumnLowerRow", {{"D20", "=1/0"}, {"D60", "=SQRT(-1)"}}},
    {"OneErrorOnly", {{"F33", "=NA()"}}},
    {"ThreeColumnsRightToLeft", {{"F10", "=NA()"}, {"E50", "=1/0"}, {"C90", "=SQRT(-1)"}}},
};

std::string Shown(const Variant& v) {
    if (v.IsError()) return "error " + std::to_string(v.AsError().code);
    if (v.IsDouble()) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v.AsDouble());
        return buf;
    }
    return "other";
}

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class BandErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(BandErrors, AreTheFirstAFullReadMeets) {
    sheettest::Book b;
    constexpr long kFirst = 5, kLast = 100;
    for (long r = kFirst; r <= kLast; ++r)
        for (long c = 3; c <= 6; ++c)
            b.ws.Cells(r, c).SetValue(Input(r * 4 + c));
    for (long r = kFirst; r <= kLast; ++r) {
        const std::string row = std::to_string(r);
        b.ws.Cells(r, 7).SetFormula("=MIN($C$5:F" + row + ")");
        b.ws.Cells(r, 8).SetFormula("=MAX($C$5:F" + row + ")");
    }
    b.app.Calculate();
    for (const auto& [address, formula] : GetParam().cells)
        b.ws.Range(address).SetFormula(formula);
    b.app.Calculate();
    std::string out;
    int shown = 0;
    for (long last = kFirst; last <= kLast && shown < 6; ++last) {
        std::optional<Variant> error;
        double min = HUGE_VAL, max = -HUGE_VAL;
        for (long c = 3; c <= 6 && !error; ++c)
            for (long r = kFirst; r <= last && !error; ++r) {
                const Variant v = b.ws.Cells(r, c).Value();
                if (v.IsError()) error = v;
                if (v.IsDouble()) min = std::min(min, v.AsDouble()), max = std::max(max, v.AsDouble());
            }
        const Variant want[2] = {error ? *error : Variant(min), error ? *error : Variant(max)};
        for (int k = 0; k < 2; ++k)
            if (b.ws.Cells(last, 7 + k).Value() != want[k] && shown++ < 6)
                out += (k ? "H" : "G") + std::to_string(last) + ": " + Shown(b.ws.Cells(last, 7 + k).Value()) +
                       " not " + Shown(want[k]) + "\n";
    }
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, BandErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& p) { return std::string(p.param.name); });

// Running totals entered one at a time, the sheet calculated after each as
// automatic calculation does: the cells read into totals grow with the rows,
// not with their square.
uint64_t CellsTotalled(long rows) {
    sheettest::Book b;
    for (long r = 1; r <= rows; ++r)
        b.ws.Cells(r, 1).SetValue(Input(r));
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    for (long r = 1; r <= rows; ++r) {
        b.ws.Cells(r, 2).SetFormula("=SUM($A$1:A" + std::to_string(r) + ")");
        b.app.Calculate();
    }
    double sum = 0;
    for (long r = 1; r <= rows; ++r)
        sum += Input(r);
    EXPECT_EQ(b.ws.Cells(rows, 2).Value(), Variant(sum));
    return e.costs.areaCells;
}

TEST(KeptTotalsCost, EnteringRunningTotalsOneByOneIsLinear) {
    const uint64_t small = CellsTotalled(1000), large = CellsTotalled(4000);
    EXPECT_GT(small, 0u);
    EXPECT_LT(static_cast<double>(large), 4.4 * static_cast<double>(small));
}

// Remaining totals of tenths, whose sums cannot come from a shorter range's,
// alternate with remaining maxima over the same ranges, whose kept totals
// carry no usable sum: after an input changes, each sum reads its own range
// once, not also the shorter one its maximum neighbour keeps.
TEST(KeptTotalsCost, SumsThatMustReadWholeReadOnce) {
    constexpr long kLast = 400, kChanged = 300;
    sheettest::Book b;
    for (long r = 1; r <= kLast; ++r) {
        b.ws.Cells(r, 1).SetValue(static_cast<double>(r % 13) / 10);
        b.ws.Cells(r, 2).SetFormula(std::string(r % 2 ? "=MAX(" : "=SUM(") + "A" + std::to_string(r) + ":A$" +
                                    std::to_string(kLast) + ")");
    }
    b.app.Calculate();
    qelxl::detail::Engine& e = b.book.GetEngine();
    e.costs = {};
    b.ws.Cells(kChanged, 1).SetValue(0.7);
    b.app.Calculate();
    uint64_t sums = 0; // the cells of the changed sums' ranges
    for (long r = 2; r <= kChanged; r += 2)
        sums += static_cast<uint64_t>(kLast - r + 1);
    EXPECT_LT(static_cast<double>(e.costs.areaCells), 1.3 * static_cast<double>(sums));
    for (long r = 2; r <= kChanged; r += 2) {
        double sum = 0;
        for (long i = r; i <= kLast; ++i)
            sum += b.ws.Cells(i, 1).Value().AsDouble();
        ASSERT_EQ(b.ws.Cells(r, 2).Value(), Variant(sum)) << "B" << r;
    }
}

} // namespace
} // namespace kepttotals
