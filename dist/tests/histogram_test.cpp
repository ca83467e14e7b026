// Histogram tables built from worksheet ranges and their evaluation, on the
// small examples whose tables and values are worked out by hand.
#include "ExpectError.h"
#include "MessageCapture.h"
#include "qeldist/m_Histogram.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>
#include "NoLimit.h"

using namespace qeldist;
using namespace qeldist::m_Histogram;
using qel::Variant;

namespace {

using Row = std::vector<Variant>;

// Puts each value in a row of its own, with the first in cell $B$2: the two trailing arguments are
// the sheet row and column of the block's top left cell.
ArrayRange Column(std::vector<Variant> values) {
    ArrayRange::Block b;
    for (auto& v : values)
        b.push_back({v});
    return ArrayRange(b, 2, 2);
}

// The count starts at -1, which no row count can produce, so a build that leaves it unset does not
// look like an empty one.
struct Built {
    Table density, distribution;
    std::int32_t count = -1;
    std::string problem;
};

// Gives each case fresh output tables. Refused input comes back as text in problem, while a raised
// qel::Error passes straight through to the test.
Built Build(const CellRange& r, const std::string& layout) {
    Built b;
    CreateHistogramArrays(r, layout, b.density, b.distribution, b.count, b.problem);
    return b;
}

// Row 0 holds x and row 1 the heights. Each distinct value takes three points (0, mass, 0), so a
// mass is a spike of no width; the data 3, 1, 3, 2 give 1/4, 1/4 and 2/4.
const Table kRawDensity{{1, 1, 1, 2, 2, 2, 3, 3, 3}, {0, 0.25, 0, 0, 0.25, 0, 0, 0.5, 0}};
// Two points per value, the sum before and after its jump: at x = 2 it goes from 0.25 to 0.5.
const Table kRawCumulative{{1, 1, 2, 2, 3, 3}, {0, 0.25, 0.25, 0.5, 0.5, 1}};
// Four points per bin draw the bar up, across and down. Heights are the bins' probabilities, 1/4
// and 3/4, not divided by the bin width.
const Table kBinDensity{{0, 0, 10, 10, 10, 10, 20, 20}, {0, 0.25, 0.25, 0, 0, 0.75, 0.75, 0}};
const Table kBinCumulative{{0, 10, 10, 20}, {0, 0.25, 0.25, 1}};

} // namespace

TEST(HistogramTables, RawDataGivesPointMasses) {
    // The input is unsorted and repeats 3, so sorting and merging are both needed to match; the
    // count remains the 4 observations, not the 3 distinct values.
    const Built b = Build(Column({3.0, 1.0, 3.0, 2.0}), kRawData);
    EXPECT_EQ(b.problem, "");
    EXPECT_EQ(b.density, kRawDensity);
    EXPECT_EQ(b.distribution, kRawCumulative);
    EXPECT_EQ(b.count, 4);
}

TEST(HistogramTables, RawDataSkipsTextsErrorsAndBlanks) {
    // Blank cells are no observations: counting them as zeros would add mass at 0.
    const Built one = Build(Column({"abc", 7.0, qel::CellError{2007}, Variant()}), kRawData);
    EXPECT_EQ(one.density, (Table{{7, 7, 7}, {0, 1, 0}}));
    EXPECT_EQ(one.distribution, (Table{{7, 7}, {0, 1}}));
    EXPECT_EQ(one.count, 1);

    const Built mixed = Build(Column({3.0, Variant(), "1", 3.0, true, Variant(), 2.0}), kRawData);
    // "1" reads as 1 and True as -1; the two blanks are not values.
    EXPECT_EQ(mixed.count, 5);
    EXPECT_EQ(mixed.distribution[0].front(), -1);
    // Index 1 is the sum just after the first value's jump: -1 is one of five observations, so
    // 1/5.
    EXPECT_DOUBLE_EQ(mixed.distribution[1][1], 0.2);

    // With no usable value left, the outcome is a problem text rather than a raised error.
    EXPECT_EQ(Build(Column({Variant(), "x"}), kRawData).problem, "No data");
}

