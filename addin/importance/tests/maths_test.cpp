// The comparison maths against independent figures: eigenvalues from mpmath,
// the random index from numpy's eigenvalues of many random matrices, and the worked
// examples of a consistent and an inconsistent matrix.
#include "qelTavrin3/ImportanceMaths.h"
#include "qelTavrin3/State.h"

#include "common/ErrorReporting.h"
#include "common/WorksheetSettings.h"

#include "qel/errorhandler.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include "test_home.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include "qel_test_paths.h"

namespace {

using qelTavrin3::m_Importance::Matrix;
namespace mi = qelTavrin3::m_Importance;

// A reciprocal matrix from its judgements below the diagonal, row by row.
Matrix Reciprocal(long n, const std::vector<double>& below) {
    // Starting from a matrix of ones leaves the diagonal at 1, since the loops below only write
    // pairs with i and j different.
    Matrix m = Matrix::Square(n, 1);
    size_t k = 0;
    for (long i = 1; i <= n; ++i)
        for (long j = 1; j < i; ++j) {
            // The values are taken in the order a(2,1), a(3,1), a(3,2), a(4,1) and so on, so n
            // items need n(n-1)/2 of them. A list that is too short throws from at(); surplus
            // values are ignored.
            m(i, j) = below.at(k++);
            // Taking the reciprocal of the stored value keeps a(i,j)·a(j,i) = 1, the property the
            // maths under test relies on.
            m(j, i) = 1 / m(i, j);
        }
    return m;
}

// The 3 × 3 examples: a(1,2) = 2, a(2,3) = 2 and a(1,3) given.
Matrix Three(double a13) {
    // The list holds a(2,1), a(3,1) and a(3,2), hence the reciprocals of the judgements above the
    // diagonal. The matrix is consistent only when a13 = a(1,2)·a(2,3) = 2·2 = 4; with 1/4 it
    // contradicts the other two judgements.
    return Reciprocal(3, {1 / 2.0, 1 / a13, 1 / 2.0});
}

// Reads a judgement written as a number or as a fraction, so "7" gives 7 and "1/7" gives 0.1428…,
// at full double precision instead of as a rounded decimal. Text that does not begin with a number
// throws from stod.
double Fraction(const std::string& text) {
    size_t slash = text.find('/');
    if (slash == std::string::npos) return std::stod(text);
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Two separators in a row give an empty piece, but a separator at the end adds none, and an empty
// line gives an empty list. The readers below depend on the number of pieces to recognise a data
// line.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::stringstream in(line);
    for (std::string piece; std::getline(in, piece, sep);)
        out.push_back(piece);
    return out;
}

// A repeatable stream of seeds; counts how often the generator was reseeded.
struct CountingSeeds {
    // The fixture holds one of these for each test, so the seeds start again at 12345 and a
    // simulated result does not depend on which tests ran before.
    std::uint64_t next = 12345;
    long reseeds = 0;
    // The returned function points back at this object, which must therefore stay where it is and
    // outlive its use as the seed source; TearDown takes it out again before the fixture goes.
    mi::SeedSource Source() {
        return [this] {
            ++reseeds;
            return next++;
        };
    }
};

// Gives each test a workbook of one sheet, the scale from 9 to 1, scripted message boxes and
// repeatable seeds. The maths finds its worksheet through the shared State(), so the fixture has
// to fill that in before a test and empty it afterwards.
class MathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = std::make_unique<addintest::TestHome>("qel_ahp_maths_");
        // State() outlives a single test, so whatever an earlier test left there is dropped before
        // the error handling is set up.
        qelTavrin3::State() = {};
        qelcommon::m_Interface::SetupErrorHandling(qelTavrin3::Identity());
        boxes = std::make_unique<qel::msgbox::Script>();
        app.SetSheetsInNewWorkbook(1);
        qelxl::Workbook& book = app.GetWorkbooks().Add();
        sheet = &book.Worksheets().Item(1L);
        qelTavrin3::State().ExcelInstance = &app;
        qelTavrin3::State().ExcelWorksheet = sheet;
        // The scale is a setting on the sheet, so the sheet must exist first. Starting at 9
        // matters to the ratio tests: with this scale and up to nine items, CR divides by a table
        // value instead of a simulated one.
        Scale("9;8;7;6;5;4;3;2;1");
        mi::SetSeedSource(seeds.Source());
        // The random index is remembered between calls. Without this, a test that counts reseeds
        // could find an index left by an earlier test and see no simulation.
        mi::ClearRandomIndexCache();
    }
    void TearDown() override {
        // The source still points at the seeds member of this fixture, so it is replaced while
        // that member is alive.
        mi::SetSeedSource({});
        mi::ClearRandomIndexCache();
        // State() holds pointers to app and sheet, which die with the fixture; clearing it here
        // keeps the next user from following them.
        qelTavrin3::State() = {};
        boxes.reset();
        home.reset();
    }
    // Writes the setting directly, without CheckScale, so tests can also store scales which that
    // check refuses, such as "high;low".
    void Scale(const std::string& scale) {
        qelcommon::m_Interface::AddSetting(*sheet, "qelImportanceScale",
                                           qelcommon::m_Interface::TextSetting(scale));
    }
    // Names the procedure of the error the handler holds, and gives an empty string when there is
    // no error or the handler is of another type. Comparing with "" therefore checks that nothing
    // was reported.
    std::string LastProcedure() const {
        auto handler =
            std::dynamic_pointer_cast<qel::ErrorHandler>(qelcommon::m_Interface::Reporter().ErrHandler());
        return handler && handler->Held() ? handler->Procedure() : std::string();
    }

    std::unique_ptr<addintest::TestHome> home;
    std::unique_ptr<qel::msgbox::Script> boxes;
    qelxl::Application app;
    qelxl::Worksheet* sheet = nullptr;
    CountingSeeds seeds;
};

