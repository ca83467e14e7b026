// Recalculation: dependency order, calculation modes, circles, names and sheets.
#include "book.h"
#include "engine.h"

#include "qel/sheet/fileaccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using qelxl::Variant;

using sheettest::Book;

// With A1 at 1 the chain gives A2 = 2, A3 = 3, A4 = 6 and A5 = 9; with A1 at 10 it gives 20, 21,
// 42 and 63. A5 reads both A4 and A3, so running it before either of them is current would give
// another number.
TEST(SheetRecalc, ChangesReachEveryDependentInOrder) {
    Book b;
    // Built bottom-up, so creation order is the reverse of calculation order.
    b.ws.Range("A5").SetFormula("=A4+A3");
    b.ws.Range("A4").SetFormula("=A3*2");
    b.ws.Range("A3").SetFormula("=A2+1");
    b.ws.Range("A2").SetFormula("=SUM(A1,A1)");
    b.ws.Range("A1").SetValue(1.0);
    EXPECT_EQ(b.ws.Range("A5").Value(), Variant(9.0));
    b.ws.Range("A1").SetValue(10.0);
    EXPECT_EQ(b.ws.Range("A5").Value(), Variant(63.0));
    // A range reference over many cells follows changes inside it.
    b.ws.Range("C1").SetFormula("=SUM(B1:B1000)");
    // B500 lies in the middle of the range and is never named by itself in the formula, so C1 can
    // only follow it through the range reference. Clearing it later must count as a change too,
    // and brings the sum back to 0.
    b.ws.Range("B500").SetValue(2.5);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(2.5));
    b.ws.Range("B500").ClearContents();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(0.0));
}

// The counters see each pass and each formula it evaluates: a change
// evaluates its dependants only.
TEST(SheetRecalc, CountersCountPassesAndEvaluatedFormulas) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=A1*2");
    b.ws.Range("C1").SetFormula("=B1+1");
    b.ws.Range("D1").SetFormula("=7");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(3.0));
    // The counters are cleared only after C1 has been checked, so the calculations caused by
    // entering the formulas stay out of the figures below.
    b.book.ResetRecalculations();
    EXPECT_EQ(b.book.Recalculations().passes, 0u);
    b.ws.Range("A1").SetValue(5.0);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(11.0));
    const qelxl::Workbook::RecalcCounters c = b.book.Recalculations();
    EXPECT_EQ(c.passes, 1u);
    // The two evaluations are B1 (5*2 = 10) and C1 (10+1 = 11). D1 reads no cell, so a third
    // evaluation here would mean that formulas untouched by the change were run as well.
    EXPECT_EQ(c.evaluations, 2u);
    EXPECT_GE(c.seconds, 0.0);
}

// The first calculation after a file is loaded, every formula dirty: a
// formula that meets dirty cells in its ranges waits for all of them at once
// and runs again once, so the cost follows the cells, not their square.
struct LoadedShape {
    const char* name;
    long cells;                                        // formula cells under the total
    std::function<void(qelxl::Worksheet&, long)> load; // loads the sheet as a file would
    const char* total;                                 // where the total is
    double value;
    // An interrupted run is counted among the evaluations too: a total that stops once for 20000
    // dirty cells and then runs again makes 20000 + 2 = 20002 evaluations, 1 of them interrupted.
    uint64_t evaluations, interrupted;
};

// Writes a row number as decimal text, so the loaders can join it to a column letter: Row(20001)
// after "A" gives A20001.
std::string Row(long r) {
    return std::to_string(r);
}

