// Charts with nothing to plot: the data sheet deleted (every reference reads
// #REF!), all values zero, or both value limits set to one number. The plot
// stays empty (or flat) and each axis label stands in a place of its own, as
// a desktop spreadsheet draws them.
#include "qel/sheet/chart.h"
#include "qel/sheet/guiapplication.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/testing/recording_device.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace qelxl;

// A text the painter drew, where its baseline starts.
struct DrawnText {
    std::string text;
    QPointF at;
};

// A paint engine that keeps the texts drawn with it and draws nothing else.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(AllFeatures) {}
    std::vector<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override {
        if (s.state() & DirtyTransform) transform_ = s.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        texts.push_back({item.text().toStdString(), transform_.map(p)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    Type type() const override { return User; }

private:
    QTransform transform_;
};

// The texts `chart` draws.
std::vector<DrawnText> TextsOf(const Chart& chart) {
    EnsureGuiApplication();
    chartpixels::RecordingDevice<TextRecorder> device;
    QPainter p(&device);
    chart.Paint(p);
    p.end();
    return device.engine.texts;
}

// The texts drawn left of the plot (the value axis of columns and lines)
// or below it (that of bars), in drawing order.
std::vector<DrawnText> ValueLabels(const Chart& chart, bool below) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : TextsOf(chart))
        if (below ? t.at.y() > chart.PlotArea.InsideTop() + chart.PlotArea.InsideHeight()
                  : t.at.x() < chart.PlotArea.InsideLeft())
            out.push_back(t);
    return out;
}

std::string Joined(const std::vector<DrawnText>& texts) {
    std::string out;
    for (const DrawnText& t : texts)
        out += (out.empty() ? "" : " ") + t.text;
    return out;
}

// The least distance between two labels along the axis.
double Closest(const std::vector<DrawnText>& texts, bool below) {
    double closest = 1e9;
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            closest = std::min(closest, below ? std::abs(texts[i].at.x() - texts[j].at.x())
                                              : std::abs(texts[i].at.y() - texts[j].at.y()));
    return closest;
}

struct DataChart {
    DataChart() {
        app.SetDisplayAlerts(false);
        data.SetName("Data");
        data.Range("A1:B4").SetValues({{"Item", "Val"}, {"a", 3.0}, {"b", 5.0}, {"c", 2.0}});
        chart.NewSeries().SetFormula("=SERIES(Data!$B$1,Data!$A$2:$A$4,Data!$B$2:$B$4,1)");
    }
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& charts = wb.Worksheets().Item(1L);
    Worksheet& data = wb.Worksheets().Add(nullptr, &charts);
    Chart& chart = charts.ChartObjects().Add(0, 0, 300, 200).Chart();
};

struct NothingCase {
    const char* name;
    long type;
    void (*make)(DataChart&);
    const char* labels; // of the value axis, in drawing order
};

void PrintTo(const NothingCase& c, std::ostream* os) {
    *os << c.name;
}

const NothingCase kNothingCases[] = {
    {"ColumnsOfADeletedSheet", xlColumnClustered, [](DataChart& b) { b.data.Delete(); }, "0 0.2 0.4 0.6 0.8 1"},
    {"BarsOfADeletedSheet", xlBarClustered, [](DataChart& b) { b.data.Delete(); }, "0 0.2 0.4 0.6 0.8 1"},
    {"LinesOfADeletedSheet", xlLineMarkers, [](DataChart& b) { b.data.Delete(); }, "0 0.2 0.4 0.6 0.8 1"},
    {"ScatterOfADeletedSheet", xlXYScatter, [](DataChart& b) { b.data.Delete(); }, "0 0.2 0.4 0.6 0.8 1"},
    {"ColumnsOfZeros", xlColumnClustered,
     [](DataChart& b) { b.data.Range("B2:B4").SetValues({{0.0}, {0.0}, {0.0}}); }, "0 0.2 0.4 0.6 0.8 1"},
    {"ColumnsOfNegativeZeros", xlColumnClustered,
     [](DataChart& b) {
         b.data.Range("B2:B4").SetValues({{0.0}, {0.0}, {0.0}});
         b.chart.Axes(xlValue).SetMaximumScale(0);
     },
     "-1 -0.8 -0.6 -0.4 -0.2 0"},
    {"ColumnsAcrossZero", xlColumnClustered,
     [](DataChart& b) { b.data.Range("B2:B4").SetValues({{-0.3}, {0.1}, {0.2}}); },
     "-0.3 -0.2 -0.1 0 0.1 0.2"},
    {"LimitsOfOneNumber", xlLineMarkers,
     [](DataChart& b) {
         b.chart.Axes(xlValue).SetMinimumScale(5);
         b.chart.Axes(xlValue).SetMaximumScale(5);
     },
     "5"},
};

class NothingToPlot : public ::testing::TestWithParam<NothingCase> {};

TEST_P(NothingToPlot, EachValueLabelStandsApart) {
    const NothingCase& c = GetParam();
    DataChart b;
    b.chart.ChartType = c.type;
    c.make(b);
    const bool below = c.type == xlBarClustered;
    const std::vector<DrawnText> labels = ValueLabels(b.chart, below);
    EXPECT_EQ(Joined(labels), c.labels);
    if (labels.size() > 1) {
        EXPECT_GE(Closest(labels, below), 10) << "labels drawn over one another";
    }
}

std::string NothingCaseName(const ::testing::TestParamInfo<NothingCase>& c) {
    return c.param.name;
}

INSTANTIATE_TEST_SUITE_P(Charts, NothingToPlot, ::testing::ValuesIn(kNothingCases), NothingCaseName);

TEST(NothingToPlot, ADeletedDataSheetLeavesTheSeriesWithoutPointsOrCategories) {
    DataChart b;
    b.data.Delete();
    ASSERT_EQ(b.chart.SeriesCollection(1).Formula(), "=SERIES(#REF!,#REF!,#REF!,1)");
    const ChartData data = b.chart.Data();
    ASSERT_EQ(data.series.size(), 1u);
    EXPECT_TRUE(data.series[0].points.empty());
    EXPECT_TRUE(data.series[0].xs.empty());
    // Only the value labels and the legend's entry: no category label.
    std::vector<std::string> others;
    for (const DrawnText& t : TextsOf(b.chart))
        if (t.at.x() >= b.chart.PlotArea.InsideLeft()) others.push_back(t.text);
    EXPECT_EQ(others, std::vector<std::string>{"Series1"});
}

} // namespace
