// The model sheet and its reading, the commands around every run (a sheet
// that is no model sheet, the About box of the first command, the listing),
// and an optimisation's report on "Ombrel Results".
#include "ModelSheet.h"
#include "ombrel_fixture.h"

#include "qelopt3/forms.h"

#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "qel_test_paths.h"

using namespace ombreltest;

namespace {

// Checks what New Model Sheet leaves behind: the hidden sheet-level name that marks a model sheet,
// the order of its tables, and the lists behind the cells with fixed words.
TEST(ModelSheet, TemplateMakesARecognisedSheetWithItsTables) {
    Front f;
    EXPECT_EQ(f.model->GetName(), "Ombrel Model");
    ASSERT_TRUE(ombrel::IsModelSheet(*f.model));
    const qelxl::Name* name = f.model->Names().Find("qelOmbrelModel");
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->Visible());
    EXPECT_EQ(name->RefersTo(), "=TRUE");
    long last = 0;
    for (const char* caption :
         {"Parameters", "Responses", "Constraints", "Goals", "Options", "Correlations"}) {
        const long r = f.CaptionRow(caption);
        // Growing caption rows prove the tables stand below one another in the order listed;
        // CaptionRow throws if a caption is absent from the first 200 rows of column A.
        EXPECT_GT(r, last) << caption;
        last = r;
        // Headers sit one row below the caption, which is also the layout Cell counts from: item 1
        // is at caption row + 2.
        EXPECT_EQ(f.Text(*f.model, ("A" + std::to_string(r + 1)).c_str()),
                  caption == std::string("Options")        ? "Option"
                  : caption == std::string("Correlations") ? "X1"
                                                           : "id");
    }
    // The fixed words are offered as lists.
    EXPECT_EQ(f.Cell("Parameters", 3, "xType").Validation().Rule().Formula1,
              "Continuous,Integer,Discrete,Noise,Constant");
    EXPECT_EQ(f.Cell("Goals", 1, "Oper").Validation().Rule().Formula1, "<=,>=,=");
    EXPECT_EQ(f.Cell("Constraints", 2, "Aspect").Validation().Rule().Formula1, "Mean,StDev,pnc");
    // A second model sheet takes the next free name.
    f.session->NewModelSheet();
    // The new sheet becomes the active one, while f.model still points at the first.
    EXPECT_EQ(f.app.ActiveSheet().GetName(), "Ombrel Model (1)");
}

