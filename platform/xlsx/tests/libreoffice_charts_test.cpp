// Charts made here as LibreOffice draws them: a series left in the chart's
// automatic colours is drawn filled (bars) or stroked (lines) in colours of
// the file's theme, a colour set here stays that colour, a chart over
// labelled rows shows their labels, and our own reader reads the file back as
// it was made.
#include "libreoffice_files.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/xlsx/xlsx.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qelxl;
using lotest::Files;

// Three charts of B2:C6 as a program makes them, named from B1:C1: columns
// and lines in the automatic colours, and bars with one series coloured.
void BuildMadeCharts(Workbook& book) {
    Worksheet& ws = book.Worksheets().Item(1);
    ws.SetName("Made");
    ws.Range("A1:C6").SetValues({{"Part", "Mass", "Cost"},
                                 {"Frame", 12.0, 40.0},
                                 {"Motor", 8.0, 55.0},
                                 {"Gear", 3.0, 20.0},
                                 {"Shaft", 2.0, 12.0},
                                 {"Cover", 1.0, 8.0}});
    struct Made {
        const char* name;
        long type;
        double top;
    };
    for (const Made& m : {Made{"Columns", xlColumnClustered, 10}, Made{"Lines", xlLineMarkers, 200},
                          Made{"Bars", xlBarClustered, 390}}) {
        ChartObject& o = ws.ChartObjects().Add(200, m.top, 260, 180);
        o.Name = m.name;
        o.Chart().ChartType = m.type;
        Chart& c = o.Chart();
        c.SetSourceData(ws.Range("B2:C6"), xlColumns);
        c.SeriesCollection(1).SetName("=Made!$B$1");
        c.SeriesCollection(2).SetName("=Made!$C$1");
    }
    ws.ChartObjects().Item("Bars").Chart().SeriesCollection(2).Interior = InteriorFormat{RGB(255, 102, 51), xlSolid};
    // Labelled rows: the parts' names are the categories.
    ChartObject& labelled = ws.ChartObjects().Add(480, 10, 260, 180);
    labelled.Name = "Labelled";
    labelled.Chart().SetSourceData(ws.Range("B2:C6"), xlColumns);
    for (long i = 1; i <= 2; ++i)
        labelled.Chart().SeriesCollection(i).SetXValues(ws.Range("A2:A6"));
    labelled.Chart().SeriesCollection(1).SetName("=Made!$B$1");
    labelled.Chart().SeriesCollection(2).SetName("=Made!$C$1");
}

const bool kAdded = lotest::AddBook("made-charts", {BuildMadeCharts, false, "Made"});

// LibreOffice's record of a chart: how each series is drawn ("chartdraw"),
// the category axis' labels ("chartcats").
std::string Seen(const char* record, const std::string& chart) {
    for (const std::vector<std::string>& r : Files::Of("made-charts").libreoffice.Records(record))
        if (r.size() >= 2 && r[0] == "Made" && r[1] == chart) return r.size() == 3 ? r[2] : std::string();
    return "no chart " + chart;
}
std::string Drawn(const std::string& chart) {
    return Seen("chartdraw", chart);
}

// A chart over labelled rows shows the labels along its category axis; one
// without a category range numbers its points, as in any spreadsheet.
TEST(LibreOfficeCharts, ShowsTheCategoriesOfAChartOverLabelledRows) {
    ASSERT_TRUE(kAdded);
    EXPECT_EQ(Seen("chartcats", "Labelled"), "Frame,Motor,Gear,Shaft,Cover");
    EXPECT_EQ(Seen("chartcats", "Columns"), "");
}

TEST(LibreOfficeCharts, DrawsTheSeriesInTheAutomaticColoursFilledAndStroked) {
    ASSERT_TRUE(kAdded);
    // FillStyle:Color/LineStyle/BorderStyle:BorderColor of each series; the
    // automatic colours are the theme's first accents.
    EXPECT_EQ(Drawn("Columns"), "SOLID:4F81BD/SOLID/NONE:000000;SOLID:C0504D/SOLID/NONE:000000");
    EXPECT_EQ(Drawn("Lines"), "SOLID:4F81BD/SOLID/SOLID:000000;SOLID:C0504D/SOLID/SOLID:000000");
    EXPECT_EQ(Drawn("Bars"), "SOLID:4F81BD/SOLID/NONE:000000;SOLID:FF6633/SOLID/NONE:000000");
}

TEST(LibreOfficeCharts, OurReaderReadsTheAutomaticColoursBackAsAutomatic) {
    Application app;
    Workbook& back = qel::xlsx::openWorkbook(app, Files::Path("made-charts"));
    Worksheet& ws = back.Worksheets().Item("Made");
    for (const char* name : {"Columns", "Lines", "Bars"}) {
        const Chart& mine =
            std::as_const(Files::Book("made-charts").Worksheets().Item("Made").ChartObjects().Item(name)).Chart();
        const Chart& read = std::as_const(ws.ChartObjects().Item(name)).Chart();
        ASSERT_EQ(read.SeriesCount(), mine.SeriesCount()) << name;
        for (long i = 1; i <= mine.SeriesCount(); ++i) {
            const Series& a = mine.SeriesCollection(i);
            const Series& b = read.SeriesCollection(i);
            EXPECT_EQ(b.Formula(), a.Formula()) << name << " " << i;
            EXPECT_EQ(b.Interior.Pattern, a.Interior.Pattern) << name << " " << i;
            if (a.Interior.Pattern == xlSolid) {
                EXPECT_EQ(b.Interior.Color, a.Interior.Color) << name << " " << i;
            }
            EXPECT_EQ(b.Border.LineStyle, a.Border.LineStyle) << name << " " << i;
            EXPECT_EQ(b.Border.AutomaticColor, a.Border.AutomaticColor) << name << " " << i;
        }
    }
}

} // namespace
