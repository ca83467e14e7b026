// The optimiser's front end on models in the spreadsheet engine: the model
// sheet and its reading, the commands with their result sheets, bad input
// refused before the engine runs, and the input cells after every command.
#include "ModelSheet.h"
#include "ombrel_fixture.h"

#include "qelopt3/forms.h"

#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/cellformat.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheetview/sheetview.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>
#include <filesystem>
#include "qel_test_paths.h"

using namespace ombreltest;

namespace {

// y = (x - 7)^2 in W2, x an integer from 0 to 20 in W1 starting at 15, a
// goal on its mean <= 0 at priority 1.
void Parabola(Front& f, double hi = 20) {
    f.model->Range("W1").SetValue(15.0);
    f.model->Range("W2").SetFormula("=(W1-7)^2");
    f.Put("Parameters", 1, "id", "x");
    f.Put("Parameters", 1, "xType", "Integer");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "stdev", 0.0);
    f.Put("Parameters", 1, "SearchMin", 0.0);
    f.Put("Parameters", 1, "SearchMax", hi);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Put("Goals", 1, "id", "g");
    f.Put("Goals", 1, "y", "W2");
    f.Put("Goals", 1, "Aspect", "Mean");
    f.Put("Goals", 1, "Oper", "<=");
    f.Put("Goals", 1, "Target", 0.0);
    f.Put("Goals", 1, "Priority", 1.0);
    f.app.Calculate();
}

// Every prompt shown, for a failure's message.
std::string Prompts(const qel::msgbox::Script& s) {
    std::string all;
    for (const auto& r : s.Shown())
        all += "[" + r.request.prompt + "] ";
    return all;
}

bool Shown(const qel::msgbox::Script& s, const std::string& prompt) {
    for (const auto& r : s.Shown())
        if (r.request.prompt == prompt) return true;
    return false;
}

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
        EXPECT_GT(r, last) << caption;
        last = r;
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
    EXPECT_EQ(f.app.ActiveSheet().GetName(), "Ombrel Model (1)");
}

TEST(ModelSheet, ReadingBuildsTheFormulationInRowOrder) {
    Front f;
    f.model->Range("W1").SetValue(2.0);
    f.model->Parent().Worksheets().Add(nullptr, f.model).SetName("Data Sheet");
    f.Sheet("Data Sheet").Range("B3").SetValue(0.5);
    f.Put("Parameters", 1, "id", "d");
    f.Put("Parameters", 1, "xType", "Discrete");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "FeasVals", "4; 1;2");
    f.Put("Parameters", 1, "stdev", "'Data Sheet'!B3");
    f.Put("Parameters", 1, "Recalc before", true);
    f.Put("Parameters", 2, "id", "n");
    f.Put("Parameters", 2, "xType", "Noise");
    f.Put("Parameters", 2, "mean", "W3");
    f.Put("Parameters", 2, "DistType", "Normal");
    f.Put("Parameters", 2, "DistParam1", 5.0);
    f.Put("Parameters", 2, "DistParam2", 1.0);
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
    const qelopt3::c_Formulation& fo = *m->f;
    ASSERT_EQ(fo.CountX(), 2);
    const qelopt3::c_Parameter& d = *fo.Xs.Item(1);
    EXPECT_EQ(d.Name, "d") << "the id stands in for an empty name";
    ASSERT_EQ(d.numFVs(), 3);
    EXPECT_EQ(d.FeasVals(1), 4.0);
    ASSERT_TRUE(d.stdev.AsRange());
    EXPECT_EQ(d.stdev.AsRange()->WorksheetName(), "Data Sheet");
    EXPECT_TRUE(fo.RecalcFlags(1));
    EXPECT_EQ(fo.CalcSequence(2), 2);
    const qelopt3::c_Parameter& n = *fo.Xs.Item(2);
    ASSERT_EQ(n.dist.size(), 2u);
    EXPECT_EQ(n.dist[1]->distType(), "Uniform");
    EXPECT_EQ(n.dist[1]->ScaleFactor(), 3.0);
    EXPECT_TRUE(n.needsRecalc);
    EXPECT_EQ(fo.Ys.Item(1)->usl.AsRange()->Address(), "$W$5");
    EXPECT_EQ(fo.Options->GenSize, 30);
    EXPECT_EQ(fo.Options->dbg, "SortGen");
    EXPECT_EQ(fo.Options->StopRule, "Stop after fixed #") << "the template's value";
}

