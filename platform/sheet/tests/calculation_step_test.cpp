// The calculation step that ends each entry and command: which cells it
// reports as changed, what manual calculation and protection leave out, and
// the hold under which reading a value calculates nothing.
#include "qel/msgbox.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/calculation.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/useractions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// A namespace of its own: the test files share unity batches.
namespace stepping {

using namespace qelxl;
using qel::Variant;

// "Sheet!A1" for each changed cell, in the order the step gives them.
std::vector<std::string> Addresses(const CellChanges& changes) {
    std::vector<std::string> out;
    for (const CellChanges::Cell& c : changes.cells)
        out.push_back(c.sheet->GetName() + "!" + Range(*c.sheet, Area{c.row, c.column, c.row, c.column})
                                                    .Address(false, false));
    return out;
}

// A1 feeds a chain B1 -> C1; D1 reads A1 but stays FALSE for small values;
// E1 turns a text on A1; Sheet2!A1 reads Sheet1!A1.
void Chain(Workbook& book) {
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.Range("A1").SetValue(1.0);
    ws.Range("B1").SetFormula("=A1*2");
    ws.Range("C1").SetFormula("=B1+1");
    ws.Range("D1").SetFormula("=A1>100");
    ws.Range("E1").SetFormula("=IF(A1>3,\"big\",\"small\")");
    book.Worksheets().Item(2L).Range("A1").SetFormula("=Sheet1!A1");
}

void Automatic(Application&, Worksheet&) {}
void Manual(Application& app, Worksheet&) {
    app.SetCalculation(xlCalculationManual);
}
void Protected(Application&, Worksheet& ws) {
    ws.Protect("pw");
}

struct TypedCase {
    const char* name;
    void (*setup)(Application&, Worksheet&);
    const char* cell;
    const char* typed;
    EntryResult result;
    std::vector<std::string> changed;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypingReturnsChanges : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypingReturnsChanges, ExactlyTheCellsWhoseValuesChanged) {
    const TypedCase& c = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Chain(book);
    Worksheet& ws = book.Worksheets().Item(1L);
    c.setup(app, ws);
    ASSERT_FALSE(app.CalculateStep().everything);
    qel::msgbox::Script boxes; // a refusal's message box
    if (c.result == EntryResult::Refused) boxes.Answer(qel::vbOK);
    UserActions user(app);

    ASSERT_EQ(user.Type(ws.Range(c.cell), c.typed), c.result);

    EXPECT_FALSE(user.Changes().everything);
    EXPECT_EQ(Addresses(user.Changes()), c.changed);
    // What the list leaves out is what the next step finds unchanged.
    EXPECT_TRUE(app.CalculateStep().Empty());
}

const std::vector<std::string> kNothing;

INSTANTIATE_TEST_SUITE_P(
    UserEntry, TypingReturnsChanges,
    ::testing::Values(
        TypedCase{"ConstantWithItsDependants", Automatic, "A1", "5", EntryResult::Accepted,
                  {"Sheet1!A1", "Sheet1!B1", "Sheet1!C1", "Sheet1!E1", "Sheet2!A1"}},
        TypedCase{"TextResultThatStays", Automatic, "A1", "2", EntryResult::Accepted,
                  {"Sheet1!A1", "Sheet1!B1", "Sheet1!C1", "Sheet2!A1"}},
        TypedCase{"FormulaStartingAChain", Automatic, "A1", "=3+4", EntryResult::Accepted,
                  {"Sheet1!A1", "Sheet1!B1", "Sheet1!C1", "Sheet1!E1", "Sheet2!A1"}},
        TypedCase{"FormulaInTheChain", Automatic, "B1", "=A1*10", EntryResult::Accepted,
                  {"Sheet1!B1", "Sheet1!C1"}},
        TypedCase{"SameValueAgain", Automatic, "A1", "1", EntryResult::Accepted, kNothing},
        TypedCase{"CellNobodyReads", Automatic, "H8", "hello", EntryResult::Accepted, {"Sheet1!H8"}},
        TypedCase{"ManualModeCalculatesNoDependant", Manual, "A1", "5", EntryResult::Accepted, {"Sheet1!A1"}},
        TypedCase{"ManualModeShowsATypedFormula", Manual, "H8", "=2*3", EntryResult::Accepted, {"Sheet1!H8"}},
        TypedCase{"RefusedOnAProtectedSheet", Protected, "A1", "5", EntryResult::Refused, kNothing}),
    [](const ::testing::TestParamInfo<TypedCase>& row) { return std::string(row.param.name); });

// A fresh workbook whose first sheet holds the chain, calculated and taken.
struct ChainBook {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    ChainBook() {
        Chain(book);
        app.CalculateStep();
    }
};

TEST(CalculationStep, ListsWhatACalculationOnReadChangedBeforeIt) {
    ChainBook b;
    b.ws.Range("A1").SetValue(5.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(10.0)); // calculates here, before the step
    EXPECT_EQ(Addresses(b.app.CalculateStep()),
              (std::vector<std::string>{"Sheet1!A1", "Sheet1!B1", "Sheet1!C1", "Sheet1!E1", "Sheet2!A1"}));
}

TEST(CalculationStep, ValueWrittenAndPutBackIsNoChange) {
    ChainBook b;
    b.ws.Range("A1").SetValue(50.0);
    b.ws.Range("B1").Value();
    b.ws.Range("A1").SetValue(1.0);
    EXPECT_TRUE(b.app.CalculateStep().Empty());
}

TEST(CalculationStep, ValidationTrialOfARefusedEntryLeavesNothing) {
    ChainBook b;
    b.ws.Range("A1").Validation().Add(xlValidateCustom, xlValidAlertStop, xlBetween, "=A1<3");
    qel::msgbox::Script boxes;
    boxes.Answer(qel::vbCancel);
    UserActions user(b.app);
    ASSERT_EQ(user.Type(b.ws.Range("A1"), "9"), EntryResult::Refused);
    EXPECT_TRUE(user.Changes().Empty());
    EXPECT_TRUE(b.app.CalculateStep().Empty());
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(3.0));
}

