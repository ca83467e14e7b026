// An optimisation of a model in the suite's own spreadsheet engine: two
// integer inputs x and z from 0 to 30 starting at 20, y1 = (x - 7)^2 +
// (z - 3)^2 with a goal y1 <= 0, and a constraint x + z >= 5 on a second
// response. The report macros are the engine's registered macros.
#include "qelopt3/SheetHost.h"
#include "qelopt3/c_Formulation.h"
#include "qelopt3/c_Optimization.h"
#include "test_util.h"

#include "qel/macroargs.h"
#include "qel/msgbox.h"

#include <gtest/gtest.h>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// The macros registered in the constructor capture this and append to reports and finals, so an
// object of this type must stay where it was built. The order of the members matters too: app is
// declared before opt and so is destroyed after it, while opt still holds the host made from app.
struct SheetModel {
    qelxl::Application app;
    qelxl::Worksheet* ws;
    std::shared_ptr<c_Formulation> f = std::make_shared<c_Formulation>();
    c_Optimization opt;
    std::vector<qel::MacroArgs> reports, finals;

    SheetModel() {
        qelxl::Workbook& wb = app.GetWorkbooks().Add();
        wb.SetName("Model.xlsx");
        ws = &wb.GetWorksheets().Item(1);
        ws->SetName("Model");
        ws->Range("B1").SetValue(20.0);
        ws->Range("B2").SetValue(20.0);
        ws->Range("B4").SetFormula("=(B1-7)^2+(B2-3)^2");
        ws->Range("B5").SetFormula("=B1+B2");
        app.Calculate();
        // Each call's arguments are kept whole, so a test can look at any generation after the
        // run. Returning an empty variant is enough, as nothing here uses the result.
        app.RegisterMacro("qelTavrin.xla!m_Ombrel.PrintGen", [this](const qel::MacroArgs& a) {
            reports.push_back(a);
            return qel::Variant();
        });
        app.RegisterMacro("qelTavrin.xla!m_Ombrel.PrintFinalGen", [this](const qel::MacroArgs& a) {
            finals.push_back(a);
            return qel::Variant();
        });
        for (const char* id : {"x", "z"}) {
            f->AddX(id);
            auto x = f->ItemX(id);
            x->DefName = std::string("def") + id;
            x->Name = id;
            x->xType = "Integer";
            x->mean = SheetRange(ws->Range(std::string(id) == "x" ? "B1" : "B2"));
            x->stdev = 0.0;
            x->SearchMin = 0;
            x->SearchMax = 30;
            // AddFV takes the position as a variable, which is set back to 0 before the second
            // call so that both calls start from the same value. The two entries are the ends of
            // the range, 0 and 30.
            long at = 0;
            x->AddFV(0, at);
            at = 0;
            x->AddFV(30, at);
            f->CalcSequence(f->CountX(), f->CountX());
        }
        for (const char* id : {"y1", "sum"}) {
            f->AddY(id);
            auto y = f->ItemY(id);
            y->DefName = y->Name = id;
            y->Formula = SheetRange(ws->Range(std::string(id) == "y1" ? "B4" : "B5"));
        }
        // A sum of squares is never negative, so y1 <= 0 can hold only where both squares are
        // zero, at x = 7 and z = 3. The optimum is therefore a single known point.
        f->AddG("g");
        auto g = f->ItemG("g");
        g->DefName = g->Name = "g";
        g->y = SheetRange(ws->Range("B4"));
        g->Aspect = "Mean";
        g->Oper = "<=";
        g->Target = 0.0;
        g->Priority = 1;
        g->Weight = 1.0;
        // The constraint does not move the optimum, because 7 + 3 = 10 already satisfies >= 5. The
        // start values satisfy it as well, with a sum of 40.
        f->AddC("c");
        auto c = f->ItemC("c");
        c->DefName = c->Name = "c";
        c->y = SheetRange(ws->Range("B5"));
        c->Aspect = "Mean";
        c->Oper = ">=";
        c->Reqt = 5.0;
        c_Options& o = *f->Options;
        o.StopRule = "Stop after fixed #";
        // This is a ceiling: a test that expects an earlier end checks that the last generation
        // number is below 300.
        o.MaxGens = 300;
        o.GenSize = 20;
        o.Precision = 0.01;
        o.Derivs = "Quick";
        o.Stats = "No Statistics";
        o.StoreYs = "No";
        o.OptTrials = "50";
        opt.XLApplication(SheetApp(app));
        // The macros are registered under names that begin with the workbook, while the two names
        // below are given bare. The file name set here supplies the missing part, so all three
        // must agree with the registrations above.
        opt.OmbrelFileName("qelTavrin.xla");
        opt.PrintGenMacro("m_Ombrel.PrintGen");
        opt.PrintFinalMacro("m_Ombrel.PrintFinalGen");
    }
    double Value(const char* a) { return qel::CDbl(ws->Range(a).Value()); }
};