struct RefusalCase {
    const char* name;
    const char* table;
    const char* header;
    qel::Variant value;
    std::string message; // after "<table> row <sheet row> (<id>): "
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

// Nothing runs and nothing is written when the model cannot be read or the
// engine refuses its formulation.
TEST_P(Refusal, StopsBeforeTheEngineRuns) {
    const RefusalCase& c = GetParam();
    Front f;
    Parabola(f);
    f.Put(c.table, 1, c.header, c.value);
    qel::msgbox::Script script;
    f.session->Optimise(*f.model);
    ASSERT_GE(script.Count(), 1u);
    const std::string row = std::to_string(f.ItemRow(c.table, 1));
    const std::string id = qel::CStr(f.Cell(c.table, 1, "id").Value());
    EXPECT_EQ(script.Shown()[0].request.prompt, std::string(c.table) + " row " + row + " (" + id + "): " + c.message);
    EXPECT_EQ(script.Shown()[0].request.title, "Ombrel");
    EXPECT_EQ(f.model->Parent().Worksheets().Find("Ombrel Results"), nullptr);
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, Refusal,
    ::testing::Values(RefusalCase{"ReferenceThatDoesNotResolve", "Responses", "Formula", "Nosheet!W2",
                                  "the cell reference \"Nosheet!W2\" in Formula does not resolve."},
                      RefusalCase{"LimitThatIsNoNumberOrCell", "Responses", "lsl", "low",
                                  "\"low\" in lsl is neither a number nor a cell reference that resolves."},
                      RefusalCase{"FeasibleValueThatIsNoNumber", "Parameters", "FeasVals", "1;two",
                                  "the feasible value \"two\" is no number."},
                      RefusalCase{"EngineRefusesTheFormulation", "Parameters", "xType", "Whole",
                                  "Type is not recognized."}),
    [](const auto& p) { return std::string(p.param.name); });

// Parabola with a noise input n, normal (5, 1) in W3, and a second response
// z = n + x in W4 that asks for a standard deviation of 0.5: a model every
// command runs.
void Mixed(Front& f) {
    Parabola(f);
    f.model->Range("W3").SetValue(5.0);
    f.model->Range("W4").SetFormula("=W3+W1");
    f.NormalNoise(2, "n", "W3", 5, 1);
    f.Put("Responses", 2, "id", "z");
    f.Put("Responses", 2, "Formula", "W4");
    f.Put("Responses", 2, "DesiredRespStDev", 0.5);
    f.app.Calculate();
}

using Member = void (ombrel::Session::*)(qelxl::Worksheet&);
const std::vector<Member> kEveryRun = {&ombrel::Session::Optimise, &ombrel::Session::MonteCarlo,
                                       &ombrel::Session::SensitivityAnalysis,
                                       &ombrel::Session::ToleranceAllocation};

struct CheckCase {
    const char* name;
    std::function<void(Front&)> spoil;
    std::vector<Member> refusing; // the commands that meet the problem, besides Check Model
    std::function<std::string(Front&)> message;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// "<table> row <row of item> (<id>): "
std::string At(Front& f, const std::string& table, long item, const std::string& id) {
    return table + " row " + std::to_string(f.ItemRow(table, item)) + " (" + id + "): ";
}
std::string AtOption(Front& f, const std::string& name) {
    return "Options row " + std::to_string(f.OptionRow(name)) + " (" + name + "): ";
}

// A second noise input m, normal (0, 1) in W6.
void SecondNoise(Front& f) {
    f.model->Range("W6").SetValue(0.0);
    f.NormalNoise(3, "m", "W6", 0, 1);
}

class Checks : public ::testing::TestWithParam<CheckCase> {};

// What the engine would fail on later, Check Model names first, with its
// table, row and id; the commands that would meet it refuse with the same
// message and write nothing.
TEST_P(Checks, NameTheRowAndStopEveryCommandThatMeetsIt) {
    const CheckCase& c = GetParam();
    Front f;
    Mixed(f);
    c.spoil(f);
    const std::string message = c.message(f);
    qelopt3::testing::ErrorFormWatch errors;
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    ASSERT_EQ(script.Count(), 1u) << Prompts(script);
    EXPECT_EQ(script.Last().request.prompt, message);
    EXPECT_EQ(script.Last().request.title, "Ombrel");
    for (Member member : c.refusing) {
        qel::msgbox::Script run;
        ((*f.session).*member)(*f.model);
        ASSERT_EQ(run.Count(), 1u) << Prompts(run);
        EXPECT_EQ(run.Last().request.prompt, message);
    }
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_FALSE(f.AnyResults()) << "a refused run writes nothing";
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
    EXPECT_EQ(f.Num(*f.model, "W3"), 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, Checks,
    ::testing::Values(
        CheckCase{"NoiseWithoutDistribution", [](Front& f) { f.Put("Parameters", 2, "DistType", qel::Variant()); },
                  kEveryRun,
                  [](Front& f) { return At(f, "Parameters", 2, "n") + "the distribution type is empty."; }},
        CheckCase{"MixtureComponentWithBadParameters",
                  [](Front& f) {
                      f.Put("Parameters", 3, "id", "+");
                      f.Put("Parameters", 3, "DistType", "Uniform");
                      f.Put("Parameters", 3, "DistParam1", 1.0);
                      f.Put("Parameters", 3, "DistParam2", 0.0);
                  },
                  kEveryRun,
                  [](Front& f) { return At(f, "Parameters", 3, "+") + "Maximum can not be less than Minimum."; }},
        CheckCase{"DistributionTypeTheLibraryLacks", [](Front& f) { f.Put("Parameters", 2, "DistType", "Gaussian"); },
                  kEveryRun,
                  [](Front& f) {
                      return At(f, "Parameters", 2, "n") +
                             "the distribution type \"Gaussian\" is none of Normal, Uniform, Triangular, "
                             "Lognormal, Exponential, Weibull, Beta, Gamma, Johnson, Histogram.";
                  }},
        CheckCase{"HistogramWithoutDataCells",
                  [](Front& f) {
                      f.Put("Parameters", 2, "DistType", "Histogram");
                      f.Put("Parameters", 2, "DistParam2", "Raw Data");
                  },
                  kEveryRun,
                  [](Front& f) {
                      return At(f, "Parameters", 2, "n") + "Please select the cells for the Data Range.";
                  }},
        CheckCase{"GoalOnTheCellOfNoResponse", [](Front& f) { f.Put("Goals", 1, "y", "W5"); },
                  {&ombrel::Session::Optimise},
                  [](Front& f) {
                      return At(f, "Goals", 1, "g") + "y is Ombrel Model!$W$5, the Formula cell of no response.";
                  }},
        CheckCase{"OptionOutOfItsRange", [](Front& f) { f.Option("GenSize", 10.0); },
                  {&ombrel::Session::Optimise},
                  [](Front& f) {
                      return AtOption(f, "GenSize") + "Value for generation size is below the minimum of 20.";
                  }},
        CheckCase{"CorrelationCoefficientThatIsNoNumber",
                  [](Front& f) {
                      SecondNoise(f);
                      f.Put("Correlations", 1, "X1", "n");
                      f.Put("Correlations", 1, "X2", "m");
                      f.Put("Correlations", 1, "Coefficient", "abc");
                  },
                  {&ombrel::Session::MonteCarlo},
                  [](Front& f) {
                      return "Correlations row " + std::to_string(f.ItemRow("Correlations", 1)) +
                             " (n, m): the coefficient \"abc\" is no number from -1 to 1.";
                  }},
        CheckCase{"CorrelationOfAnInputThatIsNoNoise",
                  [](Front& f) {
                      f.Put("Correlations", 1, "X1", "n");
                      f.Put("Correlations", 1, "X2", "x");
                      f.Put("Correlations", 1, "Coefficient", 0.5);
                  },
                  {&ombrel::Session::MonteCarlo},
                  [](Front& f) {
                      return "Correlations row " + std::to_string(f.ItemRow("Correlations", 1)) +
                             " (n, x): X2 \"x\" names no noise parameter.";
                  }},
        CheckCase{"SeedBeyondTheGenerator", [](Front& f) { f.Option("randSeed", 3e9); },
                  {&ombrel::Session::MonteCarlo},
                  [](Front& f) {
                      return AtOption(f, "randSeed") +
                             "the seed must be a whole number from 0 to 2147483647 (0 draws a new seed for each run).";
                  }},
        CheckCase{"MeanLeftEmpty", [](Front& f) { f.Put("Parameters", 2, "mean", qel::Variant()); },
                  kEveryRun,
                  [](Front& f) {
                      return At(f, "Parameters", 2, "n") +
                             "mean is empty: give the cell it stands for, as B4.";
                  }},
        CheckCase{"MeanCellHoldingText",
                  [](Front& f) {
                      f.model->Range("W9").SetValue("abc");
                      f.Put("Parameters", 2, "mean", "W9");
                  },
                  kEveryRun,
                  [](Front& f) {
                      return At(f, "Parameters", 2, "n") +
                             "Non-numeric value for Mean: Ombrel Model!$W$9 holds \"abc\".";
                  }},
        CheckCase{"TriangularWithoutMaximum",
                  [](Front& f) {
                      f.Put("Parameters", 2, "DistType", "Triangular");
                      f.Put("Parameters", 2, "DistParam1", 1.0);
                      f.Put("Parameters", 2, "DistParam2", 5.0);
                  },
                  kEveryRun,
                  [](Front& f) { return At(f, "Parameters", 2, "n") + "DistParam3 (Maximum) is empty."; }},
        CheckCase{"DistributionParameterThatIsNoNumber",
                  [](Front& f) { f.Put("Parameters", 2, "DistParam1", "five"); }, kEveryRun,
                  [](Front& f) {
                      return At(f, "Parameters", 2, "n") + "Non-numeric value for Mean (DistParam1).";
                  }},
        CheckCase{"NegativeDesiredStDev", [](Front& f) { f.Put("Responses", 2, "DesiredRespStDev", -0.06); },
                  {&ombrel::Session::ToleranceAllocation},
                  [](Front& f) {
                      return At(f, "Responses", 2, "z") + "DesiredRespStDev can't be a negative number.";
                  }},
        // What Check Model names and the commands go on with.
        CheckCase{"ResponseCellLeftEmpty", [](Front& f) { f.Put("Responses", 2, "Formula", "W8"); },
                  {},
                  [](Front& f) {
                      return At(f, "Responses", 2, "z") +
                             "Ombrel Model!$W$8 is empty, so the response cannot follow the inputs.";
                  }},
        CheckCase{"ResponseCellHoldingAConstant",
                  [](Front& f) {
                      f.model->Range("W8").SetValue(12.0);
                      f.Put("Responses", 2, "Formula", "W8");
                  },
                  {},
                  [](Front& f) {
                      return At(f, "Responses", 2, "z") +
                             "Ombrel Model!$W$8 holds no formula, so the response cannot follow the inputs.";
                  }},
        CheckCase{"CorrelationsThatCannotHoldTogether",
                  [](Front& f) {
                      SecondNoise(f);
                      f.model->Range("W7").SetValue(0.0);
                      f.NormalNoise(4, "k", "W7", 0, 1);
                      // n and m move together, m and k too, yet n and k apart.
                      const char* pairs[][3] = {{"n", "m", "0.9"}, {"m", "k", "0.9"}, {"n", "k", "-0.9"}};
                      for (long r = 1; r <= 3; ++r) {
                          f.Put("Correlations", r, "X1", pairs[r - 1][0]);
                          f.Put("Correlations", r, "X2", pairs[r - 1][1]);
                          f.Put("Correlations", r, "Coefficient", std::stod(pairs[r - 1][2]));
                      }
                  },
                  {},
                  [](Front& f) {
                      const long first = f.ItemRow("Correlations", 1);
                      return "Correlations rows " + std::to_string(first) + ", " +
                             std::to_string(first + 1) + " and " + std::to_string(first + 2) +
                             " (n, m; m, k; n, k): these coefficients cannot hold together (their "
                             "correlation matrix is not positive definite). Monte Carlo corrects them or "
                             "runs without them, and says which on \"MC Results\".";
                  }}),
    [](const auto& p) { return std::string(p.param.name); });

// The words a column offers as its list count in any letter case, as the
// list itself accepts them.
TEST(Front, ListWordsAreReadWithoutRegardToCase) {
    Front f;
    Mixed(f);
    f.Put("Parameters", 1, "xType", "integer");
    f.Put("Parameters", 2, "xType", "noise");
    f.Put("Parameters", 2, "DistType", "normal");
    f.Put("Goals", 1, "Aspect", "mean");
    f.Option("Stats", "no statistics");
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->CheckModel(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "The model is complete: 2 parameters, 2 responses, 0 constraints and 1 goal.");
    f.session->Optimise(*f.model);
    EXPECT_TRUE(Shown(script, "Optimization run is complete."));
    EXPECT_EQ(f.Num(*f.model, "W1"), 7.0);
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_NEAR(f.Num(f.Sheet("MC Results"), "C3"), 12.0, 0.1) << "z = n + x, n normal (5, 1), x at 7";
}

TEST(Front, CommandsRefuseASheetThatIsNoModelSheet) {
    Front f;
    qelxl::Worksheet& other = f.model->Parent().Worksheets().Item("Sheet1");
    for (Member member :
         {&ombrel::Session::CheckModel, &ombrel::Session::Optimise, &ombrel::Session::MonteCarlo,
          &ombrel::Session::ExtractMonteCarloData, &ombrel::Session::SensitivityAnalysis,
          &ombrel::Session::ToleranceAllocation, &ombrel::Session::FormulationListing}) {
        qel::msgbox::Script script;
        ((*f.session).*member)(other);
        ASSERT_EQ(script.Count(), 1u);
        EXPECT_EQ(script.Last().request.prompt,
                  "\"Sheet1\" is no Ombrel model sheet. Choose Ombrel > New Model Sheet to make one.");
    }
    EXPECT_EQ(f.model->Parent().Worksheets().Count(), 4);
}

TEST(Front, CheckModelNamesWhatIsThere) {
    Front f;
    Parabola(f);
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "The model is complete: 1 parameter, 1 response, 0 constraints and 1 goal.");
    EXPECT_EQ(qelopt3::Headless().about.versionText.rfind("Version 3.1.", 0), 0u)
        << "the splash of the first command";
}

// With 21 values x is enumerated in one generation; x ends at 7.
TEST(Front, OptimiseReportsEveryGenerationAndLeavesTheBestMember) {
    Front f;
    Parabola(f);
    qel::msgbox::Script script;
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
    EXPECT_EQ(f.Num(r, "C3"), 64.0);
    EXPECT_EQ(f.Num(r, "A4"), 1.0);
    EXPECT_EQ(f.Num(r, "B4"), 7.0);
    EXPECT_TRUE(r.Range("A5").Value().IsEmpty());
    EXPECT_EQ(f.Text(r, "A6"), "Final population, generation 1");
    EXPECT_EQ(f.Text(r, "A7"), "Member");
    EXPECT_EQ(f.Num(r, "B8"), 7.0);
    EXPECT_EQ(f.Num(r, "A28"), 21.0) << "every alternative";
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);

