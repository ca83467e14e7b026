// Formulas reading the same cells of every sheet from one to another, as a
// file writes them ("Jan:Feb!A1", "'Jan:Mar 3'!A1:A2", in cells and names):
// worked out when the file opens, followed as its cells change, and written
// back as the file wrote them (make_sheet_spans.py).
#include "kept_fixture.h"

#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace keptfixture;

std::string At(Worksheet& ws, const char* cell) {
    const Variant v = ws.Range(cell).Value();
    if (v.IsDouble()) return std::to_string(v.AsDouble());
    if (v.IsError()) return qel::CellErrorText(v.AsError());
    return "?";
}

TEST(SheetSpansFile, WorkedOutFollowedAndWrittenBack) {
    struct Cell {
        const char* at;
        const char* formula;
        const char* value;
    };
    const Cell cells[] = {
        {"B1", "=SUM(Jan:Feb!A1)", "33.000000"},
        {"B2", "=SUM('Jan:Mar 3'!A1:A2)", "72.000000"},
        {"B3", "=SUM(Firsts)", "66.000000"},
        {"B4", "=AVERAGE(Jan:Feb!A1:A2)", "9.000000"},
        {"B5", "=Jan:Feb!A1", "#VALUE!"},
    };
    RoundTrip t("sheet_spans.xlsx");
    for (Workbook* book : {t.book, t.back}) {
        Worksheet& summary = book->Worksheets().Item("Summary");
        for (const Cell& c : cells) {
            EXPECT_EQ(summary.Range(c.at).Formula(), c.formula) << c.at;
            EXPECT_EQ(At(summary, c.at), c.value) << c.at;
        }
        EXPECT_EQ(book->GetNames().Item("Firsts").RefersTo(), "='Jan:Mar 3'!$A$1");
    }
    EXPECT_EQ(xlsxtest::Lines(t.opened.warnings), "");
    const std::string sheet = t.Part("xl/worksheets/sheet4.xml");
    for (const char* written : {"<f>SUM(Jan:Feb!A1)</f><v>33</v>", "<f>SUM('Jan:Mar 3'!A1:A2)</f><v>72</v>",
                                "<f>Jan:Feb!A1</f><v>#VALUE!</v>"})
        EXPECT_TRUE(Has(sheet, written)) << written << "\n" << sheet;
    EXPECT_TRUE(Has(t.Part("xl/workbook.xml"), ">'Jan:Mar 3'!$A$1</definedName>"));
    // A sheet between the ends changes, and what reads it follows.
    t.book->Worksheets().Item("Feb").Range("A1").SetValue(100.0);
    Worksheet& summary = t.book->Worksheets().Item("Summary");
    EXPECT_EQ(At(summary, "B1"), "111.000000");
    EXPECT_EQ(At(summary, "B2"), "150.000000");
    EXPECT_EQ(At(summary, "B3"), "144.000000");
}

} // namespace