// The shapes differ in where the total stands and in what its cells read, since both decide how
// many dirty cells it meets. Each expected value can be worked out from the loader's loop and the
// cell count beside it.
const LoadedShape kLoadedShapes[] = {
    {"SumAboveItsCells", 20000,
     [](qelxl::Worksheet& ws, long n) {
         // The total is loaded first and sits above its cells, which fill rows 2 to n + 1. Each
         // cell is 1*2, so 20000 of them add up to 40000.
         qelxl::LoadFormula(ws, 1, 1, "=SUM(A2:A" + Row(n + 1) + ")", {});
         for (long r = 2; r <= n + 1; ++r) {
             qelxl::LoadConstant(ws, r, 2, qel::Variant(1.0));
             qelxl::LoadFormula(ws, r, 1, "=B" + Row(r) + "*2", {});
         }
     },
     "A1", 40000, 20002, 1},
    {"SumBelowItsCells", 20000,
     [](qelxl::Worksheet& ws, long n) {
         for (long r = 1; r <= n; ++r) {
             qelxl::LoadConstant(ws, r, 2, qel::Variant(1.0));
             qelxl::LoadFormula(ws, r, 1, "=B" + Row(r) + "*2", {});
         }
         // Here the total is loaded last, in row n + 1, and is expected to find its cells already
         // calculated: 20000 cells and one run of the total make 20001 evaluations, with none
         // interrupted.
         qelxl::LoadFormula(ws, n + 1, 1, "=SUM(A1:A" + Row(n) + ")", {});
     },
     "A20001", 40000, 20001, 0},
    // Each cell reads the one above: the first cell met waits for nothing.
    {"SumAboveARunningCount", 20000,
     [](qelxl::Worksheet& ws, long n) {
         qelxl::LoadFormula(ws, 1, 1, "=SUM(A2:A" + Row(n + 1) + ")", {});
         // The constant in A2 starts the count, so A2 to A20001 hold 1 to 20000 and their sum is
         // 20000 * 20001 / 2 = 200010000.
         qelxl::LoadConstant(ws, 2, 1, qel::Variant(1.0));
         // The loop runs to n + 2 because A2 is a constant: it takes rows 3 to n + 2 to make n
         // formulas. The last one, A20002, lies just below the summed range, so it adds an
         // evaluation but nothing to the total.
         for (long r = 3; r <= n + 2; ++r)
             qelxl::LoadFormula(ws, r, 1, "=A" + Row(r - 1) + "+1", {});
     },
     "A1", 200010000, 20002, 1},
    // A circle among the cells: its two cells show 0, the others count.
    {"SumAboveACircle", 100,
     [](qelxl::Worksheet& ws, long n) {
         qelxl::LoadFormula(ws, 1, 1, "=SUM(A2:A" + Row(n + 1) + ")", {});
         for (long r = 2; r <= n + 1; ++r) {
             qelxl::LoadConstant(ws, r, 2, qel::Variant(1.0));
             // Rows 50 and 51 read each other; the other 98 of the 100 rows copy a 1 from column
             // B, which gives the expected total of 98.
             qelxl::LoadFormula(ws, r, 1, r == 50 ? "=A51+1" : r == 51 ? "=A50+1" : "=B" + Row(r), {});
         }
     },
     "A1", 98, 102, 3},
};

// The fixture holds no state: each run takes its shape from GetParam and loads it into a new Book,
// so no case sees another's cells or counters.
class FirstCalculation : public ::testing::TestWithParam<LoadedShape> {};

TEST_P(FirstCalculation, SearchesEachRangeForDirtyCellsOnce) {
    const LoadedShape& shape = GetParam();
    Book b;
    // Manual mode is set before loading, so that the calculation being measured is the one asked
    // for by Calculate below.
    b.app.SetCalculation(qelxl::xlCalculationManual);
    shape.load(b.ws, shape.cells);
    qelxl::FinishLoading(b.book);
    // Clearing the counters after FinishLoading keeps whatever loading did out of the exact counts
    // checked below.
    b.book.ResetRecalculations();
    b.book.Calculate();
    // The counters are copied before the total is read, so reading the cell cannot alter the
    // figures being compared.
    const qelxl::Workbook::RecalcCounters c = b.book.Recalculations();
    EXPECT_EQ(b.ws.Range(shape.total).Value(), Variant(shape.value));
    EXPECT_EQ(c.evaluations, shape.evaluations);
    EXPECT_EQ(c.interrupted, shape.interrupted);
}

// The generator turns each shape's name into the test's suffix. GoogleTest takes only letters,
// digits and underscores there, and the names must differ within the suite, so a new row in the
// table needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Loaded, FirstCalculation, ::testing::ValuesIn(kLoadedShapes),
                         [](const ::testing::TestParamInfo<LoadedShape>& i) {
                             return std::string(i.param.name);
                         });