    // A second run goes below the first.
    f.Option("GenSize", 20.0);
    f.model->Range("W1").SetValue(12.0);
    f.session->Optimise(*f.model);
    EXPECT_EQ(f.Text(r, "A30"), "Optimisation of Ombrel Model");
    EXPECT_EQ(f.Num(r, "B32"), 12.0);

    // The pictures of the model sheet and the results, kept in the build tree.
    const std::filesystem::path dir = std::filesystem::path(QEL_BUILD_DIR) / "ombrel";
    std::filesystem::create_directories(dir);
    qel::sheetview::WritePng(*f.model, qelxl::Area{1, 1, 70, 20}, (dir / "model-sheet.png").string());
    qel::sheetview::WritePng(r, qelxl::Area{1, 1, 30, 10}, (dir / "ombrel-results.png").string());
    EXPECT_GT(std::filesystem::file_size(dir / "model-sheet.png"), 5000u);
    EXPECT_GT(std::filesystem::file_size(dir / "ombrel-results.png"), 3000u);
}

struct CancelCase {
    const char* name;
    int answer;
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.name;
}

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, AtGenerationThreeLeavesWhatTheUserChose) {
    Front f;
    Parabola(f, 100);
    // x starts at a value that a formula gives: No must give back the formula.
    f.model->Range("W9").SetValue(15.0);
    f.model->Range("W1").SetFormula("=W9");
    f.Put("Goals", 1, "Target", -1.0); // never met
    f.Option("MaxGens", 30.0);
    f.desktop.onYield = [] {
        if (qelopt3::Headless().status.statusLabel() == "Creating Generation 3")
            qelopt3::Headless().status.CancelButton_Click();
    };
    qel::msgbox::Script script;
    script.Answer(GetParam().answer);
    f.session->Optimise(*f.model);
    EXPECT_EQ(script.Shown()[0].request.prompt, "Keep best solution found so far?");
    qelxl::Worksheet& r = f.Sheet("Ombrel Results");
    EXPECT_EQ(f.Num(r, "A5"), 2.0) << "generations 0 to 2 reported";
    EXPECT_TRUE(r.Range("A6").Value().IsEmpty()) << "no final population";
    EXPECT_EQ(f.Num(*f.model, "W1"), GetParam().answer == qel::vbYes ? f.Num(r, "B5") : 15.0);
    if (GetParam().answer == qel::vbNo) {
        EXPECT_EQ(f.model->Range("W1").Formula(), "=W9");
    }
}

