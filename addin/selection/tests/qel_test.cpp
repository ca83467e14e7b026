// The Qel matrix: its two checks with their texts, the default names, the
// check dialog and its notes, the calculation cell by cell, the gate before
// it and the importance format.
#include "selection_fixture.h"

#include "qelTavrin3/QELCheck.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QELCheck.h"
#include "qelTavrin3/m_QELscore.h"
#include "qelTavrin3/m_Selection.h"

#include "qfd_fixture.h"

#include "qel/gui/grid.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"

#include <QLabel>
#include <QPushButton>

namespace seltest {
namespace {

using qelTavrin3::qelQELMatrix;
using qelTavrin3::m_Selection::QELCheckResult;

// Writes cells as a program would, without the user's entry rules.
void Put(qelxl::Worksheet& ws, long r, long c, const qel::Variant& v) {
    ws.Cells(r, c).SetValue(v);
}

struct LimitCase {
    const char* name;
    const char* method;
    qel::Variant LSL, Target, USL;
    const char* problem;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

const LimitCase kLimits[] = {
    {"MaximizeIsNeverListed", "maximize", 9.0, 7.0, 3.0, ""},
    {"OnePNCIgnoresTheTarget", "1-PNC", 5.0, 9.0, 7.0, ""},
    {"OnePNCLSLAboveUSL", "1-PNC", 8.0, qel::Variant(), 7.0, " LSL is greater than USL."},
    {"LSLEqualsTarget", "linear inspec", 5.0, 5.0, 10.0, "LSL and Target cannot both be equal to 5."},
    {"FractionEqualsTarget", "quad inspec", 2.5, 2.5, 10.0, "LSL and Target cannot both be equal to 2.5."},
    {"AllThreeOutOfOrder", "linear inspec", 9.0, 7.0, 3.0,
     "LSL is greater than Target. LSL is greater than USL. Target is greater than USL."},
    {"USLEqualsTargetReplacesTheRest", "linear inspec", 9.0, 7.0, 7.0,
     "USL and Target cannot both be equal to 7."},
    // A limit kept as text counts as the number it reads as, as in the calculation.
    {"TextLimitCounts", "linear inspec", "'5", 5.0, 10.0, "LSL and Target cannot both be equal to 5."},
    {"WordLimitIsMissing", "linear inspec", "five", 5.0, 10.0, ""},
    {"OneLimitIsNeverListed", "in/out spec", 5.0, qel::Variant(), qel::Variant(), ""},
    {"InOrder", "linear inspec", 1.0, 2.0, 3.0, ""},
};

class LimitTest : public SelectionTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, SpecificationCheckTexts) {
    const LimitCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 1);
    Put(ws, 10, 11, c.method);
    // A text is typed, so that a leading apostrophe keeps a number as text.
    if (c.LSL.IsString())
        ASSERT_EQ(Type(10, 5, c.LSL.AsString()), qelxl::EntryResult::Accepted);
    else
        Put(ws, 10, 5, c.LSL);
    Put(ws, 10, 6, c.Target);
    Put(ws, 10, 7, c.USL);
    QELCheckResult r;
    qelTavrin3::m_Selection::RunQELCheck(ws, r);
    ASSERT_EQ(r.criteria.size(), 2u);
    EXPECT_EQ(r.criteria[1].specProblem, c.problem);
    EXPECT_EQ(r.criteria[1].problem, *c.problem != '\0');
    EXPECT_EQ(r.specificationFailed, *c.problem != '\0');
    EXPECT_EQ(r.criteria[1].address, "$D$10");
    EXPECT_FALSE(r.criteria[0].problem);
}

INSTANTIATE_TEST_SUITE_P(Qel, LimitTest, ::testing::ValuesIn(kLimits),
                         [](const ::testing::TestParamInfo<LimitCase>& p) {
                             return std::string(p.param.name);
                         });

struct DataCase {
    const char* name;
    const char* method;
    qel::Variant value;
    const char* problem;
};

void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

const DataCase kData[] = {
    {"OnePNCEmpty", "1-PNC", qel::Variant(), ""},
    {"OnePNCPlainNumber", "1-PNC", 5.0,
     "Cell should contain data in the format mean;standard deviation (mean value and standard deviation "
     "value "
     "separated with a semi-colon)."},
    {"OnePNCNoMean", "1-PNC", ";2", "Mean must be a number."},
    {"OnePNCWordDeviation", "1-PNC", "5;abc", "Standard deviation must be a number."},
    {"OnePNCSecondSemicolon", "1-PNC", "5;2;1", "Standard deviation must be a number."},
    {"OnePNCZeroDeviation", "1-PNC", "5;0", "Standard deviation must be greater than zero."},
    {"OnePNCNegativeDeviation", "1-PNC", "5;-1", "Standard deviation must be greater than zero."},
    {"OnePNCBlanksAround", "1-PNC", " 5 ; 2 ", ""},
    {"LinearEmpty", "linear inspec", qel::Variant(), ""},
    {"LinearNumber", "linear inspec", 12.0, ""},
    {"LinearNumericText", "linear inspec", "12", ""},
    {"LinearWord", "linear inspec", "abc", "Cell must contain a number."},
    {"LinearPair", "minimize", "5;2", "Cell must contain a number."},
    {"LinearErrorValue", "linear inspec", qel::CellError{2007}, "Cell must contain a number."},
    {"OnePNCErrorValue", "1-PNC", qel::CellError{2042},
     "Cell should contain data in the format mean;standard deviation (mean value and standard deviation "
     "value "
     "separated with a semi-colon)."},
};

class DataTest : public SelectionTest, public ::testing::WithParamInterface<DataCase> {};

TEST_P(DataTest, DataCheckTexts) {
    const DataCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 1, 2);
    Put(ws, 9, 12, c.method);
    Put(ws, 9, 11, c.value);
    QELCheckResult r;
    qelTavrin3::m_Selection::RunQELCheck(ws, r);
    ASSERT_EQ(r.cells.size(), 2u);
    EXPECT_EQ(r.cells[1].dataProblem, c.problem);
    EXPECT_EQ(r.cells[1].address, "$K$9");
    EXPECT_EQ(r.cells[0].dataProblem, "");
    EXPECT_EQ(r.dataFailed, *c.problem != '\0');
}