TEST(SheetRecalc, ManualModeWaitsForCalculate) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=A1*3");
    b.app.SetCalculation(qelxl::xlCalculationManual);
    EXPECT_EQ(b.app.Calculation(), qelxl::xlCalculationManual);
    // B1 keeps 1*3 = 3 although A1 is now 2. C1, entered next, therefore starts from the old B1
    // and shows 4; Calculate then brings B1 to 6 and C1 to 7.
    b.ws.Range("A1").SetValue(2.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(3.0));
    // A formula entered in manual mode is calculated once, from the values as they stand.
    b.ws.Range("C1").SetFormula("=B1+1");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(4.0));
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(6.0));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(7.0));
    b.ws.Range("A1").SetValue(5.0);
    // Calculating just the sheet must also settle a chain lying wholly on it: A1 = 5 gives B1 = 15
    // and C1 = 16.
    b.ws.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(16.0));
    // For ordinary formulas semiautomatic mode acts as automatic: setting A1 to 0 brings C1 to
    // 0*3+1 = 1 with no call of Calculate.
    b.app.SetCalculation(qelxl::xlCalculationSemiautomatic);
    b.ws.Range("A1").SetValue(0.0);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(1.0));
    try {
        // A value that is none of the calculation modes must be refused with error 1004; FAIL is
        // reached only if the call returns normally.
        b.app.SetCalculation(7);
        FAIL();
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
}

TEST(SheetRecalc, SelfOffsettingFormulaIsNotCircular) {
    Book b;
    b.ws.Range("A1").SetValue(5.0);
    // The formula names its own cell only as the starting point of OFFSET. The cell actually read
    // is A1, one row up, so taking the written reference as a dependency on itself would report a
    // circle that isn't there.
    b.ws.Range("A2").SetFormula("=OFFSET(A2,-1,0)*2");
    // Two rows up from A3 and two rows high is A1:A2, so the sum is 5 + 10 = 15. It depends on A2,
    // so after A1 becomes 1 it must be 1 + 2 = 3.
    b.ws.Range("A3").SetFormula("=SUM(OFFSET(A3,-2,0,2,1))");
    EXPECT_EQ(b.ws.Range("A2").Value(), Variant(10.0));
    EXPECT_EQ(b.ws.Range("A3").Value(), Variant(15.0));
    EXPECT_TRUE(b.ws.CircularReference().IsNothing());
    b.ws.Range("A1").SetValue(1.0);
    EXPECT_EQ(b.ws.Range("A3").Value(), Variant(3.0));
}

TEST(SheetRecalc, RealCircleIsReportedNotLoopedOn) {
    Book b;
    b.ws.Range("A1").SetFormula("=B1+1");
    b.ws.Range("B1").SetFormula("=A1+1");
    b.ws.Range("C1").SetValue(1.0);
    // The test asks only that a circular cell show a number, not which one, because that depends
    // on where the calculation entered the circle. For the same reason either cell may be the one
    // reported.
    Variant a1 = b.ws.Range("A1").Value();
    EXPECT_TRUE(a1.IsDouble());
    qelxl::Range circle = b.ws.CircularReference();
    ASSERT_FALSE(circle.IsNothing());
    EXPECT_TRUE(circle.Address() == "$A$1" || circle.Address() == "$B$1") << circle.Address();
    // Recalculating again does not run away.
    b.ws.Range("C1").SetValue(2.0);
    // C1 is outside the circle, so changing it gives no ground for more rounds. The bound allows
    // A1 to rise by one trip round the circle, +1 in each cell, and fails if its value keeps
    // growing.
    EXPECT_LE(b.ws.Range("A1").Value().AsDouble(), a1.AsDouble() + 2);
    // A constant in place of B1's formula breaks the circle: A1 becomes 0+1 = 1, and the report
    // must be withdrawn as well.
    b.ws.Range("B1").SetValue(0.0);
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(1.0));
    EXPECT_TRUE(b.ws.CircularReference().IsNothing());
}

