// The derivative and sensitivity routines on a model in the suite's own
// spreadsheet engine.
#include "qelopt3/SheetHost.h"
#include "qelopt3/c_sa_Analysis.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qelopt3;

namespace {

struct LinearModel {
    qelxl::Application app;
    qelxl::Worksheet* ws;
    LinearModel() {
        qelxl::Workbook& wb = app.GetWorkbooks().Add();
        ws = &wb.GetWorksheets().Item(1);
        ws->Range("C1").SetValue(1.0);
        ws->Range("A1").SetFormula("=C1");
        ws->Range("A2").SetValue(4.0);
        ws->Range("B1").SetFormula("=2*A1-3*A2+5");
        app.Calculate();
    }
};

TEST(SheetModel, LinearModelInCellsGivesExactMoments) {
    LinearModel m;
    Array1<RangePtr> xs(2);
    xs(1) = SheetRange(m.ws->Range("A1"));
    xs(2) = SheetRange(m.ws->Range("A2"));
    RangePtr y = SheetRange(m.ws->Range("B1"));
    c_sa_Analysis sa;
    Array1<double> d1, d2;
    qel::msgbox::Script script;
    sa.CalcDerivatives(xs, y, d1, d2, "", "");
    ASSERT_EQ(script.Count(), 0u);
    EXPECT_NEAR(d1(1), 2.0, 1e-12);
    EXPECT_NEAR(d1(2), -3.0, 1e-12);
    EXPECT_NEAR(d2(1), 0.0, 1e-9);
    EXPECT_EQ(m.ws->Range("A1").Formula(), "=C1");
    EXPECT_EQ(qel::CDbl(m.ws->Range("A2").Value()), 4.0);

    c_sa_Input in;
    in.y = y;
    in.usl = 0.0;
    for (long i = 1; i <= 2; ++i) {
        in.Derivs1(i, d1(i));
        in.derivs2(i, d2(i));
    }
    in.xStDevs(1, 0.3);
    in.xStDevs(2, 0.4);
    c_sa_Output out;
    sa.SensitivityAnalysis(in, out);
    const double sd = std::sqrt(0.36 + 1.44);
    EXPECT_NEAR(out.eqnVal, -5.0, 1e-12);
    EXPECT_NEAR(out.responseMean, -5.0, 1e-8);
    EXPECT_NEAR(out.responseStDev, sd, 1e-12);
    EXPECT_NEAR(out.PNC_usl, 0.5 * std::erfc(5 / sd / std::sqrt(2.0)), 1e-13);
}

TEST(SheetModel, FailingMacroLeavesTheInputFormulaInPlace) {
    LinearModel m;
    m.app.RegisterMacro("Before", [](const std::vector<qel::Variant>&) -> qel::Variant {
        qel::Raise(1004, "Book1", "Macro refused");
    });
    Array1<RangePtr> xs(1);
    xs(1) = SheetRange(m.ws->Range("A1"));
    Array1<double> d1, d2;
    qel::msgbox::Script script;
    testing::ErrorFormWatch errors;
    c_sa_Analysis sa;
    sa.CalcDerivatives(xs, SheetRange(m.ws->Range("B1")), d1, d2, "Before", "");
    EXPECT_EQ(script.Count(), 0u);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_NE(errors.Text().find("Macro refused"), std::string::npos);
    EXPECT_EQ(m.ws->Range("A1").Formula(), "=C1");
    EXPECT_EQ(qel::CDbl(m.ws->Range("B1").Value()), -5.0);
}

} // namespace
