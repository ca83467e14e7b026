// A chart a file brought follows the edits of the cells it reads: its title
// and data labels read from cells move with inserted and deleted rows, name a
// renamed sheet anew and read #REF! once their sheet goes, for every kind the
// engine models; a chart sheet's references do the same; a chart anchored to
// one cell keeps its size when rows go in under it, as a picture does.
#include "books.h"
#include "kept_fixture.h"
#include "parts.h"

#include "qel/sheet/chart.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qelxl;
using namespace keptfixture;
namespace xl = qel::xlsx;

// ------------------------------------------------------------ titles and labels

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Sheet Data: a title in A1, months in A2:A4, flows in B2:B4, their labels in
// C2:C4; a chart of `type` on the sheet Charts, as a file gives it: titled
// from A1, each point labelled from C2:C4, the first also from C2.
std::string LabelledChartFile(long type, const std::string& name) {
    Application app;
    Workbook& book = app.Workbooks().Add();
    Worksheet& charts = book.Worksheets().Item(1L);
    charts.SetName("Charts");
    Worksheet& data = book.Worksheets().Item(2L);
    data.SetName("Data");
    data.Range("A1").SetValue("Pump flows");
    data.Range("A2:C4").SetValues({{"Jan", 10.0, "Jan: 10"}, {"Feb", 12.0, "Feb: 12"}, {"Mar", 9.0, "Mar: 9"}});
    Chart& c = charts.ChartObjects().Add(10, 10, 300, 180).Chart();
    c.ChartType = type;
    c.NewSeries().SetFormula("=SERIES(Data!$B$1,Data!$A$2:$A$4,Data!$B$2:$B$4,1)");
    const std::string plain = KeptFile("chart-" + name + "-made.xlsx");
    xl::saveWorkbook(book, plain);
    const std::string labelled = KeptFile("chart-" + name + ".xlsx");
    xlsxtest::EditPackage(plain, labelled, [](const std::string& part, std::string text) -> std::optional<std::string> {
        if (part != "xl/charts/chart1.xml") return text;
        const std::string title =
            "<c:title><c:tx><c:strRef><c:f>Data!$A$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\">"
            "<c:v>Pump flows</c:v></c:pt></c:strCache></c:strRef></c:tx><c:overlay val=\"0\"/></c:title>"
            "<c:autoTitleDeleted val=\"0\"/>";
        const std::string labels =
            "<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:tx><c:strRef><c:f>Data!$C$2</c:f></c:strRef></c:tx>"
            "<c:showVal val=\"1\"/></c:dLbl><c:showVal val=\"1\"/></c:dLbls>";
        const std::string range =
            "<c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" "
            "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"><c15:datalabelsRange>"
            "<c15:f>Data!$C$2:$C$4</c15:f></c15:datalabelsRange></c:ext></c:extLst>";
        ReplaceAll(text, "<c:autoTitleDeleted val=\"1\"/>", title);
        ReplaceAll(text, "<c:cat>", labels + "<c:cat>");
        ReplaceAll(text, "<c:xVal>", labels + "<c:xVal>");
        ReplaceAll(text, "</c:ser>", range + "</c:ser>");
        return text;
    });
    return labelled;
}

// Every reference of the saved chart part, in its order.
std::vector<std::string> ChartRefs(const std::string& path) {
    pugi::xml_document doc;
    const std::string xml = xlsxtest::PackagePart(path, "xl/charts/chart1.xml");
    doc.load_string(xml.c_str());
    std::vector<std::string> out;
    for (const pugi::xpath_node& f : doc.select_nodes("//*[local-name()='f']"))
        out.emplace_back(f.node().text().get());
    return out;
}

struct ChartKind {
    const char* name;
    long type;
};

struct TitleEdit {
    const char* name;
    std::function<void(Workbook&)> edit;
    // The title's, the first label's, the series' name, categories and
    // values, the labels' range, as the part orders them; the title shown,
    // and the labels the points show (the first point's own; the file does
    // not show the range).
    std::vector<std::string> refs;
    std::string shown;
    std::vector<std::string> labels;
};

void PrintTo(const ChartKind& k, std::ostream* os) {
    *os << k.name;
}
void PrintTo(const TitleEdit& e, std::ostream* os) {
    *os << e.name;
}

