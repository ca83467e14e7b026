// Bad input refused before the engine runs: Check Model names each problem
// with its table, row and id, and every command that would meet it refuses
// with the same words and writes nothing.
#include "ombrel_fixture.h"

#include "qelopt3/forms.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace ombreltest;

namespace {

// Runs the session's commands on small models with something spoiled and compares the message box
// text word for word. Refusal overwrites one cell of the Parabola model and runs Optimise alone.
// Checks spoils the richer Mixed model through a function, runs Check Model, then on the same
// model each command the case lists. Both then look for untouched input cells and absent results.
// The expected text names sheet rows, so it is put together only once the model is on the sheet.
// Two plain tests at the end cover models that pass.
struct RefusalCase {
    const char* name;
    const char* table;
    const char* header;
    qel::Variant value;
    std::string message; // after "<table> row <sheet row> (<id>): "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would print the bytes of the case instead of its name.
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
    // The 1 counts items within the table, not sheet rows; ItemRow below turns it into the row
    // that the message gives.
    f.Put(c.table, 1, c.header, c.value);
    qel::msgbox::Script script;
    f.session->Optimise(*f.model);
    // ASSERT, not EXPECT, because Shown()[0] below needs at least one box. Further boxes are
    // allowed, and only the first is compared.
    ASSERT_GE(script.Count(), 1u);
    const std::string row = std::to_string(f.ItemRow(c.table, 1));
    // The id is read back from the sheet, so a case need not repeat what Parabola calls its items.
    const std::string id = qel::CStr(f.Cell(c.table, 1, "id").Value());
    EXPECT_EQ(script.Shown()[0].request.prompt, std::string(c.table) + " row " + row + " (" + id + "): " + c.message);
    EXPECT_EQ(script.Shown()[0].request.title, "Ombrel");
    EXPECT_EQ(f.model->Parent().Worksheets().Find("Ombrel Results"), nullptr);
    // 15 is where Parabola starts x; a run that went through would have moved it, to 7 as in
    // ListWordsAreReadWithoutRegardToCase.
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
}

// Each value fails at a different step: a reference that leads nowhere, a limit that can be read
// neither as number nor as cell, one bad entry in a list ("1;two" passes 1 and stops at "two"),
// and a type word that is refused. The lambda makes the case name part of the test name, so names
// must be unique and hold only letters, digits and underscores.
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
    // Has to come first: the rows added below are item 2 of their tables, after Parabola's own
    // item 1. With x at 15 and n at 5, W4 starts at 20.
    Parabola(f);
    f.model->Range("W3").SetValue(5.0);
    f.model->Range("W4").SetFormula("=W3+W1");
    f.NormalNoise(2, "n", "W3", 5, 1);
    f.Put("Responses", 2, "id", "z");
    f.Put("Responses", 2, "Formula", "W4");
    // Gives Tolerance Allocation a target to work towards; the case NegativeDesiredStDev
    // overwrites this cell.
    f.Put("Responses", 2, "DesiredRespStDev", 0.5);
    f.app.Calculate();
}

// For problems in the inputs themselves, which all four commands meet. Check Model is left out
// because the test calls it separately, before these.
const std::vector<Member> kEveryRun = {&ombrel::Session::Optimise, &ombrel::Session::MonteCarlo,
                                       &ombrel::Session::SensitivityAnalysis,
                                       &ombrel::Session::ToleranceAllocation};