// ---- Eigenvalues against mpmath.

struct EigenCase {
    long n;
    std::vector<double> below;
    double lambda;
};

std::vector<EigenCase> EigenCases() {
    // A file that cannot be opened gives no lines and so no cases; the count asserted in the test
    // turns that into a failure instead of a loop over nothing.
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/eigenvalues.txt");
    std::vector<EigenCase> cases;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts = Split(line, '|');
        // A data line has three parts: the number of items, the judgements below the diagonal
        // separated by spaces, and the expected eigenvalue. Lines of another shape are skipped.
        if (parts.size() != 3) continue;
        EigenCase c{std::stol(parts[0]), {}, std::stod(parts[2])};
        for (const std::string& f : Split(parts[1], ' '))
            c.below.push_back(Fraction(f));
        cases.push_back(c);
    }
    return cases;
}

TEST_F(MathsTest, LargestEigenvaluesAgreeWithMpmathFrom3To12Items) {
    std::vector<EigenCase> cases = EigenCases();
    ASSERT_EQ(cases.size(), 20u) << "eigenvalues.txt";
    for (const EigenCase& c : cases) {
        // The result is a Variant because a failure comes back as text, so its type is asserted
        // before the number is read.
        qel::Variant lambda = mi::MatEigenvalue_max(Reciprocal(c.n, c.below));
        ASSERT_TRUE(lambda.IsDouble()) << c.n << " items: " << lambda;
        EXPECT_NEAR(lambda.AsDouble(), c.lambda, 1e-10) << c.n << " items";
        long simulations = 500;
        // The consistency index is (λ − n) / (n − 1). It is worked out here from the reference
        // eigenvalue, so CI is not compared with the code's own eigenvalue.
        const double ci = (c.lambda - static_cast<double>(c.n)) / static_cast<double>(c.n - 1);
        EXPECT_NEAR(mi::CI(Reciprocal(c.n, c.below)), ci, 1e-10) << c.n << " items";
        // Up to nine items the divisor is a fixed table value and the ratio can be held to 1e-9.
        // From ten items on it is simulated, which would add random error.
        if (c.n <= 9) {
            EXPECT_NEAR(mi::CR(Reciprocal(c.n, c.below), simulations), ci / mi::TableRandomIndex(c.n), 1e-9)
                << c.n << " items";
        }
    }
}

