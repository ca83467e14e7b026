// Structured references: formulas that name a table's rows and columns
// (Orders[Qty], [@Qty], Orders[[#Totals],[Cost]], a table's name alone), in
// cells and in defined names, worked out from where the table stands; rows
// and columns inserted or deleted inside it change what they read, and Undo
// puts it back.
#include "book.h"

#include "qel/error.h"
#include "qel/sheet/editrecord.h"
#include "qel/sheet/fileaccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using qelxl::Worksheet;
using sheettest::Typed;

// The table Orders at A1:D5 of S: a header row, three rows of data and a
// totals row. Qty 2, 3, 5; Cost 10, 20, 30; Amount [@Qty]*[@Cost].
struct Orders : sheettest::Book {
    Orders() {
        app.SetDisplayAlerts(false);
        ws.SetName("S");
        const char* heads[] = {"Part", "Qty", "Cost", "Amount"};
        for (long c = 1; c <= 4; ++c)
            ws.Cells(1, c).SetValue(std::string(heads[c - 1]));
        const double qty[] = {2, 3, 5}, cost[] = {10, 20, 30};
        for (long r = 2; r <= 4; ++r) {
            ws.Cells(r, 1).SetValue(std::string("P") + std::to_string(r));
            ws.Cells(r, 2).SetValue(qty[r - 2]);
            ws.Cells(r, 3).SetValue(cost[r - 2]);
        }
        ws.Range("A5").SetValue(std::string("Total"));
        ws.Range("C5").SetValue(99.0);
        EXPECT_TRUE(qelxl::LoadTable(ws, "Orders", qelxl::Area{1, 1, 5, 4}, {"Part", "Qty", "Cost", "Amount"}, 1, 1));
        for (long r = 2; r <= 4; ++r)
            ws.Cells(r, 4).SetFormula("=[@Qty]*[@Cost]");
    }
    std::string At(const char* cell) { return Typed(ws.Range(cell).Value()); }
};

TEST(TableRefs, ReadTheRowsAndColumnsTheyName) {
    struct Case {
        const char* formula;
        const char* text; // as it reads back
        const char* want;
    };
    const Case cases[] = {
        {"=SUM(Orders[Qty])", "=SUM(Orders[Qty])", "n:10"},
        {"=SUM(orders[COST])", "=SUM(orders[COST])", "n:60"},
        {"=SUM(Orders[Amount])", "=SUM(Orders[Amount])", "n:230"},
        {"=SUM(Orders[[Qty]:[Cost]])", "=SUM(Orders[[Qty]:[Cost]])", "n:70"},
        {"=SUM(Orders[[Cost]:[Qty]])", "=SUM(Orders[[Cost]:[Qty]])", "n:70"},
        {"=SUM(Orders)", "=SUM(Orders)", "n:300"},
        {"=SUM(Orders[])", "=SUM(Orders[])", "n:300"},
        {"=ROWS(Orders[#All])", "=ROWS(Orders[#All])", "n:5"},
        {"=ROWS(Orders[#Data])", "=ROWS(Orders[#Data])", "n:3"},
        {"=COLUMNS(Orders[#Headers])", "=COLUMNS(Orders[#Headers])", "n:4"},
        {"=Orders[[#Headers],[Cost]]", "=Orders[[#Headers],[Cost]]", "s:Cost"},
        {"=Orders[[#Totals],[Cost]]", "=Orders[[#Totals],[Cost]]", "n:99"},
        {"=SUM(Orders[[#Data],[#Totals],[Cost]])", "=SUM(Orders[[#Data],[#Totals],[Cost]])", "n:159"},
        {"=ROWS(Orders[[#Headers],[#Data],[Qty]])", "=ROWS(Orders[[#Headers],[#Data],[Qty]])", "n:4"},
        {"=SUM(Orders[[#This Row],[Qty]])", "=SUM(Orders[@Qty])", "e:#VALUE!"}, // row 7: outside the table
        {"=INDEX(Orders[Cost],2)", "=INDEX(Orders[Cost],2)", "n:20"},
        {"=VLOOKUP(\"P3\",Orders,3,FALSE)", "=VLOOKUP(\"P3\",Orders,3,FALSE)", "n:20"},
    };
    Orders b;
    EXPECT_EQ(b.At("D2"), "n:20");
    EXPECT_EQ(b.At("D4"), "n:150");
    EXPECT_EQ(b.ws.Range("D3").Formula(), "=[@Qty]*[@Cost]");
    long row = 7;
    for (const Case& c : cases) {
        b.ws.Cells(row, 6).SetFormula(c.formula);
        EXPECT_EQ(Typed(b.ws.Cells(row, 6).Value()), c.want) << c.formula;
        EXPECT_EQ(b.ws.Cells(row, 6).Formula(), c.text) << c.formula;
        ++row;
    }
    // "This Row" reads the formula's own row, in the table's columns.
    b.ws.Range("F3").SetFormula("=Orders[[#This Row],[Cost]]*2");
    EXPECT_EQ(b.At("F3"), "n:40");
    // A table or column that is not there is refused, as a mistyped reference is.
    for (const char* wrong : {"=SUM(Orders[Price])", "=SUM(Sales[Qty])", "=Orders[[#Nothing],[Qty]]",
                              "=Orders[[#This Row],[#Data],[Qty]]"})
        EXPECT_THROW(b.ws.Range("G1").SetFormula(wrong), qel::Error) << wrong;
    // A table's name is no defined name: not listed, not taken by one.
    for (long i = 1; i <= b.book.GetNames().Count(); ++i)
        EXPECT_NE(b.book.GetNames().Item(i).GetName(), "Orders");
    EXPECT_THROW(b.book.GetNames().Add("Orders", "=S!$A$1"), qel::Error);
}

