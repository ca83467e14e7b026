// c_Distribution: validation messages, type and weight handling, readers and
// snapshots, evaluation dispatch, display bounds, curve data and the error trail.
#include "Described.h"
#include "MessageCapture.h"
#include "qeldist/c_Distribution.h"

#include "qel/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qeldist;
using qel::Variant;

namespace {

// Wraps a value as a one-cell range, because a bad value from a cell is reported in other words
// than one typed in.
std::shared_ptr<ArrayRange> Cell(Variant v) {
    return std::make_shared<ArrayRange>(ArrayRange::Block{{std::move(v)}}, 3, 2);
}

// The result has not been validated: a test must call ParamsOK before evaluating, since until then
// the parameters read as 0.
c_Distribution Make(const std::string& type, const std::vector<ParamValue>& params,
                    ParamValue ltl = "-Infinity", ParamValue utl = "+Infinity") {
    return qeldist::testing::Described(type, params, std::move(ltl), std::move(utl));
}

// Takes a copy, so the caller's object is not changed. The cause starts as "stale" to prove that a
// passing check clears it, and the return value must agree with an empty cause.
std::string Check(c_Distribution d) {
    std::string cause = "stale";
    const bool ok = d.ParamsOK(cause);
    EXPECT_EQ(ok, cause.empty()) << cause;
    return cause;
}

} // namespace