struct Worked {
    const char* name;
    Matrix matrix;
    double lambda, ci, cr;
};

// For a 3 × 3 reciprocal matrix λ = 1 + t + 1/t, where t is the cube root of a(1,3) /
// (a(1,2)·a(2,3)). The inconsistent example has t³ = (1/4)/4 = 1/16, so λ = 1 + 0.3969 + 2.5198 =
// 3.9167 and the index is 0.9167/2 = 0.4583. The ratio 0.7903 corresponds to a random index of
// about 0.58.
TEST_F(MathsTest, WorkedExamplesGiveTheirEigenvalueIndexAndRatio) {
    const Worked cases[] = {
        {"all ones", Matrix::Square(3, 1), 3, 0, 0},
        {"consistent", Three(4), 3, 0, 0},
        {"inconsistent", Three(1 / 4.0), 3.9167, 0.4583, 0.7903},
    };
    for (const Worked& w : cases) {
        long simulations = 500;
        qel::Variant lambda = mi::MatEigenvalue_max(w.matrix);
        ASSERT_TRUE(lambda.IsDouble()) << w.name;
        EXPECT_NEAR(lambda.AsDouble(), w.lambda, 5e-5) << w.name;
        EXPECT_NEAR(mi::CI(w.matrix), w.ci, 5e-5) << w.name;
        EXPECT_NEAR(mi::CR(w.matrix, simulations), w.cr, 5e-5) << w.name;
        // The count is passed as a variable, so this would notice CR writing another value back to
        // it.
        EXPECT_EQ(simulations, 500) << w.name;
    }
}

TEST_F(MathsTest, TwoItemsAreConsistentAndOddShapesAreReportedAsText) {
    long simulations = 500;
    // Two items have a single judgement and so nothing to contradict it: whatever its value, λ is
    // 2 and the ratio 0.
    Matrix two = Reciprocal(2, {1 / 9.0});
    EXPECT_EQ(mi::CR(two, simulations), 0);
    // The eigenvalue function answers a matrix that is not square with a text instead of raising
    // an error.
    EXPECT_EQ(mi::MatEigenvalue_max(Matrix(2, 3, 1)), qel::Variant("?"));
    // One iteration cannot meet the tolerance from a random start.
    Matrix four = Reciprocal(4, {3, 1 / 5.0, 7, 2, 1 / 9.0, 4});
    EXPECT_EQ(mi::MatEigenvalue_max(four, 1), qel::Variant("convergence fails"));
    // CI cannot use a text: the failure is reported and the index is 0.
    EXPECT_EQ(mi::CI(Matrix(2, 3, 1)), 0);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Importance.CI");
}

// ---- The scale check.

struct ScaleCase {
    const char* name;
    std::string scale;
    bool valid;
    std::string message;
    std::string after; // the text afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScaleCase. Failures then show the name of the case instead of the bytes of the struct.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CheckScaleTest, ReportsEveryProblemOrNormalisesTheScale) {
    const ScaleCase& c = GetParam();
    // Both outputs start with wrong values, the message as "old" and valid as the opposite of what
    // is expected, so the test fails if CheckScale leaves either of them unwritten.
    std::string scale = c.scale, message = "old";
    bool valid = !c.valid;
    mi::CheckScale(scale, message, valid);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(scale, c.after);
}