TEST(TableRefs, NamesDefinedOnThemAndCellsTheyReadChanging) {
    Orders b;
    b.book.GetNames().Add("CostTotal", "=SUBTOTAL(109,Orders[Cost])");
    b.book.GetNames().Add("Heads", "=Orders[#Headers]");
    b.ws.Range("F1").SetFormula("=CostTotal");
    b.ws.Range("F2").SetFormula("=COUNTA(Heads)");
    b.ws.Range("F3").SetFormula("=SUM(Orders[Amount])");
    EXPECT_EQ(b.At("F1"), "n:60");
    EXPECT_EQ(b.At("F2"), "n:4");
    EXPECT_EQ(b.book.GetNames().Item("CostTotal").RefersTo(), "=SUBTOTAL(109,Orders[Cost])");
    // A cell of the table changing calculates what reads it, through the
    // calculated column too.
    b.ws.Range("C3").SetValue(25.0);
    EXPECT_EQ(b.At("F1"), "n:65");
    EXPECT_EQ(b.At("D3"), "n:75");
    EXPECT_EQ(b.At("F3"), "n:245");
    b.ws.Range("A1:D1").ClearContents();
    EXPECT_EQ(b.At("F2"), "n:0");
    // Hidden rows leave SUBTOTAL(109, ...) through the name.
    b.ws.Rows(3).SetHidden(true);
    EXPECT_EQ(b.At("F1"), "n:40");
}

