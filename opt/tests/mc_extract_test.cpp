// The trials of a run written into worksheets: the layout over rows and
// columns of sheets, the sheets an extraction replaces and keeps, and how it
// ends.
#include "mc_fixture.h"
#include "test_util.h"

#include "qel/msgbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace qelopt3;
using namespace qelopt3::testing;

namespace {

// `inputs` normal inputs and `responses` responses (the sum of the inputs
// plus the response's number), run for `trials`.
struct Extraction : McModel {
    // The workbook the trials are written to, separate from the book that holds the model.
    std::shared_ptr<FakeWorkbook> target;
    Extraction(long inputs, long responses, long trials) {
        // Input i is centred on i and response j adds j to the sum, so the variables differ within
        // a trial and a swapped column would not go unnoticed.
        for (long i = 1; i <= inputs; ++i)
            AddInput("x" + std::to_string(i), Normal(static_cast<double>(i), 1));
        // The counts are captured by value because the lambda runs during the simulation, long
        // after the constructor's arguments are gone.
        for (long j = 1; j <= responses; ++j)
            AddResponse("y" + std::to_string(j), [inputs, j](FakeBook& b) {
                double s = static_cast<double>(j);
                for (long i = 1; i <= inputs; ++i)
                    s += b.Num("$A$" + std::to_string(i));
                return qel::Variant(s);
            });
        // The batch size is the number of trials, capped at 1000. Runs of up to 1000 trials are
        // therefore a single batch.
        Load(trials, trials < 1000 ? trials : 1000);
        target = book->AddBook("Results.xls");
        target->Add("MC Results");
    }
    // A name that is not there raises qel::Error instead of giving a null pointer; the layout test
    // relies on this to show that no further sheet was made.
    std::shared_ptr<FakeSheet> Sheet(const std::string& name) { return target->Find(name); }
    // Names come in workbook order, so comparing the list also checks where new sheets were
    // inserted.
    std::vector<std::string> SheetNames() const {
        std::vector<std::string> names;
        for (auto& s : target->sheets)
            names.push_back(s->Name());
        return names;
    }
    // The value variable v (inputs first) of trial t.
    double Value(long v, long t) const {
        // Variables are numbered through inputs and then responses, as in the sheet's columns.
        // With 10 inputs, variable 13 is response 3.
        return v <= mc.CountX() ? mc.xUnsorted(v, t) : mc.yUnsorted(v - mc.CountX(), t);
    }
};

// Column 1 holds the trial number, so variable v stands in column v + 1, and row 1 holds the
// headings, so trial t stands in row t + 1. The 13 variables end in column 14.
TEST(ExtractData, ThirteenVariablesOfAThousandTrialsFillOneSheet) {
    Extraction e(10, 3, 1000);
    ASSERT_TRUE(e.mc.RunMC(false, true));
    std::string name = "Results.xls";
    ErrorFormWatch errors;
    e.mc.ExtractData(name);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_EQ(e.SheetNames(), (std::vector<std::string>{"Sheet1", "MC Results", "MC Data1"}));
    auto s = e.Sheet("MC Data1");
    EXPECT_EQ(s->Cell(1, 1), qel::Variant("Trial"));
    EXPECT_EQ(s->Cell(1, 2), qel::Variant("Name x1"));
    EXPECT_EQ(s->Cell(1, 11), qel::Variant("Name x10"));
    EXPECT_EQ(s->Cell(1, 14), qel::Variant("Name y3"));
    for (long t = 1; t <= 1000; ++t) {
        ASSERT_EQ(s->Cell(t + 1, 1), qel::Variant(static_cast<double>(t)));
        for (long v = 1; v <= 13; ++v)
            ASSERT_EQ(s->Cell(t + 1, v + 1), qel::Variant(e.Value(v, t))) << t << "," << v;
    }
    EXPECT_EQ(s->cells.size(), 1001u * 14u); // columns A..N of rows 1..1001, nothing else
    // The results sheet is the active one afterwards, not the data sheet just added. Events and
    // alerts must also be on again, since they belong to the whole application and would otherwise
    // stay off for the user.
    EXPECT_EQ(e.target->active, "MC Results");
    EXPECT_TRUE(e.book->enableEvents);
    EXPECT_TRUE(e.book->displayAlerts);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
}

struct LayoutCase {
    const char* name;
    // The two limits count data only. The heading row and the trial column come on top, so 65 rows
    // per sheet end in row 66 and 25 columns per sheet end in column 26.
    long inputs, responses, trials, rowsPerSheet, columnsPerSheet;
    // sheet, row, column -> trial (0: the heading row), variable (0: the trial column)
    struct Cell {
        long sheet, row, column, trial, variable;
    };
    // A sample of places at the block edges, where an error of one would show, rather than the
    // whole grid.
    std::vector<Cell> cells;
    std::vector<long> rowsUsed; // the last row written on each sheet
};
// The test framework finds this overload by argument type and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Sheets go across the variables first and then down the trials. With 65 rows and 25 columns,
// trials 1 to 65 fill sheets 1 and 2, and trials 66 to 70 fill sheets 3 and 4. Trial 70 of
// variable 26 is the fifth row of the second block and the first column of the second group: sheet
// 4, row 6, column 2.
TEST_P(ExtractLayouts, SpreadTrialsAndVariablesOverSheets) {
    const LayoutCase& c = GetParam();
    Extraction e(c.inputs, c.responses, c.trials);
    ASSERT_TRUE(e.mc.RunMC(false, true));
    // The limits matter to the extraction alone, so they can be set after the run.
    e.mc.rowsPerSheet = c.rowsPerSheet;
    e.mc.columnsPerSheet = c.columnsPerSheet;
    std::string name = "Results.xls";
    e.mc.ExtractData(name);
    for (std::size_t s = 1; s <= c.rowsUsed.size(); ++s) {
        auto sheet = e.Sheet("MC Data" + std::to_string(s));
        long lastRow = 0;
        // Cells are keyed by row and column, and only written ones are stored, so the largest row
        // key is the last row used.
        for (const auto& [place, value] : sheet->cells)
            lastRow = std::max(lastRow, place.first);
        EXPECT_EQ(lastRow, c.rowsUsed[s - 1]) << s;
        EXPECT_EQ(sheet->Cell(1, 1), qel::Variant("Trial"));
    }
    // One sheet past the expected number must be missing, which catches an empty extra sheet when
    // the trials are split.
    EXPECT_THROW(e.Sheet("MC Data" + std::to_string(c.rowsUsed.size() + 1)), qel::Error);
    for (const auto& cell : c.cells) {
        auto sheet = e.Sheet("MC Data" + std::to_string(cell.sheet));
        qel::Variant expected;
        // Headings repeat on the sheets of later trial blocks, so a heading cell is looked up by
        // its variable alone. Variables beyond the inputs are responses: with 27 inputs, variable
        // 30 is "Name y3".
        if (cell.trial == 0) {
            expected = cell.variable <= c.inputs ? "Name x" + std::to_string(cell.variable)
                                                 : "Name y" + std::to_string(cell.variable - c.inputs);
        } else {
            expected =
                cell.variable == 0 ? static_cast<double>(cell.trial) : e.Value(cell.variable, cell.trial);
        }
        EXPECT_EQ(sheet->Cell(cell.row, cell.column), expected)
            << "sheet " << cell.sheet << " row " << cell.row << " column " << cell.column;
    }
}

// The spreadsheet's 65,535 rows and 255 columns shrunk to 65 and 25: 70
// trials stand for 70,000 and 30 variables for 300.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractLayouts,
                         ::testing::Values(LayoutCase{"MoreTrialsThanRows",
                                                      10,
                                                      3,
                                                      70,
                                                      65,
                                                      255,
                                                      {{1, 2, 1, 1, 0},
                                                       {1, 66, 14, 65, 13},
                                                       {2, 1, 14, 0, 13},
                                                       {2, 2, 1, 66, 0},
                                                       {2, 6, 2, 70, 1},
                                                       {2, 6, 14, 70, 13}},
                                                      {66, 6}},
                                           LayoutCase{"MoreVariablesThanColumnsAndTrialsThanRows",
                                                      27,
                                                      3,
                                                      70,
                                                      65,
                                                      25,
                                                      {{1, 1, 26, 0, 25},
                                                       {2, 1, 2, 0, 26},
                                                       {2, 1, 6, 0, 30},
                                                       {1, 66, 26, 65, 25},
                                                       {2, 66, 1, 65, 0},
                                                       {2, 66, 6, 65, 30},
                                                       {3, 2, 1, 66, 0},
                                                       {3, 6, 26, 70, 25},
                                                       {4, 6, 1, 70, 0},
                                                       {4, 6, 2, 70, 26},
                                                       {4, 1, 6, 0, 30}},
                                                      {66, 66, 6, 6}}),
                         [](const ::testing::TestParamInfo<LayoutCase>& p) {
                             // The name becomes part of the test's name, so it must be unique
                             // within the suite and made of letters and digits.
                             return std::string(p.param.name);
                         });