// Refused scales come back as typed, with one message line for each problem found. Accepted ones
// come back rounded to whole numbers and in descending order. Rounding comes before the test for
// two different numbers: 1;1.4;1 becomes 1, 1, 1 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Scales, CheckScaleTest,
    ::testing::Values(
        ScaleCase{"OneNumber", "9", false,
                  "\nUse a semi-colon (;) as a separator.\nMust have at least two scale numbers.", "9"},
        ScaleCase{"Words", "high;low", false,
                  "\nScale Item (1). All scale items must be numbers.\nScale Item (2). All scale items must "
                  "be numbers.",
                  "high;low"},
        ScaleCase{"BelowOne", "10;0.5;1", false,
                  "\nScale Item (2). All scale items must be greater than or equal to one.", "10;0.5;1"},
        ScaleCase{"Empty", "", false,
                  "\nUse a semi-colon (;) as a separator.\nMust have at least two scale numbers.\nScale Item "
                  "(1). All "
                  "scale items must be numbers.",
                  ""},
        ScaleCase{"OnesAlone", "1;1.4;1", false, "\nMust have at least two different whole scale numbers.",
                  "1;1.4;1"},
        ScaleCase{"OneNumberTwice", "5;5", false, "\nMust have at least two different whole scale numbers.",
                  "5;5"},
        ScaleCase{"Ascending", "1;5;10", true, "", "10;5;1"},
        ScaleCase{"Unsorted", "5;10;1", true, "", "10;5;1"},
        ScaleCase{"HalfRoundsToEven", "9;2.5;1", true, "", "9;2;1"},
        ScaleCase{"TrailingSeparator", "9;7;5;3;1;", true, "", "9;7;5;3;1"}),
    [](const ::testing::TestParamInfo<ScaleCase>& p) { return std::string(p.param.name); });

// ---- The simulated random index.

TEST_F(MathsTest, JudgementValuesAreTheScaleThenAllButTheLastReciprocal) {
    // The reciprocals run backwards from the last number but one, so 10;5;1 gives 2·3 − 1 = 5
    // values and the judgement 1 appears once, not also as 1/1.
    EXPECT_EQ(mi::JudgementValues("10;5;1"), (std::vector<double>{10, 5, 1, 1 / 5.0, 1 / 10.0}));
    EXPECT_EQ(mi::JudgementValues(""), mi::JudgementValues("10;5;1"));
    EXPECT_EQ(mi::JudgementValues("1;3;5;7;9").size(), 9u);
    // In an ascending scale the last number is 9, so it is 1/9 that is left out; the list ends in
    // 1/1, and 1 is in it twice.
    EXPECT_EQ(mi::JudgementValues("1;3;5;7;9").back(), 1.0);
}

struct IndexReference {
    std::string scale;
    long n;
    double mean, stderror;
    long trials;
};

// The random index of make_tables.py (numpy, 100,000 trials a line).
std::vector<IndexReference> IndexReferences() {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/random_index.txt");
    std::vector<IndexReference> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> p = Split(line, '|');
        // The order in the file is scale, items, trials, mean, standard error, which differs from
        // the order of the members; that is why p[2] comes last.
        if (p.size() == 5)
            out.push_back({p[0], std::stol(p[1]), std::stod(p[3]), std::stod(p[4]), std::stol(p[2])});
    }
    return out;
}

TEST_F(MathsTest, SimulatedIndexAgreesWithTheIndependentTable) {
    const std::vector<IndexReference> refs = IndexReferences();
    ASSERT_EQ(refs.size(), 30u) << "random_index.txt";
    // Where the dialog simulates: a scale that does not begin with 9, and 10
    // items or more. Drawing the end values of the list half as often as the
    // others gives 0.88, 1.52, 1.39 and 1.17 here: 2.5 tolerances off or more.
    const std::pair<const char*, long> rows[] = {
        {"10;5;1", 4}, {"10;5;1", 10}, {"9;8;7;6;5;4;3;2;1", 10}, {"9;7;5;3;1", 6}};
    constexpr long kTrials = 2000;
    for (const auto& [scale, n] : rows) {
        SCOPED_TRACE(std::string(scale) + ", " + std::to_string(n) + " items");
        const auto ref = std::find_if(refs.begin(), refs.end(),
                                      [&](const IndexReference& r) { return r.scale == scale && r.n == n; });
        // The iterator is dereferenced below, so a missing reference row has to end the test here.
        ASSERT_NE(ref, refs.end());
        const double ours = mi::SimulateRandomIndex(n, kTrials, scale);
        // Four standard errors of the difference: the spread of one trial is
        // the table's standard error times the root of its trials.
        const double spread = ref->stderror * std::sqrt(static_cast<double>(ref->trials));
        const double tolerance =
            4 * std::sqrt(spread * spread / static_cast<double>(kTrials) + ref->stderror * ref->stderror);
        EXPECT_NEAR(ours, ref->mean, tolerance);
    }
}