INSTANTIATE_TEST_SUITE_P(Qel, DataTest, ::testing::ValuesIn(kData),
                         [](const ::testing::TestParamInfo<DataCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(SelectionTest, CheckNamesUnnamedCriteriaAndOptionsOnTheWorksheet) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 2);
    Put(ws, 9, 4, "Mass");
    Put(ws, 10, 4, "   ");
    Put(ws, 8, 10, "Alpha");
    Put(ws, 11, 3, qel::Variant()); // a Criterion without its number
    QELCheckResult r;
    qelTavrin3::m_Selection::RunQELCheck(ws, r);
    EXPECT_EQ(Text(ws, 9, 4), "Mass");
    EXPECT_EQ(Text(ws, 10, 4), "Criterion 2");
    EXPECT_EQ(Text(ws, 11, 4), "Criterion ");
    EXPECT_EQ(Text(ws, 8, 10), "Alpha");
    EXPECT_EQ(Text(ws, 8, 11), "Option 2");
    EXPECT_EQ(r.cells[3].criterion, "Criterion 2");
    EXPECT_EQ(r.cells[3].option, "Option 2");
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
    EXPECT_TRUE(app.ScreenUpdating());
    EXPECT_TRUE(ws.ProtectionMode());
}

// The dialog over a matrix with problems in both checks: the verdicts, the
// findings of each, the advice, the cell selected and the note kept.
TEST_F(SelectionTest, CheckDialogListsFindingsAndKeepsThemAsNotes) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 2);
    Put(ws, 9, 4, "Mass");
    Put(ws, 10, 4, "Range");
    Put(ws, 9, 5, 9.0);
    Put(ws, 9, 6, 7.0);
    Put(ws, 10, 11, "far");
    qelTavrin3::frm_QELCheck dialog;
    EXPECT_EQ(dialog.Status(1), "Problem");
    EXPECT_EQ(dialog.Status(2), "Problem");
    auto* summary = dialog.findChild<qel::gui::vbalGrid*>("vbalGrid1");
    auto* details = dialog.findChild<qel::gui::vbalGrid*>("vbalGrid2");
    auto* problem = dialog.findChild<QLabel*>("lb_Problem");
    auto* action = dialog.findChild<QLabel*>("lb_Action");
    auto* save = dialog.findChild<QPushButton*>("but_SaveasCellNote");
    ASSERT_TRUE(summary && details && problem && action && save);
    EXPECT_EQ(summary->CellForeColor(1, 3), 255);
    // It opens on the specification check.
    ASSERT_EQ(details->Rows(), 1);
    EXPECT_EQ(details->CellText(1, 2).toStdString(), "Mass");
    EXPECT_EQ(details->CellText(1, 3).toStdString(), "9");
    EXPECT_EQ(details->CellText(1, 5).toStdString(), "");
    EXPECT_FALSE(save->isEnabled());
    details->SelectedRow(1);
    EXPECT_EQ(problem->text().toStdString(), "LSL is greater than Target.");
    EXPECT_EQ(action->text().toStdString(), "Verify consistency of specifications limits.");
    EXPECT_EQ(app.Selection().Address(), "$D$9");
    EXPECT_TRUE(save->isEnabled());

    summary->SelectedRow(2);
    ASSERT_EQ(details->Rows(), 1);
    EXPECT_EQ(details->CellText(1, 1).toStdString(), "$K$10");
    EXPECT_EQ(details->CellText(1, 2).toStdString(), "Range");
    EXPECT_FALSE(save->isEnabled()) << "selecting a check disables the note";
    details->SelectedRow(1);
    EXPECT_EQ(problem->text().toStdString(), "Cell must contain a number.");
    EXPECT_EQ(action->text().toStdString(), "Modify matrix data.");
    save->click();
    EXPECT_FALSE(save->isEnabled());
    dialog.vbalGrid2_SelectionChange(1, 1); // the row selected again
    save->click();
    // Newest first, each block above the one before.
    const std::string block = "Problem: Cell must contain a number.\nAction: Modify matrix data.\n";
    EXPECT_EQ(ws.Cells(10, 11).NoteText(), block + block);
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(LastProcedure(), "");
}

