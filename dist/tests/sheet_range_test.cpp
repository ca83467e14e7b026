// c_Distribution reading worksheet cells of the spreadsheet engine: parameters
// and limits in cells, histogram data in ranges, addresses in the messages.
#include "qeldist/SheetRange.h"

#include "qeldist/c_Distribution.h"
#include "qeldist/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qeldist;
using qel::Variant;

namespace {
struct Book {
    qelxl::Application app;
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    qelxl::Worksheet& ws = book.GetWorksheets().Item(1);
};
} // namespace

TEST(SheetCells, HistogramFromAWorksheetRange) {
    Book b;
    b.ws.Range("B2:B7").SetValues({{3.0}, {1.0}, {Variant()}, {3.0}, {"n/a"}, {2.0}});
    c_Distribution d;
    d.distType("Histogram");
    d.param1(CellsOf(b.ws.Range("B2:B7")));
    d.param2("Raw Data");
    d.ltl("-Infinity");
    d.utl("+Infinity");
    std::string cause;
    ASSERT_TRUE(d.ParamsOK(cause)) << cause;
    EXPECT_DOUBLE_EQ(d.mean(), 2.25); // the blank and the text are no values
    EXPECT_DOUBLE_EQ(d.cdf(2.5), 0.5);
}

TEST(SheetCells, MessagesNameTheWorksheetCell) {
    Book b;
    b.ws.Range("C4:D5").SetValues({{1.0, 2.0}, {2.0, -1.0}});
    c_Distribution d;
    d.distType("Histogram");
    d.param1(CellsOf(b.ws.Range("C4:D5")));
    d.param2("Data and Counts (2 cols)");
    d.ltl("-Infinity");
    d.utl("+Infinity");
    std::string cause;
    EXPECT_FALSE(d.ParamsOK(cause));
    EXPECT_EQ(cause, "Negative count value found in cell $D$5.  Please correct.");
}

TEST(SheetCells, ParametersAndLimitsInCells) {
    Book b;
    b.ws.Range("A1").SetValue(10.0);
    b.ws.Range("A2").SetValue(2.0);
    b.ws.Range("A3").SetFormula("=A1+A2*10");
    b.ws.Range("A4").SetValue(qel::CellError{qelxl::xlErrDiv0});
    c_Distribution d;
    d.distType("Normal");
    d.param1(CellsOf(b.ws.Range("A1")));
    d.param2(CellsOf(b.ws.Range("A2")));
    d.ltl("-Infinity");
    d.utl(CellsOf(b.ws.Range("A3")));
    std::string cause;
    ASSERT_TRUE(d.ParamsOK(cause)) << cause;
    EXPECT_EQ(d.mean(), 10);
    EXPECT_EQ(d.pdf(31), 0); // above the upper limit of 30
    b.ws.Range("A1").SetValue(20.0);
    EXPECT_EQ(d.mean(), 10);
    d.Dynamic(true);
    EXPECT_EQ(d.mean(), 20);

    d.param2(CellsOf(b.ws.Range("A4")));
    EXPECT_FALSE(d.ParamsOK(cause));
    EXPECT_EQ(cause, "Error in cell value for Std Dev.  Must be a non-negative real number.");
    d.param2(CellsOf(b.ws.Range("A1:A2")));
    EXPECT_FALSE(d.ParamsOK(cause));
    EXPECT_EQ(cause, "More than one cell selected for Std Dev.  Must be a non-negative real number.");
    d.param2(CellsOf(qelxl::Range()));
    EXPECT_FALSE(d.ParamsOK(cause));
    EXPECT_EQ(cause, "Non-numeric value for Std Dev.  Must be a non-negative real number.");
}