TEST_F(MathsTest, RatioAtTenItemsReusesTheIndexForAnotherCountButNotAnotherScale) {
    Matrix ten = Matrix::Square(10, 1);
    // One judgement of 3 among ones makes the matrix slightly inconsistent, so the ratio is above
    // 0 and can show whether the same index was used again.
    ten(2, 1) = 3;
    ten(1, 2) = 1 / 3.0;
    long simulations = 200;
    const double first = mi::CR(ten, simulations);
    EXPECT_GT(first, 0);
    const long afterFirst = seeds.reseeds;
    EXPECT_GE(afterFirst, 200); // one power method per trial

    long other = 50;
    const double again = mi::CR(ten, other);
    // The second call asks for 50 trials but divides by the index already simulated from 200,
    // which is why the two ratios agree to 1e-12.
    EXPECT_EQ(seeds.reseeds - afterFirst, 1) << "only the eigenvalue of the matrix itself";
    EXPECT_NEAR(again, first, 1e-12);

    Scale("10;5;1");
    mi::CR(ten, other);
    // The 1 taken off is the reseed of the second call. The 51 left are the 50 trials for the new
    // scale and the eigenvalue of the matrix itself.
    EXPECT_EQ(seeds.reseeds - afterFirst - 1, 51) << "another scale simulates again";
}

// A scale whose numbers are all one (as a workbook may hold it) offers no
// inconsistent matrix: its random index is rounding noise, never a divisor.
TEST_F(MathsTest, AScaleOfOnesGivesNoughtForAConsistentMatrixAndNoRatioOtherwise) {
    struct Case {
        const char* scale;
        double judgement; // a(2,1) of ten items, all else one
        double cr;
    };
    // Infinity stands for "no ratio": the matrix is inconsistent, but there is no usable random
    // index to divide by. It equals itself, so EXPECT_EQ works on it.
    const double none = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{"1;1;1", 1, 0}, Case{"1", 1, 0}, Case{"1;1;1", 9, none}, Case{"1", 0.5, none}}) {
        Scale(c.scale);
        Matrix ten = Matrix::Square(10, 1);
        ten(2, 1) = c.judgement;
        ten(1, 2) = 1 / c.judgement;
        long simulations = 50;
        EXPECT_EQ(mi::CR(ten, simulations), c.cr) << c.scale << ", " << c.judgement;
        EXPECT_EQ(LastProcedure(), "") << c.scale;
    }
}

TEST_F(MathsTest, ARandomIndexNeedsTrialsAndAScaleOfNumbers) {
    // No trials means no mean to form, so the function reports an error and returns 0. In the
    // second half the scale cannot be turned into numbers, and the error is reported under CR.
    EXPECT_EQ(mi::RandomConsistencyIndex(10, 0), 0);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Importance.RandomConsistencyIndex");
    Scale("high;low");
    long simulations = 20;
    EXPECT_EQ(mi::CR(Matrix::Square(10, 1), simulations), 0);
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Importance.CR");
}

// ---- The optimiser.

struct KeyScript {
    // Keys are taken from the front, one at each poll, so the position of a key decides after how
    // many iterations the optimiser sees it. An empty queue answers like a keyboard on which
    // nothing was pressed.
    std::deque<int> keys;
    mi::OptimiserHooks Hooks(std::vector<std::string>* status = nullptr) {
        mi::OptimiserHooks h;
        h.TakeKey = [this]() -> std::optional<int> {
            if (keys.empty()) return std::nullopt;
            int k = keys.front();
            keys.pop_front();
            return k;
        };
        // Without a list the Status hook stays empty, so runs made that way also cover an
        // optimiser that has nowhere to report to.
        if (status) h.Status = [status](const std::string& s) { status->push_back(s); };
        return h;
    }
};

