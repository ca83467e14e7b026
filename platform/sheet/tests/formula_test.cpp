// Formula text in, canonical text out, and the values the text stands for.
#include "book.h"

#include <gtest/gtest.h>

namespace {

using qelxl::Variant;

using Fixture = sheettest::Book;

TEST(SheetFormula, RoundTripGivesUpperCaseCanonicalText) {
    Fixture fx;
    fx.other.SetName("Data sheet");
    fx.book.GetWorksheets().Item(3).SetName("It's");
    fx.ws.GetNames().Add("rate", "=0.5");
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"=sum(a1:b2)", "=SUM(A1:B2)"},
        {"=Sum( A1 , $B$2 )", "=SUM(A1,$B$2)"},
        {"=a$1+$a1", "=A$1+$A1"},
        {"=SUM(A:A)+sum(3:$4)", "=SUM(A:A)+SUM(3:$4)"},
        {"='Data sheet'!A1*2", "='Data sheet'!A1*2"},
        {"='It''s'!$C$3", "='It''s'!$C$3"},
        {"=\"say \"\"hi\"\"\"&\"!\"", "=\"say \"\"hi\"\"\"&\"!\""},
        {"=if(true,1.50,-2e3)", "=IF(TRUE,1.5,-2000)"},
        {"=(1+2)*3^2%", "=(1+2)*3^2%"},
        {"=#n/a", "=#N/A"},
        {"=A1<>B1", "=A1<>B1"},
        {"=a1>=b1", "=A1>=B1"},
        {"=rate*2", "=rate*2"},
        {"=IF(A1,,2)", "=IF(A1,,2)"},
        {"=offset(B2,-1,0):C5", "=OFFSET(B2,-1,0):C5"},
        {"=B2:A1", "=A1:B2"},
        {"=1E+20", "=1E+20"},
    };
    for (const auto& c : cases) {
        fx.ws.Range("D4").SetFormula(c.in);
        EXPECT_EQ(fx.ws.Range("D4").Formula(), c.out) << c.in;
        // The canonical text reads back to itself.
        fx.ws.Range("D5").SetFormula(c.out);
        EXPECT_EQ(fx.ws.Range("D5").Formula(), c.out) << c.in;
        EXPECT_EQ(fx.ws.Range("D5").Value(), fx.ws.Range("D4").Value()) << c.in;
    }
}

TEST(SheetFormula, TextThatDoesNotParseIsRefused) {
    Fixture fx;
    fx.ws.Range("A1").SetValue(3.0);
    const char* bad[] = {"=1+",      "=SUM(1,2", "=\"open", "=1 2",  "=NoSheet!A1",
                         "=SUM(1))", "=)",       "=A1:",    "=IF(1)"};
    for (const char* text : bad) {
        try {
            fx.ws.Range("A1").SetFormula(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const qel::Error& e) {
            EXPECT_EQ(e.Number(), 1004) << text;
        }
        // The cell keeps what it had.
        EXPECT_EQ(fx.ws.Range("A1").Value(), Variant(3.0)) << text;
    }
}

TEST(SheetFormula, CopiesShareRelativeOffsets) {
    Fixture fx;
    for (int i = 1; i <= 4; ++i)
        fx.ws.Cells(i, 1).SetValue(static_cast<double>(i));
    fx.ws.Range("B1:B4").SetFormula("=A1*$A$1*2");
    EXPECT_EQ(fx.ws.Range("B4").Formula(), "=A4*$A$1*2");
    EXPECT_EQ(fx.ws.Range("B4").Value(), Variant(8.0));
    fx.ws.Range("C1").SetFormula("=A1+B$1");
    fx.ws.Range("C1:D3").FillDown();
    fx.ws.Range("C1:D3").FillRight();
    EXPECT_EQ(fx.ws.Range("C3").Formula(), "=A3+B$1");
    EXPECT_EQ(fx.ws.Range("D3").Formula(), "=B3+C$1");
    // Copied up past the first row, a relative reference has nowhere to go.
    fx.ws.Range("A2").SetFormula("=A1");
    fx.ws.Range("A2").Copy(fx.ws.Range("E3"));
    EXPECT_EQ(fx.ws.Range("E3").Formula(), "=E2");
    fx.ws.Range("B1").SetFormula("=A1");
    fx.ws.Range("B1").Copy(fx.ws.Range("A5"));
    EXPECT_EQ(fx.ws.Range("A5").Formula(), "=#REF!");
}

} // namespace