INSTANTIATE_TEST_SUITE_P(Front, Cancel,
                         ::testing::Values(CancelCase{"Yes", qel::vbYes}, CancelCase{"No", qel::vbNo}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Front, OptimiseStoppedByAnErrorPutsTheInputsBack) {
    Front f;
    Parabola(f);
    // A weight the model computes: text for the members below 10.
    f.model->Range("W9").SetFormula("=IF(W1<10,\"heavy\",1)");
    f.Put("Goals", 1, "Weight", "W9");
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->Optimise(*f.model);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(errors.Text().rfind("Error 515:  ", 0), 0u) << errors.Text();
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
}

// x normal (10, 1) in W1 (which holds a formula), y = 2x + 1: the trials'
// statistics on "MC Results", the same seed the same figures, the trials on
// "MC Data1".
TEST(Front, MonteCarloStatisticsRepeatWithTheSeedAndExtract) {
    Front f;
    f.model->Range("W5").SetValue(3.0);
    f.model->Range("W1").SetFormula("=W5");
    f.model->Range("W2").SetFormula("=2*W1+1");
    f.NormalNoise(1, "x", "W1", 10, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 1000.0);
    f.Option("randSeed", 4537.0);
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->ExtractMonteCarloData(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "Please run Monte Carlo on this model sheet first; its trials are what is extracted.");
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "C1"), "Mean");
    EXPECT_EQ(f.Text(r, "A2"), "y");
    const double mean = f.Num(r, "C2"), sd = f.Num(r, "D2");
    EXPECT_NEAR(mean, 21, 3 * 2 / std::sqrt(1000.0));
    EXPECT_NEAR(sd, 2, 0.15);
    EXPECT_EQ(f.model->Range("W1").Formula(), "=W5");
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(f.Num(r, "C2"), mean);
    EXPECT_EQ(f.Num(r, "D2"), sd);
    // The results are in view after the run, and extract the run from there.
    ASSERT_EQ(&f.app.ActiveSheet(), &r);
    f.session->ExtractMonteCarloData(f.app.ActiveSheet());
    EXPECT_EQ(f.app.StatusBar(), qel::Variant(false)) << "no \"Printing trial ...\" left behind";
    qelxl::Worksheet& data = f.Sheet("MC Data1");
    EXPECT_EQ(f.Text(data, "A1"), "Trial");
    EXPECT_EQ(f.Num(data, "A1001"), 1000.0);
    EXPECT_TRUE(data.Range("A1002").Value().IsEmpty());
    const qelxl::Range used = data.UsedRange();
    EXPECT_EQ(used.RowsCount(), 1001);
    EXPECT_EQ(f.model->Range("W1").Formula(), "=W5");
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
}