// Each row gives one description and the exact message expected, with empty text for a pass. The
// messages are compared whole, so punctuation and the double blank before "Must" matter.
TEST(DistributionObject, ParamsOkMessages) {
    auto twoCells = std::make_shared<ArrayRange>(ArrayRange::Block{{1.0, 2.0}});
    // Only some messages can share this ending; those for Exponential, Weibull and Beta say
    // "positive real number" without the article.
    const std::string positive = ".  Must be a positive real number.";
    // Less obvious rows: scale 30 overflows because the lognormal variance holds exp(30^2) =
    // exp(900), while a double ends near exp(709). Johnson with skewness 0 needs a kurtosis above
    // 1, so exactly 1 fails. An upper limit of -5 leaves a normal mass of about 3e-7 and passes,
    // whereas -10 counts as excluding everything. A lower limit above the upper one is allowed and
    // keeps the two tails. If both a parameter and a limit are bad, the limit's message is the one
    // reported.
    const struct {
        const char* name;
        c_Distribution d;
        std::string cause;
    } rows[] = {
        {"normal sd 0 passes", Make("Normal", {0.0, 0.0}), ""},
        {"normal sd -1", Make("Normal", {0.0, -1.0}),
         "Negative value for Std Dev.  Must be a non-negative real number."},
        {"normal mean text", Make("Normal", {"x", 1.0}), "Non-numeric value for Mean."},
        {"lognormal scale text", Make("Lognormal", {0.0, "abc", 0.0}),
         "Non-numeric value for Scale" + positive},
        {"lognormal scale 0", Make("Lognormal", {0.0, 0.0, 0.0}), "Value of zero for Scale" + positive},
        {"lognormal overflow", Make("Lognormal", {0.0, 30.0, 0.0}),
         "Number overflow.  Please choose a smaller value for Scale or Location."},
        {"gamma shape -1", Make("Gamma", {-1.0, 1.0, 0.0}), "Negative value for Shape" + positive},
        {"uniform reversed", Make("Uniform", {5.0, 3.0}), "Maximum can not be less than Minimum."},
        {"uniform equal passes", Make("Uniform", {3.0, 3.0}), ""},
        {"triangular likely low", Make("Triangular", {1.0, 0.0, 2.0}),
         "Likely can not be less than Minimum."},
        {"triangular max low", Make("Triangular", {0.0, 2.0, 1.0}), "Maximum can not be less than Likely."},
        {"exponential lambda 0", Make("Exponential", {0.0, 0.0}),
         "Value of zero for Lambda.  Must be positive real number."},
        {"weibull minimum text", Make("Weibull", {2.0, 1.0, "a"}),
         "Non-numeric value for Minimum.  Must be a real number."},
        {"weibull scale -2", Make("Weibull", {2.0, -2.0, 0.0}),
         "Negative value for Scale.  Must be positive real number."},
        {"beta max below min", Make("Beta", {2.0, 2.0, 5.0, 1.0}), "Maximum can not be less than Minimum."},
        {"beta alpha 0", Make("Beta", {0.0, 2.0, 0.0, 1.0}),
         "Value of zero for Alpha.  Must be positive real number."},
        {"johnson impossible", Make("Johnson", {0.0, 1.0, 0.0, 1.0}),
         "Impossible combination of skewness and kurtosis.  Kurtosis must be greater than (1 + Skewness^2)."},
        {"johnson kurtosis 0", Make("Johnson", {0.0, 1.0, 0.0, 0.0}),
         "Value of zero for Kurtosis" + positive},
        {"johnson su passes", Make("Johnson", {0.0, 1.0, 0.0, 4.0}), ""},
        {"histogram without cells", Make("Histogram", {1.0, "Raw Data"}),
         "Please select the cells for the Data Range."},
        {"histogram layout", Make("Histogram", {Cell(1.0), "raw"}), "Unrecognized data configuration type"},
        {"two cells", Make("Normal", {twoCells, 1.0}), "More than one cell selected for Mean."},
        {"error cell", Make("Normal", {Cell(qel::CellError{2007}), 1.0}), "Error in cell value for Mean."},
        {"negative cell", Make("Normal", {0.0, Cell(-1.0)}),
         "Negative value in cell referenced for Std Dev.  Must be a non-negative real number."},
        {"zero cell", Make("Exponential", {Cell(0.0), 0.0}),
         "Value of zero in cell referenced for Lambda.  Must be positive real number."},
        {"text cell", Make("Normal", {Cell("abc"), 1.0}), "Non-numeric value in cell referenced for Mean."},
        {"no type", Make("", {}), "Incorrect distribution type."},
        {"ltl none", Make("Normal", {0.0, 1.0}, "none"), "Improper value for LTL."},
        {"utl text cell", Make("Normal", {0.0, 1.0}, "-Infinity", Cell("x")),
         "Improper value in cell referenced for UTL."},
        {"limit cell +Infinity passes", Make("Normal", {0.0, 1.0}, "-Infinity", Cell("+Infinity")), ""},
        {"both +Infinity", Make("Normal", {0.0, 1.0}, "+Infinity", "+Infinity"),
         "LTL value can not be equal to UTL value."},
        {"both 2", Make("Normal", {0.0, 1.0}, 2.0, 2.0), "LTL value can not be equal to UTL value."},
        {"limits never set", Make("Normal", {0.0, 1.0}, ParamValue(), ParamValue()),
         "LTL value can not be equal to UTL value."},
        {"all below", Make("Normal", {0.0, 1.0}, "-Infinity", -10.0),
         "Truncation limits exclude all distribution values.  Please adjust."},
        {"all above", Make("Normal", {0.0, 1.0}, 10.0, "+Infinity"),
         "Truncation limits exclude all distribution values.  Please adjust."},
        {"utl -5 passes", Make("Normal", {0.0, 1.0}, "-Infinity", -5.0), ""},
        {"ltl +Infinity, utl in middle", Make("Normal", {0.0, 1.0}, "+Infinity", 0.0), ""},
        {"later limit check wins", Make("Normal", {"x", 1.0}, "none"), "Improper value for LTL."},
        {"no type, limits bad", Make("", {}, "none"), "Improper value for LTL."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Check(r.d), r.cause);
    }
}