TEST(QelNotes, WideNotesAreNarrowedKeepingTheirArea) {
    qelxl::Shape wide;
    wide.Width = 360;
    wide.Height = 50;
    qelTavrin3::m_Selection::NarrowNote(wide);
    EXPECT_FLOAT_EQ(wide.Width, 200);
    EXPECT_FLOAT_EQ(wide.Height, 108);
    qelxl::Shape narrow;
    narrow.Width = 300;
    narrow.Height = 50;
    qelTavrin3::m_Selection::NarrowNote(narrow);
    EXPECT_FLOAT_EQ(narrow.Width, 300);
    EXPECT_FLOAT_EQ(narrow.Height, 50);
}

// ---- The calculation.

// A 3 x 4 matrix: a linear Criterion, a maximized one over its own range and a
// "1-PNC" one with pairs of mean and deviation.
void FillThreeByFour(SelectionTest& t, qelxl::Worksheet& ws) {
    (void)t;
    Put(ws, 9, 5, 0.0);
    Put(ws, 9, 6, 10.0);
    Put(ws, 9, 7, " 20 "); // a limit as text with blanks
    Put(ws, 9, 9, 2.0);
    Put(ws, 10, 9, 1.0);
    Put(ws, 10, 14, "maximize");
    Put(ws, 11, 5, 0.0);
    Put(ws, 11, 7, 10.0);
    Put(ws, 11, 9, 3.0);
    Put(ws, 11, 14, "1-PNC");
    const char* values[3][4] = {{"5", "10", "15", "25"}, {"3", "8", "", "13"}, {"5 ; 2", "4;1", "", "7;0.5"}};
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 4; ++j)
            Put(ws, 9 + i, 10 + j, *values[i][j] ? qel::Variant(values[i][j]) : qel::Variant());
}