TEST(HistogramTables, RawDataReadsEveryAreaInCellOrder) {
    ArrayRange r({{1.0, 2.0}, {3.0, 4.0}}, 1, 1);
    // The 4 here repeats one in the first area, so both must merge into a single mass of 2/5, the
    // last step from 0.6 to 1.
    r.AddArea({{4.0}}, 10, 10);
    const Built b = Build(r, kRawData);
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(b.distribution[0], (std::vector<double>{1, 1, 2, 2, 3, 3, 4, 4}));
    const std::vector<double> F{0, 0.2, 0.2, 0.4, 0.4, 0.6, 0.6, 1.0};
    for (std::size_t i = 0; i < F.size(); ++i)
        EXPECT_NEAR(b.distribution[1][i], F[i], 1e-15);
}

TEST(HistogramTables, DataWithCountsMergesEqualValuesAndRoundsCounts) {
    qeldist::testing::MessageCapture boxes;
    // The two rows for 5 add up to 2 + 3 = 5, the same as the count for 1, hence equal masses of
    // 0.5.
    const Built b = Build(ArrayRange({{5.0, 2.0}, {5.0, 3.0}, {1.0, 5.0}}, 3, 2), kDataAndCounts);
    EXPECT_EQ(b.problem, "");
    EXPECT_EQ(b.count, 10);
    EXPECT_EQ(b.density, (Table{{1, 1, 1, 5, 5, 5}, {0, 0.5, 0, 0, 0.5, 0}}));
    // Whole counts show no message. This also leaves the capture empty, so the two messages
    // checked below come from the next build alone.
    EXPECT_TRUE(boxes.shown.empty());

    const Built r = Build(ArrayRange({{1.0, 2.5}, {2.0, 3.5}}, 3, 2), kDataAndCounts);
    // Halves go to the even neighbour: rounding both up would give 7, both down 5.
    EXPECT_EQ(r.count, 6); // 2.5 -> 2, 3.5 -> 4
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0], "Non-integer count in cell $C$3 is being rounded.");
    EXPECT_EQ(boxes.shown[1], "Non-integer count in cell $C$4 is being rounded.");
}

TEST(HistogramTables, BlankRowsAreNotData) {
    // A blank row would otherwise be the value 0 (or the bin 0..0) with count 0.
    const Built counts = Build(ArrayRange({{5.0, 1.0}, {Variant(), Variant()}, {6.0, 1.0}}), kDataAndCounts);
    EXPECT_EQ(counts.density[0].front(), 5);
    // The bin spans 0 on purpose: a blank row read as 0..0 would fall inside it.
    const Built bins =
        Build(ArrayRange({{-5.0, 5.0, 1.0}, {Variant(), Variant(), Variant()}}), kBinsAndCounts);
    EXPECT_EQ(bins.problem, "");
    EXPECT_EQ(bins.distribution, (Table{{-5, 5}, {0, 1}}));
}

TEST(HistogramTables, BinsGiveFlatBars) {
    // The upper bin comes first in the input, so the expected tables also require the bins to be
    // sorted.
    const Built b = Build(ArrayRange({{10.0, 20.0, 3.0}, {0.0, 10.0, 1.0}}), kBinsAndCounts);
    EXPECT_EQ(b.problem, "");
    EXPECT_EQ(b.density, kBinDensity);
    EXPECT_EQ(b.distribution, kBinCumulative);
    EXPECT_EQ(b.count, 4);
}