// The check must look at the mass between the limits and not merely at their order, so a limit
// pair inside the data's range can still fail.
TEST(DistributionObject, HistogramMassBetweenLimits) {
    // Two bins of equal count, 0 to 10 and 20 to 30. The distribution function stays at 0.5 across
    // the gap, so limits 12 and 18 keep no mass. Reversed to 18 and 12 they keep both bins as
    // tails.
    auto data = std::make_shared<ArrayRange>(ArrayRange::Block{{0.0, 10.0, 1.0}, {20.0, 30.0, 1.0}});
    const struct {
        const char* name;
        ParamValue ltl, utl;
        std::string cause;
    } rows[] = {
        {"inside a bin", 2.0, 3.0, ""},
        {"in the gap", 12.0, 18.0, "Truncation limits exclude all distribution values.  Please adjust."},
        {"above the gap only", 12.0, "+Infinity", ""},
        {"tails keep both bins", 18.0, 12.0, ""},
        // The excluded middle holds all the mass: the tails below 1 and above 29 are empty? no: bins reach
        // them.
        {"tails outside data", 40.0, -5.0,
         "Truncation limits exclude all distribution values.  Please adjust."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Check(Make("Histogram", {data, "Bins and Counts (3 cols)"}, r.ltl, r.utl)), r.cause);
    }
    // Two tails whose kept parts miss every point mass: all values are cut off.
    auto points = std::make_shared<ArrayRange>(ArrayRange::Block{{4.0}, {5.0}, {6.0}});
    // The tails up to 4.5 and from 5.5 still hold the points 4 and 6. In the next check, 3.5 and
    // 6.5 leave all three points in the excluded middle.
    EXPECT_EQ(Check(Make("Histogram", {points, "Raw Data"}, 5.5, 4.5)), "");
    EXPECT_EQ(Check(Make("Histogram", {points, "Raw Data"}, 6.5, 3.5)),
              "Truncation limits exclude all distribution values.  Please adjust.");
}

TEST(DistributionObject, TypeWeightNamesAndConstants) {
    // Must exist before the unknown type is set, so that the message is collected instead of
    // shown.
    qeldist::testing::MessageCapture boxes;
    c_Distribution d;
    EXPECT_EQ(d.distType(), "");
    EXPECT_EQ(d.NumParams(), 0);
    d.distType("Normal");
    // Type names are case-sensitive. A refused name shows one message and leaves the earlier type
    // in place.
    d.distType("normal");
    EXPECT_EQ(d.distType(), "Normal");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], "Unknown distribution type 'normal'.");

    EXPECT_EQ(d.ScaleFactor(), 1);
    // Zero and negative weights are ignored without a message, and the last good weight stays.
    d.ScaleFactor(0);
    EXPECT_EQ(d.ScaleFactor(), 1);
    d.ScaleFactor(-2);
    EXPECT_EQ(d.ScaleFactor(), 1);
    d.ScaleFactor(0.25);
    EXPECT_EQ(d.ScaleFactor(), 0.25);

    const auto types = d.ValidDistributions();
    // The order is part of the check as well as the number, by way of the first and last names.
    ASSERT_EQ(types.size(), 10u);
    EXPECT_EQ(types.front(), "Normal");
    EXPECT_EQ(types.back(), "Histogram");
    // The list counts from 0, so this is the second configuration; parameter numbers below count
    // from 1.
    EXPECT_EQ(d.DataConfigurations().at(1), "Data and Counts (2 cols)");
    EXPECT_EQ(d.NegInfinity(), "-Infinity");
    EXPECT_EQ(d.PosInfinity(), "+Infinity");
    // Normal has two parameters. A number past the last, or 0, gives an empty name and no error.
    EXPECT_EQ(d.ParamName(3), "");
    EXPECT_EQ(d.ParamName(0), "");
    d.distType("Exponential");
    EXPECT_EQ(d.ParamName(2), "Minimum");
    d.distType("Histogram");
    EXPECT_EQ(d.ParamName(1), "Data Range");
    EXPECT_EQ(d.NumParams(), 2);
    EXPECT_FALSE(d.Active());
    EXPECT_FALSE(d.Dynamic());
    EXPECT_EQ(d.NumPoints(), 0);
}