TEST_F(MathsTest, OptimiserStartsAtTheFirstOfTwoEqualDeviations) {
    Matrix out;
    double ratio = -1;
    mi::OptimizeConsistency(Three(1 / 4.0), out, ratio, 0.1, 1);
    const mi::OptimiserState& s = mi::LastOptimiserRun();
    EXPECT_EQ((std::vector<long>{s.i, s.j, s.k}), (std::vector<long>{2, 1, 3}));
    // For (i, j, k) = (2, 1, 3) the figures are a(2,3)·a(3,1) − a(2,1) = 2·4 − 0.5 = 7.5: the
    // indirect judgement through item 3 against the direct one.
    EXPECT_DOUBLE_EQ(s.greatestDeviation, 7.5);
    // (3, 2, 1) deviates as much.
    EXPECT_DOUBLE_EQ(s.deviations.at((3 - 1) * 9 + (2 - 1) * 3 + 1), 7.5);
}

TEST_F(MathsTest, OptimiserRaisesTheWorstJudgementOneUnitAtATime) {
    // Each row is a(2,1) and the ratio after one more iteration, starting from 0.5. Only the third
    // ratio, 0.0659, is below the target of 0.1.
    const double steps[][2] = {{1.5, 0.2754}, {2.5, 0.1312}, {3.5, 0.0659}};
    for (long iterations = 1; iterations <= 3; ++iterations) {
        Matrix out;
        double ratio = -1;
        mi::OptimizeConsistency(Three(1 / 4.0), out, ratio, 0.1, iterations);
        const double* expected = steps[iterations - 1];
        EXPECT_DOUBLE_EQ(out(2, 1), expected[0]) << iterations;
        EXPECT_DOUBLE_EQ(out(1, 2), 1 / expected[0]) << iterations;
        EXPECT_NEAR(ratio, expected[1], 5e-5) << iterations;
    }
    // The target met, the run ends by itself.
    Matrix out;
    double ratio = -1;
    std::vector<std::string> status;
    KeyScript keys;
    mi::OptimizeConsistency(Three(1 / 4.0), out, ratio, 0.1, 500, keys.Hooks(&status));
    EXPECT_DOUBLE_EQ(out(2, 1), 3.5);
    EXPECT_NEAR(ratio, 0.0659, 5e-5);
    // The number in the status text is the count of finished iterations, so three steps show 0, 1
    // and 2.
    EXPECT_EQ(status, (std::vector<std::string>{"Iteration: 0", "Iteration: 1", "Iteration: 2"}));
}

TEST_F(MathsTest, ConsistentMatrixComesBackUnchanged) {
    Matrix out;
    double ratio = -1;
    mi::OptimizeConsistency(Three(4), out, ratio, 0.1, 500);
    // The comparison is exact: a matrix that already meets the target is handed back without a
    // judgement being recalculated.
    EXPECT_EQ(out, Three(4));
    EXPECT_NEAR(ratio, 0, 1e-9);
}