// Holds functions where RefusalCase holds values: a case may need several cells changed, and its
// message depends on rows known only once a Front exists.
struct CheckCase {
    const char* name;
    // Called after Mixed, so it may overwrite Mixed's cells or add items after them; new
    // parameters start at item 3.
    std::function<void(Front&)> spoil;
    std::vector<Member> refusing; // the commands that meet the problem, besides Check Model
    // Called after spoil, on the same Front, so it can look up the rows of what spoil added.
    std::function<std::string(Front&)> message;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

// "Options row <row of the option> (<name>): "
std::string AtOption(Front& f, const std::string& name) {
    return "Options row " + std::to_string(f.OptionRow(name)) + " (" + name + "): ";
}

// A second noise input m, normal (0, 1) in W6.
void SecondNoise(Front& f) {
    // Takes item 3 of Parameters, so Mixed must have filled items 1 and 2, and W6, which Mixed
    // leaves free.
    f.model->Range("W6").SetValue(0.0);
    f.NormalNoise(3, "m", "W6", 0, 1);
}

// Noises n, m and k with coefficients that cannot hold together: n and m
// move together, m and k too, yet n and k apart.
void ClashingCorrelations(Front& f) {
    // Brings in m, which two of the three pairs name; k then follows as item 4.
    SecondNoise(f);
    f.model->Range("W7").SetValue(0.0);
    f.NormalNoise(4, "k", "W7", 0, 1);
    // With n, m and m, k both at 0.9, the coefficient of n, k can only lie within 0.81 plus or
    // minus 0.19, that is from 0.62 to 1. At -0.9 the determinant of the matrix is 1 - 1.458 -
    // 2.43 = -2.888, so it is not positive definite. The coefficients are text here only to share
    // one array with the ids; stod turns them into numbers for the sheet.
    const char* pairs[][3] = {{"n", "m", "0.9"}, {"m", "k", "0.9"}, {"n", "k", "-0.9"}};
    for (long r = 1; r <= 3; ++r) {
        f.Put("Correlations", r, "X1", pairs[r - 1][0]);
        f.Put("Correlations", r, "X2", pairs[r - 1][1]);
        f.Put("Correlations", r, "Coefficient", std::stod(pairs[r - 1][2]));
    }
}

// What the check says of ClashingCorrelations.
std::string ClashingCorrelationsFound(Front& f) {
    // The pairs stand on consecutive rows, so the first row gives the other two. The list of pairs
    // in the text follows the order of the array in ClashingCorrelations, and the two must be
    // changed together.
    const long first = f.ItemRow("Correlations", 1);
    return "Correlations rows " + std::to_string(first) + ", " + std::to_string(first + 1) + " and " +
           std::to_string(first + 2) +
           " (n, m; m, k; n, k): these coefficients cannot hold together (their correlation matrix is not "
           "positive definite). Monte Carlo corrects them or runs without them, and says which on "
           "\"MC Results\".";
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
    // Lives until the end of the test, so the count at the end covers Check Model and all the
    // commands: a problem must be told in a message box, never on the error form.
    qelopt3::testing::ErrorFormWatch errors;
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    // Exactly one box, however many findings there are; EveryFindingInOneList relies on this.
    ASSERT_EQ(script.Count(), 1u) << Prompts(script);
    EXPECT_EQ(script.Last().request.prompt, message);
    EXPECT_EQ(script.Last().request.title, "Ombrel");
    // Empty for the cases that are only warnings. The checks after the loop then show that Check
    // Model itself writes nothing and leaves the inputs alone.
    for (Member member : c.refusing) {
        // A new script for each command, so that its count and last prompt belong to that command
        // alone.
        qel::msgbox::Script run;
        ((*f.session).*member)(*f.model);
        ASSERT_EQ(run.Count(), 1u) << Prompts(run);
        EXPECT_EQ(run.Last().request.prompt, message);
    }
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_FALSE(f.AnyResults()) << "a refused run writes nothing";
    // The starting values of x and n. No case writes to W1 or W3, so a difference here comes from
    // a command.
    EXPECT_EQ(f.Num(*f.model, "W1"), 15.0);
    EXPECT_EQ(f.Num(*f.model, "W3"), 5.0);
}

// Apart from the last case, each brings in a single problem and leaves the rest of Mixed valid,
// since the whole prompt is compared and a second finding would lengthen it.
INSTANTIATE_TEST_SUITE_P(
    Front, Checks,
    ::testing::Values(
        CheckCase{"NoiseWithoutDistribution", [](Front& f) { f.Put("Parameters", 2, "DistType", qel::Variant()); },
                  kEveryRun,
                  [](Front& f) { return At(f, "Parameters", 2, "n") + "the distribution type is empty."; }},
        CheckCase{"MixtureComponentWithBadParameters",
                  [](Front& f) {
                      // The message must name row and id of this item, "+", and not those of n
                      // above it. The bounds are the wrong way round: minimum 1, maximum 0.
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
                      // DistParam1, where a histogram takes its data range, is not given one here.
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
                      // The message gives the resolved address with its sheet, although the cell
                      // holds just "W5".
                      return At(f, "Goals", 1, "g") + "y is Ombrel Model!$W$5, the Formula cell of no response.";
                  }},
        CheckCase{"OptionOutOfItsRange", [](Front& f) { f.Option("GenSize", 10.0); },
                  {&ombrel::Session::Optimise},
                  [](Front& f) {
                      return AtOption(f, "GenSize") + "Value for generation size is below the minimum of 20.";
                  }},
        CheckCase{"CorrelationCoefficientThatIsNoNumber",
                  [](Front& f) {
                      // Without m the row would also name an unknown input; with it, the
                      // coefficient is the only thing wrong.
                      SecondNoise(f);
                      f.Put("Correlations", 1, "X1", "n");
                      f.Put("Correlations", 1, "X2", "m");
                      f.Put("Correlations", 1, "Coefficient", "abc");
                  },
                  {&ombrel::Session::MonteCarlo},
                  [](Front& f) {
                      // A correlation has no id of its own, so its two inputs stand in the
                      // parentheses, and At is not used.
                      return "Correlations row " + std::to_string(f.ItemRow("Correlations", 1)) +
                             " (n, m): the coefficient \"abc\" is no number from -1 to 1.";
                  }},
        CheckCase{"CorrelationOfAnInputThatIsNoNoise",
                  [](Front& f) {
                      // x exists but is a parameter to optimise, not a noise; 0.5 is within range,
                      // so X2 alone is at fault.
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
                      // 3e9 is a whole number but lies above 2147483647, the largest signed 32-bit
                      // integer.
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
                      // Unlike in MeanLeftEmpty, the reference resolves; it is the cell behind it
                      // that holds no number.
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
                      // "(DistParam1)" tells this mean, a parameter of the distribution, from the
                      // mean cell of the case MeanCellHoldingText.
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
                      // A number alone is not enough: the cell has a value, but no formula through
                      // which the inputs could change it.
                      f.model->Range("W8").SetValue(12.0);
                      f.Put("Responses", 2, "Formula", "W8");
                  },
                  {},
                  [](Front& f) {
                      return At(f, "Responses", 2, "z") +
                             "Ombrel Model!$W$8 holds no formula, so the response cannot follow the inputs.";
                  }},
        CheckCase{"CorrelationsThatCannotHoldTogether",
                  [](Front& f) { ClashingCorrelations(f); },
                  {},
                  [](Front& f) { return ClashingCorrelationsFound(f); }},
        // Both warnings at once: one list names them all, so that the second
        // is not seen only after the first is mended.
        CheckCase{"EveryFindingInOneList",
                  [](Front& f) {
                      f.Put("Responses", 2, "Formula", "W8");
                      ClashingCorrelations(f);
                  },
                  {},
                  [](Front& f) {
                      // One finding to a line, Responses before Correlations, with no line break
                      // after the last.
                      return At(f, "Responses", 2, "z") +
                             "Ombrel Model!$W$8 is empty, so the response cannot follow the inputs.\n" +
                             ClashingCorrelationsFound(f);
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
    // Must come before Monte Carlo, which draws around the x that is left in W1: 7 here, where it
    // was 15.
    f.session->Optimise(*f.model);
    EXPECT_TRUE(Shown(script, "Optimization run is complete."));
    EXPECT_EQ(f.Num(*f.model, "W1"), 7.0);
    f.session->MonteCarlo(*f.model);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    // Row 3 is the second response, below the headings and the first. Its mean is 5 + 7 = 12; with
    // x still at 15 it would be 20.
    EXPECT_NEAR(f.Num(f.Sheet("MC Results"), "C3"), 12.0, 0.1) << "z = n + x, n normal (5, 1), x at 7";
}

TEST(Front, CheckModelNamesWhatIsThere) {
    Front f;
    Parabola(f);
    qel::msgbox::Script script;
    f.session->CheckModel(*f.model);
    // The counts of one take the singular and zero takes the plural; the test above has the plural
    // for two.
    EXPECT_EQ(script.Last().request.prompt,
              "The model is complete: 1 parameter, 1 response, 0 constraints and 1 goal.");
    // rfind from position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the version text open.
    EXPECT_EQ(qelopt3::Headless().about.versionText.rfind("Version 3.1.", 0), 0u)
        << "the splash of the first command";
}

} // namespace
