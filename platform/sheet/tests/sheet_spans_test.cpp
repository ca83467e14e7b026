// References to the same cells of every sheet from one to another in tab
// order ("S1:S3!A1"): the functions that take several areas read each sheet's,
// the others give #VALUE!; the text reads back in tab order; the graph knows
// every cell of every sheet between; sheets inserted, deleted, renamed or
// moved inside the span or at its ends change what it reads, and Undo puts
// it back.
#include "book.h"

#include "qel/sheet/editrecord.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using qelxl::Worksheet;
using sheettest::Typed;

// Sheets S1, S2, S3 and Sum: A1 = 11, 22, 33; A2 = 1, 2, 3; C1 = "x", 1, TRUE.
struct Spans : sheettest::Book {
    Worksheet& s1 = ws;
    Worksheet& s2 = other;
    Worksheet& s3 = book.GetWorksheets().Item(3);
    Worksheet& sum = book.GetWorksheets().Add(nullptr, &s3);
    Spans() {
        app.SetDisplayAlerts(false);
        s1.SetName("S1");
        s2.SetName("S2");
        s3.SetName("S3");
        sum.SetName("Sum");
        Worksheet* sheets[] = {&s1, &s2, &s3};
        for (int i = 0; i < 3; ++i) {
            sheets[i]->Range("A1").SetValue(11.0 * (i + 1));
            sheets[i]->Range("A2").SetValue(1.0 + i);
        }
        s1.Range("C1").SetValue(std::string("x"));
        s2.Range("C1").SetValue(1.0);
        s3.Range("C1").SetValue(true);
        book.GetNames().Add("Firsts", "=S1:S3!$A$1");
    }
    std::string At(const char* cell) { return Typed(sum.Range(cell).Value()); }
    std::string Text(const char* cell) { return sum.Range(cell).Formula(); }
};

TEST(SheetSpans, FunctionsThatTakeAreasReadEverySheetBetween) {
    struct Case {
        const char* formula;
        const char* text; // as it reads back ("S1" reads as a cell: quoted)
        const char* want;
    };
    const Case cases[] = {
        {"=SUM(S1:S3!A1)", "=SUM('S1:S3'!A1)", "n:66"},
        {"=COUNTA(S1:S3!C1)", "=COUNTA('S1:S3'!C1)", "n:3"},
        {"=COUNT(S1:S3!C1)", "=COUNT('S1:S3'!C1)", "n:1"},
        {"=AVERAGE(S1:S3!A1)", "=AVERAGE('S1:S3'!A1)", "n:22"},
        {"=AVERAGEA(S1:S3!C1:C2)", "=AVERAGEA('S1:S3'!C1:C2)", "n:0.66666666666666663"},
        {"=MAX(S1:S3!A1)", "=MAX('S1:S3'!A1)", "n:33"},
        {"=MAXA(S1:S3!C1)", "=MAXA('S1:S3'!C1)", "n:1"},
        {"=MIN(S1:S3!A1:A2)", "=MIN('S1:S3'!A1:A2)", "n:1"},
        {"=MINA(S1:S3!C1)", "=MINA('S1:S3'!C1)", "n:0"},
        {"=PRODUCT(S1:S3!A2)", "=PRODUCT('S1:S3'!A2)", "n:6"},
        {"=STDEV(S1:S3!A1)", "=STDEV('S1:S3'!A1)", "n:11"},
        {"=VARP(S1:S3!A2)", "=VARP('S1:S3'!A2)", "n:0.66666666666666663"},
        {"=SUM(S1:S3!$A$1:A2,100)", "=SUM('S1:S3'!$A$1:A2,100)", "n:172"},
        {"=SUM('S1:S3'!A1)", "=SUM('S1:S3'!A1)", "n:66"},
        {"=SUM(S3:S1!A1)", "=SUM('S1:S3'!A1)", "n:66"},
        {"=SUM(S2:S3!A:A)", "=SUM('S2:S3'!A:A)", "n:60"},
        {"=SUM(S1:S1!A1)", "=SUM('S1'!A1)", "n:11"},
        {"=SUM(Firsts)", "=SUM(Firsts)", "n:66"},
        // Elsewhere a span is no value.
        {"=S1:S3!A1", "='S1:S3'!A1", "e:#VALUE!"},
        {"=S1:S3!A1+1", "='S1:S3'!A1+1", "e:#VALUE!"},
        {"=-S1:S3!A1", "=-'S1:S3'!A1", "e:#VALUE!"},
        {"=COUNTIF(S1:S3!A1,\">0\")", "=COUNTIF('S1:S3'!A1,\">0\")", "e:#VALUE!"},
        {"=SUMPRODUCT(S1:S3!A1)", "=SUMPRODUCT('S1:S3'!A1)", "e:#VALUE!"},
        {"=INDIRECT(\"S1:S3!A1\")", "=INDIRECT(\"S1:S3!A1\")", "e:#REF!"},
    };
    Spans b;
    long row = 1;
    for (const Case& c : cases) {
        b.sum.Cells(row, 2).SetFormula(c.formula);
        EXPECT_EQ(Typed(b.sum.Cells(row, 2).Value()), c.want) << c.formula;
        EXPECT_EQ(b.sum.Cells(row, 2).Formula(), c.text) << c.formula;
        ++row;
    }
    // A relative span copied down reads the next cells.
    b.sum.Range("D1").SetFormula("=SUM(S1:S3!A1)");
    b.sum.Range("D1").Copy(b.sum.Range("D2"));
    EXPECT_EQ(b.Text("D2"), "=SUM('S1:S3'!A2)");
    EXPECT_EQ(b.At("D2"), "n:6");
}

