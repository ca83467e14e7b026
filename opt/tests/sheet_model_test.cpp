// The engine's routines on models in the suite's own spreadsheet engine: the
// derivatives and sensitivities, macros run with arguments of every kind, and a
// Monte Carlo run with its data sheets.
#include "qelopt3/SheetHost.h"
#include "qelopt3/c_MonteCarlo.h"
#include "qelopt3/c_sa_Analysis.h"
#include "test_util.h"

#include "qel/msgbox.h"
#include "qel/sheetview/sheetview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include "qel_test_paths.h"

using namespace qelopt3;

namespace {

// At the start values B1 is 2*1 - 3*4 + 5 = -5, with slope 2 for A1 and -3 for A2. A1 holds a
// formula and A2 a plain number, so a routine that overwrites its inputs has two kinds of content
// to put back.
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

// The derivatives found by CalcDerivatives are handed on to SensitivityAnalysis through
// c_sa_Input, so the two parts must run in this order. The model is a straight line, so difference
// quotients carry only rounding error and the tolerances can be tight.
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
    // A message box here would mean the run was interrupted, and then d1 and d2 could not be
    // relied on. That is why this is an ASSERT placed before their first use.
    ASSERT_EQ(script.Count(), 0u);
    EXPECT_NEAR(d1(1), 2.0, 1e-12);
    EXPECT_NEAR(d1(2), -3.0, 1e-12);
    EXPECT_NEAR(d2(1), 0.0, 1e-9);
    // A1 must hold its formula again, not the number 1, since a plain value left there would cut
    // the model's link to C1.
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
    // Variances of independent inputs add: (2 * 0.3)^2 + (-3 * 0.4)^2 = 0.36 + 1.44 = 1.8, a
    // spread of about 1.342. The limit 0 lies 5 / 1.342 = 3.73 spreads above the mean -5, and the
    // erfc expression below is the normal tail beyond that point.
    const double sd = std::sqrt(0.36 + 1.44);
    EXPECT_NEAR(out.eqnVal, -5.0, 1e-12);
    EXPECT_NEAR(out.responseMean, -5.0, 1e-8);
    EXPECT_NEAR(out.responseStDev, sd, 1e-12);
    EXPECT_NEAR(out.PNC_usl, 0.5 * std::erfc(5 / sd / std::sqrt(2.0)), 1e-13);
}

// An error raised inside the user's macro must not reach the caller of CalcDerivatives. It ends up
// on the error form, no message box appears, and the sheet is as it was before the call.
TEST(SheetModel, FailingMacroLeavesTheInputFormulaInPlace) {
    LinearModel m;
    m.app.RegisterMacro("Before", [](const std::vector<qel::Variant>&) -> qel::Variant {
        qel::Raise(1004, "Book1", "Macro refused");
    });
    Array1<RangePtr> xs(1);
    xs(1) = SheetRange(m.ws->Range("A1"));
    Array1<double> d1, d2;
    qel::msgbox::Script script;
    // The watch takes the form's count when it is built and reports the difference, so it has to
    // exist before the call it observes.
    qelopt3::testing::ErrorFormWatch errors;
    c_sa_Analysis sa;
    sa.CalcDerivatives(xs, SheetRange(m.ws->Range("B1")), d1, d2, "Before", "");
    EXPECT_EQ(script.Count(), 0u);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_NE(errors.Text().find("Macro refused"), std::string::npos);
    EXPECT_EQ(m.ws->Range("A1").Formula(), "=C1");
    EXPECT_EQ(qel::CDbl(m.ws->Range("B1").Value()), -5.0);
}

} // namespace