// A rule's trial puts the candidate into the cell and calculates what reads
// it; whatever the person answers, a painter reading the dependants after
// the refusal sees what they showed before, not the candidate's results.
struct TrialCase {
    const char* name;
    long style;
    int answer;
    EntryResult result;
};

void PrintTo(const TrialCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedTrial : public ::testing::TestWithParam<TrialCase> {};

TEST_P(RefusedTrial, LeavesTheDependantsAsTheyWere) {
    const TrialCase& c = GetParam();
    ChainBook b;
    b.ws.Range("A1").Validation().Add(xlValidateCustom, c.style, xlBetween, "=C1<5");
    qel::msgbox::Script boxes;
    boxes.Answer(c.answer);
    UserActions user(b.app);
    ASSERT_EQ(user.Type(b.ws.Range("A1"), "9"), c.result);
    const CalculationHold hold(b.book);
    EXPECT_EQ(b.ws.Range("A1:C1").Values(), (Grid{{Variant(1.0), Variant(2.0), Variant(3.0)}}));
    EXPECT_EQ(b.book.Worksheets().Item(2L).Range("A1").Value(), Variant(1.0));
}

INSTANTIATE_TEST_SUITE_P(
    Validation, RefusedTrial,
    ::testing::Values(TrialCase{"StopRetried", xlValidAlertStop, qel::vbRetry, EntryResult::Retry},
                      TrialCase{"StopCancelled", xlValidAlertStop, qel::vbCancel, EntryResult::Refused},
                      TrialCase{"WarningAnsweredNo", xlValidAlertWarning, qel::vbNo, EntryResult::Retry},
                      TrialCase{"InformationCancelled", xlValidAlertInformation, qel::vbCancel,
                                EntryResult::Refused}),
    [](const ::testing::TestParamInfo<TrialCase>& row) { return std::string(row.param.name); });

TEST(CalculationStep, InsertedRowsChangeEverything) {
    ChainBook b;
    b.ws.Rows(1).Insert();
    EXPECT_TRUE(b.app.CalculateStep().everything);
    EXPECT_TRUE(b.app.CalculateStep().Empty()) << "the next step starts afresh";
}

TEST(CalculationStep, MoreChangesThanAStepListsChangeEverything) {
    ChainBook b;
    Grid column(20000, std::vector<Variant>{Variant(2.0)});
    b.ws.Range("J1:J20000").SetValues(column);
    EXPECT_TRUE(b.app.CalculateStep().everything);
    b.ws.Range("A1").SetValue(7.0);
    EXPECT_EQ(b.app.CalculateStep().cells.size(), 5u) << "the log lists again once taken";
}

TEST(CalculationStep, PasteListsTheFormattedBlock) {
    ChainBook b;
    b.ws.Range("G1:H2").SetNumberFormat("0.00");
    UserActions user(b.app);
    ASSERT_EQ(user.Paste(b.ws.Range("G1:H2"), b.ws.Range("G5")), EntryResult::Accepted);
    EXPECT_EQ(Addresses(user.Changes()),
              (std::vector<std::string>{"Sheet1!G5", "Sheet1!H5", "Sheet1!G6", "Sheet1!H6"}));
}

TEST(CalculationStep, PastedBlockJoinsItsSheetAndLeavesOtherWorkbooksApart) {
    ChainBook b;
    Workbook& other = b.app.Workbooks().Add();
    other.Worksheets().Item(1L).Range("A3").SetValue(1.0);
    b.ws.Range("A8").SetValue(1.0);
    b.ws.Range("G1").SetValue(2.0);
    b.book.Activate();
    UserActions user(b.app);
    ASSERT_EQ(user.Paste(b.ws.Range("G1"), b.ws.Range("G5")), EntryResult::Accepted);
    std::vector<std::string> seen;
    for (const CellChanges::Cell& c : user.Changes().cells)
        seen.push_back(c.sheet->Parent().GetName() + "!" + c.sheet->GetName() + "!" +
                       Range(*c.sheet, Area{c.row, c.column, c.row, c.column}).Address(false, false));
    const std::string first = b.book.GetName(), second = other.GetName();
    EXPECT_EQ(seen, (std::vector<std::string>{first + "!Sheet1!G1", first + "!Sheet1!G5", first + "!Sheet1!A8",
                                              second + "!Sheet1!A3"}));
}

TEST(CalculationStep, ClearListsTheClearedCellAndItsDependants) {
    ChainBook b;
    UserActions user(b.app);
    ASSERT_EQ(user.Clear(b.ws.Range("A1:A2")), EntryResult::Accepted);
    EXPECT_EQ(Addresses(user.Changes()),
              (std::vector<std::string>{"Sheet1!A1", "Sheet1!B1", "Sheet1!C1", "Sheet2!A1"}));
}

// Under manual calculation a formula typed again as it reads is worked out
// from the values as they stand, as a new entry of it is, and what reads it
// follows at the next calculation. Calculating is no change: the workbook's
// saved state stays as it was.
TEST(CalculationStep, AFormulaTypedAgainUnderManualCalculationIsWorkedOut) {
    ChainBook b;
    b.app.SetCalculation(xlCalculationManual);
    UserActions user(b.app);
    ASSERT_EQ(user.Type(b.ws.Range("A1"), "6"), EntryResult::Accepted);
    ASSERT_EQ(b.ws.Range("B1").Value(), Variant(2.0));
    b.book.SetSaved(true);

    ASSERT_EQ(user.Type(b.ws.Range("B1"), "=A1*2"), EntryResult::Accepted);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(12.0));
    EXPECT_EQ(Addresses(user.Changes()), std::vector<std::string>{"Sheet1!B1"});
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(3.0)) << "calculated before the next calculation";
    EXPECT_TRUE(b.book.Saved());
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(13.0));
}