TEST(DistributionObject, NormalEvaluation) {
    c_Distribution d = Make("Normal", {0.0, 1.0}, -1.0, 1.0);
    std::string cause;
    // This call is more than a check: it takes the parameter snapshot that the evaluations below
    // read.
    ASSERT_TRUE(d.ParamsOK(cause)) << cause;
    // The density inside the limits is the plain normal one. It is not divided by the mass of
    // about 0.683 that lies between -1 and 1.
    EXPECT_NEAR(d.pdf(0), 0.398942280401433, 1e-14);
    EXPECT_EQ(d.pdf(2), 0);
    // With the second argument true the limits are ignored, so x = 2 gives the untruncated
    // density.
    EXPECT_NEAR(d.pdf(2, true), 0.0539909665131881, 1e-14);
    // The distribution function does not look at the limits either; otherwise it would be 1 here.
    EXPECT_NEAR(d.cdf(2), 0.977249868051821, 1e-14);
    // The weight multiplies the density only; the distribution function stays the same.
    d.ScaleFactor(0.5);
    EXPECT_NEAR(d.pdf(0), 0.5 * 0.398942280401433, 1e-14);
    EXPECT_NEAR(d.cdf(2), 0.977249868051821, 1e-14);

    // Zero spread: the distribution function of the spike at the mean, not a division by zero.
    c_Distribution spike = Make("Normal", {3.0, 0.0});
    ASSERT_TRUE(spike.ParamsOK(cause)) << cause;
    EXPECT_EQ(spike.cdf(2.9), 0);
    // The mean itself belongs to the spike, so the step to 1 happens at 3 and not after it.
    EXPECT_EQ(spike.cdf(3), 1);

    c_Distribution upper = Make("Normal", {0.0, 1.0}, 0.0, "+Infinity");
    ASSERT_TRUE(upper.ParamsOK(cause)) << cause;
    // The lower limit 0 cuts off half the mass, so u = 0.5 becomes 0.5 + 0.5 * 0.5 = 0.75, whose
    // normal quantile is 0.6745.
    EXPECT_NEAR(upper.RandVal(0.5), 0.674489750196082, 1e-9);
}