// 199 values of a skewed spread from 1 to about 12, as a user's measurements.
std::vector<double> Measurements() {
    std::vector<double> v;
    for (long k = 2; k <= 200; ++k)
        v.push_back(std::round(std::exp(static_cast<double>((k * 37) % 101) / 40) * 100) / 100);
    return v;
}

// A histogram input draws from the data its parameter cell names, as a range
// or as a defined name: the response x itself has the data's mean and
// standard deviation.
TEST(Front, MonteCarloDrawsAHistogramFromItsDataRange) {
    Front f;
    qelxl::Worksheet& data = f.model->Parent().Worksheets().Add(nullptr, f.model);
    data.SetName("Data");
    const std::vector<double> values = Measurements();
    for (std::size_t i = 0; i < values.size(); ++i)
        data.Cells(static_cast<long>(i) + 2, 1).SetValue(values[i]);
    f.model->Parent().Names().Add("Measured", "=Data!$A$2:$A$200");
    double mean = 0, squares = 0;
    for (double v : values)
        mean += v / static_cast<double>(values.size());
    for (double v : values)
        squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W2").SetFormula("=W1");
    f.Put("Parameters", 1, "id", "x");
    f.Put("Parameters", 1, "xType", "Noise");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "DistType", "Histogram");
    f.Put("Parameters", 1, "DistParam1", "Data!A2:A200");
    f.Put("Parameters", 1, "DistParam2", "raw data");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 2000.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    ASSERT_EQ(script.Count(), 0u) << Prompts(script);
    qelxl::Worksheet& r = f.Sheet("MC Results");
    const double drawnMean = f.Num(r, "C2"), drawnSd = f.Num(r, "D2");
    EXPECT_NEAR(drawnMean, mean, 0.01 * sd);
    EXPECT_NEAR(drawnSd, sd, 0.01 * sd);
    f.Put("Parameters", 1, "DistParam1", "Measured");
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(f.Num(r, "C2"), drawnMean) << "the same data under its name";
    EXPECT_EQ(f.Num(r, "D2"), drawnSd);
}

// y = x + 3z with x and z normal (0, 1): z carries nine tenths of y's
// variance, x one tenth; x2 = x is all x's.
TEST(Front, MonteCarloWritesEachInputsShareBesideTheStatistics) {
    Front f;
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W3").SetValue(0.0);
    f.model->Range("W2").SetFormula("=W1+3*W3");
    f.model->Range("W4").SetFormula("=W1");
    for (long i : {1L, 2L}) {
        f.NormalNoise(i, i == 1 ? "x" : "z", i == 1 ? "W1" : "W3", 0, 1);
        f.Put("Responses", i, "id", i == 1 ? "y" : "x2");
        f.Put("Responses", i, "Formula", i == 1 ? "W2" : "W4");
    }
    // Batches of 1,000 trials keep each batch's coefficients within a few hundredths.
    f.Option("numTrials", 2000.0);
    f.Option("sampleSize", 1000.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "K1"), "Response");
    EXPECT_EQ(f.Text(r, "N1"), "Rank correlation");
    EXPECT_EQ(f.Text(r, "O1"), "Variance share");
    struct Row {
        const char* response;
        const char* input;
        double correlation, share, tolerance;
    };
    const Row rows[] = {{"y", "z", 3 / std::sqrt(10.0), 0.9, 0.04},
                        {"y", "x", 1 / std::sqrt(10.0), 0.1, 0.04},
                        {"x2", "x", 1, 1, 0.01},
                        {"x2", "z", 0, 0, 0.01}};
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const Row& want = rows[k];
        const std::string row = std::to_string(k + 2);
        SCOPED_TRACE("row " + row);
        EXPECT_EQ(f.Text(r, ("K" + row).c_str()), want.response);
        EXPECT_EQ(f.Text(r, ("L" + row).c_str()), want.input);
        EXPECT_NEAR(std::fabs(f.Num(r, ("N" + row).c_str())), want.correlation, 0.08);
        EXPECT_NEAR(f.Num(r, ("O" + row).c_str()), want.share, want.tolerance);
    }
    EXPECT_DOUBLE_EQ(f.Num(r, "O2") + f.Num(r, "O3"), 1.0);
    EXPECT_EQ(r.Range("O2").NumberFormat(), std::optional<std::string>("0.0%"));
    EXPECT_TRUE(r.Range("K6").Value().IsEmpty());
}