TEST_F(SelectionTest, QelCalculationScoresEveryCellAndTotalsEachOption) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    tavrin->Calculate();
    ASSERT_EQ(LastProcedure(), "");
    ASSERT_EQ(Boxes(), std::vector<std::string>{});
    using qelTavrin3::m_QELscore::GetScore;
    using qelTavrin3::m_QELscore::normCDF;
    const qel::Variant none;
    // What each cell should hold, by the score function itself.
    const double expect[3][4] = {
        {GetScore(5.0, 10.0, 0.0, 20.0, true, true, true, true, "linear inspec", none, none, 2, false, false,
                  none, false),
         2.0, 1.0, 0.0},
        {0.0, 0.5, 0.0, 1.0},
        {3 * (1 - normCDF(-2.5, false) - normCDF(2.5, true)), 3 * (1 - normCDF(-4, false) - normCDF(6, true)),
         0.0, 3 * (1 - normCDF(-14, false) - normCDF(6, true))},
    };
    EXPECT_EQ(expect[0][0], 1.0);
    for (long j = 0; j < 4; ++j) {
        double total = 0;
        for (long i = 0; i < 3; ++i) {
            const qel::Variant v = ws.Cells(14 + i, 10 + j).Value();
            ASSERT_TRUE(v.IsDouble()) << "detail " << i + 1 << "," << j + 1;
            EXPECT_DOUBLE_EQ(v.AsDouble(), expect[i][j]) << "detail " << i + 1 << "," << j + 1;
            total += v.AsDouble();
        }
        EXPECT_EQ(ws.Cells(12, 10 + j).Value(), qel::Variant(total)) << "total of Option " << j + 1;
    }
    EXPECT_EQ(ws.Cells(14, 10).NumberFormat(), std::optional<std::string>("0.00")) << "no format of its own";
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), true);
    EXPECT_FALSE(ws.Shapes().Item("qelCalculator").Visible);
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

struct GateCase {
    const char* name;
    bool autoCalculate;
    bool afterEntry;    // the calculation after an entry, else Calculate (the menu, the toolbar, F9)
    const char* dialog; // the dialog shown
};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

const GateCase kGates[] = {
    {"AutomaticAfterAnEntryRefusesQuietly", true, true, ""},
    {"AutomaticCalculateShowsTheCheck", true, false, "frm_QELCheck"},
    {"ManualShowsTheCheck", false, false, "frm_QELCheck"},
};

class GateTest : public SelectionTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, AFailingMatrixIsNotCalculated) {
    const GateCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 2, 2);
    Put(ws, 9, 4, "Mass");
    Put(ws, 10, 4, "Range");
    Put(ws, 8, 10, "A");
    Put(ws, 8, 11, "B");
    Put(ws, 9, 10, 3.0);
    Put(ws, 10, 11, "far");
    qelTavrin3::m_Interface::SetAutoCalculate(c.autoCalculate);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 16);
    EXPECT_EQ(WithModal([&] { c.afterEntry ? tavrin->Recalculate() : tavrin->Calculate(); }), c.dialog);
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 20, 16)), std::vector<std::string>{});
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Qel, GateTest, ::testing::ValuesIn(kGates),
                         [](const ::testing::TestParamInfo<GateCase>& p) {
                             return std::string(p.param.name);
                         });

// A limit typed as text ("5" in a cell formatted as text) is the number the
// calculation reads: the check faults an LSL equal to the Target before the
// calculation would divide by their difference, so no cell is scored, no
// division by zero is shown and nothing is marked calculated.
TEST_F(SelectionTest, ALimitTypedAsTextIsCheckedAsTheCalculationReadsIt) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 1, 2);
    Unprotected(ws, [&] { ws.Cells(9, 5).SetNumberFormat("@"); });
    ASSERT_EQ(Type(9, 5, "5"), qelxl::EntryResult::Accepted);
    ASSERT_TRUE(ws.Cells(9, 5).Value().IsString());
    for (auto [column, text] : {std::pair{6L, "5"}, {7L, "10"}, {10L, "5"}, {11L, "7"}, {4L, "Mass"}})
        ASSERT_EQ(Type(9, column, text), qelxl::EntryResult::Accepted);
    ASSERT_EQ(Type(8, 10, "A"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(Type(8, 11, "B"), qelxl::EntryResult::Accepted);
    qelTavrin3::m_Interface::SetAutoCalculate(false);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 14, 14);
    EXPECT_EQ(WithModal([&] { tavrin->Calculate(); }), "frm_QELCheck");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 14, 14)), std::vector<std::string>{});
}