TEST(DistributionObject, DisplayBoundsAndMoments) {
    std::string cause;
    c_Distribution n = Make("Normal", {10.0, 2.0});
    ASSERT_TRUE(n.ParamsOK(cause));
    double numSD = 0;
    // A width of 0 asks for the default of 6 standard deviations, 10 - 6 * 2 = -2, and the number
    // used is written back to the argument.
    EXPECT_EQ(n.XMin(numSD), -2);
    EXPECT_EQ(numSD, 6);
    EXPECT_EQ(n.XMin(), -2);
    // A width given by the caller is kept: 10 - 3 * 2 and 10 + 3 * 2.
    numSD = 3;
    EXPECT_EQ(n.XMin(numSD), 4);
    EXPECT_EQ(n.XMax(numSD), 16);

    c_Distribution e = Make("Exponential", {1.0, 0.0});
    ASSERT_TRUE(e.ParamsOK(cause));
    EXPECT_DOUBLE_EQ(e.mean(), 1);
    EXPECT_DOUBLE_EQ(e.StDev(), 1);
    EXPECT_NEAR(e.XMax(), 7.3, 1e-9); // first step of 0.1 from 3 past 1 + ln 500

    c_Distribution u = Make("Uniform", {2.0, 5.0});
    ASSERT_TRUE(u.ParamsOK(cause));
    EXPECT_EQ(u.XMin(), 2);
    EXPECT_EQ(u.XMax(), 5);
    EXPECT_DOUBLE_EQ(u.mean(), 3.5);
    // The width over the square root of 12: 3 / 3.4641.
    EXPECT_NEAR(u.StDev(), 0.866025403784439, 1e-14);

    c_Distribution b = Make("Beta", {2.0, 2.0, 0.0, 10.0});
    ASSERT_TRUE(b.ParamsOK(cause));
    EXPECT_DOUBLE_EQ(b.mean(), 5);
    // Beta(2, 2) has variance 4 / (16 * 5) = 0.05 on the unit interval; its root is stretched by
    // the width 10.
    EXPECT_NEAR(b.StDev(), 2.23606797749979, 1e-13);
    EXPECT_NEAR(b.cdf(5), 0.5, 1e-14);

    c_Distribution g = Make("Gamma", {2.0, 3.0, 1.0});
    ASSERT_TRUE(g.ParamsOK(cause));
    EXPECT_DOUBLE_EQ(g.mean(), 7);
    // For shape 2 the function is 1 - (1 + z) * exp(-z), and here z = (7 - 1) / 3 = 2. The mean
    // above is 2 * 3 + 1.
    EXPECT_NEAR(g.cdf(7), 1 - 3 * std::exp(-2.0), 1e-13);
    EXPECT_EQ(g.cdf(1), 0);

    c_Distribution l = Make("Lognormal", {0.0, 0.1, 0.0});
    ASSERT_TRUE(l.ParamsOK(cause));
    // Six standard deviations below the mean still lies above the lower end 0, so the bound is not
    // cut there.
    EXPECT_NEAR(l.XMin(), l.mean() - 6 * l.StDev(), 1e-15);
    EXPECT_NEAR(l.XMin(), 0.400494, 1e-6);

    c_Distribution w = Make("Weibull", {2.0, 1.0, 0.0});
    ASSERT_TRUE(w.ParamsOK(cause));
    // With shape 2 and scale 1 the mean is gamma(1.5), the square root of pi over 2, and the
    // second moment is 1.
    EXPECT_NEAR(w.mean(), std::sqrt(M_PI) / 2, 1e-13);
    EXPECT_NEAR(w.StDev(), std::sqrt(1 - M_PI / 4), 1e-13);

    c_Distribution t = Make("Triangular", {0.0, 1.0, 4.0});
    ASSERT_TRUE(t.ParamsOK(cause));
    EXPECT_DOUBLE_EQ(t.mean(), 5.0 / 3);
    // The variance is the sum of the squares less the pairwise products, over 18; for 0, 1, 4 that
    // is 13 / 18.
    EXPECT_NEAR(t.StDev(), std::sqrt((0 + 1 + 16 - 0 - 0 - 4) / 18.0), 1e-15);
    EXPECT_EQ(t.XMin(), 0);
    EXPECT_EQ(t.XMax(), 4);

    c_Distribution j = Make("Johnson", {0.0, 1.0, 0.5, 2.8});
    ASSERT_TRUE(j.ParamsOK(cause)) << cause;
    // Johnson takes its mean and standard deviation directly as the first two parameters, hence
    // the exact comparison.
    EXPECT_EQ(j.mean(), 0);
    EXPECT_EQ(j.StDev(), 1);
    EXPECT_LT(j.XMin(), -1);
    EXPECT_GT(j.XMax(), 1);
    EXPECT_NEAR(j.cdf(j.XMax()), 1, 1e-12); // SB: the upper end of the curve

    // Negative skewness on the lognormal line: the curve lies below its xi, which
    // is then the upper display bound.
    c_Distribution sl = Make("Johnson", {0.0, 1.0, -1.0, 4.829308725020978});
    ASSERT_TRUE(sl.ParamsOK(cause)) << cause;
    // The tail runs to the left, so this side gets the usual six standard deviations, 0 - 6 * 1.
    EXPECT_EQ(sl.XMin(), -6);
    EXPECT_NEAR(sl.XMax(), 3.103803402735537, 1e-9);
    // Exactly 1, because the bound is the end of the curve. The density check at -2 confirms that
    // the mass lies below it.
    EXPECT_EQ(sl.cdf(sl.XMax()), 1);
    EXPECT_GT(sl.pdf(-2), 0);
}