// y = 3a - 2b with sd(a) = 0.5 and sd(b) = 1: mean 3 * 2 - 2 * 4, sd sqrt(2.25 + 4).
TEST(Front, SensitivityAnalysisGivesTheExactMoments) {
    Front f;
    f.model->Range("W1").SetValue(2.0);
    f.model->Range("W2").SetValue(4.0);
    f.model->Range("W3").SetFormula("=3*W1-2*W2");
    for (long i : {1L, 2L}) {
        f.Put("Parameters", i, "id", i == 1 ? "a" : "b");
        f.Put("Parameters", i, "xType", "Continuous");
        f.Put("Parameters", i, "mean", i == 1 ? "W1" : "W2");
        f.Put("Parameters", i, "stdev", i == 1 ? 0.5 : 1.0);
        f.Put("Parameters", i, "SearchMin", 0.0);
        f.Put("Parameters", i, "SearchMax", 10.0);
    }
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 1, "usl", 0.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->SensitivityAnalysis(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("SA Results");
    EXPECT_EQ(&f.app.ActiveSheet(), &r);
    EXPECT_EQ(f.Text(r, "B1"), "y");
    EXPECT_EQ(f.Num(r, "B2"), -2.0) << "equation value";
    EXPECT_NEAR(f.Num(r, "B3"), -2.0, 1e-9) << "mean";
    EXPECT_NEAR(f.Num(r, "B5"), std::sqrt(6.25), 1e-9) << "standard deviation";
    EXPECT_NEAR(f.Num(r, "B7"), 0.5 * std::erfc(2 / 2.5 / std::sqrt(2.0)), 1e-9) << "PNC above the USL";
    EXPECT_EQ(f.Text(r, "A10"), "Input");
    EXPECT_NEAR(f.Num(r, "D11"), 3.0, 1e-9);
    EXPECT_NEAR(f.Num(r, "D12"), -2.0, 1e-9);
    EXPECT_NEAR(f.Num(r, "F11"), 2.25 / 6.25, 1e-9);
    EXPECT_NEAR(f.Num(r, "F12"), 4 / 6.25, 1e-9);
    EXPECT_EQ(f.Num(*f.model, "W1"), 2.0);
    EXPECT_EQ(f.Num(*f.model, "W2"), 4.0);
}

// Two inputs not kept, derivatives 1 and 2, drivers 1 and 2 as costs,
// disparity 0.5, desired 1: kappa = sqrt(1/17), the inputs kappa and 2 kappa.
TEST(Front, ToleranceAllocationReproducesTheWorkedCase) {
    Front f;
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetValue(1.0);
    f.model->Range("W3").SetFormula("=W1+2*W2");
    for (long i : {1L, 2L}) {
        f.Put("Parameters", i, "id", i == 1 ? "a" : "b");
        f.Put("Parameters", i, "xType", "Continuous");
        f.Put("Parameters", i, "mean", i == 1 ? "W1" : "W2");
        f.Put("Parameters", i, "stdev", 0.1);
        f.Put("Parameters", i, "SearchMin", 0.0);
        f.Put("Parameters", i, "SearchMax", 10.0);
        f.Put("Parameters", i, "Drivers", static_cast<double>(i));
    }
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 1, "DesiredRespStDev", 1.0);
    f.Option("useCostDrivers", true);
    f.app.Calculate();
    qel::msgbox::Script script;
    f.session->ToleranceAllocation(*f.model);
    qelxl::Worksheet& r = f.Sheet("Allocation Results");
    EXPECT_EQ(&f.app.ActiveSheet(), &r);
    EXPECT_EQ(f.Text(r, "A3"), "Input");
    EXPECT_EQ(f.Text(r, "D4"), "Dont Keep");
    const double kappa = std::sqrt(1.0 / 17);
    EXPECT_NEAR(f.Num(r, "G4"), kappa, 1e-9);
    EXPECT_NEAR(f.Num(r, "G5"), 2 * kappa, 1e-9);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
}

TEST(Front, FormulationListingOpensANewWorkbook) {
    Front f;
    Parabola(f);
    f.session->FormulationListing(*f.model);
    qelxl::Workbook& book = f.app.ActiveWorkbook();
    EXPECT_NE(&book, &f.model->Parent());
    qelxl::Worksheet& listing = book.Worksheets().Item("Sheet1");
    EXPECT_EQ(f.Text(listing, "E2"), "Ombrel Model!$W$1");
    EXPECT_EQ(f.Text(listing, "A4"), "id");
    EXPECT_EQ(f.Text(listing, "A7"), "id");
    EXPECT_EQ(f.Text(listing, "A9"), "id") << "goals below an empty constraint table";
    EXPECT_EQ(f.Text(listing, "E10"), "Mean");
}

// y = a + b in W3, a kept at a standard deviation of 0.05, b (not kept) at
// 0.1: the kept input alone gives y a standard deviation of 0.05.
void KeptAndFree(Front& f) {
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetValue(1.0);
    f.model->Range("W3").SetFormula("=W1+W2");
    for (long i : {1L, 2L}) {
        f.Put("Parameters", i, "id", i == 1 ? "a" : "b");
        f.Put("Parameters", i, "xType", "Continuous");
        f.Put("Parameters", i, "mean", i == 1 ? "W1" : "W2");
        f.Put("Parameters", i, "stdev", i == 1 ? 0.05 : 0.1);
        f.Put("Parameters", i, "SearchMin", 0.0);
        f.Put("Parameters", i, "SearchMax", 10.0);
        f.Put("Parameters", i, "xKeeps", i == 1 ? "Keep" : "Dont Keep");
    }
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.app.Calculate();
}

struct AllocationRefusalCase {
    const char* name;
    double desired;
    std::string message; // after "Responses row <row> (y): "
};

