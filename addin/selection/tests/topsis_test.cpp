// The TOPSIS calculation through Tavrin: its edge cases, a matrix checked
// against an independent computation, and the refusals that change nothing.
#include "selection_fixture.h"

#include "qelTavrin3/Settings.h"

#include "qfd_fixture.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"

#include <cmath>
#include <optional>

namespace seltest {
namespace {

using qelTavrin3::qelTOPSIS;

// A constant pointer to a literal is initialized before any code runs, so the case table can call
// FirstNaming while it is being built at start-up.
const char* const kFirst = "Tavrin Warning: Problem: At least two Options must have all the Criteria filled "
                           "out before the TOPSIS matrix can "
                           "be analyzed.";
// The first check's refusal with the cells it names.
std::string FirstNaming(const char* cells) {
    // Cells are given by address: K10 is row 10, column 11, the second Option's value for the
    // second Criterion. A matrix with one filled Option has no such cell, and its refusal is
    // kFirst alone.
    return std::string(kFirst) + "\n\nCells without a number: " + cells + ".";
}
const char* const kSecond = "Tavrin Warning: Problem: The positive and negative ideal solutions are "
                            "identical.  Change at least one value in "
                            "the matrix.";

struct TopsisCase {
    const char* name;
    // Every row needs the same length, as the first one sets the number of Options. In the case
    // Plain the rows 1, 3 and 4, 2 are divided by their root sums of squares, the roots of 10 and
    // 20, so the Options differ by 0.632 and 0.447. Option 1 is worst in the first row and best in
    // the second: 0.447 / (0.447 + 0.632) = 0.414.
    std::vector<std::vector<std::string>> values; // Criteria down, Options across
    // One for each Criterion. A negative importance turns the order of the weighted values round:
    // with -0.5 and minimize, 4 becomes better than -2. Option 1 then wins that Criterion and
    // scores 0.2096 instead of 0.
    std::vector<std::string> importances;
    // One for each Criterion. A text that is neither goal, such as "maximize " with a blank, sets
    // both ideals to 0, so the value's full size enters both distances. Option 1 then has the
    // distances 1.095 and 0.894, which gives 0.894 / 1.989 = 0.449, and the totals no longer add
    // up to 1.
    std::vector<std::string> goals;
    bool autoCalculate;
    bool afterEntry; // the calculation an entry runs, not the user's Calculate
    // The total row afterwards: a closeness, or "" for a blank;
    // nothing when the calculation is refused and the row keeps its 0s.
    std::optional<std::vector<std::string>> totals;
    // The one message expected, or empty when no box may appear.
    std::string box;
};

void PrintTo(const TopsisCase& c, std::ostream* os) {
    *os << c.name;
}

// A Criterion whose values are all equal or all zero adds nothing to either distance, and the
// change it makes to the weights cancels out in the quotient, so those cases repeat the totals of
// Plain. An Option with a missing or non-numeric value is left out and the others are ranked
// without it. When both checks fail, only the first one's message appears.
const TopsisCase kCases[] = {
    {"OneOptionRefused", {{"1"}, {"2"}}, {"1", "1"}, {"maximize", "maximize"}, false, false, std::nullopt, kFirst},
    {"OneCompleteOptionRefused",
     {{"1", "2"}, {"3", ""}},
     {"1", "1"},
     {"maximize", "maximize"},
     false,
     false,
     std::nullopt,
     FirstNaming("K10")},
    {"IncompleteOptionTakesNoPart",
     {{"1", "5", "3"}, {"2", "x", "4"}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     false,
     std::vector<std::string>{"0", "", "1"},
     ""},
    {"DominatingOptionScoresOne",
     {{"3", "1"}, {"1", "5"}},
     {"2", "1"},
     {"maximize", "minimize"},
     true,
     false,
     std::vector<std::string>{"1", "0"},
     ""},
    {"Plain",
     {{"1", "3"}, {"4", "2"}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     false,
     std::vector<std::string>{"0.414213562373095", "0.585786437626905"},
     ""},
    {"AllZeroCriterionAddsNothing",
     {{"1", "3"}, {"4", "2"}, {"0", "0"}},
     {"1", "1", "1"},
     {"maximize", "maximize", "minimize"},
     true,
     false,
     std::vector<std::string>{"0.414213562373095", "0.585786437626905"},
     ""},
    {"EqualValuesAddNothing",
     {{"1", "3"}, {"4", "2"}, {"7", "7"}},
     {"1", "1", "1"},
     {"maximize", "maximize", "maximize"},
     true,
     false,
     std::vector<std::string>{"0.414213562373095", "0.585786437626905"},
     ""},
    {"OtherGoalCountsToBothIdeals",
     {{"1", "3"}, {"4", "2"}},
     {"1", "1"},
     {"maximize", "maximize "},
     true,
     false,
     std::vector<std::string>{"0.449489742783178", "0.633974596215561"},
     ""},
    {"NegativeValuesAndImportances",
     {{"-1", "3"}, {"4", "-2"}},
     {"2", "-0.5"},
     {"maximize", "minimize"},
     true,
     false,
     std::vector<std::string>{"0.209589289890372", "0.790410710109628"},
     ""},
    {"AutomaticIncompleteIsSilent",
     {{"1", "2"}, {"3", ""}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     true,
     std::nullopt,
     ""},
    {"AutomaticIdenticalIsSilent",
     {{"1", "1"}, {"2", "2"}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     true,
     std::nullopt,
     ""},
    // Asked for with Calculate (or F9), the matrix says why it cannot be calculated.
    {"CalculateUnderAutomaticTellsTheEmptyCells",
     {{"1", "2"}, {"3", ""}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     false,
     std::nullopt,
     FirstNaming("K10")},
    {"CalculateUnderAutomaticTellsIdenticalIdeals",
     {{"1", "1"}, {"2", "2"}},
     {"1", "1"},
     {"maximize", "maximize"},
     true,
     false,
     std::nullopt,
     kSecond},
    {"ManualIdenticalShowsTheSecondCheck",
     {{"1", "1"}, {"2", "2"}},
     {"1", "1"},
     {"maximize", "maximize"},
     false,
     false,
     std::nullopt,
     kSecond},
    {"ManualBothFailShowTheFirstCheck",
     {{"1", "1"}, {"2", ""}},
     {"1", "1"},
     {"maximize", "maximize"},
     false,
     false,
     std::nullopt,
     FirstNaming("K10")},
    {"OneTinyDifferencePasses",
     {{"1", "1"}, {"2", "2.0000001"}},
     {"1", "1"},
     {"maximize", "maximize"},
     false,
     false,
     std::vector<std::string>{"0", "1"},
     ""},
};

class TopsisTest : public SelectionTest, public ::testing::WithParamInterface<TopsisCase> {};

TEST_P(TopsisTest, RanksCompleteOptionsByClosenessToTheIdeal) {
    const TopsisCase& c = GetParam();
    const long n = static_cast<long>(c.values.size()), m = static_cast<long>(c.values[0].size());
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, n, m);
    Fill(c.values);
    for (long i = 0; i < n; ++i) {
        // Importances stand in column 9 and goals in column m + 10, right behind the Options.
        ws.Cells(9 + i, 9).SetValue(c.importances[static_cast<size_t>(i)]);
        ws.Cells(9 + i, m + 10).SetValue(c.goals[static_cast<size_t>(i)]);
    }
    // Set only after the matrix is filled, so the call below is the calculation under test.
    qelTavrin3::m_Interface::SetAutoCalculate(c.autoCalculate);
    if (c.afterEntry)
        tavrin->Recalculate();
    else
        tavrin->Calculate();
    // Comparing the whole list also catches a second box or an unexpected one.
    EXPECT_EQ(Boxes(), !c.box.empty() ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    for (long j = 0; j < m; ++j) {
        const qel::Variant v = ws.Cells(n + 9, 10 + j).Value();
        // A refused calculation must leave the total row alone, so the 0 of a new sheet is still
        // there and the chart's data is not looked at.
        if (!c.totals) {
            EXPECT_EQ(v, qel::Variant(0.0)) << "Option " << j + 1 << " keeps its total";
            continue;
        }
        const std::string& want = (*c.totals)[static_cast<size_t>(j)];
        // The chart's data under the total: a blank total as a sliver.
        const qel::Variant data = ws.Cells(n + 11, 10 + j).Value();
        // An Option left out gets an empty total rather than 0, since 0 is a real score: that of
        // an Option equal to the negative ideal.
        if (want.empty()) {
            EXPECT_EQ(v, qel::Variant()) << "Option " << j + 1 << " is blank";
            EXPECT_EQ(data, qel::Variant(0.0001)) << "Option " << j + 1;
        } else {
            EXPECT_EQ(data, v) << "Option " << j + 1;
            ASSERT_TRUE(v.IsDouble()) << "Option " << j + 1;
            EXPECT_NEAR(v.AsDouble(), std::stod(want), 1e-14) << "Option " << j + 1;
        }
    }
    // The setting tells whether the totals belong to the present values, so it is true only after
    // a calculation that was not refused.
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), c.totals.has_value());
    EXPECT_TRUE(ws.ProtectionMode());
    // A refusal by one of the two checks is an ordinary outcome and leaves no procedure name
    // behind.
    EXPECT_EQ(LastProcedure(), "");
}

INSTANTIATE_TEST_SUITE_P(Topsis, TopsisTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TopsisCase>& p) {
                             return std::string(p.param.name);
                         });

// A 4 x 5 matrix with a minimize Criterion, negative values and unequal
// importances against the independent computation in data/topsis_fixture.py.
TEST_F(SelectionTest, TopsisMatchesAnIndependentComputation) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 4, 5);
    Fill({{"12.5", "9.75", "14", "-2.5", "11"},
          {"250", "310", "198", "275", "260"},
          {"-0.4", "0.3", "-1.2", "0.9", "0.05"},
          {"7", "7", "5.5", "9.25", "6"}});
    const char* importances[] = {"3", "1.5", "2", "0.75"};
    const char* goals[] = {"maximize", "minimize", "maximize", "minimize"};
    for (long i = 0; i < 4; ++i) {
        // Importances and goals are typed here, so they also have to pass the cells' entry rules;
        // five Options put the goal in column 15.
        ASSERT_EQ(Type(9 + i, 9, importances[i]), qelxl::EntryResult::Accepted);
        ASSERT_EQ(Type(9 + i, 15, goals[i]), qelxl::EntryResult::Accepted);
    }
    tavrin->Calculate();
    const double expected[] = {
#include "data/topsis_fixture.inc"
    };
    for (long j = 0; j < 5; ++j) {
        const qel::Variant v = ws.Cells(13, 10 + j).Value();
        ASSERT_TRUE(v.IsDouble()) << "Option " << j + 1;
        // The error is relative to the expected closeness, so each expected value has to be above
        // 0.
        EXPECT_LE(std::abs(v.AsDouble() - expected[j]) / expected[j], 1e-12) << "Option " << j + 1;
    }
    EXPECT_EQ(Invariants(ws), std::vector<std::string>{});
}

// Importances that sum to zero: one message that says what to change, nothing
// written, the worksheet protected as it was.
TEST_F(SelectionTest, TopsisImportancesSummingToZeroSayWhatToChange) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 2, 2);
    Fill({{"1", "3"}, {"4", "2"}});
    // Both numbers are accepted as entries, the negative one too; only their sum of 0 stops the
    // calculation.
    ASSERT_EQ(Type(9, 9, "2"), qelxl::EntryResult::Accepted);
    ASSERT_EQ(Type(10, 9, "-2"), qelxl::EntryResult::Accepted);
    // The area takes in the goals and ideals in columns 12 to 14 and the chart's data in row 13,
    // so a partly written result would show up as a difference.
    const qfdtest::Snapshot before = qfdtest::Take(ws, 16, 14);
    tavrin->Calculate();
    ASSERT_EQ(boxes->Count(), 1u);
    EXPECT_EQ(boxes->Last().request.title, "User input error");
    EXPECT_EQ(boxes->Last().request.prompt,
              "The importances of the Criteria add up to 0. Change them so that their sum is not 0, for instance "
              "by giving a Criterion an importance above 0.");
    // Unlike the refusals by the two checks, this one leaves the name of the procedure in which it
    // arose.
    EXPECT_EQ(LastProcedure(), "qelTavrin3.m_Selection.CalculateTOPSISScores");
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 16, 14)), std::vector<std::string>{});
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_TRUE(ws.ProtectionMode());
    // Calculate must leave the application's calculation mode automatic even when it stops half
    // way.
    EXPECT_EQ(app.Calculation(), qelxl::xlCalculationAutomatic);
}