// Matrices whose search meets steps that would take a judgement of 1/5 or 1
// down to 0 or below, and random ones of 5 to 8 items: every result is a
// positive reciprocal matrix and the reported ratio is the result's own.
TEST_F(MathsTest, OptimiserResultsStayPositiveReciprocalAndReportTheirOwnRatio) {
    struct Case {
        std::string name;
        long n;
        std::vector<double> below;
    };
    std::vector<Case> cases = {
        {"four items with a(3,1) = 1/5", 4, {1, 0.2, 1, 5, 1, 1}},
        {"four items of tens and tenths", 4, {10, 10, 0.1, 1, 10, 5}},
        {"five items of tens and tenths", 5, {10, 5, 10, 10, 0.1, 0.1, 1, 0.1, 0.2, 0.1}},
    };
    // A fixed seed and a plain remainder give the same matrices with each standard library, as the
    // output of mt19937 is laid down by the standard while that of the distributions is not.
    std::mt19937 rng(99);
    const std::vector<double> values = mi::JudgementValues("9;8;7;6;5;4;3;2;1");
    for (long n = 5; n <= 8; ++n) {
        Case c{"random " + std::to_string(n) + " items", n, {}};
        for (long k = 0; k < n * (n - 1) / 2; ++k)
            c.below.push_back(values.at(rng() % values.size()));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Matrix in = Reciprocal(c.n, c.below), out;
        double ratio = -1;
        mi::OptimizeConsistency(in, out, ratio, 0.1, 30);
        // The size is asserted first because the loops below index the result up to c.n.
        ASSERT_EQ(out.Rows(), c.n) << c.name;
        for (long i = 1; i <= c.n; ++i)
            for (long j = 1; j <= c.n; ++j) {
                ASSERT_GT(out(i, j), 0) << c.name << ": a(" << i << "," << j << ")";
                ASSERT_NEAR(out(i, j) * out(j, i), 1, 1e-12) << c.name << ": a(" << i << "," << j << ")";
            }
        long simulations = 500;
        // These matrices have at most eight items and the scale begins with 9, so CR uses the
        // table and its result can be compared to 1e-9.
        EXPECT_NEAR(ratio, mi::CR(out, simulations), 1e-9) << c.name;
        // The optimiser must never return something worse than it was given, even when 30
        // iterations are too few to reach the target.
        EXPECT_LE(ratio, mi::CR(in, simulations) + 1e-9) << c.name;
    }
}

TEST_F(MathsTest, EscAnsweredNoGoesOnAndYesStopsWithTheBestSoFar) {
    // No: the run ends as without the key; keys that are not Esc are swallowed.
    KeyScript keys;
    // The first poll takes 'a' and the second Esc, when one iteration is finished; that is the 1
    // in the prompt below.
    keys.keys = {'a', mi::kEscapeKey};
    boxes->Answer(qel::vbNo);
    Matrix out;
    double ratio = -1;
    mi::OptimizeConsistency(Three(1 / 4.0), out, ratio, 0.1, 500, keys.Hooks());
    EXPECT_DOUBLE_EQ(out(2, 1), 3.5);
    EXPECT_TRUE(keys.keys.empty());
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.prompt,
              "Do you want to stop iterations?\n1 iterations completed (maximum 500 iterations.");
    EXPECT_EQ(boxes->Last().request.buttons, qel::vbYesNo | qel::vbQuestion);
    EXPECT_EQ(boxes->Last().request.title, "");

    // Yes at the third poll: two steps taken.
    keys.keys = {'x', 'y', mi::kEscapeKey};
    boxes->Answer(qel::vbYes);
    mi::OptimizeConsistency(Three(1 / 4.0), out, ratio, 0.1, 500, keys.Hooks());
    EXPECT_DOUBLE_EQ(out(2, 1), 2.5);
    EXPECT_NEAR(ratio, 0.1312, 5e-5);
}

TEST_F(MathsTest, NextMaximumWalksDownTheDistinctValues) {
    // The bounds 1 to 5 are inclusive indexes, so the 0 at the front lies outside the search.
    std::vector<double> v{0, 3, 1, 3, 2, 0};
    EXPECT_EQ(mi::MaxofVector(v, 1, 5), 3);
    // The current maximum is struck out by negating each of its occurrences, and then the largest
    // value left is returned: both 3s become −3 and 2 comes next. The vector is changed in place,
    // so the calls must follow one another on the same vector.
    EXPECT_EQ(mi::NextMaxofVector(v, 1, 5), 2);
    EXPECT_EQ(v, (std::vector<double>{0, -3, 1, -3, 2, 0}));
    EXPECT_EQ(mi::NextMaxofVector(v, 1, 5), 1);
    EXPECT_EQ(mi::NextMaxofVector(v, 1, 5), 0);
    // When 0 is the largest value left, negating it changes nothing, so further calls keep
    // returning 0. A caller can take that as the end of the positive values.
    EXPECT_EQ(mi::NextMaxofVector(v, 1, 5), 0);
}

} // namespace