const ChartKind kKinds[] = {{"Column", xlColumnClustered},
                            {"Bar", xlBarClustered},
                            {"Line", xlLineMarkers},
                            {"Scatter", xlXYScatter}};

const TitleEdit kTitleEdits[] = {
    {"RowInsertedAbove",
     [](Workbook& b) { b.Worksheets().Item("Data").Range("1:1").Insert(); },
     {"Data!$A$2", "Data!$B$2", "Data!$C$3", "Data!$A$3:$A$5", "Data!$B$3:$B$5", "Data!$C$3:$C$5"},
     "Pump flows",
     {"Jan: 10"}},
    {"SheetRenamed",
     [](Workbook& b) { b.Worksheets().Item("Data").SetName("Figures"); },
     {"Figures!$A$1", "Figures!$B$1", "Figures!$C$2", "Figures!$A$2:$A$4", "Figures!$B$2:$B$4",
      "Figures!$C$2:$C$4"},
     "Pump flows",
     {"Jan: 10"}},
    {"SheetDeleted",
     [](Workbook& b) { b.Worksheets().Item("Data").Delete(); },
     {"#REF!", "#REF!", "#REF!", "#REF!", "#REF!", "#REF!"},
     "",
     {}},
};

class ChartTitlesAndLabels : public ::testing::TestWithParam<std::tuple<ChartKind, TitleEdit>> {};

TEST_P(ChartTitlesAndLabels, FollowTheirCellsAsTheSeriesDo) {
    const auto& [kind, e] = GetParam();
    const std::string name = std::string(kind.name) + "-" + e.name;
    const std::string file = LabelledChartFile(kind.type, name);
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, file);
    Worksheet& charts = book.Worksheets().Item("Charts");
    ASSERT_EQ(charts.ChartObjects().Count(), 1) << "the chart was not read as a chart of its kind";
    e.edit(book);
    const Chart& chart = charts.ChartObjects().Item(1L).Chart();
    EXPECT_EQ(chart.TitleText(), e.shown);
    const ChartData shows = chart.Data();
    EXPECT_EQ(shows.title, e.shown);
    ASSERT_EQ(shows.series.size(), 1u);
    EXPECT_EQ(shows.series[0].labels, e.labels);
    const std::string saved = KeptFile("chart-" + name + "-edited.xlsx");
    xl::saveWorkbook(book, saved);
    std::vector<std::string> refs = ChartRefs(saved);
    // The part's order: title, the first point's label, the series', the range of labels.
    EXPECT_EQ(refs, e.refs);
}

INSTANTIATE_TEST_SUITE_P(Edits, ChartTitlesAndLabels,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kTitleEdits)),
                         [](const ::testing::TestParamInfo<std::tuple<ChartKind, TitleEdit>>& i) {
                             return std::string(std::get<0>(i.param).name) + std::get<1>(i.param).name;
                         });

// A chart sheet's chart (openpyxl_chart_caches.xlsx: a line chart titled from
// Data!A1 of Data!D3:D6 and a union of flows): with the rows it plots deleted
// its references read #REF! on their sheet, and a rename names the sheet anew
// there too.
TEST(ChartSheetReferences, ToDeletedCellsNameTheRenamedSheet) {
    Application app;
    app.SetDisplayAlerts(false);
    Workbook& book = xl::openWorkbook(app, Data("openpyxl_chart_caches.xlsx"));
    Worksheet& data = book.Worksheets().Item("Data");
    data.Range("3:6").Delete();
    data.SetName("Figures");
    const std::string saved = KeptFile("chartsheet-renamed.xlsx");
    xl::saveWorkbook(book, saved);
    std::vector<std::string> refs;
    pugi::xml_document doc;
    const std::string xml = xlsxtest::PackagePart(saved, "xl/charts/chart3.xml");
    doc.load_string(xml.c_str());
    for (const pugi::xpath_node& f : doc.select_nodes("//*[local-name()='f']"))
        refs.emplace_back(f.node().text().get());
    EXPECT_EQ(refs, (std::vector<std::string>{"Figures!$A$1", "Figures!#REF!", "(Figures!#REF!,Figures!#REF!)"}));
}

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
