// Worksheet functions against a table of formulas and independently computed results.
#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include "qel_test_paths.h"

namespace {

using qelxl::Variant;

TEST(SheetFunctions, TableOfFormulasGivesExpectedValues) {
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
    ws.Range("A1").SetValue(4.0);
    ws.Range("A3").SetValue(7.0);
    ws.Range("A4").SetValue("text");
    ws.Range("A5").SetValue(true);
    for (int i = 1; i <= 5; ++i)
        ws.Cells(i, 2).SetValue(static_cast<double>(i));
    ws.Range("C1").SetValue("apple");
    ws.Range("C2").SetValue("Banana");
    ws.Range("C3").SetValue("cherry");

    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/functions.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        std::string formula = line.substr(0, tab), expected = line.substr(tab + 1);
        qelxl::Range cell = ws.Range("F1");
        cell.SetFormula(formula);
        Variant v = cell.Value();
        if (expected.rfind("s:", 0) == 0) {
            ASSERT_TRUE(v.IsString()) << formula;
            EXPECT_EQ(v.AsString(), expected.substr(2)) << formula;
        } else if (expected.rfind("b:", 0) == 0) {
            ASSERT_TRUE(v.IsBool()) << formula;
            EXPECT_EQ(v.AsBool(), expected.substr(2) == "TRUE") << formula;
        } else if (expected.rfind("e:", 0) == 0) {
            ASSERT_TRUE(v.IsError()) << formula;
            EXPECT_EQ(qel::CellErrorText(v.AsError()), expected.substr(2)) << formula;
        } else {
            ASSERT_TRUE(v.IsDouble())
                << formula << " gave " << (v.IsError() ? qel::CellErrorText(v.AsError()) : "");
            double want = std::stod(expected);
            EXPECT_NEAR(v.AsDouble(), want, 1e-12 * std::max(1.0, std::fabs(want))) << formula;
        }
        ++n;
    }
    EXPECT_GT(n, 100);
}

TEST(SheetFunctions, MaxIfArrayFormulaSkipsFalse) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    ws.Range("A1").SetValue(4.0);
    ws.Range("A3").SetValue(7.0);
    ws.Range("B1").SetFormulaArray("=MAX(IF(A1:A3<>\"\",A1:A3))");
    ws.Range("B2").SetFormulaArray("=MIN(IF(A1:A3<>\"\",A1:A3))");
    EXPECT_EQ(ws.Range("B1").Value(), Variant(7.0));
    EXPECT_EQ(ws.Range("B2").Value(), Variant(4.0));
    EXPECT_TRUE(ws.Range("B1").HasArray());
    EXPECT_EQ(ws.Range("B2").FormulaArray(), "=MIN(IF(A1:A3<>\"\",A1:A3))");
    // Once the blank cell holds a number it takes part.
    ws.Range("A2").SetValue(-1.0);
    EXPECT_EQ(ws.Range("B2").Value(), Variant(-1.0));
}

TEST(SheetFunctions, ArrayFormulaOverABlockGivesOneElementPerCell) {
    qelxl::Application app;
    qelxl::Worksheet& ws = app.GetWorkbooks().Add().GetWorksheets().Item(1);
    for (int i = 1; i <= 3; ++i)
        ws.Cells(i, 1).SetValue(static_cast<double>(i));
    ws.Range("B1:B3").SetFormulaArray("=A1:A3*10");
    EXPECT_EQ(ws.Range("B3").Value(), Variant(30.0));
    try {
        ws.Range("B2").SetValue(1.0);
        FAIL() << "part of an array was changed";
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), 1004);
    }
}

} // namespace