TEST(TableRefs, FollowLinesInsertedAndDeletedAndUndo) {
    struct Case {
        const char* what;
        std::function<void(Worksheet&)> edit;
        const char* sums;   // where the formulas K20:K23 went
        const char* amount; // where P3's [@Qty]*[@Cost] went
        // SUM(Orders[Qty]), ROWS(Orders[#Data]), SUM(Orders[Cost]),
        // Orders[[#Totals],[Cost]], P3's amount
        const char* want[5];
    };
    const Case cases[] = {
        {"a row inserted inside its data", [](Worksheet& ws) { ws.Rows(3).Insert(); }, "K21", "D4",
         {"n:10", "n:4", "n:60", "n:99", "n:60"}},
        {"a row inserted at its first data row", [](Worksheet& ws) { ws.Rows(2).Insert(); }, "K21", "D4",
         {"n:10", "n:4", "n:60", "n:99", "n:60"}},
        {"rows inserted above it", [](Worksheet& ws) { ws.Range("A1:A2").EntireRow().Insert(); }, "K22", "D5",
         {"n:10", "n:3", "n:60", "n:99", "n:60"}},
        {"a row inserted below it", [](Worksheet& ws) { ws.Rows(6).Insert(); }, "K21", "D3",
         {"n:10", "n:3", "n:60", "n:99", "n:60"}},
        {"a row of its data deleted", [](Worksheet& ws) { ws.Rows(2).Delete(); }, "K19", "D2",
         {"n:8", "n:2", "n:50", "n:99", "n:60"}},
        {"a column inserted inside it", [](Worksheet& ws) { ws.Columns(2).Insert(); }, "L20", "E3",
         {"n:10", "n:3", "n:60", "n:99", "n:60"}},
        {"a column inserted before it", [](Worksheet& ws) { ws.Columns(1).Insert(); }, "L20", "E3",
         {"n:10", "n:3", "n:60", "n:99", "n:60"}},
        {"the column Part deleted", [](Worksheet& ws) { ws.Columns(1).Delete(); }, "J20", "C3",
         {"n:10", "n:3", "n:60", "n:99", "n:60"}},
        {"the column Qty deleted", [](Worksheet& ws) { ws.Columns(2).Delete(); }, "J20", "C3",
         {"e:#REF!", "n:3", "n:60", "n:99", "e:#REF!"}},
    };
    for (const Case& c : cases) {
        Orders b;
        Worksheet& ws = b.ws;
        ws.Range("K20").SetFormula("=SUM(Orders[Qty])");
        ws.Range("K21").SetFormula("=ROWS(Orders[#Data])");
        ws.Range("K22").SetFormula("=SUM(Orders[Cost])");
        ws.Range("K23").SetFormula("=Orders[[#Totals],[Cost]]");
        b.book.Calculate();
        qelxl::EditRecord record;
        {
            qelxl::Recorded recording(&record);
            c.edit(ws);
        }
        const qelxl::Range sums = ws.Range(c.sums);
        for (long i = 0; i < 4; ++i)
            EXPECT_EQ(Typed(ws.Cells(sums.Row() + i, sums.Column()).Value()), c.want[i]) << c.what << " " << i;
        EXPECT_EQ(b.At(c.amount), c.want[4]) << c.what;
        record.Undo();
        EXPECT_EQ(b.At("K20"), "n:10") << c.what;
        EXPECT_EQ(b.At("K21"), "n:3") << c.what;
        EXPECT_EQ(b.At("K22"), "n:60") << c.what;
        EXPECT_EQ(b.At("K23"), "n:99") << c.what;
        EXPECT_EQ(b.At("D3"), "n:60") << c.what;
        // What the graph follows is where the table stands again.
        ws.Range("B3").SetValue(4.0);
        EXPECT_EQ(b.At("K20"), "n:11") << c.what;
        EXPECT_EQ(b.At("D3"), "n:80") << c.what;
    }
}

TEST(TableRefs, AColumnInsertedInsideTakesANameFormulasCanUse) {
    Orders b;
    b.ws.Columns(3).Insert();
    b.ws.Range("C3").SetValue(7.0);
    b.ws.Range("H1").SetFormula("=SUM(Orders[Column3])");
    EXPECT_EQ(b.At("H1"), "n:7");
    b.ws.Range("H2").SetFormula("=SUM(Orders[[Qty]:[Cost]])");
    EXPECT_EQ(b.At("H2"), "n:77");
    EXPECT_EQ(b.At("E3"), "n:60");
}

// A sheet's copy carries no table: what names Orders reads the sheet it
// stands on, and a formula naming the table it stands in finds none.
TEST(TableRefs, ASheetsCopyReadsTheTableWhereItStands) {
    Orders b;
    b.ws.Range("F1").SetFormula("=SUM(Orders[Qty])");
    b.ws.Copy(nullptr, &b.ws);
    Worksheet& copy = b.book.GetWorksheets().Item(2);
    copy.Range("B2").SetValue(100.0);
    EXPECT_EQ(Typed(copy.Range("F1").Value()), "n:10");
    EXPECT_EQ(Typed(copy.Range("D2").Value()), "e:#REF!");
    EXPECT_EQ(b.At("D2"), "n:20");
}

} // namespace