TEST(HistogramTables, Problems) {
    ArrayRange twoAreas({{1.0, 1.0}}, 1, 1);
    twoAreas.AddArea({{2.0, 1.0}}, 5, 1);
    // Inside this test the struct hides the Row alias above. Ranges with an origin check the cell
    // named in the message: with origin row 4, column 3, the second row's count is in $D$5.
    struct Row {
        const char* name;
        ArrayRange range;
        std::string layout;
        std::string problem;
    } rows[] = {
        {"overlap", ArrayRange({{0.0, 10.0, 1.0}, {5.0, 15.0, 1.0}}), kBinsAndCounts,
         "Overlap in histogram bins."},
        {"touching bins pass", ArrayRange({{0.0, 10.0, 1.0}, {10.0, 15.0, 1.0}}), kBinsAndCounts, ""},
        {"three columns for two", ArrayRange({{1.0, 2.0, 3.0}}), kDataAndCounts,
         "Data range is not a contiguous region with two columns."},
        {"two areas", twoAreas, kDataAndCounts, "Data range is not a contiguous region with two columns."},
        {"two columns for bins", ArrayRange({{1.0, 2.0}}), kBinsAndCounts,
         "Data range is not a contiguous region with three columns."},
        {"negative count", ArrayRange({{1.0, 1.0}, {2.0, -1.0}}, 4, 3), kDataAndCounts,
         "Negative count value found in cell $D$5.  Please correct."},
        {"bin bounds reversed", ArrayRange({{5.0, 1.0, 1.0}}, 7, 1), kBinsAndCounts,
         "Lower bin value is greater than upper bin value in cell $B$7.  Please correct."},
        {"negative bin count", ArrayRange({{1.0, 2.0, -3.0}}, 7, 1), kBinsAndCounts,
         "Negative count value found in cell $C$7.  Please correct."},
        {"layout case", ArrayRange(ArrayRange::Block{{1.0}}), "raw data",
         "Unrecognized data configuration type"},
        {"no rows", ArrayRange({{"a", 1.0}}), kDataAndCounts, "No data"},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Built b = Build(row.range, row.layout);
        EXPECT_EQ(b.problem, row.problem);
        // A refused range must still leave a small, well-formed density table of zeros instead of
        // an empty or half-built one.
        if (!row.problem.empty()) {
            EXPECT_EQ(b.density, (Table{{0, 0}, {0, 0}}));
        }
    }
}

TEST(HistogramTables, SingleBinIsAFlatBar) {
    const Built b = Build(ArrayRange({{2.0, 6.0, 5.0}}), kBinsAndCounts);
    EXPECT_EQ(b.density, (Table{{2, 2, 6, 6}, {0, 1, 1, 0}}));
    EXPECT_EQ(b.distribution, (Table{{2, 6}, {0, 1}}));
    EXPECT_DOUBLE_EQ(HistogramMean(b.density), 4);
    // Within a bin the function rises linearly: (3 - 2) / (6 - 2) = 0.25.
    EXPECT_DOUBLE_EQ(HistogramCDF(3, b.distribution), 0.25);
}

TEST(HistogramTables, SortHandlesLongRunsOfEqualKeys) {
    // 40000 values, most of them equal: deeper than 16-bit positions and than a
    // naive recursion on the partition's long side.
    std::vector<Variant> values;
    std::mt19937 gen(7);
    // Three of every four values are exactly 50, so at least 30000 keys are equal; the rest are
    // spread over 0 to 99.
    for (int i = 0; i < 40000; ++i)
        values.emplace_back(i % 4 == 0 ? double(gen() % 100) : 50.0);
    const Built b = Build(Column(values), kRawData);
    EXPECT_EQ(b.count, 40000);
    EXPECT_TRUE(std::is_sorted(b.density[0].begin(), b.density[0].end()));
    EXPECT_NEAR(b.distribution[1].back(), 1.0, 1e-9);
}