// An importance that is no number stops the calculation before anything is
// written: reported, the results and qelCalculated as they were.
TEST_F(SelectionTest, QelImportanceThatIsNoNumberStopsBeforeWriting) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    // The check names the Criteria and Options first; past that the gate changes nothing.
    QELCheckResult named;
    qelTavrin3::m_Selection::RunQELCheck(ws, named);
    Put(ws, 10, 9, "high");
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 16);
    tavrin->Calculate();
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Selection.CalculateQELScores");
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "User input error");
    EXPECT_NE(boxes->Last().request.prompt.find("The importance of Criterion 2 is no number."),
              std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 20, 16)), std::vector<std::string>{});
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

// A matrix whose count of Criteria is gone: the check before the calculation
// cannot run, and the calculation reports that once and writes nothing.
TEST_F(SelectionTest, QelCheckThatCannotRunIsReportedOnce) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    ws.Names().Item("qelNumberofRows").Delete();
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 16);
    tavrin->Calculate();
    ASSERT_EQ(boxes->Count(), 1u) << ::testing::PrintToString(Boxes());
    EXPECT_NE(boxes->Last().request.prompt.find("(qelNumberofRows) is missing"), std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Selection.CalculateQELScores");
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 20, 16)), std::vector<std::string>{});
    EXPECT_TRUE(ws.ProtectionMode());
}

// The details and the totals of a calculated 3 x 4 matrix, as the sheet shows them.
std::vector<std::string> Results(qelxl::Worksheet& ws) {
    std::vector<std::string> out;
    for (long r : {12L, 14L, 15L, 16L})
        for (long c = 10; c <= 13; ++c)
            out.push_back(Text(ws, r, c));
    return out;
}

// Names that are failing formulas are findings at their cells, and what the
// check grid shows as a Problem the calculation refuses: the check is shown,
// nothing is written.
TEST_F(SelectionTest, QelNamesThatAreErrorValuesAreProblemsTheCalculationRefuses) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    ws.Cells(10, 4).SetFormula("=1/0");
    ws.Cells(8, 12).SetFormula("=NA()");
    // The check names the Criteria and Options first; past that the gate changes nothing.
    QELCheckResult named;
    qelTavrin3::m_Selection::RunQELCheck(ws, named);
    qelTavrin3::m_Interface::SetAutoCalculate(false);
    const qfdtest::Snapshot before = qfdtest::Take(ws, 20, 16);

    EXPECT_EQ(WithModal([&] { tavrin->Calculate(); }), "frm_QELCheck");

    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(LastProcedure(), "");
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 20, 16)), std::vector<std::string>{});
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    // Under automatic calculation the calculation after an entry refuses
    // quietly and writes nothing either; Calculate, which the user asked for,
    // still shows why.
    qelTavrin3::m_Interface::SetAutoCalculate(true);
    const qfdtest::Snapshot automatic = qfdtest::Take(ws, 20, 16);
    EXPECT_EQ(WithModal([&] { tavrin->Recalculate(); }), "");
    EXPECT_EQ(WithModal([&] { tavrin->Calculate(); }), "frm_QELCheck");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(qfdtest::Differences(automatic, qfdtest::Take(ws, 20, 16)), std::vector<std::string>{});

    // The check names both cells and leaves the names as they are.
    qelTavrin3::frm_QELCheck dialog;
    EXPECT_EQ(dialog.Status(1), "OK");
    EXPECT_EQ(dialog.Status(2), "Problem");
    const QELCheckResult& r = dialog.Findings();
    ASSERT_EQ(r.names.size(), 2u);
    EXPECT_EQ(r.names[0].address, "$D$10");
    EXPECT_EQ(r.names[0].criterion, "#DIV/0!");
    EXPECT_EQ(r.names[0].dataProblem,
              "The name of Criterion 2 is the error value #DIV/0!: type a name, or mend the formula it comes from.");
    EXPECT_EQ(r.names[1].address, "$L$8");
    EXPECT_EQ(r.names[1].option, "#N/A");
    EXPECT_EQ(r.cells[4].criterion, "#DIV/0!") << "the cells of the Criterion carry the name it shows";
    EXPECT_FALSE(r.dataFailed);
    auto* summary = dialog.findChild<qel::gui::vbalGrid*>("vbalGrid1");
    auto* details = dialog.findChild<qel::gui::vbalGrid*>("vbalGrid2");
    ASSERT_TRUE(summary && details);
    summary->SelectedRow(2);
    ASSERT_EQ(details->Rows(), 2);
    EXPECT_EQ(details->CellText(1, 1).toStdString(), "$D$10");
    EXPECT_EQ(details->CellText(2, 3).toStdString(), "#N/A");
    EXPECT_EQ(ws.Cells(10, 4).Formula(), "=1/0");
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