TEST(DistributionObject, HistogramThroughTheObject) {
    // Unsorted, with 3 twice: neither order nor duplicates may disturb the results.
    auto data = std::make_shared<ArrayRange>(ArrayRange::Block{{3.0}, {1.0}, {3.0}, {2.0}});
    c_Distribution h = Make("Histogram", {data, "Raw Data"});
    std::string cause;
    ASSERT_TRUE(h.ParamsOK(cause)) << cause;
    EXPECT_EQ(h.XMin(), 1);
    EXPECT_EQ(h.XMax(), 3);
    EXPECT_DOUBLE_EQ(h.mean(), 2.25);
    Variant xMean(std::string{});
    // The sample form, divided by n - 1: the squared deviations add up to 2.75, and the square
    // root of 2.75 / 3 is 0.9574. The mean of 2.25 comes back through the argument.
    EXPECT_DOUBLE_EQ(h.StDev(xMean), 0.9574271077563381);
    EXPECT_EQ(xMean, Variant(2.25));
    // Two of the four values, 1 and 2, lie at or below 2.5.
    EXPECT_DOUBLE_EQ(h.cdf(2.5), 0.5);
    // The cumulative shares are 0.25 at 1 and 0.5 at 2, so 2 is the first value to reach 0.3. The
    // result is a data value and is not interpolated.
    EXPECT_DOUBLE_EQ(h.RandVal(0.3), 2);
    // The third argument is the previous point: the result is the share of values after 2.5 up to
    // 3, two of four.
    EXPECT_DOUBLE_EQ(h.pdf(3, false, 2.5), 0.5);
}

TEST(DistributionObject, SnapshotAndDynamicReading) {
    // The test keeps its own pointer to the range, so later cell changes are seen by the
    // distribution as well.
    auto mean = std::make_shared<ArrayRange>(ArrayRange::Block{{10.0}}, 1, 1);
    c_Distribution d = Make("Normal", {mean, 2.0});
    // Before ParamsOK every parameter reads as 0.
    EXPECT_EQ(d.mean(), 0);
    std::string cause;
    ASSERT_TRUE(d.ParamsOK(cause));
    // The cell now differs from the snapshot, which tells the two ways of reading apart.
    mean->SetCell(1, 1, 20.0);
    EXPECT_EQ(d.mean(), 10); // the snapshot
    d.Dynamic(true);
    EXPECT_EQ(d.mean(), 20); // read anew
    mean->SetCell(1, 1, "abc");
    EXPECT_EQ(d.mean(), 0); // a cell that is no number reads as 0
    d.Dynamic(false);
    // Turning dynamic reading off returns to the snapshot from ParamsOK; the bad cell did not
    // overwrite it.
    EXPECT_EQ(d.mean(), 10);
}