// The cumulative function counts mass strictly below x, so cdf(2) is 0.25 and the mass at 3
// appears only beyond 3. The inverse returns the first value whose sum reaches p: 0.25 gives 1,
// 0.3 gives 2. With a prior point, the density looks at the masses between it and x: from 0 to 4
// it gives 0.5, not their sum of 1.
TEST(HistogramEvaluation, RawExample) {
    const Table& D = kRawDensity;
    const Table& C = kRawCumulative;
    const struct {
        const char* name;
        double got, expected;
    } rows[] = {
        {"findInPDF(2)", FindInPDF(2, D), 0.25},
        {"findInPDF(3)", FindInPDF(3, D), 0},
        {"findInPDF(1)", FindInPDF(1, D), 0},
        {"findInPDF(0.5)", FindInPDF(0.5, D), 0},
        {"findInPDF(3.5)", FindInPDF(3.5, D), 0},
        {"pdf(3, prior 2.5)", HistogramPDF(3, D, none, none, 2.5), 0.5},
        {"pdf(4, prior 0)", HistogramPDF(4, D, none, none, 0.0), 0.5},
        {"cdf(0.5)", HistogramCDF(0.5, C), 0},
        {"cdf(2.5)", HistogramCDF(2.5, C), 0.5},
        {"cdf(2)", HistogramCDF(2, C), 0.25},
        {"cdf(3)", HistogramCDF(3, C), 0.5},
        {"cdf(3.01)", HistogramCDF(3.01, C), 1},
        {"inv(0.25)", HistogramINV(0.25, C), 1},
        {"inv(0.3)", HistogramINV(0.3, C), 2},
        {"inv(0.9)", HistogramINV(0.9, C), 3},
        {"inv(0)", HistogramINV(0, C), 1},
        {"inv(1)", HistogramINV(1, C), 3},
        {"val(0.3)", HistogramVAL(0.3, C, none, none), 2},
        {"mean", HistogramMean(D), 2.25},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(r.got, r.expected);
    }
    Variant mean(std::string{});
    // The probability-weighted squares sum to 0.6875 around 2.25; scaling by n / (n - 1) gives
    // 0.6875 * 4 / 3, whose root is the expected value.
    EXPECT_DOUBLE_EQ(HistogramStDev(D, 4, mean), 0.9574271077563381);
    // The mean argument is also an output: the call above has stored the mean it computed.
    EXPECT_EQ(mean, Variant(2.25));
    // A supplied number is used as it stands, even though the table's own mean is 2.25.
    Variant given(2.0);
    EXPECT_DOUBLE_EQ(HistogramStDev(D, 4, given), std::sqrt(4 * (0.25 * 1 + 0 + 0.5 * 1) / 3.0));
}

TEST(HistogramEvaluation, BinExample) {
    EXPECT_DOUBLE_EQ(FindInPDF(5, kBinDensity), 0.25);
    EXPECT_DOUBLE_EQ(FindInPDF(15, kBinDensity), 0.75);
    EXPECT_DOUBLE_EQ(HistogramCDF(5, kBinCumulative), 0.125);
    // The first bin uses up 0.25, so 0.25 of the second bin's 0.75 remains: a third of the way
    // from 10 to 20.
    EXPECT_DOUBLE_EQ(HistogramINV(0.5, kBinCumulative), 10 + 10.0 / 3);
    EXPECT_DOUBLE_EQ(HistogramMean(kBinDensity), 12.5);
    Variant mean(std::string{});
    // Includes the spread inside each flat bar, not just between midpoints: variance 27.083 * 4 /
    // 3 = 36.11. Midpoints alone would give a deviation of 5.
    EXPECT_DOUBLE_EQ(HistogramStDev(kBinDensity, 4, mean), 6.009252125773315);
}