TEST(SheetSpans, AnEditOfAnySheetBetweenCalculatesAgain) {
    Spans b;
    b.sum.Range("A1").SetFormula("=SUM(S1:S3!A1)");
    b.sum.Range("A2").SetFormula("=SUM(S1:S3!A1:A40)"); // large enough for a range node
    b.sum.Range("A3").SetFormula("=SUM(Firsts)");
    b.sum.Range("A4").SetFormula("=COUNTA(S1:S3!B1:B40)");
    b.s2.Range("A1").SetValue(100.0);
    EXPECT_EQ(b.At("A1"), "n:144");
    EXPECT_EQ(b.At("A2"), "n:150");
    EXPECT_EQ(b.At("A3"), "n:144");
    b.s2.Range("A40").SetValue(5.0);
    EXPECT_EQ(b.At("A2"), "n:155");
    b.s2.Range("B33").SetValue(std::string("y"));
    EXPECT_EQ(b.At("A4"), "n:1");
    // Rows inserted on a sheet between leave the span as written: it reads
    // what now stands in its cells there.
    b.s2.Rows(1).Insert();
    EXPECT_EQ(b.Text("A1"), "=SUM('S1:S3'!A1)");
    EXPECT_EQ(b.At("A1"), "n:44");
    EXPECT_EQ(b.At("A3"), "n:44");
    b.s2.Range("A1").SetValue(7.0);
    EXPECT_EQ(b.At("A1"), "n:51");
    EXPECT_EQ(b.At("A3"), "n:51");
    b.s2.Rows(1).Delete();
    EXPECT_EQ(b.At("A1"), "n:144");
    EXPECT_EQ(b.At("A2"), "n:155");
    // Rows inserted on the formula's own sheet move it, not the span.
    b.sum.Rows(1).Insert();
    EXPECT_EQ(b.Text("A2"), "=SUM('S1:S3'!A1)");
    EXPECT_EQ(b.At("A2"), "n:144");
}

