// Monte Carlo runs on the in-memory spreadsheet: what a run leaves behind,
// its edge cases, the user's Cancel and every way a run can fail.
#include "mc_fixture.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/forms.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <functional>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// x normal (10, 1) in A1, y1 = 2x + 1 in B1, y2 = x^2 in B2.
struct LinearAndSquare : McModel {
    // The order fixes the indices the tests use: x is input 1, y1 response 1 and y2 response 2, so
    // a response added by a test becomes number 3.
    LinearAndSquare() {
        AddInput("x", Normal(10, 1));
        AddResponse("y1", [](FakeBook& b) { return qel::Variant(2 * b.Num("$A$1") + 1); });
        AddResponse("y2", [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$1")); });
    }
};

// The progress texts a run shows, in order.
struct ProgressLog {
    TestDesktop desktop;
    std::vector<std::string> texts;
    ProgressLog() {
        // The hook captures this, so the log must stay where it was built. Texts are recorded per
        // yield, not per change: a label still showing at a second yield counts twice. A test that
        // assigns its own onYield replaces this logging.
        desktop.onYield = [this] {
            // A yield can come while no status form exists, as in a run that shows nothing.
            if (Headless().monteCarlo) texts.push_back(Headless().monteCarlo->statusLabel());
        };
    }
    long Count(const std::string& text) const {
        return static_cast<long>(std::count(texts.begin(), texts.end(), text));
    }
};

// Checks the statistics twice: tightly against values recomputed here from the stored trials, then
// loosely against the theoretical moments, which also tests the sampling itself.
TEST(MonteCarloRun, StatisticsFollowTheTrials) {
    LinearAndSquare m;
    m.Load(10000, 1000);
    ASSERT_TRUE(m.mc.RunMC(false, false));
    ASSERT_EQ(m.mc.LastTrial(), 10000);
    // Mean, standard deviation, skewness and kurtosis of x, of 2x + 1 and of
    // x^2 (a noncentral chi-square with 1 degree of freedom, lambda 100).
    const double truth[2][4] = {{21, 2, 0, 3},
                                {101, std::sqrt(402.0), 2 * std::sqrt(2.0) * 301 / std::pow(201, 1.5),
                                 3 + 12.0 * 401 / (201.0 * 201)}};
    for (long j = 1; j <= 2; ++j) {
        SCOPED_TRACE(j);
        // Element 0 stays unused, so S[k] is the sum of k-th powers and lines up with ySums(j, k).
        double S[5] = {0, 0, 0, 0, 0};
        const double n = 10000;
        for (long t = 1; t <= 10000; ++t) {
            const double y = m.mc.yUnsorted(j, t);
            S[1] += y, S[2] += y * y, S[3] += y * y * y, S[4] += y * y * y * y;
        }
        const double a1 = S[1] / n, a2 = S[2] / n, a3 = S[3] / n, a4 = S[4] / n;
        // Sample standard deviation with divisor n - 1, from the sums alone. For 1, 2, 6: (3 * 41
        // - 81) / 3 / 2 = 7, whose root is 2.6458.
        const double sd = std::sqrt((n * S[2] - S[1] * S[1]) / n / (n - 1));
        // Third central moment expanded into raw moments, with divisor n. For 1, 2, 6 the raw
        // moments are 3, 41/3 and 75, giving 54 + (75 - 123) = 6, the same as (-8 - 1 + 27) / 3.
        const double m3 = 2 * std::pow(a1, 3) + (a3 - 3 * a2 * a1);
        // Fourth central moment in the same way, also with divisor n. Both are then divided by
        // powers of the n - 1 standard deviation, so the expected skewness and kurtosis mix the
        // two divisors on purpose of matching yStats.
        const double m4 = 6 * a1 * a1 * a2 + (a4 - 4 * a3 * a1) - 3 * std::pow(a1, 4);
        const double expected[4] = {a1, sd, m3 / std::pow(sd, 3), m4 / std::pow(sd, 4)};
        // The tolerance is relative for values above 1 and absolute below, because the skewness of
        // y1 lies near 0, where a relative tolerance would shrink to nothing.
        for (long k = 0; k < 4; ++k)
            EXPECT_NEAR(m.mc.yStats(j, k + 1), expected[k], 1e-9 * std::max(1.0, std::fabs(expected[k])));
        for (long k = 1; k <= 4; ++k)
            EXPECT_NEAR(m.mc.ySums(j, k), S[k], 1e-12 * std::fabs(S[k]));
        // Within four standard errors of the true moments.
        const double tsd = truth[j - 1][1];
        // The standard error of a mean is sd / sqrt(n), and sqrt(10000) is 100. For y1 the
        // allowance is 4 * 2 / 100 = 0.08.
        EXPECT_NEAR(m.mc.yStats(j, 1), truth[j - 1][0], 4 * tsd / 100);
        // For a normal sample the standard error of the standard deviation is about sd / sqrt(2n).
        // The factor 1.2 leaves room for x^2, whose kurtosis is slightly above 3.
        EXPECT_NEAR(m.mc.yStats(j, 2), tsd, 4 * tsd / std::sqrt(2 * n) * 1.2);
        // Large-sample standard errors for normal data: sqrt(6 / n) for skewness and sqrt(24 / n)
        // for kurtosis, so the allowances are about 0.098 and 0.196.
        EXPECT_NEAR(m.mc.yStats(j, 3), truth[j - 1][2], 4 * std::sqrt(6 / n));
        EXPECT_NEAR(m.mc.yStats(j, 4), truth[j - 1][3], 4 * std::sqrt(24 / n));
        EXPECT_EQ(m.mc.yStats(j, 6), 0.0); // no limits
    }
    // Sorting has to leave the unsorted values alone. The last check reads trial 1 after the sort
    // and still finds y1 paired with its own x; exact equality holds because both sides compute
    // the same expression from the same double.
    m.mc.SortYs();
    for (long t = 2; t <= 10000; ++t)
        ASSERT_LE(m.mc.ySorted(2, t - 1), m.mc.ySorted(2, t));
    EXPECT_EQ(m.mc.yUnsorted(1, 1), 2 * m.mc.xUnsorted(1, 1) + 1);
}

// A seed of zero or less asks the run to draw one. The drawn seed is written back to randSeed, so
// it is positive when the second run starts and is used as it stands.
TEST(MonteCarloRun, ADrawnSeedIsStoredAndRepeatsTheRun) {
    // The test desktop supplies the clock that the seed is drawn from, which keeps the drawn seeds
    // under the test's control.
    TestDesktop desktop;
    LinearAndSquare m;
    m.Load(200, 100);
    m.mc.randSeed = 0;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    const std::int32_t seed = m.mc.randSeed;
    EXPECT_GE(seed, 1);
    std::vector<double> first;
    for (long t = 1; t <= 200; ++t)
        first.push_back(m.mc.xUnsorted(1, t));
    ASSERT_TRUE(m.mc.RunMC(false, true));
    EXPECT_EQ(m.mc.randSeed, seed);
    for (long t = 1; t <= 200; ++t)
        ASSERT_EQ(m.mc.xUnsorted(1, t), first[static_cast<std::size_t>(t - 1)]) << t;
    // The clock seeds the system's generator: another time of day, another seed.
    desktop.clock += 1;
    // A negative seed is replaced just as zero is.
    m.mc.randSeed = -3;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    EXPECT_NE(m.mc.randSeed, seed);
    EXPECT_GE(m.mc.randSeed, 1);
}

TEST(MonteCarloRun, DrawnSeedsStayWithinTheirRange) {
    TestDesktop desktop;
    // The times run from midnight to just before the next one, with fractions of a second between.
    for (double clock : {0.0, 0.001, 1.5, 43200.25, 86399.999}) {
        desktop.clock = clock;
        const std::int32_t s = DrawSeed();
        EXPECT_GE(s, 1);
        EXPECT_LE(s, 2147483647);
        // A second draw at an unchanged clock must not continue the generator from where the first
        // one left it.
        EXPECT_EQ(DrawSeed(), s) << "the same time of day draws the same seed";
    }
}

// One run with its setup and its expectations. arrange works on a model that is already loaded
// with 100 trials in batches of 50; check also gets the result of RunMC, the progress texts and
// the watched error form.
struct EdgeCase {
    const char* name;
    std::function<void(McModel&)> arrange;
    std::function<void(McModel&, bool ran, const ProgressLog&, const ErrorFormWatch&)> check;
};
void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class MonteCarloEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MonteCarloEdges, Hold) {
    const EdgeCase& c = GetParam();
    // The log and the error watch are set up before the run so that they catch what it shows.
    ProgressLog log;
    ErrorFormWatch errors;
    LinearAndSquare m;
    m.Load(100, 50);
    // Comes after Load so that a case can override the trial settings. A case that adds a response
    // must load the formulation again itself.
    c.arrange(m);
    const bool ran = m.mc.RunMC(false, false);
    c.check(m, ran, log, errors);
}

// y3: a constant cell's value 5 with the given limits.
void AddConstantResponse(McModel& m, Field lsl, Field usl) {
    // The value comes from a cell of its own, independent of x, so each trial yields exactly 5 and
    // the limit comparisons are exact.
    m.book->Cell("$D$1", 5.0);
    m.AddResponse(
        "y3", [](FakeBook& b) { return qel::Variant(b.Num("$D$1")); }, std::move(lsl), std::move(usl));
    // Load has already taken the formulation without y3, so it is loaded again. LinearAndSquare
    // has two responses, which makes this one number 3 in the checks.
    m.mc.LoadFormulation(m.f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonteCarloEdges,
    ::testing::Values(
        EdgeCase{"FiftyTrialsInOneBatchFromTen",
                 [](McModel& m) {
                     // 10 trials are raised to the minimum of 50, and a sample size of 0 becomes
                     // the number of trials, so a single batch is created.
                     m.mc.numTrials = 10;
                     m.mc.sampleSize = 0;
                 },
                 [](McModel& m, bool ran, const ProgressLog& log, const ErrorFormWatch&) {
                     EXPECT_TRUE(ran);
                     EXPECT_EQ(m.mc.numTrials, 50);
                     EXPECT_EQ(m.mc.sampleSize, 50);
                     EXPECT_EQ(m.mc.LastTrial(), 50);
                     EXPECT_EQ(log.Count("Creating batch of parameter values."), 1);
                 }},
        EdgeCase{"SampleSizeLoweredToTheTrials",
                 [](McModel& m) {
                     // A batch larger than the run is cut to the run: 200 becomes 120 and one
                     // batch covers it.
                     m.mc.numTrials = 120;
                     m.mc.sampleSize = 200;
                 },
                 [](McModel& m, bool ran, const ProgressLog& log, const ErrorFormWatch&) {
                     EXPECT_TRUE(ran);
                     EXPECT_EQ(m.mc.sampleSize, 120);
                     EXPECT_EQ(log.Count("Creating batch of parameter values."), 1);
                 }},
        EdgeCase{"BatchesStartAtTrialsOneFiftyOneAndHundredOne", [](McModel& m) { m.mc.numTrials = 120; },
                 [](McModel&, bool ran, const ProgressLog& log, const ErrorFormWatch&) {
                     EXPECT_TRUE(ran);
                     std::vector<std::string> before; // the trial text after each batch's creation
                     // The bound i + 1 < size keeps texts[i + 1] in range and also copes with an
                     // empty log. With 120 trials in batches of 50, the third batch starts at
                     // trial 101 and holds only 20.
                     for (std::size_t i = 0; i + 1 < log.texts.size(); ++i)
                         if (log.texts[i] == "Creating batch of parameter values.")
                             before.push_back(log.texts[i + 1]);
                     EXPECT_EQ(before,
                               (std::vector<std::string>{"Running trial 1 of 120", "Running trial 51 of 120",
                                                         "Running trial 101 of 120"}));
                 }},
        EdgeCase{"AValueEqualToItsLimitsPasses", [](McModel& m) { AddConstantResponse(m, 5.0, 5.0); },
                 [](McModel& m, bool ran, const ProgressLog&, const ErrorFormWatch&) {
                     EXPECT_TRUE(ran);
                     // Entries 5 and 6 of ySums count the trials below the lower and above the
                     // upper limit. Both limits are 5 here, so a comparison that included equality
                     // would count all 100 trials.
                     EXPECT_EQ(m.mc.ySums(3, 5) + m.mc.ySums(3, 6), 0.0);
                     // 1 marks a trial that passed and 0 one that failed.
                     EXPECT_EQ(m.mc.yPassFail(3, 100), 1.0);
                     EXPECT_EQ(m.mc.yStats(3, 1), 5.0);
                     EXPECT_EQ(m.mc.yStats(3, 2), 0.0); // constant: no spread, skewness or kurtosis
                     EXPECT_EQ(m.mc.yStats(3, 4), 0.0);
                 }},
        EdgeCase{
            "AnEmptyLimitCellIsNoLimit",
            [](McModel& m) { AddConstantResponse(m, Field(RangePtr(m.book->Cell("$E$1"))), Field(6.0)); },
            [](McModel& m, bool ran, const ProgressLog&, const ErrorFormWatch&) {
                EXPECT_TRUE(ran);
                EXPECT_EQ(m.mc.ySums(3, 5), 0.0);
            }},
        EdgeCase{
            "ALimitBelowTheValueCountsIt",
            [](McModel& m) { AddConstantResponse(m, Field(RangePtr(m.book->Cell("$E$1", 6.0))), Field()); },
            [](McModel& m, bool ran, const ProgressLog&, const ErrorFormWatch&) {
                EXPECT_TRUE(ran);
                // The value 5 lies below the lower limit of 6 in all 100 trials, so the count is
                // 100 and the observed failing fraction in yStats entry 6 is 100 / 100 = 1.
                EXPECT_EQ(m.mc.ySums(3, 5), 100.0);
                EXPECT_EQ(m.mc.yPassFail(3, 7), 0.0);
                EXPECT_EQ(m.mc.yStats(3, 6), 1.0);
            }},
        EdgeCase{
            "ALimitCellHoldingTextStopsTheRun",
            [](McModel& m) { AddConstantResponse(m, Field(RangePtr(m.book->Cell("$E$1", "low"))), Field()); },
            [](McModel& m, bool ran, const ProgressLog&, const ErrorFormWatch& errors) {
                // Unlike an empty limit cell, a text in one is an error: RunMC reports it once
                // through the error form and returns false.
                EXPECT_FALSE(ran);
                ASSERT_EQ(errors.Count(), 1);
                EXPECT_EQ(errors.Text(), "Error 515:  Non-numeric cell value\r\nRunMC\r\n in "
                                         "qelopt3.c_MonteCarlo.RunMC at line 13\r\nQel Tools version: " +
                                             RunningOn::SuiteVersion() + "\r\nOperating system: Unknown");
                // The input cell gets its formula back even though the run failed.
                EXPECT_EQ(m.f->ItemX(1)->mean->Formula(), "=C1");
            }},
        EdgeCase{"GettersAnswerZeroOutsideTheirBounds",
                 [](McModel& m) {
                     // Replaces the correlations by a matrix with dimensions 3 and 0, so that
                     // CorrelationList has no element to return.
                     m.mc.ClearCorrelations();
                     m.mc.AddCorrelations(StringMatrix(3, 0));
                 },
                 [](McModel& m, bool ran, const ProgressLog&, const ErrorFormWatch&) {
                     EXPECT_TRUE(ran);
                     // Indices count from 1 and yStats has seven entries per response, so response
                     // 0 and entry 8 both fall outside.
                     EXPECT_EQ(m.mc.yStats(0, 1), 0.0);
                     EXPECT_EQ(m.mc.yStats(1, 8), 0.0);
                     EXPECT_EQ(m.mc.ySorted(1, m.mc.LastTrial() + 1), 0.0);
                     // The model has one input, so input 2 does not exist. In the next check, 3
                     // exceeds both the one input and the two responses.
                     EXPECT_EQ(m.mc.xUnsorted(2, 1), 0.0);
                     EXPECT_EQ(m.mc.RankCorrelations(1, 3), 0.0);
                     EXPECT_EQ(m.mc.CorrelationList(5, 1), "");
                 }}),
    [](const ::testing::TestParamInfo<EdgeCase>& p) { return std::string(p.param.name); });

TEST(MonteCarloRun, PropertyDefaultsAndSetters) {
    c_MonteCarlo mc;
    EXPECT_EQ(mc.refreshRate(), 1000); // usable before any setter: no division by zero
    EXPECT_EQ(mc.alpha(), 0.05);       // and no logarithm of 0
    // Settings and what must read back. A rate below 1 gives 1000, and an alpha outside the open
    // interval from 0 to 1 gives 0.05; both ends, 0 and 1, are refused too.
    struct Row {
        long rate;
        long rateBack;
        double alpha;
        double alphaBack;
    } rows[] = {{0, 1000, 0, 0.05}, {-5, 1000, 1, 0.05}, {7, 7, 1.5, 0.05}, {1, 1, 0.1, 0.1}};
    for (const Row& r : rows) {
        mc.refreshRate(r.rate);
        mc.alpha(r.alpha);
        EXPECT_EQ(mc.refreshRate(), r.rateBack);
        EXPECT_EQ(mc.alpha(), r.alphaBack);
    }
}

// n trials of which the first f fail, with the expected lower limit, observed fraction and upper
// limit of the failing proportion.
struct BoundsCase {
    const char* name;
    long n, f;
    double lower, observed, upper;
};
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

class PncBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(PncBounds, FollowTheFailures) {
    const BoundsCase& c = GetParam();
    McModel m;
    m.AddInput("x", Normal(0, 1));
    // Shared between the response function and the test, so that the test can reset the count the
    // function uses, even if the function is copied.
    auto count = std::make_shared<long>(0);
    // The first f trials fall above the upper limit 0.5.
    m.AddResponse(
        "y", [count, f = c.f](FakeBook&) { return qel::Variant(++*count <= f ? 1.0 : 0.0); }, Field(),
        Field(0.5));
    // The count restarts after loading, so evaluations while the model is built or loaded do not
    // use up failures. From there the case relies on one evaluation per trial: with f = 10, trials
    // 1 to 10 return 1.0 and the rest 0.0.
    m.Load(c.n, c.n);
    *count = 0;
    ASSERT_TRUE(m.mc.RunMC(false, true));
    // Entries 5, 6 and 7 of yStats hold the lower limit, the observed fraction and the upper
    // limit.
    EXPECT_NEAR(m.mc.yStats(1, 5), c.lower, 1e-10);
    EXPECT_NEAR(m.mc.yStats(1, 6), c.observed, 1e-15);
    EXPECT_NEAR(m.mc.yStats(1, 7), c.upper, 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Cases, PncBounds,
                         ::testing::Values(BoundsCase{"NoFailureInHundred", 100, 0, 0, 0, 0.0295130496},
                                           BoundsCase{"NoFailureInFifty", 50, 0, 0, 0, 0.0581550791},
                                           BoundsCase{"TenInHundredNormal", 100, 10, 0.0412, 0.1, 0.1588},
                                           BoundsCase{"TwoInHundredChebyshev", 100, 2, 0, 0.02, 0.0826099034},
                                           BoundsCase{"EveryTrialFails", 100, 100, 1, 1, 1}),
                         [](const ::testing::TestParamInfo<BoundsCase>& p) {
                             return std::string(p.param.name);
                         });

// A cancelled run is a valid, shorter run: RunMC returns true, the trial in progress is finished
// and counted, and the statistics cover the trials done so far.
TEST(MonteCarloRun, CancelDuringTrial37EndsTheRunThere) {
    ProgressLog log;
    LinearAndSquare m;
    // Takes the place of the log's own hook and presses Cancel from within the yield, as a user
    // would while the label shows trial 37.
    log.desktop.onYield = [&] {
        auto& form = *Headless().monteCarlo;
        if (form.statusLabel() == "Running trial 37 of 100") form.CancelButton_Click();
    };
    m.Load(100, 50);
    // The run switches the book to manual calculation, so starting from automatic makes the
    // restoration below visible.
    m.book->calculation = xlCalculationAutomatic;
    ASSERT_TRUE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.mc.LastTrial(), 37);
    double sum = 0;
    for (long t = 1; t <= 37; ++t)
        sum += m.mc.yUnsorted(1, t);
    // The mean is divided by the 37 trials done, not by the 100 asked for.
    EXPECT_NEAR(m.mc.yStats(1, 1), sum / 37, 1e-12);
    // The trial after the last one reads as 0.
    EXPECT_EQ(m.mc.yUnsorted(1, 38), 0.0);
    EXPECT_EQ(m.f->ItemX(1)->mean->Formula(), "=C1");
    EXPECT_EQ(m.book->calculation, xlCalculationAutomatic);
    EXPECT_EQ(m.book->statusBar, qel::Variant(false));
    EXPECT_TRUE(m.book->screenUpdating);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
}

// The first run ranks its one full batch. The second is cancelled at trial 30, short of the 50
// trials a batch needs to be ranked, so the rank correlation keeps its earlier value whereas the
// contribution to variance reads 0.
TEST(MonteCarloRun, RankCorrelationsSurviveARunThatEvaluatesNoBatch) {
    ProgressLog log;
    LinearAndSquare m;
    m.Load(100, 100);
    ASSERT_TRUE(m.mc.RunMC(false, false));
    const double rho = m.mc.RankCorrelations(1, 1);
    EXPECT_NEAR(rho, 1.0, 1e-12); // 2x + 1 ranks as x does
    log.desktop.onYield = [&] {
        auto& form = *Headless().monteCarlo;
        if (form.statusLabel() == "Running trial 30 of 100") form.CancelButton_Click();
    };
    // Another seed gives the second run a sample of its own.
    m.mc.randSeed = 99;
    ASSERT_TRUE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.mc.LastTrial(), 30);
    EXPECT_EQ(m.mc.RankCorrelations(1, 1), rho);
    EXPECT_EQ(m.mc.VarContribs(1, 1), 0.0);
}

// A run in batches of 100 and how many of those batches are expected to be ranked, counting a
// last, shorter one if it qualifies.
struct BatchCase {
    const char* name;
    long trials;
    long batchesRanked;
};
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

class LastBatch : public ::testing::TestWithParam<BatchCase> {};

// The number of ranked batches is read off the progress log. In this model a ranked batch shows
// the text 5 times, so two ranked batches must leave 10 entries.
TEST_P(LastBatch, IsRankedWhenItHoldsFiftyTrials) {
    ProgressLog log;
    LinearAndSquare m;
    m.Load(GetParam().trials, 100);
    ASSERT_TRUE(m.mc.RunMC(false, false));
    // Each ranked batch shows its progress once per variable and once per response.
    EXPECT_EQ(log.Count("Calculating contributions to variance..."), GetParam().batchesRanked * 5);
}

// The last two cases enclose the threshold: 150 trials leave 50, which are ranked, and 149 leave
// 49, which are not. Full batches are ranked in each case.
INSTANTIATE_TEST_SUITE_P(Cases, LastBatch,
                         ::testing::Values(BatchCase{"TwentyLeftOverAreSkipped", 220, 2},
                                           BatchCase{"EightyLeftOverAreRanked", 180, 2},
                                           BatchCase{"FiftyLeftOverAreRanked", 150, 2},
                                           BatchCase{"FortyNineLeftOverAreSkipped", 149, 1}),
                         [](const ::testing::TestParamInfo<BatchCase>& p) {
                             return std::string(p.param.name);
                         });

// The after-macro serves as a probe inside the run: it notes the screen and calculation state at
// each trial, where they differ from what the run leaves behind.
TEST(MonteCarloRun, TheSpreadsheetIsRunAndGivenBack) {
    ProgressLog log;
    LinearAndSquare m;
    m.Load(60, 50);
    m.mc.refreshRate(20);
    std::vector<bool> screen;
    std::vector<long> modes;
    m.f->Options->afterMacro = "After";
    m.book->macros["After"] = [&] {
        screen.push_back(m.book->screenUpdating);
        modes.push_back(m.book->calculation);
    };
    // The macro name was set after Load, so the formulation has to be loaded again for the run to
    // use it.
    m.mc.LoadFormulation(m.f);
    ASSERT_TRUE(m.mc.RunMC(false, false));
    // One macro call per trial. This is asserted because the loop below indexes both lists up to
    // 60.
    ASSERT_EQ(screen.size(), 60u);
    for (std::size_t t = 1; t <= 60; ++t) {
        // With a refresh rate of 20 the screen updates at trials 20, 40 and 60 and stays frozen at
        // the others, while calculation is manual throughout.
        EXPECT_EQ(screen[t - 1], t % 20 == 0) << t;
        EXPECT_EQ(modes[t - 1], xlCalculationManual);
    }
    EXPECT_EQ(m.book->calculation, xlCalculationAutomatic);
    EXPECT_TRUE(m.book->screenUpdating);
    EXPECT_EQ(m.book->statusBar, qel::Variant(false));
    EXPECT_EQ(log.Count("Running trial 60 of 60"), 1);
    EXPECT_EQ(log.Count("Calculating response statistics..."), 2);
    // Library() outlives this model. Clearing the name keeps later tests from calling a macro
    // their book does not have.
    Library().afterMacro.clear();
}

TEST(MonteCarloRun, ForTheOptimiserNothingShowsAndNoSetupMacroRuns) {
    ProgressLog log;
    LinearAndSquare m;
    m.Load(60, 60);
    // A name is set so that the empty list of macros run proves the run skipped it, not that there
    // was nothing to call.
    m.mc.SetupMacroName = "Setup";
    // Has to exist before the run, because it answers and records the message boxes that the run
    // opens.
    qel::msgbox::Script script; // the traces still show
    ASSERT_TRUE(m.mc.RunMC(true, true));
    // Asserted first, since the next lines index the three recorded boxes.
    ASSERT_EQ(script.Count(), 3u);
    EXPECT_EQ(script.Shown()[0].request.prompt, "zeroing Y sums");
    EXPECT_EQ(script.Shown()[1].request.prompt, "initializing X's");
    EXPECT_EQ(script.Shown()[2].request.prompt, "starting trials");
    EXPECT_TRUE(log.texts.empty());
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
    EXPECT_TRUE(m.book->ran.empty());
    EXPECT_EQ(m.book->statusBarWrites, 1); // EndRun gives the bar back
    EXPECT_EQ(m.book->statusBar, qel::Variant(false));
}

TEST(MonteCarloRun, TheSetupMacroGetsTheInputsAndResponses) {
    LinearAndSquare m;
    m.Load(50, 50);
    const KeyedCollection<c_Parameter>* xs = nullptr;
    const KeyedCollection<c_Response>* ys = nullptr;
    // The key is the file name given in Load, an exclamation mark and SetupMacroName, which is how
    // the run must address the macro.
    m.book->macrosWithArgs["qelTavrin.xla!Setup"] = [&](const qel::MacroArgs& args) {
        EXPECT_EQ(args.size(), 2u);
        xs = args.at(0).Object().As<KeyedCollection<c_Parameter>>();
        ys = args.at(1).Object().As<KeyedCollection<c_Response>>();
        return qel::Variant();
    };
    m.mc.SetupMacroName = "Setup";
    ASSERT_TRUE(m.mc.RunMC(false, false));
    // Addresses are compared: the macro must receive the formulation's own collections, not
    // copies, so that changes it makes reach the model. Had the macro not run, both pointers would
    // still be null and these checks would fail.
    EXPECT_EQ(xs, &m.f->Xs);
    EXPECT_EQ(ys, &m.f->Ys);
    // No name, no macro: the run does not try "qelTavrin.xla!".
    m.book->ran.clear();
    m.mc.SetupMacroName.clear();
    ASSERT_TRUE(m.mc.RunMC(false, false));
    EXPECT_TRUE(m.book->ran.empty());
}

// The model has an input but no response. That is not treated as an error: RunMC returns false
// without a message, before it touches the book or adjusts the trial settings.
TEST(MonteCarloRun, NothingToRunReturnsFalseAndTouchesNothing) {
    McModel m;
    m.AddInput("x", Normal(0, 1));
    m.Load(100, 50);
    // Counted after Load, so that only what RunMC itself does can change the numbers.
    const int writes = m.book->statusBarWrites;
    const int calculations = m.book->calculations;
    ErrorFormWatch errors;
    EXPECT_FALSE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.book->statusBarWrites, writes);
    EXPECT_EQ(m.book->calculations, calculations);
    EXPECT_EQ(m.mc.numTrials, 100); // not even raised or lowered
    EXPECT_EQ(errors.Count(), 0);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
}