TEST(DistributionObject, GraphArraysAndCurveData) {
    c_Distribution d = Make("Normal", {3.0, 0.0});
    std::string cause;
    ASSERT_TRUE(d.ParamsOK(cause)) << cause;
    // With zero spread both display bounds fall on the mean.
    EXPECT_EQ(d.XMin(), 3);
    EXPECT_EQ(d.XMax(), 3);

    d.ResizeArrays(2);
    d.CreateGraphData(0, 9);
    EXPECT_EQ(d.GraphX(2), 0); // fewer than 3 points: nothing

    d.ResizeArrays(11);
    d.CreateGraphData(0, 9); // spacing 0.9: the spike at 3 lies between 2.7 and 3.6
    for (std::int16_t i = 1; i <= 11; ++i) {
        SCOPED_TRACE(i);
        // The spike is shown at the first grid point at or after it, which is point 5 at 3.6.
        // Without this a spike between points would vanish from the curve.
        EXPECT_EQ(d.GraphPDF(i), i == 5 ? 1.0 : 0.0);
    }
    // With spacing 1 the mean falls exactly on point 4 and must appear there once, not again at
    // point 5.
    d.CreateGraphData(0, 10);
    for (std::int16_t i = 1; i <= 11; ++i)
        EXPECT_EQ(d.GraphPDF(i), i == 4 ? 1.0 : 0.0);

    c_Distribution g;
    // A size of 0 is accepted and leaves no points.
    g.ResizeArrays(0);
    EXPECT_EQ(g.NumPoints(), 0);
    g.ResizeArrays(5);
    for (std::int16_t i = 1; i <= 5; ++i)
        g.GraphX(i, i);
    // Points count from 1. A write past the end is dropped, and reads at 6 or 0 give 0 and no
    // error.
    g.GraphX(6, 1);
    EXPECT_EQ(g.GraphX(6), 0);
    EXPECT_EQ(g.GraphX(0), 0);
    // Growing keeps the values already stored and fills the new points with 0.
    g.ResizeArrays(8);
    EXPECT_EQ(g.NumPoints(), 8);
    EXPECT_EQ(g.GraphX(5), 5);
    EXPECT_EQ(g.GraphX(8), 0);
    // Gives points 1 to 5 equal weight and the added ones none, so the zeros at 6 to 8 must not
    // pull the mean down.
    for (std::int16_t i = 1; i <= 8; ++i)
        g.GraphOL(i, i <= 5 ? 1.0 : 0.0);
    EXPECT_DOUBLE_EQ(g.CalcMean(), 3);
    // Divided by the total weight and not by one less: (4 + 1 + 0 + 1 + 4) / 5 = 2.
    EXPECT_DOUBLE_EQ(g.CalcStdev(3), std::sqrt(2.0));

    c_Distribution wide = Make("Normal", {0.0, 1.0});
    ASSERT_TRUE(wide.ParamsOK(cause));
    // An odd number of points puts one in the middle: 101 points from -5 to 5 are 0.1 apart and
    // point 51 is at 0. The ends must be exact; the middle may carry rounding.
    wide.ResizeArrays(101);
    wide.CreateGraphData(-5, 5);
    EXPECT_EQ(wide.GraphX(1), -5);
    EXPECT_NEAR(wide.GraphX(51), 0, 1e-15);
    EXPECT_EQ(wide.GraphX(101), 5);
    EXPECT_NEAR(wide.GraphPDF(51), 0.398942280401433, 1e-14);
}

TEST(DistributionObject, HistogramCurveShowsPointMassesBetweenGridPoints) {
    // Neither value falls on the grid 0, 1, 2, 3, so a density taken only at the grid points would
    // show nothing.
    auto data = std::make_shared<ArrayRange>(ArrayRange::Block{{1.05}, {2.05}});
    c_Distribution h = Make("Histogram", {data, "Raw Data"});
    std::string cause;
    ASSERT_TRUE(h.ParamsOK(cause)) << cause;
    h.ResizeArrays(4);
    h.CreateGraphData(0, 3);
    // Each point shows the largest mass since the previous point: 1.05 at x = 2, 2.05 at x = 3.
    EXPECT_EQ(h.GraphPDF(1), 0);
    // x = 1 lies just before 1.05, so that mass belongs to the next point.
    EXPECT_EQ(h.GraphPDF(2), 0);
    EXPECT_EQ(h.GraphPDF(3), 0.5);
    EXPECT_EQ(h.GraphPDF(4), 0.5);
}