TEST(SheetRecalc, NamesHoldFormulasAndAreUsedInsideFormulas) {
    Book b;
    qelxl::Worksheet& ws2 = b.book.GetWorksheets().Item(2);
    // Both sheets define the same name. A formula takes its own sheet's definition unless it gives
    // a sheet, so B1 on the first sheet is 9 + 1.5*2 = 12 and B1 on the second is 3 + 9 = 12. The
    // second formula also writes the name in lower case, since case doesn't matter.
    b.ws.GetNames().Add("qelNumberofRows", "=9", false);
    ws2.GetNames().Add("qelNumberofRows", "=3", false);
    b.book.GetNames().Add("Factor", "=Sheet1!$A$1*2");
    b.ws.Range("A1").SetValue(1.5);
    b.ws.Range("B1").SetFormula("=qelNumberofRows+Factor");
    ws2.Range("B1").SetFormula("=qelnumberofrows+Sheet1!qelNumberofRows");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(12.0));
    EXPECT_EQ(ws2.Range("B1").Value(), Variant(12.0));
    qelxl::Name& n = b.ws.GetNames().Item("qelNumberofRows");
    EXPECT_EQ(n.RefersTo(), "=9");
    EXPECT_FALSE(n.Visible());
    EXPECT_EQ(n.GetName(), "Sheet1!qelNumberofRows");
    // Redefining a name must reach the formulas that use it, as a changed cell does: 10 + 3 = 13.
    // Setting A1 to 2 then reaches B1 through Factor, which becomes 4, giving 14.
    n.SetRefersTo("=10");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(13.0));
    b.ws.Range("A1").SetValue(2.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(14.0));
    // Texts and Booleans as the settings store writes them.
    b.ws.GetNames().Add("qelFont", "=\"Regular\"");
    b.ws.GetNames().Add("qelAutoNumber", "=True");
    EXPECT_EQ(b.ws.GetNames().Item("qelFont").RefersTo(), "=\"Regular\"");
    EXPECT_EQ(b.ws.GetNames().Item("qelautonumber").RefersTo(), "=TRUE");
    EXPECT_EQ(b.book.GetNames().Item("Sheet1!qelFont").RefersTo(), "=\"Regular\"");
    EXPECT_EQ(b.ws.GetNames().Count(), 3);
    // The workbook's collection lists the sheets' names beside its own: three on the first sheet,
    // one on the second, and Factor.
    EXPECT_EQ(b.book.GetNames().Count(), 5);
    // Factor is a product rather than a plain reference, so it has no range to return although its
    // text mentions a cell.
    EXPECT_EQ(b.book.GetNames().Item("Factor").RefersToRange().IsNothing(), true);
    b.ws.GetNames().Item("qelFont").Delete();
    EXPECT_EQ(b.ws.GetNames().Find("qelFont"), nullptr);
    b.book.GetNames().Item("Factor").Delete();
    // Deleting a name makes its readers dirty: B1 turns into #NAME? (2029) instead of keeping its
    // last value of 14.
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(qel::CellError{2029}));
    // Refused are texts that read as a cell in A1 or R1C1 style, a leading digit, a space and the
    // empty name.
    for (const char* bad : {"A1", "1abc", "has space", "R1C1", ""}) {
        try {
            b.book.GetNames().Add(bad, "=1");
            ADD_FAILURE() << bad;
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << bad;
        }
    }
}

TEST(SheetRecalc, NamesAreFollowedAsFarAsTheyAreEvaluated) {
    Book b;
    // A chain of 33 names ends in a cell; one name more is too deep (#NAME?).
    b.book.GetNames().Add("Chain0", "=Sheet1!$C$1");
    // With Chain0 this makes 34 names. Chain32 passes through 33 of them, Chain32 down to Chain0,
    // and still reaches C1; Chain33 passes through all 34 and is one too deep.
    for (int k = 1; k <= 33; ++k)
        b.book.GetNames().Add("Chain" + std::to_string(k), "=Chain" + std::to_string(k - 1));
    b.ws.Range("C1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=Chain32");
    b.ws.Range("B2").SetFormula("=Chain33");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(1.0));
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(qel::CellError{2029}));
    b.ws.Range("C1").SetValue(2.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(2.0));
    // Many names in one formula: a change behind the last one still reaches it.
    std::string sum = "=SUM(";
    for (int k = 1; k <= 70; ++k) {
        b.book.GetNames().Add("Cell" + std::to_string(k), "=Sheet1!$D$" + std::to_string(k));
        b.ws.Range("D" + std::to_string(k)).SetValue(1.0);
        sum += (k > 1 ? ",Cell" : "Cell") + std::to_string(k);
    }
    b.ws.Range("E1").SetFormula(sum + ")");
    EXPECT_EQ(b.ws.Range("E1").Value(), Variant(70.0));
    // Only the cell behind the last of the 70 names changes, so the sum goes from 70 to 69 + 31 =
    // 100. It would stay at 70 if names were followed for dependencies only up to some smaller
    // number.
    b.ws.Range("D70").SetValue(31.0);
    EXPECT_EQ(b.ws.Range("E1").Value(), Variant(100.0));
}