namespace {

// 30 arguments of every kind reach a macro of the spreadsheet engine as they
// were passed; a 31st is refused before anything runs.
TEST(SheetHost, RunDeliversEveryArgumentKind) {
    qelxl::Application app;
    app.Workbooks().Add();
    qel::MacroArgs received;
    int runs = 0;
    app.RegisterMacro("alg_m_Report.Record", [&](const qel::MacroArgs& args) {
        ++runs;
        received = args;
        return qel::Variant(true);
    });
    c_Formulation f;
    std::vector<double> grid{1, 2, 3, 4, 5, 6};
    qel::MacroArgs args;
    // Odd places carry numbers and even places text, so place 1 is 1.5 and place 26 is "text 26".
    // With the matrix, the 16-bit integer and the two object references below, the list comes to
    // 26 + 4 = 30.
    for (int i = 1; i <= 26; ++i)
        args.push_back(i % 2 ? qel::MacroArg(i * 1.5) : qel::MacroArg("text " + std::to_string(i)));
    args.push_back(qel::DoubleArray::Matrix(2, 3, grid));
    args.push_back(qel::MacroArg::Int16(0));
    args.push_back(qel::ObjectRef(&f.Xs));
    args.push_back(qel::ObjectRef(&f.Ys));
    grid[0] = 99; // the macro has its own copy
    const std::shared_ptr<Application> host = SheetApp(app);
    // The call puts the workbook name in front of the macro name although the macro was registered
    // without it, so the lookup has to bring the two forms together.
    EXPECT_EQ(host->Run("qelTavrin.xla!alg_m_Report.Record", args), qel::Variant(true));
    ASSERT_EQ(received.size(), 30u);
    EXPECT_EQ(received[0].Value(), qel::Variant(1.5));
    EXPECT_EQ(received[25].Value(), qel::Variant("text 26"));
    // The two corners are the first and last numbers of the grid whether it is filled by rows or
    // by columns. These checks therefore fix the shape and the ends, not the filling order.
    const qel::DoubleArray& a = received[26].Array();
    EXPECT_EQ(a.Dimensions(), 2);
    EXPECT_EQ(a(1, 1), 1.0);
    EXPECT_EQ(a(2, 3), 6.0);
    ASSERT_TRUE(received[27].IsInt16());
    EXPECT_EQ(received[27].Int16Value(), 0);
    // Object arguments are compared by address: the macro gets the formulation's own collections
    // and not copies, so f has to outlive the call.
    EXPECT_EQ(received[28].Object().As<KeyedCollection<c_Parameter>>(), &f.Xs);
    EXPECT_EQ(received[29].Object().As<KeyedCollection<c_Response>>(), &f.Ys);

    args.push_back(1.0);
    try {
        // ADD_FAILURE records the failure without leaving the test, so the count of runs below is
        // still checked. That count staying at 1 shows the refusal comes before the macro is
        // entered.
        host->Run("alg_m_Report.Record", args);
        ADD_FAILURE() << "31 arguments ran";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 450);
    }
    EXPECT_EQ(runs, 1);
}

// A macro registered with a list of plain variants can take only arguments that turn into a single
// value. The number and the 16-bit integer do, giving a count of 2; an array does not and raises
// error 13, a type mismatch.
TEST(SheetHost, AMacroOfValuesRefusesAnArray) {
    qelxl::Application app;
    app.Workbooks().Add();
    app.RegisterMacro("Plain", [](const std::vector<qel::Variant>& args) {
        return qel::Variant(static_cast<double>(args.size()));
    });
    const auto host = SheetApp(app);
    EXPECT_EQ(host->Run("Plain", {1.0, qel::MacroArg::Int16(0)}), qel::Variant(2.0));
    try {
        host->Run("Plain", {qel::DoubleArray::Vector({1, 2})});
        ADD_FAILURE() << "an array reached a macro of values";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 13);
    }
}

