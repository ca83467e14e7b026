// The distribution functions against a table computed independently at 50
// digits (data/gen_distributions.py), and their argument limits.
#include "book.h"

#include <gtest/gtest.h>

#include "qel_test_paths.h"
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using qelxl::Variant;

TEST(DistributionFunctions, AgreeWithTheIndependentTable) {
    sheettest::Book b;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/distributions.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string formula, value, tol;
        ASSERT_TRUE(std::getline(fields, formula, '\t') && std::getline(fields, value, '\t') &&
                    std::getline(fields, tol, '\t'))
            << line;
        qelxl::Range cell = b.ws.Range("A1");
        cell.SetFormula(formula);
        Variant v = cell.Value();
        ++rows;
        ASSERT_TRUE(v.IsDouble()) << formula << " gave "
                                  << (v.IsError() ? qel::CellErrorText(v.AsError()) : "");
        double want = std::stod(value);
        EXPECT_NEAR(v.AsDouble(), want, std::stod(tol) * std::fabs(want)) << formula;
    }
    EXPECT_GT(rows, 150);
}

// Arguments as the spreadsheet takes them: numbers from text, flags from
// numbers and texts, errors passed on (the first from the left), element by
// element over arrays, an empty cell as 0. `same` is a formula giving the
// expected value, or an error text.
struct Coercion {
    const char* name;
    const char* formula;
    const char* same;
};
std::string CoercionName(const ::testing::TestParamInfo<Coercion>& info) {
    return info.param.name;
}

const Coercion kCoercions[] = {
    {"NumberFromText", "=T.DIST(\"2\",5,TRUE)", "=T.DIST(2,5,TRUE)"},
    {"FlagFromNumber", "=NORM.DIST(1,0,1,2)", "=NORM.DIST(1,0,1,TRUE)"},
    {"FlagFromText", "=POISSON(2,5,\"TRUE\")", "=POISSON(2,5,TRUE)"},
    {"FlagFromWordIsValueError", "=GAMMA.DIST(1,2,3,\"yes\")", "#VALUE!"},
    {"TextNoNumberIsValueError", "=LARGE(A1:A3,\"two\")", "#VALUE!"},
    {"ErrorPassesThrough", "=BINOM.DIST(#N/A,10,0.5,TRUE)", "#N/A"},
    {"FirstErrorWins", "=CHISQ.DIST(1/0,#N/A,TRUE)", "#DIV/0!"},
    {"ElementWiseOverArrays", "=SUM(NORM.S.DIST({0,1},TRUE))", "=NORM.S.DIST(0,TRUE)+NORM.S.DIST(1,TRUE)"},
    {"EmptyCellIsZero", "=EXPON.DIST(Z99,1,TRUE)", "=EXPON.DIST(0,1,TRUE)"},
    {"DegreesTruncated", "=T.INV.2T(0.05,10.9)", "=T.INV.2T(0.05,10)"},
    {"TrialsTruncated", "=BINOM.DIST(3.7,10.2,0.4,FALSE)", "=BINOM.DIST(3,10,0.4,FALSE)"},
    {"ErrorInRangeOfStatistic", "=STDEV.P(A1:A4)", "#DIV/0!"},
    {"ErrorInCriteriaTarget", "=SUMIFS(A1:A4,A1:A4,\"<>1\")", "#DIV/0!"},
};

class DistributionArguments : public ::testing::TestWithParam<Coercion> {};

TEST_P(DistributionArguments, AreTakenAsTheSpreadsheetTakesThem) {
    sheettest::Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("A2").SetValue(2.0);
    b.ws.Range("A3").SetValue(3.0);
    b.ws.Range("A4").SetFormula("=1/0");
    const Coercion& k = GetParam();
    b.ws.Range("C1").SetFormula(k.formula);
    Variant v = b.ws.Range("C1").Value();
    if (k.same[0] == '#') {
        ASSERT_TRUE(v.IsError()) << k.formula;
        EXPECT_EQ(qel::CellErrorText(v.AsError()), k.same);
        return;
    }
    b.ws.Range("C2").SetFormula(k.same);
    ASSERT_TRUE(v.IsDouble()) << k.formula;
    EXPECT_EQ(v, b.ws.Range("C2").Value());
}

INSTANTIATE_TEST_SUITE_P(Cases, DistributionArguments, ::testing::ValuesIn(kCoercions), CoercionName);

// At huge shapes right at the mean the ratios settle to the leading terms of
// Temme's expansion: P(a, a) = 1/2 + 1/(3 sqrt(2 pi a)) and, adding the
// Poisson probability of k = a, 1/sqrt(2 pi a), POISSON(a, a, TRUE) =
// Q(a + 1, a) = 1/2 + 2/(3 sqrt(2 pi a)), both to O(a^-3/2), far below a
// double's reach here, also above the shapes (about 7e28) that the published
// algorithm refuses. Chi-squared degrees of freedom above 1e10 give #NUM!,
// as the spreadsheet documents.
TEST(DistributionFunctions, GammaRatiosSettleAtHugeShapesRightAtTheMean) {
    struct Row {
        const char* formula;
        double a, terms; // the value is 1/2 + terms / sqrt(2 pi a)
    } rows[] = {
        {"=GAMMA.DIST(1E+15,1E+15,1,TRUE)", 1e15, 1.0 / 3},
        {"=GAMMA.DIST(1E+30,1E+30,1,TRUE)", 1e30, 1.0 / 3},
        {"=GAMMA.DIST(1E+100,1E+100,1,TRUE)", 1e100, 1.0 / 3},
        {"=1-GAMMA.DIST(1E+30,1E+30,1,TRUE)", 1e30, -1.0 / 3},
        {"=POISSON(1E+15,1E+15,TRUE)", 1e15, 2.0 / 3},
        {"=POISSON(4E+15,4E+15,TRUE)", 4e15, 2.0 / 3},
    };
    sheettest::Book b;
    for (const Row& r : rows) {
        b.ws.Range("C1").SetFormula(r.formula);
        Variant v = b.ws.Range("C1").Value();
        ASSERT_TRUE(v.IsDouble()) << r.formula;
        EXPECT_NEAR(v.AsDouble(), 0.5 + r.terms / std::sqrt(2 * M_PI * r.a), 2.3e-16) << r.formula;
    }
    b.ws.Range("C1").SetFormula("=CHISQ.DIST.RT(2E+30,2E+30)");
    ASSERT_TRUE(b.ws.Range("C1").Value().IsError());
    EXPECT_EQ(qel::CellErrorText(b.ws.Range("C1").Value().AsError()), "#NUM!");
}

} // namespace