TEST(SheetRecalc, SheetCopyCarriesItsNamesAndContents) {
    Book b;
    b.ws.GetNames().Add("qelNumberofRows", "=4", false);
    b.ws.GetNames().Add("Here", "=Sheet1!$A$1");
    b.ws.Range("A1").SetValue(3.0);
    b.ws.Range("B1").SetFormula("=qelNumberofRows*Here+Sheet1!A1");
    b.ws.Rows(1).SetRowHeight(20);
    // The first argument is the sheet to go before and the second the sheet to go after, so the
    // copy lands behind the third sheet and becomes number 4.
    b.ws.Copy(nullptr, &b.book.GetWorksheets().Item(3));
    qelxl::Worksheet& copy = b.book.GetWorksheets().Item(4);
    EXPECT_EQ(copy.GetName(), "Sheet1 (2)");
    EXPECT_EQ(&b.app.ActiveSheet(), &copy);
    EXPECT_EQ(copy.GetNames().Count(), 2);
    EXPECT_FALSE(copy.GetNames().Item("qelNumberofRows").Visible());
    // References to the source sheet, in names and in formulas alike, turn to the copy. Its name
    // holds a space and brackets, so it has to be quoted.
    EXPECT_EQ(copy.GetNames().Item("Here").RefersTo(), "='Sheet1 (2)'!$A$1");
    EXPECT_EQ(copy.Range("B1").Formula(), "=qelNumberofRows*Here+'Sheet1 (2)'!A1");
    // On the copy this is 4*3+3 = 15, the same as on the source. After A1 and the name are both
    // set to 1 there, it is 1*1+1 = 2 while the source keeps 15.
    EXPECT_EQ(copy.Range("B1").Value(), Variant(15.0));
    // The copy is independent of its source.
    copy.Range("A1").SetValue(1.0);
    copy.GetNames().Item("qelNumberofRows").SetRefersTo("=1");
    EXPECT_EQ(copy.Range("B1").Value(), Variant(2.0));
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(15.0));
    EXPECT_EQ(copy.Rows(1).RowHeight(), 20.0);
    b.ws.Copy(&b.book.GetWorksheets().Item(1));
    EXPECT_EQ(b.book.GetWorksheets().Item(1).GetName(), "Sheet1 (3)");
}

TEST(SheetRecalc, SheetCopiedToANewWorkbookKeepsItsOwnReferences) {
    Book b;
    b.ws.GetNames().Add("qelNumberofRows", "=2", false);
    b.ws.Range("A1").SetValue(5.0);
    b.ws.Range("B1").SetFormula("=A1*qelNumberofRows");
    b.ws.Range("C1").SetFormula("=Sheet2!A1");
    // With neither a sheet before nor one after, the copy goes into a new workbook, which becomes
    // the active one and holds just that sheet. Its name is free there, so it stays Sheet1 without
    // a number.
    b.ws.Copy(nullptr, nullptr);
    qelxl::Workbook& nb = b.app.ActiveWorkbook();
    ASSERT_NE(&nb, &b.book);
    ASSERT_EQ(nb.GetWorksheets().Count(), 1);
    qelxl::Worksheet& copy = nb.GetWorksheets().Item(1);
    EXPECT_EQ(copy.GetName(), "Sheet1");
    EXPECT_EQ(copy.Range("B1").Value(), Variant(10.0));
    EXPECT_FALSE(copy.GetNames().Item("qelNumberofRows").Visible());
    // A sheet the new workbook does not have cannot be referred to.
    EXPECT_EQ(copy.Range("C1").Value(), Variant(qel::CellError{2023}));
    // Pasting across workbooks shifts the relative A1 to A3 and keeps the name as text. The name
    // is then looked up on the copied sheet, which brought its own definition along: 5*2 = 10.
    b.ws.Range("A1:B1").Copy(copy.Range("A3"));
    EXPECT_EQ(copy.Range("B3").Formula(), "=A3*qelNumberofRows");
    EXPECT_EQ(copy.Range("B3").Value(), Variant(10.0));
}