// The formulation is checked first, so a mistake in the setup shows its cause instead of a failed
// search. The recorded macro calls then give the course of the run: one report for each generation
// and a single final one.
TEST(SheetOptimize, FindsTheMinimumByTheAllLevelsMetRule) {
    // Built before the model, the test desktop outlives it, and the real desktop comes back only
    // after the model is gone.
    TestDesktop desktop;
    SheetModel m;
    std::string source, cause;
    long item = 0;
    ASSERT_TRUE(m.f->formulationOK(source, item, cause, false)) << cause;
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    ASSERT_TRUE(m.opt.Optimize(*m.f, nullptr)) << errors.Text();
    ASSERT_EQ(m.finals.size(), 1u);
    const qel::MacroArgs& fin = m.finals[0];
    const qel::DoubleArray &genX = fin.at(0).Array(), &genP = fin.at(2).Array();
    EXPECT_EQ(genX(1, 1), 7.0);
    EXPECT_EQ(genX(1, 2), 3.0);
    // Row 1 is the best member. Zeros in all four penalty columns mean that nothing is left to
    // improve, which is what lets the run end early.
    for (long k = 1; k <= 4; ++k)
        EXPECT_EQ(genP(1, k), 0.0);
    const long last = static_cast<long>(qel::CDbl(fin.at(3).Value()));
    EXPECT_LT(last, 300) << "ended by the all-levels-met rule, not by MaxGens";
    // Generation 0, the start values, is reported too, so a run whose last generation is number n
    // makes n + 1 reports.
    ASSERT_EQ(m.reports.size(), static_cast<std::size_t>(last + 1));
    const qel::MacroArgs& r0 = m.reports.front();
    EXPECT_EQ(r0.at(0).Array().Data(), (std::vector<double>{20, 20}));
    // At x = z = 20 the first response is 13^2 + 17^2 = 169 + 289 = 458 and the sum is 40. The
    // four zeros after them go with the "No Statistics" setting.
    EXPECT_EQ(r0.at(1).Array().Data(), (std::vector<double>{13 * 13 + 17 * 17, 40, 0, 0, 0, 0}));
    EXPECT_EQ(r0.at(2).Array().Data(), (std::vector<double>{40}));
    EXPECT_EQ(r0.at(3).Array().Data(), (std::vector<double>{0}));
    EXPECT_EQ(r0.at(4).Array().Data(), (std::vector<double>{458}));
    EXPECT_EQ(r0.at(5).Array().Data(), (std::vector<double>{0, 458, 0, 0}));
    // The goal misses its target 0 by 458 with weight 1, and this appears in the second penalty
    // column. The constraint is met, so the first column is 0.
    EXPECT_EQ(r0.at(6).Value(), qel::Variant(0L));
    EXPECT_EQ(m.reports.back().at(0).Array().Data(), (std::vector<double>{7, 3}));
}