// New Criteria, still empty, make every Option incomplete: the results are
// out of date, and Calculate (F9) says which cells wait for a number instead
// of keeping the old scores without a word; the calculator mark stays. An
// entry's own calculation stays quiet and marks the results too.
TEST_F(SelectionTest, TopsisWithNewEmptyCriteriaRefusesCalculateNamingTheCells) {
    qelxl::Worksheet& ws = NewMatrix(qelTOPSIS, 2, 2);
    Fill({{"1", "3"}, {"4", "2"}});
    qelTavrin3::m_Interface::SetAutoCalculate(true);
    tavrin->Calculate();
    ASSERT_TRUE(ws.Cells(11, 10).Value().IsDouble());
    // The mark is hidden while the totals are up to date, which makes it the visible counterpart
    // of qelCalculated.
    ASSERT_FALSE(ws.Shapes().Item("qelCalculator").Visible);

    Select(11, 4, 12, 4);
    tavrin->InsertRow();
    ASSERT_EQ(Counts().n, 4);
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "the structure command calculates quietly";
    // Taken after the insertion, so that only what Calculate itself changes can count as a
    // difference.
    const qfdtest::Snapshot before = qfdtest::Take(ws, 16, 14);
    tavrin->Calculate();
    EXPECT_EQ(Boxes(), std::vector<std::string>{FirstNaming("J11, K11, J12 and K12")});
    EXPECT_EQ(qfdtest::Differences(before, qfdtest::Take(ws, 16, 14)), std::vector<std::string>{});
    EXPECT_TRUE(ws.Shapes().Item("qelCalculator").Visible);
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
    EXPECT_EQ(LastProcedure(), "");

    // Filled in, calculated; then a value cleared by an entry.
    for (long r : {11L, 12L})
        for (long c : {10L, 11L})
            ASSERT_EQ(Type(r, c, "2"), qelxl::EntryResult::Accepted);
    tavrin->Calculate();
    ASSERT_FALSE(ws.Shapes().Item("qelCalculator").Visible);
    ws.Cells(12, 11).ClearContents();
    tavrin->Recalculate();
    // The list of boxes runs through the whole test, so the one counted here is the earlier
    // refusal by Calculate.
    EXPECT_EQ(Boxes().size(), 1u) << "the entry's calculation refuses quietly";
    EXPECT_TRUE(ws.Shapes().Item("qelCalculator").Visible);
    EXPECT_EQ(qelcommon::m_Interface::ReadBooleanSetting(ws, "qelCalculated"), false);
}

// The check command runs both checks with their messages.
TEST_F(SelectionTest, TopsisCheckCommandTellsTheFirstProblemOrNone) {
    NewMatrix(qelTOPSIS, 2, 2);
    tavrin->Check();
    Fill({{"1", "3"}, {"4", "2"}});
    tavrin->Check();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{FirstNaming("J9, K9, J10 and K10"),
                                                 "Tavrin Warning: No problems found."}));
}

} // namespace
} // namespace seltest