void PrintTo(const AllocationRefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class AllocationRefusal : public ::testing::TestWithParam<AllocationRefusalCase> {};

// A refused allocation writes nothing: the results of the run before stay as
// they were, behind the model sheet.
TEST_P(AllocationRefusal, WritesNothingAndLeavesTheModelInFront) {
    const AllocationRefusalCase& c = GetParam();
    Front f;
    KeptAndFree(f);
    f.Put("Responses", 1, "DesiredRespStDev", 0.25);
    qel::msgbox::Script script;
    f.session->ToleranceAllocation(*f.model);
    qelxl::Worksheet& r = f.Sheet("Allocation Results");
    EXPECT_EQ(f.Num(r, "G4"), 0.05) << "the kept input keeps its spread";
    const double before = f.Num(r, "G5");
    ASSERT_NEAR(before, std::sqrt(0.25 * 0.25 - 0.05 * 0.05), 1e-6) << "b takes what the kept a leaves";
    f.model->Activate();
    f.Put("Responses", 1, "DesiredRespStDev", c.desired);
    qel::msgbox::Script refused;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->ToleranceAllocation(*f.model);
    ASSERT_EQ(refused.Count(), 1u) << Prompts(refused);
    EXPECT_EQ(refused.Last().request.prompt, At(f, "Responses", 1, "y") + c.message);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(r, "B2"), 0.25) << "the run before";
    EXPECT_EQ(f.Num(r, "G4"), 0.05);
    EXPECT_EQ(f.Num(r, "G5"), before);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
    EXPECT_EQ(f.Num(*f.model, "W2"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, AllocationRefusal,
    ::testing::Values(
        AllocationRefusalCase{"NegativeTarget", -0.06, "DesiredRespStDev can't be a negative number."},
        AllocationRefusalCase{"TargetBelowWhatTheKeptInputsGive", 0.04,
                              "the inputs kept (xKeeps Keep) alone give a standard deviation of "
                              "0.05, more than the DesiredRespStDev of 0.04: nothing is left to "
                              "allocate to the others."},
        AllocationRefusalCase{"TargetZero", 0.0,
                              "the inputs kept (xKeeps Keep) alone give a standard deviation of "
                              "0.05, more than the DesiredRespStDev of 0: nothing is left to "
                              "allocate to the others."}),
    [](const auto& p) { return std::string(p.param.name); });

struct CommandCase {
    const char* name;
    Member member;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class EndedByAnError : public ::testing::TestWithParam<CommandCase> {};

// y = 2x with a goal on its mean, recalculated between the user's macros, of
// which the first does not exist: the first recalculation fails, the error
// form says so, and nothing is written.
TEST_P(EndedByAnError, WritesNothing) {
    Front f;
    f.model->Range("W1").SetValue(1.0);
    f.model->Range("W2").SetFormula("=2*W1");
    f.Put("Parameters", 1, "id", "x");
    f.Put("Parameters", 1, "xType", "Continuous");
    f.Put("Parameters", 1, "mean", "W1");
    f.Put("Parameters", 1, "stdev", 0.01);
    f.Put("Parameters", 1, "SearchMin", 0.0);
    f.Put("Parameters", 1, "SearchMax", 2.0);
    f.Put("Parameters", 1, "xKeeps", "Dont Keep");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Put("Responses", 1, "DesiredRespStDev", 1.0);
    f.Put("Goals", 1, "id", "g");
    f.Put("Goals", 1, "y", "W2");
    f.Put("Goals", 1, "Aspect", "Mean");
    f.Put("Goals", 1, "Oper", "<=");
    f.Put("Goals", 1, "Target", 0.0);
    f.Option("beforeMacro", "NoSuchMacro");
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    ((*f.session).*GetParam().member)(*f.model);
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_FALSE(f.AnyResults());
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(*f.model, "W1"), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Front, EndedByAnError,
    ::testing::Values(CommandCase{"Optimise", &ombrel::Session::Optimise},
                      CommandCase{"MonteCarlo", &ombrel::Session::MonteCarlo},
                      CommandCase{"SensitivityAnalysis", &ombrel::Session::SensitivityAnalysis},
                      CommandCase{"ToleranceAllocation", &ombrel::Session::ToleranceAllocation}),
    [](const auto& p) { return std::string(p.param.name); });

// A Monte Carlo run that an error ends keeps the results of the run before:
// y = sqrt(x), and x drawn below 0 the second time.
TEST(Front, MonteCarloEndedByAnErrorKeepsTheResultsBefore) {
    Front f;
    f.model->Range("W1").SetValue(10.0);
    f.model->Range("W2").SetFormula("=SQRT(W1)");
    f.NormalNoise(1, "x", "W1", 10, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W2");
    f.Option("numTrials", 200.0);
    f.Option("randSeed", 4537.0);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    const double mean = f.Num(r, "C2");
    f.model->Activate();
    f.Put("Parameters", 1, "DistParam1", 0.0);
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_EQ(f.Text(r, "C1"), "Mean");
    EXPECT_EQ(f.Num(r, "C2"), mean);
    EXPECT_EQ(&f.app.ActiveSheet(), f.model);
    EXPECT_EQ(f.Num(*f.model, "W1"), 10.0);
}

// y = a + b with a and b normal (0, 1), correlated 0.9: sensitivity analysis
// propagates them as independent, sd sqrt(2) where Monte Carlo gives about
// 1.95, and says so beside the standard deviation. x2 = a follows one of
// them only, and says nothing.
TEST(Front, SensitivityAnalysisSaysItLeavesTheCorrelationsOut) {
    Front f;
    f.model->Range("W1").SetValue(0.0);
    f.model->Range("W2").SetValue(0.0);
    f.model->Range("W3").SetFormula("=W1+W2");
    f.model->Range("W4").SetFormula("=W1");
    f.NormalNoise(1, "a", "W1", 0, 1);
    f.NormalNoise(2, "b", "W2", 0, 1);
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W3");
    f.Put("Responses", 2, "id", "x2");
    f.Put("Responses", 2, "Formula", "W4");
    f.Put("Correlations", 1, "X1", "a");
    f.Put("Correlations", 1, "X2", "b");
    f.Put("Correlations", 1, "Coefficient", 0.9);
    f.app.Calculate();
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->SensitivityAnalysis(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("SA Results");
    EXPECT_EQ(f.Text(r, "A5"), "StDev");
    EXPECT_NEAR(f.Num(r, "B5"), std::sqrt(2.0), 1e-3);
    EXPECT_EQ(f.Text(r, "C5"),
              "Correlations not included (a with b): sensitivity analysis takes the inputs as independent. "
              "Monte Carlo includes them.");
    EXPECT_EQ(f.Text(r, "B14"), "x2");
    EXPECT_EQ(f.Text(r, "A18"), "StDev");
    EXPECT_TRUE(r.Range("C18").Value().IsEmpty());
}

// The first command shows the About box for two seconds, unless the session
// was made without it.
TEST(Front, NoSplashForASessionWithout) {
    Front f;
    f.session.reset();
    f.session = std::make_shared<ombrel::Session>(f.app, nullptr, false);
    Parabola(f);
    qelopt3::Headless().about.versionText.clear();
    const long yields = f.desktop.yields;
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    EXPECT_EQ(script.Last().request.prompt,
              "The model is complete: 1 parameter, 1 response, 0 constraints and 1 goal.");
    EXPECT_EQ(qelopt3::Headless().about.versionText, "");
    EXPECT_EQ(f.desktop.yields, yields) << "no two seconds' pause";
}

// Three inputs a, b, c normal (0, 1) in W1 to W3, y = a + b + c in W4.
void ThreeNoise(Front& f) {
    const char* ids[] = {"a", "b", "c"};
    for (long i = 1; i <= 3; ++i) {
        const std::string cell = "W" + std::to_string(i);
        f.model->Range(cell).SetValue(0.0);
        f.NormalNoise(i, ids[i - 1], cell, 0, 1);
    }
    f.model->Range("W4").SetFormula("=W1+W2+W3");
    f.Put("Responses", 1, "id", "y");
    f.Put("Responses", 1, "Formula", "W4");
    f.app.Calculate();
}

struct SamplingCase {
    const char* name;
    bool lhs;
    std::vector<std::vector<qel::Variant>> pairs; // X1, X2, Coefficient
    const char* sampling;
    const char* correlations;
};

void PrintTo(const SamplingCase& c, std::ostream* os) {
    *os << c.name;
}

class McSampling : public ::testing::TestWithParam<SamplingCase> {};

// Under the seed and the sample size: how the inputs were drawn and what
// became of the listed correlations; the statistics and the shares stay
// where they are.
TEST_P(McSampling, SaysHowTheRunDrewItsInputs) {
    const SamplingCase& c = GetParam();
    Front f;
    ThreeNoise(f);
    for (std::size_t r = 0; r < c.pairs.size(); ++r)
        for (std::size_t k = 0; k < 3; ++k)
            f.Put("Correlations", static_cast<long>(r) + 1, k == 0 ? "X1" : k == 1 ? "X2" : "Coefficient",
                  c.pairs[r][k]);
    f.Option("useLHS", c.lhs);
    f.Option("numTrials", 200.0);
    f.Option("randSeed", 4537.0);
    qel::msgbox::Script script;
    qelopt3::testing::ErrorFormWatch errors;
    f.session->MonteCarlo(*f.model);
    ASSERT_EQ(errors.Count(), 0) << errors.Text();
    qelxl::Worksheet& r = f.Sheet("MC Results");
    EXPECT_EQ(f.Text(r, "A2"), "y");
    EXPECT_EQ(f.Text(r, "K1"), "Response");
    EXPECT_EQ(f.Text(r, "A4"), "Trials");
    EXPECT_EQ(f.Num(r, "B4"), 200.0);
    EXPECT_EQ(f.Text(r, "A5"), "Seed");
    EXPECT_EQ(f.Num(r, "B5"), 4537.0);
    EXPECT_EQ(f.Text(r, "A6"), "Sample size");
    EXPECT_EQ(f.Text(r, "A7"), "Sampling");
    EXPECT_EQ(f.Text(r, "B7"), c.sampling);
    EXPECT_EQ(f.Text(r, "A8"), "Correlations");
    EXPECT_EQ(f.Text(r, "B8"), c.correlations);
}

INSTANTIATE_TEST_SUITE_P(
    Front, McSampling,
    ::testing::Values(
        SamplingCase{"LatinHypercubeWithoutCorrelations", true, {}, "Latin hypercube", "None listed"},
        SamplingCase{"SimpleRandomWithCorrelations", false, {{"a", "b", 0.5}, {"b", "c", 0.5}},
                     "Simple random", "Applied as listed"},
        // Clipping the negative eigenvalue of this set leaves a matrix that factorises.
        SamplingCase{"CorrelationsThatTheRepairMakesHoldTogether",
                     true,
                     {{"a", "b", -0.9}, {"b", "c", -0.9}, {"a", "c", -0.7}},
                     "Latin hypercube",
                     "Corrected, then applied: the listed coefficients cannot hold together"},
        SamplingCase{"CorrelationsThatCannotHoldTogether",
                     true,
                     {{"a", "b", 0.9}, {"b", "c", 0.9}, {"a", "c", -0.9}},
                     "Latin hypercube",
                     "Not applied: the listed coefficients cannot hold together and could not be corrected"}),
    [](const auto& p) { return std::string(p.param.name); });

// The picture of a sheet's cells.
QImage Picture(qelxl::Worksheet& sheet, const qelxl::Area& area) {
    qel::sheetview::SheetPainter painter(sheet);
    QImage image(painter.PixelSize(area, {}), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.PaintArea(p, area, {});
    return image;
}

// A seed the clock drew has ten digits; "MC Results" shows them all, as the
// same digits typed as a text show, so that the run can be repeated.
TEST(Front, MonteCarloShowsTheSeedWhole) {
    Front f;
    ThreeNoise(f);
    f.Option("numTrials", 50.0);
    f.Option("randSeed", 1365246813.0);
    qel::msgbox::Script script;
    f.session->MonteCarlo(*f.model);
    qelxl::Worksheet& r = f.Sheet("MC Results");
    ASSERT_EQ(f.Num(r, "B5"), 1365246813.0);
    // The same cell of another sheet as wide, holding the digits as a text set to the right.
    qelxl::Worksheet& digits = f.model->Parent().Worksheets().Item("Sheet1");
    digits.Columns(2).SetColumnWidth(r.Columns(2).ColumnWidth());
    digits.Range("B5").SetNumberFormat("@");
    digits.Range("B5").SetValue("1365246813");
    digits.Range("B5").SetHorizontalAlignment(qelxl::xlRight);
    const qelxl::Area seed{5, 2, 5, 2};
    EXPECT_TRUE(Picture(r, seed) == Picture(digits, seed)) << "the seed shows as " << r.Range("B5").Text();
}

} // namespace