// Every entry calculates the volatile formulas, as a desktop spreadsheet
// does: also one of the value a cell holds, or of a formula as it reads,
// which still leaves the workbook's saved state as it was.
struct VolatileCase {
    const char* name;
    const char* formula; // in H1
    double clockStep;    // days the clock moves before the entry
    const char* cell;
    const char* typed;
};

void PrintTo(const VolatileCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryAsItIs : public ::testing::TestWithParam<VolatileCase> {};

TEST_P(EntryAsItIs, CalculatesTheVolatileFormulas) {
    const VolatileCase& c = GetParam();
    const qelxl::ScopedClock clock(45000.25);
    ChainBook b;
    b.ws.Range("H1").SetFormula(c.formula);
    const Variant before = b.ws.Range("H1").Value();
    b.app.CalculateStep();
    b.book.SetSaved(true);
    const qelxl::ScopedClock later(45000.25 + c.clockStep);
    UserActions user(b.app);

    ASSERT_EQ(user.Type(b.ws.Range(c.cell), c.typed), EntryResult::Accepted);
    EXPECT_NE(b.ws.Range("H1").Value(), before);
    EXPECT_EQ(Addresses(user.Changes()), std::vector<std::string>{"Sheet1!H1"});
    EXPECT_TRUE(b.book.Saved());
}

INSTANTIATE_TEST_SUITE_P(
    Volatile, EntryAsItIs,
    ::testing::Values(VolatileCase{"RandAfterTheValueACellHolds", "=RAND()", 0, "A1", "1"},
                      VolatileCase{"NowAfterTheValueACellHolds", "=NOW()", 1.0 / 1440, "A1", "1"},
                      VolatileCase{"TodayAfterTheValueACellHolds", "=TODAY()", 1, "A1", "1"},
                      VolatileCase{"RandAfterAFormulaAsItReads", "=RAND()", 0, "B1", "=A1*2"}),
    [](const ::testing::TestParamInfo<VolatileCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- the hold

TEST(CalculationHold, ReadsTheLastResultAndCalculatesNothing) {
    ChainBook b;
    b.ws.Range("A1").SetValue(5.0);
    b.book.ResetRecalculations();
    {
        const CalculationHold hold(b.book);
        EXPECT_EQ(b.ws.Range("B1").Value(), Variant(2.0));
        EXPECT_EQ(b.ws.Range("B1:C1").Values(), (Grid{{Variant(2.0), Variant(3.0)}}));
        EXPECT_EQ(b.book.Evaluate("=C1*2", b.ws), Variant(6.0));
        EXPECT_EQ(b.book.Recalculations().passes, 0u);
        EXPECT_EQ(b.book.Recalculations().evaluations, 0u);
    }
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(11.0)) << "without the hold a read calculates again";
}

TEST(CalculationHold, LeavesExplicitCalculationAlone) {
    ChainBook b;
    b.ws.Range("A1").SetValue(5.0);
    const CalculationHold hold(b.book);
    b.book.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(11.0));
}

} // namespace stepping