// Three filled parameter rows must give two inputs, because the third only extends the second. The
// typed cells are then followed into the formulation, including references that stay ranges.
TEST(ModelSheet, ReadingBuildsTheFormulationInRowOrder) {
    Front f;
    f.model->Range("W1").SetValue(2.0);
    // The blank in the sheet name forces the quoted form 'Data Sheet'!B3 used for stdev below.
    f.model->Parent().Worksheets().Add(nullptr, f.model).SetName("Data Sheet");
    f.Sheet("Data Sheet").Range("B3").SetValue(0.5);
    f.Put("Parameters", 1, "id", "d");
    f.Put("Parameters", 1, "xType", "Discrete");
    f.Put("Parameters", 1, "mean", "W1");
    // The uneven blanks must not matter, and 4 must stay first, so the values are not sorted
    // upwards.
    f.Put("Parameters", 1, "FeasVals", "4; 1;2");
    f.Put("Parameters", 1, "stdev", "'Data Sheet'!B3");
    f.Put("Parameters", 1, "Recalc before", true);
    f.Put("Parameters", 2, "id", "n");
    f.Put("Parameters", 2, "xType", "Noise");
    f.Put("Parameters", 2, "mean", "W3");
    f.Put("Parameters", 2, "DistType", "Normal");
    f.Put("Parameters", 2, "DistParam1", 5.0);
    f.Put("Parameters", 2, "DistParam2", 1.0);
    // An id of "+" adds another distribution to the input above, so n ends up with Normal and then
    // Uniform.
    f.Put("Parameters", 3, "id", "+");
    f.Put("Parameters", 3, "DistType", "Uniform");
    f.Put("Parameters", 3, "DistParam1", 0.0);
    f.Put("Parameters", 3, "DistParam2", 1.0);
    f.Put("Parameters", 3, "Weight", 3.0);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Put("Responses", 1, "usl", "W5");
    f.Option("GenSize", 30.0);
    f.Option("dbg", "SortGen");
    qel::msgbox::Script script;
    const std::optional<ombrel::Model> m = ombrel::ReadModel(*f.model);
    ASSERT_TRUE(m) << script.Last().request.prompt;
    // This refers into the object held by m, so m has to outlive it; the assertion above ends the
    // test before an empty m is dereferenced.
    const qelopt3::c_Formulation& fo = *m->f;
    ASSERT_EQ(fo.CountX(), 2);
    const qelopt3::c_Parameter& d = *fo.Xs.Item(1);
    EXPECT_EQ(d.Name, "d") << "the id stands in for an empty name";
    ASSERT_EQ(d.numFVs(), 3);
    EXPECT_EQ(d.FeasVals(1), 4.0);
    // The reference is kept as a range rather than being reduced to the 0.5 it holds; checking it
    // first keeps the next line from dereferencing null.
    ASSERT_TRUE(d.stdev.AsRange());
    EXPECT_EQ(d.stdev.AsRange()->WorksheetName(), "Data Sheet");
    EXPECT_TRUE(fo.RecalcFlags(1));
    EXPECT_EQ(fo.CalcSequence(2), 2);
    const qelopt3::c_Parameter& n = *fo.Xs.Item(2);
    ASSERT_EQ(n.dist.size(), 2u);
    EXPECT_EQ(n.dist[1]->distType(), "Uniform");
    // The Weight typed in the "+" row belongs to that distribution alone. dist counts from 0,
    // whereas Xs and Ys count from 1.
    EXPECT_EQ(n.dist[1]->ScaleFactor(), 3.0);
    EXPECT_TRUE(n.needsRecalc);
    EXPECT_EQ(fo.Ys.Item(1)->usl.AsRange()->Address(), "$W$5");
    EXPECT_EQ(fo.Options->GenSize, 30);
    EXPECT_EQ(fo.Options->dbg, "SortGen");
    EXPECT_EQ(fo.Options->StopRule, "Stop after fixed #") << "the template's value";
}

TEST(Front, CommandsRefuseASheetThatIsNoModelSheet) {
    Front f;
    qelxl::Worksheet& other = f.model->Parent().Worksheets().Item("Sheet1");
    for (Member member :
         {&ombrel::Session::CheckModel, &ombrel::Session::Optimise, &ombrel::Session::MonteCarlo,
          &ombrel::Session::ExtractMonteCarloData, &ombrel::Session::SensitivityAnalysis,
          &ombrel::Session::ToleranceAllocation, &ombrel::Session::FormulationListing}) {
        // A fresh script for each command makes the count of one prompt apply to that command
        // alone.
        qel::msgbox::Script script;
        ((*f.session).*member)(other);
        ASSERT_EQ(script.Count(), 1u);
        EXPECT_EQ(script.Last().request.prompt,
                  "\"Sheet1\" is no Ombrel model sheet. Choose Ombrel > New Model Sheet to make one.");
    }
    // The workbook still has the model sheet and three others, so no refused command added a
    // sheet.
    EXPECT_EQ(f.model->Parent().Worksheets().Count(), 4);
}

TEST(Front, FormulationListingOpensANewWorkbook) {
    Front f;
    Parabola(f);
    f.session->FormulationListing(*f.model);
    qelxl::Workbook& book = f.app.ActiveWorkbook();
    // The listing's workbook is found only through being active, so it must be fetched after the
    // command.
    EXPECT_NE(&book, &f.model->Parent());
    qelxl::Worksheet& listing = book.Worksheets().Item("Sheet1");
    EXPECT_EQ(f.Text(listing, "E2"), "Ombrel Model!$W$1");
    // Each table takes a header row, its items and a blank row: the one parameter fills rows 1 to
    // 3, the one response rows 4 to 6, and the empty constraint table rows 7 and 8, which puts the
    // goals' header in row 9.
    EXPECT_EQ(f.Text(listing, "A4"), "id");
    EXPECT_EQ(f.Text(listing, "A7"), "id");
    EXPECT_EQ(f.Text(listing, "A9"), "id") << "goals below an empty constraint table";
    EXPECT_EQ(f.Text(listing, "E10"), "Mean");
}