TEST(SheetRecalc, SheetsAreAddedRenamedMovedAndDeleted) {
    Book b;
    qelxl::Worksheets& sheets = b.book.GetWorksheets();
    EXPECT_EQ(sheets.Count(), 3);
    qelxl::Worksheet& added = sheets.Add(nullptr, &sheets.Item(3));
    EXPECT_EQ(added.GetName(), "Sheet4");
    EXPECT_EQ(added.Index(), 4);
    added.SetName("Results");
    b.ws.Range("A1").SetFormula("=Results!B2*2");
    sheets.Item("results").Range("B2").SetValue(4.0);
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(8.0));
    // A formula follows the sheet itself rather than the text it was entered with, so the new name
    // shows up in A1's formula.
    added.SetName("Renamed");
    EXPECT_EQ(b.ws.Range("A1").Formula(), "=Renamed!B2*2");
    added.Move(&sheets.Item(1));
    EXPECT_EQ(added.Index(), 1);
    const char* badNames[] = {
        "",      "a:b", "a/b", "a\\b", "a?", "a*", "[a]", "'quoted'", "0123456789012345678901234567890X",
        "sheet2"};
    // Each name is refused for its form, its length (31 digits and an X make 32 characters) or a
    // clash with another sheet, for which case is ignored. The 31 digits alone are accepted below,
    // which fixes the limit at 31.
    for (const char* bad : badNames) {
        try {
            added.SetName(bad);
            ADD_FAILURE() << bad;
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << bad;
        }
    }
    added.SetName("0123456789012345678901234567890");
    added.Delete();
    // The reference stays usable after the deletion, so code still holding it can ask whether the
    // sheet is gone.
    EXPECT_TRUE(added.Deleted());
    EXPECT_EQ(sheets.Count(), 3);
    EXPECT_EQ(b.ws.Range("A1").Formula(), "=#REF!*2");
    EXPECT_EQ(b.ws.Range("A1").Value(), Variant(qel::CellError{2023}));
    try {
        sheets.Item("Renamed");
        FAIL();
    } catch (const qel::Error& e) {
        // Looking up a sheet that isn't there raises 9, unlike the refused changes in this test,
        // which raise 1004.
        EXPECT_EQ(e.Number(), 9);
    }
    // The second call also asks for number 2, because the sheets behind a deleted one move up. One
    // sheet is left, and a workbook must keep at least one.
    sheets.Item(2).Delete();
    sheets.Item(2).Delete();
    try {
        sheets.Item(1).Delete();
        FAIL() << "the last sheet was deleted";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
}

TEST(SheetRecalc, MonteCarloStyleLoopStaysConsistent) {
    Book b;
    // In manual mode the three inputs change together before a single calculation, so no formula
    // is run on a mix of old and new inputs.
    b.app.SetCalculation(qelxl::xlCalculationManual);
    b.ws.Range("B1").SetFormula("=A1*A2+A3");
    b.ws.Range("B2").SetFormula("=B1^2-A1");
    b.ws.Range("B3").SetFormula("=IF(B2>10,B2,-B2)+SUM(A1:A3)");
    for (int i = 0; i < 200; ++i) {
        double x = i * 0.5, y = 3 - i * 0.1, z = i % 7;
        b.ws.Range("A1").SetValue(x);
        b.ws.Range("A2").SetValue(y);
        b.ws.Range("A3").SetValue(z);
        b.app.Calculate();
        // The same model in plain arithmetic. Both branches are met: i = 1 gives b2 = 5.5025,
        // which is negated, and i = 3 gives b2 = 48.2025, which is kept.
        double b1 = x * y + z, b2 = b1 * b1 - x, b3 = (b2 > 10 ? b2 : -b2) + x + y + z;
        ASSERT_DOUBLE_EQ(b.ws.Range("B3").Value().AsDouble(), b3) << i;
    }
}

// What one formula's evaluation builds (the areas of a union among them) is
// let go before the next: a model calculated again and again holds no more
// after a thousand calculations than after one.
TEST(SheetRecalc, AnEvaluationKeepsNothingForTheNext) {
    Book b;
    // The first union adds up to k, as A2:A3 is empty, and the second has two areas, so each round
    // must show k + 2.
    b.ws.Range("B1").SetFormula("=SUM((A1,A2:A3))+AREAS((A1,C1:C2))");
    for (int k = 1; k <= 1000; ++k) {
        b.ws.Range("A1").SetValue(static_cast<double>(k));
        ASSERT_EQ(b.ws.Range("B1").Value(), Variant(k + 2.0));
    }
    const auto& evaluation = b.book.GetEngine().evalCtx;
    ASSERT_TRUE(evaluation);
    // One evaluation builds at most the formula's two unions. If they were carried over, a
    // thousand rounds would leave far more than two here.
    EXPECT_LE(evaluation->unions.size(), 2U);
}

} // namespace

// SUBTOTAL from 101 on leaves out hidden rows, so hiding or showing rows
// (or shrinking them to nothing) makes it dirty without any cell changing:
// an ordinary calculation, not only a full one, brings it up to date.
struct RowsShownCase {
    const char* name;
    std::function<void(Book&)> act; // may calculate on its way
    // These are expected in B1, B2, A4 and the other sheet's A1, in that order. SUBTOTAL(9) counts
    // hidden rows, so the first stays 31 in every case.
    double sum9, sum109, nested109, other109;
};