// A sheet counts as an earlier extraction's if "MC Data" is followed by a number. MC Data7 goes
// although this run needs a single sheet, since its old trials would otherwise look like part of
// the new data. "MC Data old" has no number and stays.
TEST(ExtractData, ReplacesOnlyItsOwnSheets) {
    Extraction e(2, 1, 60);
    for (const char* n : {"MC Data1", "MC Data7", "MC Data old"})
        e.target->Add(n)->SetCellValue(1, 1, "old");
    ASSERT_TRUE(e.mc.RunMC(false, true));
    std::string name = "Results.xls";
    e.mc.ExtractData(name);
    EXPECT_EQ(e.SheetNames(), (std::vector<std::string>{"Sheet1", "MC Results", "MC Data old", "MC Data1"}));
    EXPECT_EQ(e.Sheet("MC Data old")->Cell(1, 1), qel::Variant("old"));
    EXPECT_EQ(e.Sheet("MC Data1")->Cell(61, 1), qel::Variant(60.0));
}

// A refused extraction deletes nothing: the data of the extraction before stay.
TEST(ExtractData, ARefusalKeepsTheDataOfTheExtractionBefore) {
    Extraction e(2, 1, 120);
    e.target->Add("MC Data1")->SetCellValue(1, 1, "before");
    e.target->Add("mc data2")->SetCellValue(1, 1, "mine");
    ASSERT_TRUE(e.mc.RunMC(false, true));
    // 120 trials at 100 per sheet need a second sheet, whose name differs from the user's "mc
    // data2" only in case. The clash has to be found before MC Data1 is deleted, or the earlier
    // data would be lost for nothing.
    e.mc.rowsPerSheet = 100; // two sheets needed: MC Data1 and MC Data2
    std::string name = "Results.xls";
    ErrorFormWatch errors;
    e.mc.ExtractData(name);
    ASSERT_EQ(errors.Count(), 1);
    EXPECT_EQ(e.SheetNames(), (std::vector<std::string>{"Sheet1", "MC Results", "MC Data1", "mc data2"}));
    EXPECT_EQ(e.Sheet("MC Data1")->Cell(1, 1), qel::Variant("before"));
}

