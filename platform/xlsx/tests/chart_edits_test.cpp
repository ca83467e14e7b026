// A chart anchored to one cell keeps its size when rows go in under it, as a
// picture does.
#include "books.h"
#include "kept_fixture.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

// ------------------------------------------------------------ anchors

struct ChartAnchor {
    const char* name;
    // The saved anchor made into this one.
    std::function<std::string(std::string)> anchor;
    bool keepsSize;
};

void PrintTo(const ChartAnchor& a, std::ostream* os) {
    *os << a.name;
}

const ChartAnchor kAnchors[] = {
    {"OneCell",
     [](std::string d) {
         d = std::regex_replace(d, std::regex("<xdr:twoCellAnchor>"), "<xdr:oneCellAnchor>");
         d = std::regex_replace(d, std::regex("</xdr:twoCellAnchor>"), "</xdr:oneCellAnchor>");
         return std::regex_replace(d, std::regex("<xdr:to>.*?</xdr:to>"),
                                   "<xdr:ext cx=\"3600000\" cy=\"2160000\"/>");
     },
     true},
    {"TwoCellsMovingOnly",
     [](std::string d) {
         return std::regex_replace(d, std::regex("<xdr:twoCellAnchor>"), "<xdr:twoCellAnchor editAs=\"oneCell\">");
     },
     true},
    {"TwoCellsSizedWithThem", [](std::string d) { return d; }, false},
};

class ChartAnchors : public ::testing::TestWithParam<ChartAnchor> {};

TEST_P(ChartAnchors, KeepTheChartsSizeAsAPictureWhenRowsGoInUnderIt) {
    const ChartAnchor& a = GetParam();
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& ws = book.Worksheets().Item(1L);
    ws.Range("A1:A3").SetValues({{1.0}, {2.0}, {3.0}});
    // 283.46 by 170.08 points: 3,600,000 by 2,160,000 EMU, from row 3.
    ws.ChartObjects().Add(0, 30, 3600000.0 / 12700, 2160000.0 / 12700).Chart().NewSeries().SetFormula(
        "=SERIES(,,Sheet1!$A$1:$A$3,1)");
    const std::string made = KeptFile(std::string("anchor-") + a.name + "-made.xlsx");
    xl::saveWorkbook(book, made);
    const std::string file = KeptFile(std::string("anchor-") + a.name + ".xlsx");
    xlsxtest::EditPackage(made, file, [&](const std::string& part, std::string text) -> std::optional<std::string> {
        return part == "xl/drawings/drawing1.xml" ? a.anchor(text) : text;
    });
    Application other;
    Workbook& opened = xl::openWorkbook(other, file);
    ChartObject& c = opened.Worksheets().Item(1L).ChartObjects().Item(1L);
    const double height = c.Height;
    opened.Worksheets().Item(1L).Range("5:6").Insert();
    EXPECT_NEAR(c.Height, a.keepsSize ? height : height + 2 * 12.75, 1e-3);
    const std::string saved = KeptFile(std::string("anchor-") + a.name + "-edited.xlsx");
    xl::saveWorkbook(opened, saved);
    Application third;
    EXPECT_NEAR(xl::openWorkbook(third, saved).Worksheets().Item(1L).ChartObjects().Item(1L).Height.get(),
                c.Height.get(), 0.01);
    if (std::string(a.name) == "OneCell") {
        EXPECT_NE(xlsxtest::PackagePart(saved, "xl/drawings/drawing1.xml").find("cy=\"2160000\""), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Anchors, ChartAnchors, ::testing::ValuesIn(kAnchors),
                         [](const ::testing::TestParamInfo<ChartAnchor>& i) { return std::string(i.param.name); });

} // namespace