// Rows 1, 2, 3, 5 and 6 hold 1, 2, 4, 8 and 16, together 31. Hiding row 2 takes 2 from both
// subtotals: 31 becomes 29, and the inner 7 becomes 5. Hiding row 4 takes nothing, because a
// subtotal already leaves out other subtotals in its range.
const RowsShownCase kRowsShownCases[] = {
    {"HideRowInside", [](Book& b) { b.ws.Rows(2).SetHidden(true); }, 31, 29, 5, 29},
    {"HideRowOutside", [](Book& b) { b.ws.Rows(10).SetHidden(true); }, 31, 31, 7, 31},
    {"HideRowOutsideTheInnerSubtotal", [](Book& b) { b.ws.Rows(5).SetHidden(true); }, 31, 23, 7, 23},
    {"HideThreeRowsAtOnce", [](Book& b) { b.ws.Range("A1:A3").EntireRow().SetHidden(true); }, 31, 24, 0, 24},
    {"HideRowOfNestedSubtotal", [](Book& b) { b.ws.Rows(4).SetHidden(true); }, 31, 31, 7, 31},
    {"HideThenShow",
     [](Book& b) {
         b.ws.Rows(2).SetHidden(true);
         // Calculating while the row is hidden settles the subtotals at the smaller sums, so
         // showing the row has to make them dirty by itself.
         b.app.Calculate();
         b.ws.Rows(2).SetHidden(false);
     },
     31, 31, 7, 31},
    {"HeightZero", [](Book& b) { b.ws.Rows(3).SetRowHeight(0); }, 31, 27, 3, 27},
    {"HeightZeroThenBack",
     [](Book& b) {
         b.ws.Rows(3).SetRowHeight(0);
         b.app.Calculate();
         b.ws.Rows(3).SetRowHeight(15);
     },
     31, 31, 7, 31},
};

class RowsShown : public ::testing::TestWithParam<RowsShownCase> {};

TEST_P(RowsShown, SubtotalsFollowOnTheNextCalculation) {
    const RowsShownCase& c = GetParam();
    Book b;
    // The 0 only fills the place of row 4, which the loop skips because the inner subtotal goes
    // there.
    const double values[] = {1, 2, 4, 0, 8, 16};
    for (long r = 1; r <= 6; ++r)
        if (r != 4) b.ws.Cells(r, 1).SetValue(values[r - 1]);
    b.ws.Range("A4").SetFormula("=SUBTOTAL(109,A1:A3)");
    // This value lies outside every subtotal's range, so hiding row 10 must leave all the results
    // as they are.
    b.ws.Range("A10").SetValue(100.0);
    b.ws.Range("B1").SetFormula("=SUBTOTAL(9,A1:A6)");
    b.ws.Range("B2").SetFormula("=SUBTOTAL(109,A1:A6)");
    // B3 calls no SUBTOTAL itself: it is right only if the dirtiness of B2 is passed on to its
    // dependants.
    b.ws.Range("B3").SetFormula("=B2*10");
    b.other.Range("A1").SetFormula("=SUBTOTAL(109,Sheet1!A1:A6)");
    b.app.SetCalculation(qelxl::xlCalculationManual);
    b.app.Calculate();
    ASSERT_EQ(b.ws.Range("B2").Value(), Variant(31.0));
    c.act(b);
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(c.sum9));
    EXPECT_EQ(b.ws.Range("B2").Value(), Variant(c.sum109));
    EXPECT_EQ(b.ws.Range("B3").Value(), Variant(10 * c.sum109));
    EXPECT_EQ(b.ws.Range("A4").Value(), Variant(c.nested109));
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(c.other109));
}

INSTANTIATE_TEST_SUITE_P(Rows, RowsShown, ::testing::ValuesIn(kRowsShownCases),
                         [](const ::testing::TestParamInfo<RowsShownCase>& i) {
                             return std::string(i.param.name);
                         });

// A formula reaching SUBTOTAL only through a defined name follows hidden rows
// as one calling it itself. `visible` is the sum of A1:A6 left shown.
struct NamedSubtotalCase {
    const char* name;
    std::function<void(Book&)> act; // may calculate on its way
    // The cells hold 1, 2, 4, 8, 16 and 32, together 63, so each choice of visible rows has its
    // own sum. With row 5 alone left out it is 63 - 16 = 47.
    double visible;
};