// The first command shows the About box for two seconds, unless the session
// was made without it.
TEST(Front, NoSplashForASessionWithout) {
    Front f;
    // The fixture's own session was made with the default setting, so it is dropped before its
    // replacement is built; the model sheet belongs to the application and stays valid.
    f.session.reset();
    f.session = std::make_shared<ombrel::Session>(f.app, nullptr, false);
    Parabola(f);
    // Headless() is reached globally, not through the fixture, so text left by an earlier test is
    // cleared first.
    qelopt3::Headless().about.versionText.clear();
    // Read after the setup, so that only yields made by CheckModel can change the count.
    const long yields = f.desktop.yields;
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "The model is complete: 1 parameter, 1 response, 0 constraints and 1 goal.");
    EXPECT_EQ(qelopt3::Headless().about.versionText, "");
    EXPECT_EQ(f.desktop.yields, yields) << "no two seconds' pause";
}

// With 21 values x is enumerated in one generation; x ends at 7.
TEST(Front, OptimiseReportsEveryGenerationAndLeavesTheBestMember) {
    Front f;
    Parabola(f);
    qel::msgbox::Script script;
    // Must exist before the run to catch an error form raised during it.
    qelopt3::testing::ErrorFormWatch errors;
    f.session->Optimise(*f.model);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_TRUE(Shown(script, "Optimization run is complete."));
    EXPECT_EQ(f.Num(*f.model, "W1"), 7.0);
    EXPECT_EQ(f.Num(*f.model, "W2"), 0.0) << "the model recalculated at the best member";
    qelxl::Worksheet& r = f.Sheet("Ombrel Results");
    EXPECT_EQ(f.Text(r, "A1"), "Optimisation of Ombrel Model");
    EXPECT_EQ(f.Text(r, "A2"), "Generation");
    EXPECT_EQ(f.Text(r, "B2"), "x");
    EXPECT_EQ(f.Text(r, "F2"), "g");
    EXPECT_EQ(f.Text(r, "G2"), "Constraint Violation");
    EXPECT_EQ(f.Num(r, "A3"), 0.0);
    EXPECT_EQ(f.Num(r, "B3"), 15.0);
    // Generation 0 is the starting point: (15 - 7)^2 = 64.
    EXPECT_EQ(f.Num(r, "C3"), 64.0);
    EXPECT_EQ(f.Num(r, "A4"), 1.0);
    EXPECT_EQ(f.Num(r, "B4"), 7.0);
    EXPECT_TRUE(r.Range("A5").Value().IsEmpty());
    EXPECT_EQ(f.Text(r, "A6"), "Final population, generation 1");
    EXPECT_EQ(f.Text(r, "A7"), "Member");
    EXPECT_EQ(f.Num(r, "B8"), 7.0);
    // Members start in row 8, so the 21 values from 0 to 20 end in row 28.
    EXPECT_EQ(f.Num(r, "A28"), 21.0) << "every alternative";
    // Writing the results must not take the user away from the model sheet.
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);

    // A second run goes below the first.
    f.Option("GenSize", 20.0);
    // The first run left 7 here; a different start shows that the second run reads the cell
    // afresh.
    f.model->Range("W1").SetValue(12.0);
    f.session->Optimise(*f.model);
    // Row 29 stays blank after the last member; the title is in row 30, the headers in row 31 and
    // generation 0 in row 32.
    EXPECT_EQ(f.Text(r, "A30"), "Optimisation of Ombrel Model");
    EXPECT_EQ(f.Num(r, "B32"), 12.0);

    // The pictures of the model sheet and the results, kept in the build tree.
    const std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "ombrel";
    std::filesystem::create_directories(dir);
    qel::sheetview::WritePng(*f.model, qelxl::Area{1, 1, 70, 20}, (dir / "model-sheet.png").string());
    qel::sheetview::WritePng(r, qelxl::Area{1, 1, 30, 10}, (dir / "ombrel-results.png").string());
    // Only a lower bound on size, which catches an almost empty picture but not a wrong one;
    // file_size throws if the file was never written.
    EXPECT_GT(std::filesystem::file_size(dir / "model-sheet.png"), 5000u);
    EXPECT_GT(std::filesystem::file_size(dir / "ombrel-results.png"), 3000u);
}

} // namespace