// With dbg "PrintFormulation" the listing goes to a new workbook; answering
// Cancel to the question whether to save it keeps it open to be read.
TEST(SheetOptimize, FormulationListingTablesStartInRowsOneFiveNineAndTwelve) {
    TestDesktop desktop;
    SheetModel m;
    m.f->Options->dbg = "PrintFormulation";
    // The listing does not depend on the search, so one generation keeps the test short.
    m.f->Options->MaxGens = 1;
    qel::msgbox::Script script;
    // The answers are used in the order in which the boxes appear. The question about saving must
    // be the third, which the check of Shown()[2] confirms.
    script.Answer(qel::vbOK).Answer(qel::vbOK).Answer(qel::vbCancel);
    ErrorFormWatch errors;
    m.opt.Optimize(*m.f, nullptr);
    ASSERT_EQ(script.Shown()[2].request.prompt, "Do you want to save the changes you made to 'Book2'?");
    // The model's workbook was the first one added, so the listing's new workbook is Book2.
    qelxl::Worksheet& listing = m.app.Workbooks().Item("Book2").Worksheets().Item("Sheet1");
    auto text = [&](const char* a) { return qel::CStr(listing.Range(a).Value()); };
    EXPECT_EQ(text("A1"), "id");
    EXPECT_EQ(text("J1"), "FeasVals");
    // Each table is a heading, one row per item and a blank row. Two inputs put the next heading
    // in row 1 + 2 + 2 = 5, two responses the one after in row 9, and the single constraint the
    // goals in row 12.
    EXPECT_EQ(text("A2"), "x");
    // A mean given as a cell is listed by its address with the sheet name, not by its value 20.
    EXPECT_EQ(text("E2"), "Model!$B$1");
    EXPECT_EQ(text("F2"), "0") << "a spread given as a number shows the number";
    // The feasible values run to the right from column J, one to a cell, in the order they were
    // added.
    EXPECT_EQ(text("J3"), "0");
    EXPECT_EQ(text("K3"), "30");
    EXPECT_EQ(text("A5"), "id");
    EXPECT_EQ(text("E5"), "Formula");
    EXPECT_EQ(text("E6"), "Model!$B$4");
    EXPECT_TRUE(listing.Range("D6").Value().IsEmpty()) << "no lower limit";
    EXPECT_EQ(text("A9"), "id");
    EXPECT_EQ(text("G9"), "Reqt");
    EXPECT_EQ(text("G10"), "5");
    EXPECT_EQ(text("A12"), "id");
    EXPECT_EQ(text("I12"), "Weight");
    EXPECT_EQ(text("H13"), "1");
}

struct CancelCase {
    const char* name;
    int answer;
};

// GoogleTest finds this function through the namespace of CancelCase, so it must stay beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class SheetCancel : public ::testing::TestWithParam<CancelCase> {};

// Cancelling is not an error: Optimize answers true whichever button is chosen. Yes leaves row 1
// of the last report in the input cells, and No puts the 20s back.
TEST_P(SheetCancel, LeavesRowOneOrTheStartValues) {
    TestDesktop desktop;
    SheetModel m;
    // The click comes from inside a yield, as a user's would, and waits for the label of
    // generation 3 so that there is already a best solution to keep.
    desktop.onYield = [] {
        if (Headless().status.statusLabel() == "Creating Generation 3")
            Headless().status.CancelButton_Click();
    };
    qel::msgbox::Script script;
    script.Answer(GetParam().answer);
    ASSERT_TRUE(m.opt.Optimize(*m.f, nullptr));
    EXPECT_EQ(script.Shown().at(0).request.prompt, "Keep best solution found so far?");
    const qel::DoubleArray& best = m.reports.back().at(0).Array();
    const bool keep = GetParam().answer == qel::vbYes;
    EXPECT_EQ(m.Value("B1"), keep ? best(1) : 20.0);
    EXPECT_EQ(m.Value("B2"), keep ? best(2) : 20.0);
}

// The last argument names the cases after the button, so they are listed as Yes and No instead of
// by number.
INSTANTIATE_TEST_SUITE_P(SheetOptimize, SheetCancel,
                         ::testing::Values(CancelCase{"Yes", qel::vbYes}, CancelCase{"No", qel::vbNo}),
                         [](const auto& p) { return std::string(p.param.name); });

// With its macro unregistered, the final report cannot be called, so the failure comes at the end
// of the run, when the cells have already been changed. Two generations get there quickly.
TEST(SheetOptimize, AnErrorShowsTheErrorFormAndAnswersFalse) {
    TestDesktop desktop;
    SheetModel m;
    m.app.UnregisterMacro("qelTavrin.xla!m_Ombrel.PrintFinalGen");
    m.f->Options->MaxGens = 2;
    qel::msgbox::Script script;
    ErrorFormWatch errors;
    EXPECT_FALSE(m.opt.Optimize(*m.f, nullptr));
    ASSERT_EQ(errors.Count(), 1);
    // A position of 0 from rfind with start 0 means that the text begins with this prefix, blanks
    // included.
    EXPECT_EQ(errors.Text().rfind("Error 1004:  ", 0), 0u) << errors.Text();
    EXPECT_NE(errors.Text().find("in qelopt3.alg_m_GeneticAlgorithm.RunOmbrel at line 4"), std::string::npos)
        << errors.Text();
    EXPECT_EQ(m.Value("B1"), 20.0);
    EXPECT_EQ(m.Value("B2"), 20.0);
    EXPECT_EQ(m.Value("B4"), 458.0) << "the model recalculated at the start values";
}

} // namespace