TEST(SheetSpans, SheetsChangingTheSpanAndUndo) {
    struct Case {
        const char* what;
        std::function<void(Spans&)> edit;
        const char* text;
        const char* want;
    };
    auto insertAt = [](Spans& b, Worksheet* before, Worksheet* after) {
        Worksheet& added = b.book.GetWorksheets().Add(before, after);
        added.Range("A1").SetValue(1000.0);
    };
    const Case cases[] = {
        {"sheet inserted between", [&](Spans& b) { insertAt(b, &b.s2, nullptr); }, "=SUM('S1:S3'!A1)", "n:1066"},
        {"sheet inserted before the first", [&](Spans& b) { insertAt(b, &b.s1, nullptr); }, "=SUM('S1:S3'!A1)", "n:66"},
        {"sheet inserted after the last", [&](Spans& b) { insertAt(b, nullptr, &b.s3); }, "=SUM('S1:S3'!A1)", "n:66"},
        {"middle sheet moved out", [](Spans& b) { b.s2.Move(nullptr, &b.sum); }, "=SUM('S1:S3'!A1)", "n:44"},
        {"sheet moved in", [](Spans& b) { b.sum.Move(&b.s2); }, "=SUM('S1:S3'!A1)", "n:66"},
        {"last moved before the middle", [](Spans& b) { b.s3.Move(&b.s2); }, "=SUM('S1:S3'!A1)", "n:44"},
        {"first moved past the last", [](Spans& b) { b.s1.Move(nullptr, &b.s3); }, "=SUM('S3:S1'!A1)", "n:44"},
        {"middle sheet deleted", [](Spans& b) { b.s2.Delete(); }, "=SUM('S1:S3'!A1)", "n:44"},
        {"first deleted", [](Spans& b) { b.s1.Delete(); }, "=SUM('S2:S3'!A1)", "n:55"},
        {"last deleted", [](Spans& b) { b.s3.Delete(); }, "=SUM('S1:S2'!A1)", "n:33"},
        {"all but the last deleted", [](Spans& b) { b.s1.Delete(), b.s2.Delete(); }, "=SUM('S3'!A1)", "n:33"},
        {"all deleted", [](Spans& b) { b.s1.Delete(), b.s3.Delete(), b.s2.Delete(); }, "=SUM(#REF!)", "e:#REF!"},
        {"first renamed", [](Spans& b) { b.s1.SetName("Jan 1"); }, "=SUM('Jan 1:S3'!A1)", "n:66"},
    };
    for (const Case& c : cases) {
        Spans b;
        b.sum.Range("B1").SetFormula("=SUM(S1:S3!A1)");
        b.sum.Range("B2").SetFormula("=SUM(Firsts)");
        b.book.Calculate();
        qelxl::EditRecord record;
        {
            qelxl::Recorded recording(&record);
            c.edit(b);
        }
        EXPECT_EQ(b.Text("B1"), c.text) << c.what;
        EXPECT_EQ(b.At("B1"), c.want) << c.what;
        EXPECT_EQ(b.At("B2"), c.want) << c.what;
        // What the span reads now is what the graph follows: every sheet's
        // A1 to 0, then back.
        std::vector<std::pair<Worksheet*, qelxl::Variant>> was;
        for (long i = 1; i <= b.book.GetWorksheets().Count(); ++i)
            if (Worksheet& s = b.book.GetWorksheets().Item(i); &s != &b.sum) {
                was.push_back({&s, s.Range("A1").Value()});
                s.Range("A1").SetValue(0.0);
            }
        EXPECT_EQ(b.At("B1"), std::string(c.want) == "e:#REF!" ? "e:#REF!" : "n:0") << c.what;
        for (const auto& [s, v] : was)
            s->Range("A1").SetValue(v);
        EXPECT_EQ(b.At("B1"), c.want) << c.what;
        record.Undo();
        EXPECT_EQ(b.Text("B1"), "=SUM('S1:S3'!A1)") << c.what;
        EXPECT_EQ(b.At("B1"), "n:66") << c.what;
        EXPECT_EQ(b.At("B2"), "n:66") << c.what;
        EXPECT_EQ(b.book.GetNames().Item("Firsts").RefersTo(), "='S1:S3'!$A$1") << c.what;
        b.s2.Range("A1").SetValue(23.0);
        EXPECT_EQ(b.At("B1"), "n:67") << c.what;
    }
}

TEST(SheetSpans, QuotedEndsReadBackQuotedTogether) {
    Spans b;
    b.s1.SetName("S 1");
    b.s3.SetName("it's");
    b.sum.Range("A1").SetFormula("=SUM('S 1:it''s'!A1:A2)");
    EXPECT_EQ(b.Text("A1"), "=SUM('S 1:it''s'!A1:A2)");
    EXPECT_EQ(b.At("A1"), "n:72");
    EXPECT_EQ(b.book.GetNames().Item("Firsts").RefersTo(), "='S 1:it''s'!$A$1");
    // Names that need no quotes get none.
    b.s1.SetName("Jan");
    b.s3.SetName("Mar");
    EXPECT_EQ(b.Text("A1"), "=SUM(Jan:Mar!A1:A2)");
    b.sum.Range("A2").SetFormula("=SUM(Mar:Jan!A2)");
    EXPECT_EQ(b.Text("A2"), "=SUM(Jan:Mar!A2)");
    EXPECT_EQ(b.At("A2"), "n:6");
}

} // namespace