// One way for a run to fail. arrange breaks a loaded model, and the two texts say what the error
// form must show.
struct FailureCase {
    const char* name;
    std::function<void(McModel&)> arrange;
    // Empty: the run ends without a message; otherwise the error form's text begins with it.
    const char* shown;
    // Text that must occur somewhere in the message, for cases where the part between its start
    // and the trace is not spelled out. An empty trail matches any message.
    const char* trail;
};
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class MonteCarloFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MonteCarloFailures, GiveTheFormulasBackAndReturnFalse) {
    const FailureCase& c = GetParam();
    // Catches message boxes, so that the zero count below shows failures being reported through
    // the error form alone.
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    LinearAndSquare m;
    m.Load(100, 50);
    // Set before arrange and before the run, so that the checks after the failure can tell that
    // the mode was put back.
    m.book->calculation = xlCalculationAutomatic;
    c.arrange(m);
    EXPECT_FALSE(m.mc.RunMC(false, false));
    EXPECT_EQ(m.f->ItemX(1)->mean->Formula(), "=C1");
    EXPECT_EQ(m.book->calculation, xlCalculationAutomatic);
    EXPECT_EQ(m.book->statusBar, qel::Variant(false));
    EXPECT_TRUE(m.book->screenUpdating);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
    EXPECT_EQ(script.Count(), 0u);
    if (std::string(c.shown).empty()) {
        EXPECT_EQ(errors.Count(), 0);
    } else {
        ASSERT_EQ(errors.Count(), 1);
        // rfind with position 0 can match only at the start, so this tests whether the text begins
        // with the expected part. The version and system lines after it are left open.
        EXPECT_EQ(errors.Text().rfind(c.shown, 0), 0u) << errors.Text();
        EXPECT_NE(errors.Text().find(c.trail), std::string::npos) << errors.Text();
    }
    // These names live in Library(), not in the model, so they are cleared for the cases that
    // follow.
    Library().beforeMacro.clear();
    Library().afterMacro.clear();
}

