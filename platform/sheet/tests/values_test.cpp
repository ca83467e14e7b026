// Values written into cells: the spreadsheet's conversions, empty against the empty text.
#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

namespace {

using qel::CellError;
using qelxl::Variant;

// Each text is written to a cell and read back, so the table fixes both the conversions and the
// texts that stay text. A fraction needs a whole number before it: "-2 3/4" gives -2.75, the sign
// covering both parts, while "13/45" stays text, as does "0 5/4" with its top larger than its
// bottom. A comma must group three digits, so "1,23" is text too.
TEST(SheetValues, WrittenTextIsConvertedAsTyped) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    struct Case {
        const char* text;
        Variant value;
    };
    const Case cases[] = {
        {"0.0", 0.0},
        {"25.00%", 0.25},
        {"0 1/5", 0.2},
        {"-2 3/4", -2.75},
        {" 12 ", 12.0},
        {"1,234.5", 1234.5},
        {"$1,000", 1000.0},
        {"(5)", -5.0},
        {"1e3", 1000.0},
        {"-.5", -0.5},
        {"true", true},
        {"FALSE", false},
        {"#N/A", CellError{2042}},
        {"#div/0!", CellError{2007}},
        {"'123", "123"},
        {"1,23", "1,23"},
        {"12abc", "12abc"},
        {"0 5/4", "0 5/4"},
        {"13/45", "13/45"},
        {"", ""},
        {"   ", "   "},
    };
    for (const auto& c : cases) {
        ws.Range("A1").SetValue(c.text);
        EXPECT_EQ(ws.Range("A1").Value(), c.value) << '"' << c.text << '"';
    }
}

TEST(SheetValues, EmptyStaysApartFromTheEmptyText) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    // Writing "" stores a text of no characters, so the cell counts as filled and ISBLANK gives
    // false for it. A2 is never written and stays empty.
    ws.Range("A1").SetValue("");
    EXPECT_TRUE(ws.Range("A1").Value().IsString());
    EXPECT_FALSE(ws.Range("A2").Value().IsString());
    EXPECT_TRUE(ws.Range("A2").Value().IsEmpty());
    ws.Range("B1").SetFormula("=ISBLANK(A1)");
    ws.Range("B2").SetFormula("=ISBLANK(A2)");
    EXPECT_EQ(ws.Range("B1").Value(), Variant(false));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(true));
    // A formula that reads an empty cell gives 0, one that returns "" gives the empty text.
    ws.Range("C1").SetFormula("=A2");
    ws.Range("C2").SetFormula("=\"\"");
    EXPECT_EQ(ws.Range("C1").Value(), Variant(0.0));
    EXPECT_EQ(ws.Range("C2").Value(), Variant(""));
    // Clearing is what makes the cell empty again; writing "" would leave a text in it.
    ws.Range("A1").ClearContents();
    EXPECT_TRUE(ws.Range("A1").Value().IsEmpty());
}

TEST(SheetValues, BlocksReadAndWriteAsGrids) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    ws.Range("A1:B2").SetValues({{1.0, "x"}, {true, Variant()}});
    // The block read is one column wider than the one written, so each row has three entries. The
    // grid is indexed by row, then column, from 0.
    qelxl::Grid g = ws.Range("A1:C2").Values();
    ASSERT_EQ(g.size(), 2u);
    ASSERT_EQ(g[0].size(), 3u);
    EXPECT_EQ(g[0][0], Variant(1.0));
    EXPECT_EQ(g[0][1], Variant("x"));
    EXPECT_EQ(g[1][0], Variant(true));
    EXPECT_TRUE(g[1][1].IsEmpty());
    // One row fills every row of the block; missing columns read #N/A.
    ws.Range("D1:F2").SetValues({{5.0, 6.0}});
    // The single row {5, 6} is repeated for row 2, and column F, the third, has no value in it.
    EXPECT_EQ(ws.Range("D2").Value(), Variant(5.0));
    EXPECT_EQ(ws.Range("F1").Value(), Variant(CellError{2042}));
    try {
        // Value() reads one cell; on a larger block it throws error 13, and Values() is the call
        // to use.
        ws.Range("A1:B2").Value();
        FAIL() << "a block read as one value";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 13);
    }
    ws.Range("A1:A2").SetFormula("=ROW()");
    // Formulas() gives the plain value where a cell has no formula, here the "x" written at the
    // start.
    qelxl::Grid f = ws.Range("A1:B1").Formulas();
    EXPECT_EQ(f[0][0], Variant("=ROW()"));
    EXPECT_EQ(f[0][1], Variant("x"));
    EXPECT_EQ(ws.Range("A1:A2").HasFormula(), Variant(true));
    // A block that mixes formulas and values answers neither true nor false but Empty.
    EXPECT_TRUE(ws.Range("A1:B1").HasFormula().IsEmpty());
    EXPECT_EQ(ws.Range("B1").HasFormula(), Variant(false));
}

} // namespace

TEST(SheetValues, SheetNamesLoseTheQuotesAReferenceWritesThemWith) {
    struct Case {
        const char* written;
        const char* name;
    };
    // Only a matching outer pair is removed, and doubled quotes inside become one: "''''" gives
    // "'". A lone quote or an unclosed one is left as it is.
    for (const Case& c : {Case{"Sheet1", "Sheet1"}, Case{"'Q 1'", "Q 1"}, Case{"'It''s'", "It's"},
                          Case{"''''", "'"}, Case{"'", "'"}, Case{"'Half", "'Half"}})
        EXPECT_EQ(qelxl::UnquotedSheetName(c.written), c.name) << c.written;
    // And back: quoted where a reference needs it, so that each reads as its name.
    for (const Case& c : {Case{"Sheet1", "Sheet1"}, Case{"'Q 1'", "Q 1"}, Case{"'It''s'", "It's"},
                          Case{"'A1'", "A1"}, Case{"'R1C1'", "R1C1"}, Case{"Data_2", "Data_2"}}) {
        // A1 and R1C1 are quoted although they hold no space, since bare they would read as cell
        // references.
        EXPECT_EQ(qelxl::QuotedSheetName(c.name), c.written) << c.name;
        EXPECT_EQ(qelxl::UnquotedSheetName(qelxl::QuotedSheetName(c.name)), c.name) << c.name;
    }
}