const NamedSubtotalCase kNamedSubtotalCases[] = {
    {"HideRow", [](Book& b) { b.ws.Rows(2).SetHidden(true); }, 61},
    {"HideThreeRows", [](Book& b) { b.ws.Range("A4:A6").EntireRow().SetHidden(true); }, 7},
    {"HideTwoThenShowOne",
     [](Book& b) {
         b.ws.Range("A2:A3").EntireRow().SetHidden(true);
         b.app.Calculate();
         b.ws.Rows(2).SetHidden(false);
     },
     59},
    {"HeightZero", [](Book& b) { b.ws.Rows(3).SetRowHeight(0); }, 59},
    {"HeightZeroOfTwoThenOneBack",
     [](Book& b) {
         b.ws.Rows(3).SetRowHeight(0);
         b.ws.Rows(5).SetRowHeight(0);
         b.app.Calculate();
         b.ws.Rows(3).SetRowHeight(15);
     },
     47},
};

class NamedSubtotal : public ::testing::TestWithParam<NamedSubtotalCase> {};

TEST_P(NamedSubtotal, ReadersOfTheNameFollowOnTheNextCalculation) {
    const NamedSubtotalCase& c = GetParam();
    Book b;
    for (long r = 1; r <= 6; ++r)
        b.ws.Cells(r, 1).SetValue(static_cast<double>(1 << (r - 1)));
    qelxl::Names& names = b.book.GetNames();
    names.Add("Visible", "=SUBTOTAL(109,Sheet1!$A$1:$A$6)");
    names.Add("Twice", "=Visible*2");
    names.Add("Plain", "=SUM(Sheet1!$A$1:$A$6)");
    names.Add("Dropped", "=SUBTOTAL(109,Sheet1!$A$1:$A$6)");
    b.ws.Range("C1").SetFormula("=Visible*2");
    // Twice reaches SUBTOTAL through a second name, so C2 follows hidden rows only if names are
    // traced through other names.
    b.ws.Range("C2").SetFormula("=Twice+1");
    b.ws.Range("C3").SetFormula("=Plain");
    // Later has no definition yet when this formula is entered, so C4 must be found again as its
    // reader once the name is added.
    b.ws.Range("C4").SetFormula("=Later");
    b.other.Range("A1").SetFormula("=Visible");
    b.ws.Range("C5").SetFormula("=Dropped");
    // Redefined to read hidden rows, defined after its reader, deleted and
    // defined again.
    names.Item("Plain").SetRefersTo("=SUBTOTAL(109,Sheet1!$A$1:$A$6)");
    names.Add("Later", "=SUBTOTAL(109,Sheet1!$A$1:$A$6)");
    names.Item("Dropped").Delete();
    names.Add("Dropped", "=SUBTOTAL(109,Sheet1!$A$1:$A$6)");
    b.app.SetCalculation(qelxl::xlCalculationManual);
    b.app.Calculate();
    // Checks the start with all rows shown, 2 * 63 = 126, so that the results after the act can be
    // put down to the rows.
    ASSERT_EQ(b.ws.Range("C1").Value(), Variant(126.0));
    c.act(b);
    b.app.Calculate();
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(2 * c.visible));
    EXPECT_EQ(b.ws.Range("C2").Value(), Variant(2 * c.visible + 1));
    EXPECT_EQ(b.ws.Range("C3").Value(), Variant(c.visible));
    EXPECT_EQ(b.ws.Range("C4").Value(), Variant(c.visible));
    EXPECT_EQ(b.ws.Range("C5").Value(), Variant(c.visible));
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(c.visible));
}

INSTANTIATE_TEST_SUITE_P(Rows, NamedSubtotal, ::testing::ValuesIn(kNamedSubtotalCases),
                         [](const ::testing::TestParamInfo<NamedSubtotalCase>& i) {
                             return std::string(i.param.name);
                         });

// Only the subtotals whose ranges cross the rows are calculated again.
TEST(SheetRecalc, HidingRowsNoSubtotalReadsCalculatesNothing) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=SUBTOTAL(109,A1:A3)");
    b.ws.Range("C1").SetFormula("=SUM(A1:A9)");
    b.app.SetCalculation(qelxl::xlCalculationManual);
    b.app.Calculate();
    b.book.ResetRecalculations();
    // Row 5 is inside the SUM over A1:A9 but below the subtotal's A1:A3. SUM counts hidden rows
    // anyway, so neither formula needs to run.
    b.ws.Rows(5).SetHidden(true);
    b.app.Calculate();
    EXPECT_EQ(b.book.Recalculations().evaluations, 0u);
    // Row 3 is empty, so the subtotal's value stays the same, yet it must run because its range
    // crosses the row. The counters aren't cleared in between: the 1 below covers both
    // calculations.
    b.ws.Rows(3).SetHidden(true);
    b.app.Calculate();
    EXPECT_EQ(b.book.Recalculations().evaluations, 1u);
}
