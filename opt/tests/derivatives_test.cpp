/*
 * Checks numerical derivatives of a response cell with respect to input cells, and the error
 * propagation built on them. The models are lambdas in a fake workbook, so results can be compared
 * with values worked out by hand. Taking a derivative overwrites the input cell for a while, so
 * many tests also check that its formula or value is put back, after failures too. CalcDerivatives
 * fills arrays of first and second derivatives; these go into an input record together with means,
 * spreads and limits, from which SensitivityAnalysis computes the response's moments and its
 * probabilities beyond the limits.
 */
#include "fake_host.h"
#include "qelopt3/c_Derivatives.h"
#include "qelopt3/c_sa_Analysis.h"
#include "test_util.h"

#include "qel/error.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qelopt3;
using qelopt3::testing::FakeBook;

namespace {

// x in A1 computed by a formula from C1, y = f(x) in B1.
struct CurveModel {
    // Must stay the first member: members are initialised in declaration order, and the
    // initialiser of c1 already uses the book.
    FakeBook book;
    std::shared_ptr<qelopt3::testing::FakeCell> c1 = book.Cell("$C$1", 10.0);
    std::shared_ptr<qelopt3::testing::FakeCell> x;
    std::shared_ptr<qelopt3::testing::FakeCell> y;
    // The formula lambda captures f by value because the cell calls it long after the constructor
    // has returned. With xFormula the input is a formula that must survive being overwritten;
    // without it the input is a plain number.
    explicit CurveModel(std::function<double(double)> f, bool xFormula = true) {
        if (xFormula)
            x = book.FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
        else
            x = book.Cell("$A$1", 10.0);
        y = book.FormulaCell("$B$1", "=F(A1)", [f](FakeBook& b) { return qel::Variant(f(b.Num("$A$1"))); });
    }
};

TEST(Derivatives, QuadraticFirstAndSecondOrderAndFormulaKept) {
    CurveModel m([](double x) { return x * x; });
    c_Derivatives d;
    // A step of 0 asks for the default, which is returned through the same reference.
    double h0 = 0;
    EXPECT_NEAR(d.Deriv(1, m.x, m.y, "", "", h0, 0), 20.0, 1e-9);
    EXPECT_EQ(h0, 2.0); // a fifth of 10, written back
    EXPECT_NEAR(d.Deriv(2, m.x, m.y, "", ""), 2.0, 1e-9);
    EXPECT_EQ(m.x->Formula(), "=C1");
    EXPECT_TRUE(m.x->HasFormula());
}

TEST(Derivatives, DefaultStepAtZeroAndMacrosRun) {
    CurveModel m([](double x) { return std::sin(x); }, false);
    m.x->SetValue(0.0);
    int before = 0, after = 0;
    m.book.macros["Before"] = [&] { ++before; };
    m.book.macros["After"] = [&] { ++after; };
    c_Derivatives d;
    // A negative step is replaced too. A fifth of the input's value would be 0 here, so the fixed
    // step 0.2 is used.
    double h0 = -1;
    EXPECT_NEAR(d.Deriv(1, m.x, m.y, "Before", "After", h0, 0), 1.0, 1e-10);
    EXPECT_EQ(h0, 0.2);
    // The two macros run in pairs, one before and one after the recalculation.
    EXPECT_EQ(before, after);
    EXPECT_EQ(before % 3, 0); // three recalculations per difference
    EXPECT_EQ(qel::CDbl(m.x->Value()), 0.0);
}

TEST(Derivatives, OneSidedDifferenceWhenResponseFailsBelow) {
    // An error value below 9, as a failed formula shows it.
    FakeBook book;
    auto x = book.Cell("$A$1", 10.0);
    auto y = book.FormulaCell("$B$1", "=G(A1)", [](FakeBook& b) {
        double v = b.Num("$A$1");
        return v < 9 ? qel::Variant(qel::CellError{2036}) : qel::Variant(3 * v);
    });
    c_Derivatives d;
    // With step 2 the lower point 8 gives an error value, which leaves 10 and 12: (36 - 30) / 2 =
    // 3.
    EXPECT_NEAR(d.FiniteDiff(1, x, y, 2, "", ""), 3.0, 1e-12);
    // A second difference needs all three points, so one error value makes the result 0.
    EXPECT_EQ(d.FiniteDiff(2, x, y, 2, "", ""), 0.0);
    // With step 0.5 the points 9.5, 10 and 10.5 are all valid; the 0 comes from the order, since 3
    // is not supported.
    EXPECT_EQ(d.FiniteDiff(3, x, y, 0.5, "", ""), 0.0);
}

TEST(Derivatives, MixedDerivative) {
    FakeBook book;
    auto x1 = book.Cell("$A$1", 3.0), x2 = book.Cell("$A$2", 5.0);
    auto y = book.FormulaCell("$B$1", "=A1*A2^2", [](FakeBook& b) {
        return qel::Variant(b.Num("$A$1") * b.Num("$A$2") * b.Num("$A$2"));
    });
    c_Derivatives d;
    double h1 = 0, h2 = 0;
    // The mixed derivative of x1 * x2^2 is 2 * x2 = 10. Both steps are again a fifth of the value:
    // 3 / 5 = 0.6 and 5 / 5 = 1.
    EXPECT_NEAR(d.MixedDeriv(x1, x2, y, "", "", h1, h2), 10.0, 1e-9);
    EXPECT_EQ(h1, 0.6);
    EXPECT_EQ(h2, 1.0);
    EXPECT_EQ(qel::CDbl(x1->Value()), 3.0);
    EXPECT_EQ(qel::CDbl(x2->Value()), 5.0);
    EXPECT_EQ(d.max(3.0, 3.0), qel::Variant(3.0));
}

// The slope of x^3 at 10 is 300. Below a step of 1.2 the model switches to a
// steeper branch, so the third stage diverges; the stop must answer the
// extrapolation of the stage before (300), not the diverged newest entry.
TEST(Derivatives, EarlyStopReturnsLastValueThatHadNotDiverged) {
    // A central difference of x^3 at step h is 300 + h^2, so 304 at step 2. As the error is a pure
    // h^2 term, one extrapolation over two steps removes it. Inside 1.2 the extra branch adds 50
    // to the quotient, which the extrapolation takes for divergence.
    CurveModel m([](double x) { return x * x * x + (std::fabs(x - 10) < 1.2 ? 50 * (x - 10) : 0); });
    c_Derivatives d;
    double h0 = 2;
    EXPECT_NEAR(d.Deriv(1, m.x, m.y, "", "", h0, 0), 300.0, 1e-9);
    EXPECT_EQ(m.x->Formula(), "=C1");
}

TEST(Derivatives, FailingMacroRestoresFormulaAndDecoratesError) {
    CurveModel m([](double x) { return x * x; });
    int calls = 0;
    // The first call passes, so the failure comes when the derivative is already under way.
    m.book.macros["After"] = [&] {
        if (++calls == 2) qel::Raise(1004, "Book1", "Macro failed");
    };
    c_Derivatives d;
    try {
        d.Deriv(1, m.x, m.y, "", "After");
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
        // The macro's own text stays in front, and the values and addresses of both cells are
        // appended.
        EXPECT_EQ(e.Description(), "Macro failed. Y (cell $B$1) = 100, X (cell $A$1) = 10");
        EXPECT_NE(e.Source().find("\r\nin qelopt3.c_Derivatives.Deriv at line "), std::string::npos);
    }
    EXPECT_EQ(m.x->Formula(), "=C1");
    EXPECT_EQ(m.book.Num("$B$1"), 100.0); // dependants show the restored input again
}

TEST(Derivatives, FailingRecalculationRestoresBothMixedInputs) {
    FakeBook book;
    book.Cell("$C$1", 3.0);
    auto x1 = book.FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
    auto x2 = book.Cell("$A$2", 5.0);
    auto y = book.FormulaCell("$B$1", "=A1*A2",
                              [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$2")); });
    // Set relative to the current count, so calculations made while building the cells do not
    // shift the point of failure.
    book.failCalculationAfter = book.calculations + 2;
    c_Derivatives d;
    double h1 = 0, h2 = 0;
    EXPECT_THROW(d.MixedDeriv(x1, x2, y, "", "", h1, h2), qel::Error);
    EXPECT_EQ(x1->Formula(), "=C1");
    // A plain number has its text as formula, so restoring the formula serves both kinds of input.
    EXPECT_EQ(x2->Formula(), "5");
}

TEST(SensitivityAnalysis, LinearModelGivesExactMoments) {
    // y = 2*x1 - 3*x2 + 5 at x = (1, 4): y0 = -5.
    FakeBook book;
    auto x1 = book.Cell("$A$1", 1.0), x2 = book.Cell("$A$2", 4.0);
    auto y = book.FormulaCell("$B$1", "=2*A1-3*A2+5", [](FakeBook& b) {
        return qel::Variant(2 * b.Num("$A$1") - 3 * b.Num("$A$2") + 5);
    });
    c_sa_Analysis sa;
    Array1<RangePtr> xs(2);
    xs(1) = x1;
    xs(2) = x2;
    Array1<double> d1, d2;
    sa.CalcDerivatives(xs, y, d1, d2, "", "");
    ASSERT_EQ(d1.Size(), 2);
    EXPECT_NEAR(d1(1), 2.0, 1e-12);
    EXPECT_NEAR(d1(2), -3.0, 1e-12);
    // The tolerance is wider than for the slopes because a second difference divides rounding
    // errors by the square of the step.
    EXPECT_NEAR(d2(1), 0.0, 1e-9);
    EXPECT_NEAR(d2(2), 0.0, 1e-9);

    c_sa_Input in;
    in.y = y;
    in.lsl = -7.0;
    // An empty text means there is no upper limit, so its probability must be 0 and the total
    // equals the lower tail.
    in.usl = "";
    for (long i = 1; i <= 2; ++i) {
        // Stores the cell itself, not its value. The arrays grow to the index that is written.
        in.xMeans(i, xs(i));
        in.Derivs1(i, d1(i));
        in.derivs2(i, d2(i));
    }
    in.xStDevs(1, 0.3);
    in.xStDevs(2, 0.4);
    c_sa_Output out;
    sa.SensitivityAnalysis(in, out);
    const double sd = std::sqrt(0.36 + 1.44); // (2*0.3)^2 + (3*0.4)^2
    EXPECT_NEAR(out.eqnVal, -5.0, 1e-12);
    EXPECT_NEAR(out.responseMean, -5.0, 1e-8);
    EXPECT_NEAR(out.responseStDev, sd, 1e-12);
    EXPECT_NEAR(out.VarianceContribs(1) + out.VarianceContribs(2), 1.0, 1e-12);
    // The first input's share is its squared term over the total: 0.36 / 1.8 = 0.2.
    EXPECT_NEAR(out.VarianceContribs(1), 0.2, 1e-12);
    // P(Y < -7) for Y ~ N(-5, sd): z = -2/sd (mpmath: 0.0680720231...).
    EXPECT_NEAR(out.PNC_lsl, 0.5 * std::erfc(2 / sd / std::sqrt(2.0)), 1e-12);
    EXPECT_EQ(out.PNC_usl, 0.0);
    EXPECT_EQ(out.PNC_total, out.PNC_lsl);
    EXPECT_FALSE(out.NonlinearResponse);
    EXPECT_EQ(out.NonlinearTrigger, "");
}

TEST(SensitivityAnalysis, ZeroSpreadLimitsAndNonlinearity) {
    FakeBook book;
    auto y = book.Cell("$B$1", 0.0);
    c_sa_Input in;
    in.y = y;
    in.lsl = 0.0;
    in.usl = -1.0;
    // Writing index 2 creates two inputs, both without spread. The response is then a fixed 0 and
    // the probabilities can be just 0 or 1.
    in.xStDevs(2, 0.0);
    c_sa_Output out;
    c_sa_Analysis sa;
    sa.SensitivityAnalysis(in, out);
    EXPECT_EQ(out.responseStDev, 0.0);
    EXPECT_EQ(out.PNC_lsl, 0.0); // a value equal to a limit is inside
    EXPECT_EQ(out.PNC_usl, 1.0);
    // With a total variance of 0 the shares are reported as 0 rather than as 0 / 0.
    EXPECT_EQ(out.VarianceContribs(1), 0.0);

    y->SetValue(10.0);
    in.xStDevs(1, 1.0);
    // The shift is half the second derivative times the variance, 0.5 * 3 * 1^2 = 1.5.
    in.derivs2(1, 3.0); // shift 1.5: 15% of 10
    sa.SensitivityAnalysis(in, out);
    EXPECT_TRUE(out.NonlinearResponse);
    EXPECT_EQ(out.NonlinearTrigger, "Mean shift is greater than 10% of the response equation value.");
    in.derivs2(1, 1.2);  // 0.6: 6% from X1
    // The second shift is -0.5, so the sum is 0.1, or 1% of 10, and passes the overall test. The
    // shift of X1 alone is still above 5%, which is why inputs are also tested one by one.
    in.derivs2(2, -1.0); // shifts cancel overall
    in.xStDevs(2, 1.0);
    sa.SensitivityAnalysis(in, out);
    EXPECT_TRUE(out.NonlinearResponse);
    EXPECT_EQ(out.NonlinearTrigger, "Mean shift from X1 is greater than 5% of the response equation value.");
}

TEST(SensitivityAnalysis, FailingModelRestoresInputAndShowsErrorForm) {
    FakeBook book;
    book.Cell("$C$1", 2.0);
    auto x = book.FormulaCell("$A$1", "=C1", [](FakeBook& b) { return qel::Variant(b.Num("$C$1")); });
    auto y = book.FormulaCell("$B$1", "=A1^2",
                              [](FakeBook& b) { return qel::Variant(b.Num("$A$1") * b.Num("$A$1")); });
    // Lets the starting value 2 pass and refuses once the input has been moved up, so the failure
    // happens while the cell holds a perturbed value.
    book.macros["Before"] = [&] {
        if (qel::CDbl(x->Value()) > 2.1) qel::Raise(1004, "Book1", "CurveModel refused");
    };
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    c_sa_Analysis sa;
    Array1<RangePtr> xs(1);
    xs(1) = x;
    Array1<double> d1, d2;
    // No exception arrives here: CalcDerivatives reports the error itself through the error form,
    // without a message box.
    sa.CalcDerivatives(xs, y, d1, d2, "Before", "");
    EXPECT_EQ(script.Count(), 0u);
    ASSERT_EQ(errors.Count(), 1);
    const std::string text = errors.Text();
    // Searching backwards from position 0 can match at the start of the text alone, so this is a
    // prefix test.
    EXPECT_EQ(text.rfind("Error 1004:  CurveModel refused. Y (cell $B$1) = 4, X (cell $A$1) = "
                         "2\nCalcDerivatives: factor 1\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\r\nin qelopt3.c_sa_Analysis.CalcDerivatives at line"), std::string::npos);
    EXPECT_EQ(x->Formula(), "=C1");
    EXPECT_EQ(qel::CDbl(y->Value()), 4.0);
}

TEST(SensitivityAnalysis, EstimateStDev) {
    c_sa_Analysis sa;
    // Spread as a distance over a number of deviations: 0.3 / 3 = 0.1.
    EXPECT_DOUBLE_EQ(sa.EstimateStDev(0.3, 3, false, false), 0.1);
    EXPECT_DOUBLE_EQ(sa.EstimateStDev(0.3, 3, false, true), 0.3 / std::sqrt(3.0));
    // A divisor of 0 gives 0 instead of a division error.
    EXPECT_EQ(sa.EstimateStDev(0.3, 0, false, false), 0.0);
    // With the third argument set, the first is a percentage of the last: 5% of 20 is 1, divided
    // by 1.
    EXPECT_DOUBLE_EQ(sa.EstimateStDev(5, 1, true, false, 20), 1.0);
    // The sign of the distance is dropped, so a spread is not negative.
    EXPECT_DOUBLE_EQ(sa.EstimateStDev(-0.3, 3, false, false), 0.1);
}

TEST(SensitivityAnalysis, InputArrays) {
    c_sa_Input in;
    // Writing past the end grows the arrays, while reading past the end yields a default.
    in.xStDevs(5, 1.5);
    EXPECT_EQ(in.CountX(), 5);
    EXPECT_EQ(in.derivs2(6), 0.0);
    in.Derivs1(3, 7);
    in.resizeArrays(3);
    EXPECT_EQ(in.Derivs1(3), 7.0);
    // A size of 0 is ignored and the arrays keep their three entries; emptying them takes Clear.
    in.resizeArrays(0);
    EXPECT_EQ(in.CountX(), 3);
    // Index 0 lies below the first element, and the write is ignored.
    in.xNames(0, "ignored");
    in.Clear();
    EXPECT_EQ(in.CountX(), 0);
    EXPECT_EQ(in.xMeans(1), nullptr);
    EXPECT_EQ(in.xNames(1), "");
}

} // namespace