// Scores calculated, then an entry the check refuses under automatic
// calculation: the refusal after the entry is quiet and writes no score, so
// the scores shown no longer follow the entries and are marked out of date.
TEST_F(SelectionTest, QelScoresARefusedCalculationLeavesAreMarkedOutOfDate) {
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    qelTavrin3::m_Interface::SetAutoCalculate(true);
    tavrin->Calculate();
    ASSERT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), true);
    const std::vector<std::string> scores = Results(ws);
    ws.Cells(10, 4).SetFormula("=1/0");

    EXPECT_EQ(WithModal([&] { tavrin->Recalculate(); }), "");

    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Results(ws), scores);
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_TRUE(ws.Shapes().Item("qelCalculator").Visible);
}

// A check that cannot finish (the default names cannot be written into an
// array formula) is reported once under its own name; the scores are written.
TEST_F(SelectionTest, QelCheckThatCannotFinishIsReportedOnceAndTheScoresAreWritten) {
    qelxl::Worksheet& twin = NewMatrix(qelQELMatrix, 3, 4, "Twin");
    FillThreeByFour(*this, twin);
    tavrin->Calculate();
    qelxl::Worksheet& ws = NewMatrix(qelQELMatrix, 3, 4);
    FillThreeByFour(*this, ws);
    Unprotected(ws, [&] { ws.Range("J8:M8").SetFormulaArray("=IF(TRUE,\"\",\"\")"); });
    ASSERT_EQ(Boxes(), std::vector<std::string>{});

    tavrin->Calculate();

    ASSERT_EQ(boxes->Count(), 1u) << ::testing::PrintToString(Boxes());
    EXPECT_NE(boxes->Last().request.prompt.find("You cannot change part of an array."), std::string::npos)
        << boxes->Last().request.prompt;
    EXPECT_EQ(LastProcedure(), "qelTavrin3.frm_QELCheck.Check");
    EXPECT_EQ(Results(ws), Results(twin));
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), true);
    EXPECT_TRUE(ws.ProtectionMode());
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

struct FormatCase {
    const char* name;
    WorksheetType kind;
    long mode, decimals;
    const char* format;
    const char* first;  // the first importance afterwards ("2.5" before)
    const char* second; // the second ("3.5" before)
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

const FormatCase kFormats[] = {
    {"WholeNumbersRoundHalfToEven", qelQELMatrix, 0, 2, "0", "2", "4"},
    {"DecimalsKeepTheValues", qelTavrin3::qelTOPSIS, 1, 3, "0.000", "2.5", "3.5"},
    {"PughImportanceIsColumn8", qelTavrin3::qelPugh, 0, 0, "0", "2", "4"},
    {"OtherModesChangeNothing", qelQELMatrix, 2, 3, "General", "2.5", "3.5"},
};

class ImportanceFormatTest : public SelectionTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ImportanceFormatTest, SetsTheImportanceFormat) {
    const FormatCase& c = GetParam();
    qelxl::Worksheet& ws = NewMatrix(c.kind, 3, 1);
    const long column = c.kind == qelTavrin3::qelPugh ? 8 : 9;
    ws.Cells(9, column).SetValue(2.5);
    ws.Cells(10, column).SetValue(3.5);
    ws.Cells(11, column).ClearContents();
    qelTavrin3::m_Selection::SetSelectionImportanceNumberFormat(ws, c.mode, c.decimals);
    EXPECT_EQ(Text(ws, 9, column), c.first);
    EXPECT_EQ(Text(ws, 10, column), c.second);
    EXPECT_EQ(Text(ws, 11, column), "") << "a blank importance stays blank";
    EXPECT_EQ(ws.Cells(10, column).NumberFormat(), std::optional<std::string>(c.format));
}

INSTANTIATE_TEST_SUITE_P(Selection, ImportanceFormatTest, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<FormatCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace seltest