// Data at the ends of the double range: the spread overflows, and that is the
// runtime's overflow rather than an infinite standard deviation.
TEST(HistogramEvaluation, SpreadBeyondTheDoubleRangeRaisesOverflow) {
    // The two masses cancel in the mean, but squaring a deviation of 1e308 exceeds the double
    // range.
    const Table D{{-1e308, -1e308, -1e308, 1e308, 1e308, 1e308}, {0, 0.5, 0, 0, 0.5, 0}};
    EXPECT_DOUBLE_EQ(HistogramMean(D), 0);
    // Runs the overflow both with the mean left to the routine and with it supplied. Each pass has
    // its own copy, since the routine may write to it.
    for (Variant mean : {Variant(std::string{}), Variant(0.0)})
        qeldist::testing::ExpectRaises(qel::vb::Overflow, [&] { return HistogramStDev(D, 4, mean); });
}

TEST(HistogramEvaluation, SinglePointMass) {
    const Table D{{7, 7, 7}, {0, 1, 0}}, C{{7, 7}, {0, 1}};
    EXPECT_DOUBLE_EQ(FindInPDF(7, D), 1);
    EXPECT_DOUBLE_EQ(HistogramMean(D), 7);
    // For n = 1 the divisor n - 1 would be zero and for n = 0 negative; a single mass has no
    // spread, so 0 is expected throughout.
    for (std::int32_t n : {0, 1, 5}) {
        Variant m(std::string{});
        EXPECT_DOUBLE_EQ(HistogramStDev(D, n, m), 0);
    }
    EXPECT_DOUBLE_EQ(HistogramCDF(7, C), 0);
    EXPECT_DOUBLE_EQ(HistogramCDF(7.0001, C), 1);
    for (double p : {0.0, 0.3, 1.0})
        EXPECT_DOUBLE_EQ(HistogramINV(p, C), 7);
}

TEST(HistogramEvaluation, TruncationAndMapping) {
    // The stretch from 2.4 to 3 reaches the mass at 3, but 3 lies above the upper limit 2.5, so
    // the density is 0.
    EXPECT_DOUBLE_EQ(HistogramPDF(3, kRawDensity, 2.0, 2.5, 2.4), 0);
    for (double u : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(u);
        const double x = HistogramVAL(u, kRawCumulative, 2.0, 2.5);
        // The limits have cumulative values 0.25 and 0.5, so u is mapped onto that stretch: u =
        // 0.4 looks up 0.35, which gives 2.
        EXPECT_DOUBLE_EQ(x, HistogramINV(0.25 + 0.25 * u, kRawCumulative));
    }
}

TEST(HistogramEvaluation, LastProbabilityShortOfOneGivesLastValue) {
    // Ten raw values: the last cumulative probability is a sum of ten 0.1s.
    std::vector<Variant> v;
    for (int i = 1; i <= 10; ++i)
        v.emplace_back(double(i));
    const Built b = Build(Column(v), kRawData);
    const double last = b.distribution[1].back();
    // If the sum falls short of 1, p is taken above it, so no stored probability reaches p;
    // otherwise p is the largest double below 1.
    const double p = last < 1.0 ? (last + 1.0) / 2 : std::nextafter(1.0, 0.0);
    EXPECT_DOUBLE_EQ(HistogramINV(p, b.distribution), 10);
}

TEST(HistogramEvaluation, MeanArgumentThatIsNoNumberFails) {
    Variant bad("abc");
    try {
        HistogramStDev(kRawDensity, 4, bad);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::TypeMismatch);
        // Searches for the routine's qualified name within the source text, so other text around
        // it does not matter.
        EXPECT_NE(e.Source().find("qeldist.m_Histogram.HistogramStDev"), std::string::npos);
    }
}

TEST(HistogramTables, CountsSummingToZeroRaiseAnArithmeticError) {
    try {
        // Zero is not a negative count, so the rows get past that check and the shares would be
        // divided by a total of 0. That is expected to raise an error, not to come back in
        // problem.
        Built b = Build(ArrayRange({{1.0, 0.0}, {2.0, 0.0}}), kDataAndCounts);
        FAIL() << b.problem;
    } catch (const qel::Error& e) {
        EXPECT_NE(e.Source().find("qeldist.m_Histogram.CreateHistogramArrays"), std::string::npos);
    }
}
