// The spreadsheet's documented results, class by class: tables of formulas
// over a small fixture (generators and LibreOffice cross-check in
// data/gen_conformance*.py), typed dates and times, formulas written back.
#include "book.h"
#include "qel/sheet/useractions.h"

#include "qel/sheet/rangeformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>
#include "qel_test_paths.h"

namespace {

using qelxl::Variant;
using sheettest::Book;

// The fixture the table's formulas read; see the generator.
void Fill(Book& b) {
    qelxl::Worksheet& s1 = b.ws;
    s1.Range("A1").SetValue(4.0);
    s1.Range("A3").SetValue(7.0);
    s1.Range("A4").SetValue("text");
    s1.Range("A5").SetValue(true);
    for (int i = 1; i <= 5; ++i)
        s1.Cells(i, 2).SetValue(static_cast<double>(i));
    s1.Range("C1").SetValue("apple");
    s1.Range("C2").SetValue("Banana");
    s1.Range("C3").SetValue("cherry");
    s1.Range("D1").SetValue("Größe");
    s1.Range("D2").SetValue("ünï");
    s1.Range("D3").SetValue("e\xCC\x81t\xC3\xA9");
    s1.Range("E1").SetFormula("=\"\"");
    s1.Range("E3").SetValue("'1");
    s1.Range("E4").SetValue(1.0);
    s1.Range("E5").SetFormula("=1/0");
    s1.Range("F1").SetValue("'2020-01-15 08:30");
    qelxl::Worksheet& s2 = b.other;
    for (int i = 1; i <= 3; ++i)
        s2.Cells(i, 1).SetValue(static_cast<double>(i));
    s2.Range("B1").SetValue("x");
    s2.Range("B2").SetValue("y");
    s2.Range("B3").SetValue("x");
    s2.Range("C100").SetValue(10.0);
}

std::string Show(const Variant& v) {
    if (v.IsError()) return "e:" + qel::CellErrorText(v.AsError());
    if (v.IsString()) return "s:" + v.AsString();
    if (v.IsBool()) return std::string("b:") + (v.AsBool() ? "TRUE" : "FALSE");
    if (v.IsDouble()) return "n:" + qel::NumberToString(v.AsDouble());
    return "empty";
}

// Whether a cell holding `got` shows the 15 significant digits of the value
// whose nearest double is `exact`: the number shown lies within half a unit of
// its last digit of the value, give or take two steps of the double where the
// value lies on the border between two roundings.
bool ShowsDigitsOf(double got, double exact) {
    double shown = std::stod(qel::NumberToString(got));
    if (exact == 0) return shown == 0;
    double unit = std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 14);
    double step = std::nextafter(std::fabs(exact), INFINITY) - std::fabs(exact);
    return std::fabs(shown - exact) <= unit / 2 + 2 * step;
}

// One table of data/ (its generator beside it), how many rows it has at least,
// and whether its numbers are checked to the digits a cell shows rather than
// to within 1E-14 of their size.
struct Table {
    const char* name;
    int minimumRows;
    bool shownDigits = false;
};
std::string TableName(const ::testing::TestParamInfo<Table>& info) {
    return info.param.name;
}
void PrintTo(const Table& table, std::ostream* os) {
    *os << table.name;
}
const Table kTables[] = {
    {"conformance", 180},         // every class of function and operand
    {"conformance_squares", 160}, // sums of squares and products near the double range's ends
    {"conformance_days", 10},     // DAYS with times of day and date texts
    {"conformance_rate", 10, true},    // RATE where Newton's method from the guess alone fails
    {"conformance_annuity", 30, true}, // annuities at rates small enough to cancel (1+r)^n - 1
    // annuities over the double range: NPER's quotient near 1 and far from it,
    // rates down to 1E-300, (1+r)^n beyond the range
    {"conformance_annuity_range", 300, true},
};

class ConformanceTables : public ::testing::TestWithParam<Table> {};

TEST_P(ConformanceTables, DocumentedResultsOfEveryRow) {
    Book b;
    Fill(b);
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/" + GetParam().name + ".tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    ASSERT_EQ(line, "formula\texpected\tlibreoffice\tnote") << "the header line";
    int rows = 0;
    while (std::getline(in, line)) {
        size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        std::string formula = line.substr(0, t1), want = line.substr(t1 + 1, t2 - t1 - 1);
        qelxl::Range cell = b.ws.Range("H20");
        cell.SetFormula(formula);
        Variant v = cell.Value();
        ++rows;
        if (want.rfind("n:", 0) == 0 && v.IsDouble()) {
            // Exact for 0 (a sum that must snap to 0), else to the 15th digit.
            double x = std::stod(want.substr(2));
            if (GetParam().shownDigits)
                EXPECT_TRUE(ShowsDigitsOf(v.AsDouble(), x))
                    << formula << " shows " << qel::NumberToString(v.AsDouble()) << ", exact " << want;
            else
                EXPECT_NEAR(v.AsDouble(), x, 1e-14 * std::fabs(x)) << formula;
            continue;
        }
        EXPECT_EQ(Show(v), want) << formula;
    }
    EXPECT_GE(rows, GetParam().minimumRows);
}

INSTANTIATE_TEST_SUITE_P(Tables, ConformanceTables, ::testing::ValuesIn(kTables), TableName);

TEST(SheetConformance, TypedDatesAndTimesAreSerialsShownAsTyped) {
    struct Case {
        const char* typed;
        double serial;
        const char* shown;
    };
    const Case cases[] = {
        {"16:48:00", 0.7, "16:48:00"},
        {"12:00", 0.5, "12:00"},
        {"3/4/2024 10:30", 45355.4375, "3/4/2024 10:30"},
        {"3/1/2021", 44256, "3/1/2021"},
    };
    for (const Case& c : cases) {
        Book b;
        for (bool user : {false, true}) {
            qelxl::Range cell = b.ws.Range(user ? "A1" : "A2");
            if (user)
                ASSERT_EQ(qelxl::UserActions(b.app).Type(cell, c.typed), qelxl::EntryResult::Accepted);
            else
                cell.SetValue(c.typed);
            ASSERT_TRUE(cell.Value().IsDouble()) << c.typed;
            EXPECT_NEAR(cell.Value().AsDouble(), c.serial, 1e-9) << c.typed;
            EXPECT_EQ(cell.Text(), c.shown) << c.typed;
        }
    }
}

TEST(SheetConformance, NewOperandsAreWrittenBackUnchanged) {
    Book b;
    const char* formulas[] = {
        "=SUM({1,2,3;4,5,6})",
        "=INDEX({\"a\",TRUE;#N/A,-1.5},2,2)",
        "=SUM((A1:A2,C1:C2))",
        "=SUM(A1:C3 B2:D4)",
        "=COUNTA(1,,2,,3)",
        "=COUNTIF(Sheet2!A:E,\">1\")+SUM(3:5)",
    };
    for (const char* f : formulas) {
        b.ws.Range("H20").SetFormula(f);
        EXPECT_EQ(b.ws.Range("H20").Formula(), f);
    }
}

} // namespace