TEST(ExtractData, NeverWritesIntoAUsersSheetOfAnotherCase) {
    Extraction e(2, 1, 120);
    e.target->Add("mc data2")->SetCellValue(1, 1, "mine");
    ASSERT_TRUE(e.mc.RunMC(false, true));
    e.mc.rowsPerSheet = 100; // two sheets needed: MC Data1 and MC Data2
    std::string name = "Results.xls";
    ErrorFormWatch errors;
    qel::msgbox::Script script;
    e.mc.ExtractData(name);
    ASSERT_EQ(errors.Count(), 1);
    // Searching backwards from position 0 can match only at the start, so this checks how the text
    // begins and leaves whatever follows open.
    EXPECT_EQ(
        errors.Text().rfind("Error 1004:  The worksheet \"mc data2\" is in the way of the trial data "
                            "worksheet \"MC Data2\". Rename it, then extract the data again.\r\nqelopt3\r\n"
                            "in qelopt3.c_MonteCarlo.ExtractData at line 6",
                            0),
        0u)
        << errors.Text();
    // The one cell the test wrote is still the only one, so nothing was added to or cleared from
    // the user's sheet.
    auto mine = e.Sheet("mc data2");
    EXPECT_EQ(mine->cells.size(), 1u);
    EXPECT_EQ(mine->Cell(1, 1), qel::Variant("mine"));
    EXPECT_EQ(e.SheetNames(), (std::vector<std::string>{"Sheet1", "MC Results", "mc data2"}));
    EXPECT_TRUE(e.book->enableEvents);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
    // With one sheet needed, the user's sheet is not in the way and stays.
    e.mc.rowsPerSheet = 65535;
    e.mc.ExtractData(name);
    // The count is still the 1 from the refused attempt: the second extraction reported nothing.
    EXPECT_EQ(errors.Count(), 1);
    EXPECT_EQ(e.Sheet("mc data2")->cells.size(), 1u);
    EXPECT_EQ(e.Sheet("MC Data1")->Cell(121, 1), qel::Variant(120.0));
}