// x normal (10, 1) written into A1 (which holds "=C1"), y1 = 2x + 1 and
// y2 = x^2 in the engine's cells; the setup macro of the add-in workbook sees
// the formulation's collections.
TEST(SheetModel, AMonteCarloRunOnTheEngineAndItsDataSheets) {
    qelxl::Application app;
    qelxl::Workbook& wb = app.GetWorkbooks().Add();
    // ExtractData is later given this name to find the workbook that receives the data sheet.
    wb.SetName("Model.xls");
    qelxl::Worksheet& ws = wb.GetWorksheets().Item(1);
    ws.Range("C1").SetValue(10.0);
    ws.Range("A1").SetFormula("=C1");
    ws.Range("B1").SetFormula("=2*A1+1");
    ws.Range("B2").SetFormula("=A1^2");
    // The formula depends on B1 yet works out to 25 for any number there, so the limit is a live
    // cell of the model with a known value.
    ws.Range("D1").SetFormula("=B1*0+25");
    wb.GetWorksheets().Add(nullptr, &ws).SetName("MC Results");
    // Only the address is kept, to be compared with &f->Xs once the run is over.
    const void* setupSaw = nullptr;
    app.RegisterMacro("alg_m_MonteCarlo.Setup", [&](const qel::MacroArgs& args) {
        setupSaw = args.at(0).Object().As<KeyedCollection<c_Parameter>>();
        return qel::Variant();
    });

    auto f = std::make_shared<c_Formulation>();
    f->AddX("x");
    auto x = f->ItemX("x");
    x->DefName = "defX";
    x->Name = "Width";
    x->xType = "Noise";
    x->mean = SheetRange(ws.Range("A1"));
    auto d = MakeDistribution();
    d->distType("Normal");
    d->param1(10);
    d->param2(1);
    // Infinite limits leave the normal distribution uncut, so x really has mean 10 and spread 1,
    // which the expected statistics below rest on.
    d->ltl(d->NegInfinity());
    d->utl(d->PosInfinity());
    x->dist = {d};
    f->CalcSequence(1, 1);
    for (const char* id : {"y1", "y2"}) {
        f->AddY(id);
        auto y = f->ItemY(id);
        y->DefName = std::string("def") + id;
        y->Name = std::string("Response ") + id;
        y->Formula = SheetRange(ws.Range(std::string(id) == "y1" ? "B1" : "B2"));
    }
    // y1's upper limit is a cell of the model: 25 (about 2.5 % above it).
    f->ItemY("y1")->usl = Field(SheetRange(ws.Range("D1")));

    c_MonteCarlo mc;
    mc.XLApplication(SheetApp(app));
    mc.OmbrelFileName("qelTavrin.xla");
    mc.LoadFormulation(f);
    mc.numTrials = 1000;
    mc.sampleSize = 500;
    // A fixed seed repeats the same trials in each run, so the statistical tolerances below cannot
    // fail now and then by chance.
    mc.randSeed = 4537;
    mc.useLHS = true;
    mc.SetupMacroName = "alg_m_MonteCarlo.Setup";
    qelopt3::testing::ErrorFormWatch errors;
    ASSERT_TRUE(mc.RunMC(false, false)) << errors.Text();
    EXPECT_EQ(setupSaw, &f->Xs);
    // The run writes trial values into A1, so the formula must be back afterwards, along with
    // automatic calculation. A status bar of False means the application shows its own text there
    // again.
    EXPECT_EQ(ws.Range("A1").Formula(), "=C1");
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_EQ(app.StatusBar(), qel::Variant(false));
    // For y1 = 2x + 1 the mean is 2 * 10 + 1 = 21 and the spread 2 * 1 = 2. Column 6 holds the
    // share of trials beyond the limit, about 23 of 1000.
    EXPECT_NEAR(mc.yStats(1, 1), 21, 0.01);
    EXPECT_NEAR(mc.yStats(1, 2), 2, 0.15);
    EXPECT_NEAR(mc.yStats(1, 6), 0.0227, 0.012); // P(2x + 1 > 25) = P(z > 2)
    // Index t means the same trial in all three arrays. For x = 12.5, y1 is 26, which is over 25,
    // so the pass flag is 0. The square gets a relative tolerance because a power and a product
    // may round differently.
    for (long t = 1; t <= 1000; ++t) {
        const double xv = mc.xUnsorted(1, t);
        ASSERT_EQ(mc.yUnsorted(1, t), 2 * xv + 1);
        ASSERT_NEAR(mc.yUnsorted(2, t), xv * xv, 1e-12 * xv * xv);
        ASSERT_EQ(mc.yPassFail(1, t), 2 * xv + 1 > 25 ? 0.0 : 1.0);
    }

    std::string book = "Model.xls";
    mc.ExtractData(book);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& data = wb.Worksheets().Item("MC Data1");
    EXPECT_EQ(data.Index(), wb.Worksheets().Count()); // after the last sheet
    // Extracting the data adds a sheet, but the results sheet is the one left active.
    EXPECT_EQ(&wb.ActiveSheet(), &wb.Worksheets().Item("MC Results"));
    // Row 1 holds the headings, made from Name and not from DefName, and trial t stands in row t +
    // 1, so trial 1000 is in A1001. The columns are the trial number, x, y1 and y2, which leaves E
    // empty.
    EXPECT_EQ(data.Range("A1").Value(), qel::Variant("Trial"));
    EXPECT_EQ(data.Range("B1").Value(), qel::Variant("Width"));
    EXPECT_EQ(data.Range("D1").Value(), qel::Variant("Response y2"));
    EXPECT_EQ(data.Range("A1001").Value(), qel::Variant(1000.0));
    EXPECT_EQ(data.Range("C2").Value(), qel::Variant(mc.yUnsorted(1, 1)));
    EXPECT_EQ(data.Range("E2").Value(), qel::Variant());
    EXPECT_TRUE(app.EnableEvents());

    // The top of the data sheet as a person sees it, kept in the build tree.
    const std::filesystem::path png = std::filesystem::path(QEL_BUILD_DIR) / "opt" / "mc-data1-top.png";
    std::filesystem::create_directories(png.parent_path());
    qel::sheetview::WritePng(data, qelxl::Area{1, 1, 20, 6}, png.string());
    // The size only shows that a picture was written; what it looks like is left to a person.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

} // namespace