// Both names are written, an empty one meaning no macro, and the formulation is loaded again
// because Load ran before the options changed.
void SetMacros(McModel& m, const char* before, const char* after) {
    m.f->Options->beforeMacro = before;
    m.f->Options->afterMacro = after;
    m.mc.LoadFormulation(m.f);
}

// The traces show how far a run got. In RunMC the setup macro fails at step 11, the calculation
// order at 12 and the trials at 13; within RecalcWithMacros the before-macro is step 2, the
// recalculation 3 and the after-macro 4. The recalculation case counts from the book's current
// number of calculations, because building the model may already have used some.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonteCarloFailures,
    ::testing::Values(
        FailureCase{"AnInputReportsAnErrorText",
                    [](McModel& m) {
                        auto d = std::make_shared<TestDist>([](double u) { return u; });
                        // Six draws succeed and the seventh is refused, so the run stops in the
                        // middle of the first batch. No error form is expected for it.
                        d->refuseAt = 7;
                        m.f->ItemX(1)->dist = {d};
                    },
                    "", ""},
        FailureCase{
            "AResponseHoldsAnErrorValue",
            [](McModel& m) {
                // x is normal (10, 1), so values above 11 come up in roughly one trial in six. The
                // error thus appears among good values, not necessarily at the first trial.
                m.AddResponse("bad", [](FakeBook& b) {
                    return b.Num("$A$1") > 11 ? qel::Variant(qel::CellError{2007}) : qel::Variant(1.0);
                });
                m.mc.LoadFormulation(m.f);
            },
            "Error 513:  Error in cell value\r\nRunMC\r\n in qelopt3.c_MonteCarlo.RunMC at line 13", ""},
        FailureCase{
            "AResponseHoldsText",
            [](McModel& m) {
                m.AddResponse("text", [](FakeBook&) { return qel::Variant("n/a"); });
                m.mc.LoadFormulation(m.f);
            },
            "Error 515:  Non-numeric cell value\r\nRunMC\r\n in qelopt3.c_MonteCarlo.RunMC at line 13", ""},
        FailureCase{"TheBeforeMacroIsMissing", [](McModel& m) { SetMacros(m, "Before", ""); },
                    "Error 1004:  Macro not found: Before\r\nFakeBook\r\nin "
                    "qelopt3.alg_m_XLinterface.RecalcWithMacros at line 2\r\n in qelopt3.c_MonteCarlo.RunMC "
                    "at line 13",
                    ""},
        FailureCase{"TheAfterMacroFails",
                    [](McModel& m) {
                        // The macro exists and raises an error itself, in contrast to the
                        // before-macro case, where the book finds no macro of that name.
                        m.book->macros["After"] = [] {
                            qel::Raise(1004, "Book1", "The after-macro refused");
                        };
                        SetMacros(m, "", "After");
                    },
                    "Error 1004:  The after-macro refused\r\nBook1\r\nin "
                    "qelopt3.alg_m_XLinterface.RecalcWithMacros at line 4",
                    ""},
        FailureCase{
            "TheRecalculationFails",
            [](McModel& m) { m.book->failCalculationAfter = m.book->calculations + 5; },
            "Error 1004:  Calculation failed\r\nFakeBook\r\nin qelopt3.alg_m_XLinterface.RecalcWithMacros at "
            "line 3",
            ""},
        FailureCase{"TheSetupMacroIsMissing", [](McModel& m) { m.mc.SetupMacroName = "Setup"; },
                    "Error 1004:  Macro not found: qelTavrin.xla!Setup",
                    " in qelopt3.c_MonteCarlo.RunMC at line 11"},
        FailureCase{"AnInputWithoutCalculationOrder", [](McModel& m) { m.f->CalcSequence(1, 0); },
                    "Error 9:  Subscript out of range", " in qelopt3.c_MonteCarlo.RunMC at line 12"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

TEST(MonteCarloInputs, InputsOKNamesTheFirstProblem) {
    // cause is what InputsOK returns and shown what its message box says: for a single faulty item
    // the box adds which one, as in "for X 2". source and item identify that item and stay empty
    // and 0 when something is missing altogether.
    struct Row {
        const char* name;
        std::function<void(McModel&)> arrange;
        const char* cause;
        const char* shown;
        const char* source;
        long item;
    } rows[] = {
        {"NoParameter", [](McModel&) {}, "Please define at least one parameter.",
         "Please define at least one parameter.", "", 0},
        {"NoResponse", [](McModel& m) { m.AddInput("x", Normal(0, 1)); },
         "Please define at least one response.", "Please define at least one response.", "", 0},
        {"AnInputWithoutName",
         [](McModel& m) {
             m.AddInput("x", Normal(0, 1));
             m.AddInput("z", Normal(0, 1));
             // Only the second input is spoiled, so the check must pass the first and report item
             // 2.
             m.f->ItemX(2)->Name.clear();
             m.AddResponse("y", [](FakeBook&) { return qel::Variant(1.0); });
         },
         "Name is missing", "Name is missing for X 2", "Parameter", 2},
        {"AResponseWithoutCell",
         [](McModel& m) {
             m.AddInput("x", Normal(0, 1));
             m.AddResponse("y", [](FakeBook&) { return qel::Variant(1.0); });
             // Leaves the response in place but without a cell, which is reported in the same
             // words as a formula that is no range.
             m.f->ItemY(1)->Formula.reset();
         },
         "Formula is not an Excel range", "Formula is not an Excel range for Y 1", "Response", 1},
        {"AllGood",
         [](McModel& m) {
             m.AddInput("x", Normal(0, 1));
             m.AddResponse("y", [](FakeBook&) { return qel::Variant(1.0); });
         },
         "", "", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new model per row keeps one row's inputs out of the next. The first row has neither
        // input nor response and expects the parameter message, so parameters are checked before
        // responses.
        McModel m;
        r.arrange(m);
        m.Load(50, 50);
        qel::msgbox::Script script;
        std::string source, cause;
        long item = 0;
        // The result is true exactly when no cause is expected. The last argument asks for the
        // message box, which the script records.
        EXPECT_EQ(m.mc.InputsOK(source, item, cause, true), std::string(r.cause).empty());
        EXPECT_EQ(cause, r.cause);
        EXPECT_EQ(source, r.source);
        EXPECT_EQ(item, r.item);
        if (std::string(r.shown).empty()) {
            EXPECT_EQ(script.Count(), 0u);
        } else {
            ASSERT_EQ(script.Count(), 1u);
            EXPECT_EQ(script.Last().request.prompt, r.shown);
            EXPECT_EQ(script.Last().request.title, "Ombrel");
        }
    }
}

} // namespace