// The name is passed by reference and works both ways. When no such workbook is open, a new one is
// added and its name is written back, so the caller knows where the data went. In row 51, column 3
// stands trial 50 of the response, after the trial number and the one input.
TEST(ExtractData, ANewWorkbookWithoutResultsSheetGetsTheData) {
    Extraction e(1, 1, 50);
    ASSERT_TRUE(e.mc.RunMC(false, true));
    std::string name = "Nowhere.xls";
    ErrorFormWatch errors;
    e.mc.ExtractData(name);
    EXPECT_EQ(errors.Count(), 0) << errors.Text();
    EXPECT_EQ(name, e.book->books.back()->Name());
    EXPECT_NE(name, "Nowhere.xls");
    EXPECT_EQ(e.book->books.back()->Find("MC Data1")->Cell(51, 3), qel::Variant(e.mc.yUnsorted(1, 50)));
}

// Without a run there is nothing to write, and the extraction has to return before it touches a
// sheet, the status form or the status bar.
TEST(ExtractData, NothingHappensWithoutACompletedTrial) {
    Extraction e(1, 1, 50);
    std::string name = "Results.xls";
    e.mc.ExtractData(name);
    EXPECT_EQ(e.SheetNames(), (std::vector<std::string>{"Sheet1", "MC Results"}));
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
    EXPECT_EQ(e.book->statusBarWrites, 0);
}

TEST(ExtractData, CancelStopsQuietlyAndKeepsTheRowsWritten) {
    Extraction e(1, 1, 100);
    ASSERT_TRUE(e.mc.RunMC(false, false));
    // The desktop is set up after the run, so its hook sees only the yields of the extraction. The
    // form may not be loaded at a yield, hence the null check before its label is read.
    TestDesktop desktop;
    desktop.onYield = [&] {
        if (Headless().monteCarlo && Headless().monteCarlo->statusLabel() == "Printing trial 40 of 100.")
            Headless().monteCarlo->CancelButton_Click();
    };
    std::string name = "Results.xls";
    ErrorFormWatch errors;
    e.mc.ExtractData(name);
    EXPECT_EQ(errors.Count(), 0);
    auto s = e.Sheet("MC Data1");
    // The click arrives while trial 40 is being reported. That trial is still in row 41, and row
    // 42 is empty because the loop stops before trial 41.
    EXPECT_EQ(s->Cell(41, 1), qel::Variant(40.0));
    EXPECT_EQ(s->Cell(42, 1), qel::Variant());
    EXPECT_TRUE(e.book->enableEvents);
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
}

// However an extraction of a stand-alone run ends, the status bar no longer
// shows "Printing trial ...".
struct EndCase {
    const char* name;
    // An empty function stands for an undisturbed extraction; the test checks for it before
    // calling.
    std::function<void()> atTrial40; // what happens when trial 40 is printed
    long errorsShown;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ExtractEnd, GivesTheStatusBarBack) {
    const EndCase& c = GetParam();
    Extraction e(1, 1, 100);
    ASSERT_TRUE(e.mc.RunMC(false, false));
    TestDesktop desktop;
    // The flag makes the action happen once even if several yields show the same label, and it
    // later proves that trial 40 was reached. Without that proof a case could pass with its action
    // never run.
    bool reached = false;
    desktop.onYield = [&] {
        if (reached || !Headless().monteCarlo ||
            Headless().monteCarlo->statusLabel() != "Printing trial 40 of 100.")
            return;
        // Set before the action, because the failing case leaves the hook by an exception and
        // would skip anything after it.
        reached = true;
        EXPECT_EQ(e.book->statusBar, qel::Variant("Printing trial 40 of 100."));
        if (c.atTrial40) c.atTrial40();
    };
    std::string name = "Results.xls";
    ErrorFormWatch errors;
    e.mc.ExtractData(name);
    EXPECT_TRUE(reached);
    EXPECT_EQ(errors.Count(), c.errorsShown) << errors.Text();
    // False, unlike an empty text, hands the bar back to the spreadsheet for its own messages.
    EXPECT_EQ(e.book->statusBar, qel::Variant(false));
    EXPECT_FALSE(Headless().MonteCarloStatusLoaded());
}

// The three ways out share one expectation for the bar and the form and differ in the error count:
// cancelling is no error, while an error raised during a yield is shown once by ExtractData and
// does not reach the test. The cancelling action uses the form without a null check because the
// hook has already made one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractEnd,
    ::testing::Values(EndCase{"Completed", nullptr, 0},
                      EndCase{"Cancelled", [] { Headless().monteCarlo->CancelButton_Click(); }, 0},
                      EndCase{"Failed", [] { qel::Raise(1004, "Test", "The sheet went away"); }, 1}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
