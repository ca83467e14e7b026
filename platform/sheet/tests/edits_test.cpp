// Recalculation after edits that once went unnoticed: each case pins one way
// an incremental engine can keep a stale value.
#include "book.h"

#include <gtest/gtest.h>

namespace {

using qel::CellError;
using qelxl::Variant;
using sheettest::Book;

TEST(SheetEdits, CalculationOrderDoesNotOutliveAGraphEdit) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("B1").SetFormula("=A1*2");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(2.0));
    b.ws.Range("A1").SetValue(2.0); // A1 alone: its order is worked out and kept
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(4.0));
    b.ws.Range("C1").SetFormula("=B1+1"); // a new dependant of the same cell
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(5.0));
    b.ws.Range("A1").SetValue(3.0);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(7.0));
    b.ws.Range("C1").SetFormula("=A1*10"); // and one that changed its inputs
    b.ws.Range("A1").SetValue(4.0);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(40.0));
}

TEST(SheetEdits, BlockWriteOfOver256CellsReachesItsDependants) {
    Book b;
    b.ws.Range("C1").SetFormula("=SUM(A1:B200)");
    b.ws.Range("D1").SetFormula("=A150*2");
    b.other.Range("A1").SetFormula("=Sheet1!B7+1");
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(0.0));
    qelxl::Grid g(200, std::vector<Variant>(2, Variant(1.5)));
    b.ws.Range("A1:B200").SetValues(g);
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(600.0));
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(3.0));
    EXPECT_EQ(b.other.Range("A1").Value(), Variant(2.5));
    b.ws.Range("A1:B200").SetValue(2.0); // one value over the block
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(4.0));
}

TEST(SheetEdits, RedefinedNameReachesItsUsers) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("A2").SetValue(5.0);
    b.book.GetNames().Add("Rate", "=Sheet1!$A$1");
    b.book.GetNames().Add("Twice", "=Rate*2"); // a name through a name
    b.ws.Range("B1").SetFormula("=Rate*10");
    b.other.Range("B1").SetFormula("=Twice+1");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(10.0));
    EXPECT_EQ(b.other.Range("B1").Value(), Variant(3.0));
    b.book.GetNames().Item("Rate").SetRefersTo("=Sheet1!$A$2");
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(50.0));
    EXPECT_EQ(b.other.Range("B1").Value(), Variant(11.0));
    // The new cell is a dependency now, the old one no longer.
    b.ws.Range("A2").SetValue(6.0);
    EXPECT_EQ(b.other.Range("B1").Value(), Variant(13.0));
    b.ws.Range("A1").SetValue(100.0);
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(60.0));
}

TEST(SheetEdits, CopiedSheetKeepsItsVolatileFormulas) {
    Book b;
    b.ws.Range("A1").SetValue(1.0);
    b.ws.Range("A2").SetValue(2.0);
    // OFFSET reads A2 without depending on it: only its volatility brings changes.
    b.ws.Range("B1").SetFormula("=OFFSET(A1,1,0)*10");
    b.ws.Copy(nullptr, &b.book.GetWorksheets().Item(b.book.GetWorksheets().Count()));
    qelxl::Worksheet& copy = b.book.GetWorksheets().Item(b.book.GetWorksheets().Count());
    EXPECT_EQ(copy.Range("B1").Value(), Variant(20.0));
    copy.Range("A2").SetValue(7.0);
    EXPECT_EQ(copy.Range("B1").Value(), Variant(70.0));
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(20.0));
}

TEST(SheetEdits, ImplicitIntersectionTakesTheFormulasRowOrColumn) {
    struct Case {
        const char* cell;
        const char* formula;
        Variant value;
    };
    const Case cases[] = {
        {"B2", "=A1:A3", 20.0},
        {"B3", "=A1:A3*2", 60.0},
        {"B5", "=A1:A3", CellError{2015}},         // outside the rows: #VALUE!
        {"C7", "=A6:D6", 300.0},                    // a row range takes the column
        {"E7", "=A6:D6", CellError{2015}},          // outside the columns
        {"B3", "=Sheet2!A1:A3+1", 31.0},            // on another sheet too
        {"B2", "=SUM(A1:A3)", 60.0},                // functions take the whole range
        {"B2", "=A1:B3", CellError{2015}},          // a block has no single cell
    };
    for (const Case& c : cases) {
        Book b;
        for (int i = 1; i <= 3; ++i) {
            b.ws.Cells(i, 1).SetValue(10.0 * i);
            b.other.Cells(i, 1).SetValue(10.0 * i);
        }
        for (int j = 1; j <= 4; ++j)
            b.ws.Cells(6, j).SetValue(100.0 * j);
        b.ws.Range(c.cell).SetFormula(c.formula);
        EXPECT_EQ(b.ws.Range(c.cell).Value(), c.value) << c.cell << " " << c.formula;
    }
}

TEST(SheetEdits, ZeroToANegativePowerIsADivisionByZero) {
    struct Case {
        const char* formula;
        Variant value;
    };
    const Case cases[] = {
        {"=0^-1", CellError{2007}},
        {"=POWER(0,-1)", CellError{2007}},
        {"=0^0", CellError{2036}},
        {"=POWER(0,0)", CellError{2036}},
        {"=0^2", 0.0},
        {"=A1^-1", CellError{2007}}, // an empty cell is 0
    };
    for (const Case& c : cases) {
        Book b;
        b.ws.Range("B1").SetFormula(c.formula);
        EXPECT_EQ(b.ws.Range("B1").Value(), c.value) << c.formula;
    }
}

TEST(SheetEdits, CellsOnACircleShowZero) {
    Book b;
    b.ws.Range("A1").SetValue(5.0);
    b.ws.Range("B1").SetFormula("=A1+C1");
    b.ws.Range("C1").SetFormula("=B1*2");
    b.ws.Range("D1").SetFormula("=C1+1"); // depends on the circle, not on it
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(0.0));
    EXPECT_EQ(b.ws.Range("C1").Value(), Variant(0.0));
    EXPECT_EQ(b.ws.Range("D1").Value(), Variant(1.0));
    EXPECT_FALSE(b.ws.CircularReference().IsNothing());
    b.ws.Range("A1").SetValue(6.0); // recalculating keeps them at 0
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(0.0));
    b.ws.Range("C1").SetValue(1.0); // the circle broken
    EXPECT_EQ(b.ws.Range("B1").Value(), Variant(7.0));
    EXPECT_TRUE(b.ws.CircularReference().IsNothing());
}

} // namespace