// The guess depends on the type, the parameter number and one value v; no ParamsOK is needed.
TEST(DistributionObject, GuessParamValue) {
    // A spread is a tenth of |v|, so -30 gives 3, with 0.1 when v is 0; a uniform minimum lies the
    // same distance below v, -10 - 1 = -11. The lognormal guess for 4 equals 0.75 * ln 4, and a
    // negative v, which has no logarithm, gives 0. The Weibull minimum for v = 0 is minus the mean
    // of a Weibull with shape 2 and scale 1. Johnson's kurtosis is 3, as for a normal curve,
    // whatever v is.
    const struct {
        const char* type;
        std::int16_t index;
        double v, expected;
    } rows[] = {
        {"Weibull", 2, 0, 1},       {"Exponential", 1, 0, 1},
        {"Triangular", 1, 0, -0.1}, {"Uniform", 2, 0, 0.1},
        {"Lognormal", 1, -5, 0},    {"Lognormal", 1, 4, 1.0397207708399179},
        {"Johnson", 4, 7, 3},       {"Weibull", 3, 0, -0.886226925452761},
        {"Gamma", 3, 0, 0},         {"Normal", 2, 0, 0.1},
        {"Normal", 2, -30, 3},      {"Beta", 4, 0, 1},
        {"Uniform", 1, -10, -11},   {"Histogram", 1, 5, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.index));
        c_Distribution d;
        d.distType(r.type);
        EXPECT_NEAR(d.GuessParamValue(r.index, r.v), r.expected, 1e-14);
    }
}

TEST(DistributionObject, ErrorsCarryTrailAndInputs) {
    c_Distribution l = Make("Lognormal", {0.0, 1.0, 0.0});
    std::string cause;
    ASSERT_TRUE(l.ParamsOK(cause));
    // ParamsOK would reject a scale of 0. Dynamic reading lets the changed value through to the
    // distribution function without a new check.
    l.Dynamic(true);
    l.param2(0.0); // sigma 0 now reaches the distribution function
    try {
        l.cdf(2);
        // Reached only if no error was raised.
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), qel::vb::DivisionByZero);
        // The source must name both the inner function and the method that called it, so a failure
        // can be followed from the outside in.
        EXPECT_NE(e.Source().find("qeldist.m_Lognormal.LognormalCDF"), std::string::npos) << e.Source();
        EXPECT_NE(e.Source().find("qeldist.c_Distribution.cdf"), std::string::npos) << e.Source();
        // The description carries the type and four parameters as they were read at the time: the
        // new scale of 0 appears, and the unused fourth one reads as 0.
        EXPECT_NE(e.Description().find("cdf: (Lognormal,0,0,0,0)"), std::string::npos) << e.Description();
    }

    // The exponential inverse at probability 1 takes the logarithm of 0.
    c_Distribution e = Make("Exponential", {0.5, 2.0});
    ASSERT_TRUE(e.ParamsOK(cause));
    try {
        e.RandVal(1);
        FAIL();
    } catch (const qel::Error& err) {
        // The inputs are listed on a new line after the original text: u first, then three
        // parameters, the unset third as 0, then both limits.
        EXPECT_NE(err.Description().find("\r\nRandVal: (1,0.5,2,0,-Infinity,+Infinity)"), std::string::npos)
            << err.Description();
        EXPECT_NE(err.Source().find("qeldist.c_Distribution.RandVal"), std::string::npos) << err.Source();
    }

    c_Distribution none;
    // Sizing the arrays leaves all weights at 0, so the weighted mean has no total to divide by
    // and raises an error.
    none.ResizeArrays(3);
    EXPECT_THROW(none.CalcMean(), qel::Error);
    // Never sized, unlike the object above. CalcMean fails here too.
    c_Distribution empty;
    try {
        empty.CalcMean();
        FAIL();
    } catch (const qel::Error& err) {
        EXPECT_EQ(err.Source(), ""); // no trail of its own
    }
}

// Without a type the evaluations and bounds answer 0 and raise nothing, even though ParamsOK was
// never called.
TEST(DistributionObject, UnknownTypeEvaluatesToZero) {
    c_Distribution d;
    EXPECT_EQ(d.pdf(1), 0);
    EXPECT_EQ(d.cdf(1), 0);
    EXPECT_EQ(d.RandVal(0.5), 0);
    EXPECT_EQ(d.mean(), 0);
    EXPECT_EQ(d.StDev(), 0);
    EXPECT_EQ(d.XMin(), 0);
    EXPECT_EQ(d.XMax(), 0);
}
