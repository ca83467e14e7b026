// Charts of more points than their plot has pixels: the drawing costs what
// the pixels cost, every extreme still shows, and the category labels are
// thinned to those that fit instead of being drawn over one another.
#include "qel/sheet/chart.h"
#include "qel/sheet/guiapplication.h"
#include "qel/sheet/testing/chart_pixels.h"
#include "qel/sheet/testing/recording_device.h"

#include "objects/chart_thinning.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace qelxl;
using qel::Variant;

// A chart of `count` values in B1:B<count>, labelled by the texts of
// A1:A<count> ("1", "2", ...), 400 x 240 points, without a legend.
struct LongChart {
    LongChart(long type, long count, double (*value)(long)) {
        Grid cells(static_cast<size_t>(count), std::vector<Variant>(2));
        for (long i = 0; i < count; ++i) {
            cells[static_cast<size_t>(i)][0] = std::to_string(i + 1);
            cells[static_cast<size_t>(i)][1] = value(i);
        }
        const std::string last = std::to_string(count);
        ws.Range("A1:B" + last).SetValues(cells);
        chart.ChartType = type;
        chart.HasLegend = false;
        chart.NewSeries().SetFormula("=SERIES(,Sheet1!$A$1:$A$" + last + ",Sheet1!$B$1:$B$" + last + ",1)");
    }
    // The bytes of the drawing commands the chart gives its painter.
    int Commands() const {
        // The picture records fonts through the application, which a test run alone has not made yet.
        EnsureGuiApplication();
        QPicture picture;
        QPainter p(&picture);
        chart.Paint(p);
        p.end();
        return static_cast<int>(picture.size());
    }

    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ChartObjects cos{wb};
    Chart& chart = cos.Add(0, 0, 400, 240).Chart();
};

// Up and down within a few points: each pixel column of a long chart holds
// its whole swing.
double Wave(long i) {
    return 5 + 4 * std::sin(static_cast<double>(i) / 7.0);
}

// Over the whole chart: a long chart's markers stand on a line a pixel wide.
double Swell(long i) {
    return 5 + 4 * std::sin(static_cast<double>(i) / 4000.0);
}

struct CostCase {
    const char* name;
    long type, few, many;
    double (*value)(long) = Wave;
};

void PrintTo(const CostCase& c, std::ostream* os) {
    *os << c.name;
}

class CrowdedChartCost : public ::testing::TestWithParam<CostCase> {};

// A hundred times the points (and their labels) draw at most a few times the
// commands: those the plot's pixel columns need.
TEST_P(CrowdedChartCost, FollowsThePixelsNotThePoints) {
    const CostCase& c = GetParam();
    const int few = LongChart(c.type, c.few, c.value).Commands();
    const int many = LongChart(c.type, c.many, c.value).Commands();
    EXPECT_LT(many, 4 * few) << c.few << " points: " << few << " bytes of commands; " << c.many << ": "
                             << many;
}

INSTANTIATE_TEST_SUITE_P(Charts, CrowdedChartCost,
                         ::testing::Values(CostCase{"Line", xlLine, 500, 50000},
                                           CostCase{"LineWithMarkers", xlLineMarkers, 500, 50000, Swell},
                                           CostCase{"Columns", xlColumnClustered, 2000, 200000},
                                           CostCase{"Bars", xlBarClustered, 2000, 200000}),
                         [](const auto& row) { return std::string(row.param.name); });

// A paint engine that keeps the most points of any one line or path it was
// given to stroke, and draws nothing.
class LongestStroke : public QPaintEngine {
public:
    LongestStroke() : QPaintEngine(AllFeatures) {}
    int longest = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPath(const QPainterPath& path) override { Keep(path.elementCount()); }
    void drawPolygon(const QPointF*, int count, PolygonDrawMode) override { Keep(count); }
    void drawLines(const QLineF*, int) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return User; }

private:
    void Keep(int count) { longest = std::max(longest, count); }
};

// Top to bottom of the plot from one point to the next, as noisy readings go.
double Swing(long i) {
    return i % 2 ? 10.0 : 0.0 + 0.001 * static_cast<double>(i % 7);
}

// Qt's fill of one long stroke's outline slows with its length times its
// height (a second for 2,000 swings); strokes of a few segments cost what
// their pixels cost.
TEST(CrowdedChart, StrokesALongSwingingLineAFewSegmentsAtATime) {
    LongChart line(xlLine, 50000, Swing);
    EnsureGuiApplication();
    chartpixels::RecordingDevice<LongestStroke> device;
    QPainter p(&device);
    line.chart.Paint(p);
    p.end();
    EXPECT_GT(device.engine.longest, 1) << "the line was drawn";
    EXPECT_LE(device.engine.longest, 32) << "points in the longest stroke";
}

struct StrokeCase {
    const char* name;
    std::vector<QPointF> points;
    double width;
};

void PrintTo(const StrokeCase& c, std::ostream* os) {
    *os << c.name;
}

// `points` stroked on white at a scale of 4/3 with antialiasing, whole
// (one polyline) or by StrokeLine.
QImage Stroked(const std::vector<QPointF>& points, double width, bool whole) {
    QImage img(240, 180, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(4.0 / 3, 4.0 / 3);
    const QPen pen(QColor(200, 0, 0), width);
    const QPolygonF line(points.begin(), points.end());
    if (whole) {
        p.setPen(pen);
        p.drawPolyline(line);
    } else {
        detail::StrokeLine(p, pen, line);
    }
    p.end();
    return img;
}

class StrokeInPieces : public ::testing::TestWithParam<StrokeCase> {};

// The line drawn in pieces covers the pixels the whole line covers, its
// ends and every turn: a pixel differs at most by an antialiased edge drawn
// twice where the pieces overlap.
TEST_P(StrokeInPieces, LooksLikeTheWholeLine) {
    const StrokeCase& c = GetParam();
    const QImage whole = Stroked(c.points, c.width, true), pieces = Stroked(c.points, c.width, false);
    int inked = 0, apart = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const int a = qGreen(whole.pixel(x, y)), b = qGreen(pieces.pixel(x, y));
            inked += a < 128;
            apart += std::abs(a - b) > 64;
        }
    EXPECT_GT(inked, 50) << "the line shows";
    EXPECT_EQ(apart, 0) << "pixels of the " << inked << " inked that differ by more than a quarter";
}

std::vector<QPointF> Zigzag(int count, double dx) {
    std::vector<QPointF> out;
    for (int i = 0; i < count; ++i) out.emplace_back(10 + dx * i, i % 2 ? 120 : 10);
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, StrokeInPieces,
    ::testing::Values(StrokeCase{"SharpZigzag", Zigzag(60, 2.5), 1},
                      StrokeCase{"WideZigzag", Zigzag(41, 4), 3},
                      StrokeCase{"SquareEndsOfASlope", {{20, 20}, {30, 25}, {40, 30}, {50, 35}, {60, 40}, {70, 45},
                                                        {80, 50}, {90, 55}, {100, 60}, {110, 65}, {120, 70},
                                                        {130, 120}},
                                 3},
                      StrokeCase{"TurnsBack", {{20, 20}, {150, 20}, {20, 40}, {150, 40}, {20, 60}, {150, 60},
                                               {20, 80}, {150, 80}, {20, 100}, {150, 100}, {20, 120}},
                                 2},
                      StrokeCase{"Stairs", {{10, 10}, {30, 10}, {30, 30}, {50, 30}, {50, 50}, {70, 50}, {70, 70},
                                            {90, 70}, {90, 90}, {110, 90}, {110, 110}, {130, 110}},
                                 6},
                      StrokeCase{"RepeatedPoint", {{20, 20}, {40, 60}, {40, 60}, {60, 20}, {80, 60}, {80, 60},
                                                   {100, 20}, {120, 60}, {140, 20}, {160, 60}, {170, 60}},
                                 1}),
    [](const auto& row) { return std::string(row.param.name); });

// One value of 10 among 50,000 zeros, and one of -10 further on: both
// reach the edge of the plot, as every point drawn would.
TEST(CrowdedChart, KeepsEveryExtremeOfALongLine) {
    LongChart line(xlLine, 50000, [](long i) { return i == 31337 ? 10.0 : i == 40000 ? -10.0 : 0.0; });
    Series& s = line.chart.SeriesCollection(1);
    s.Border.Color = RGB(255, 0, 0);
    s.Border.AutomaticColor = false;
    const QImage img = chartpixels::PaintedChart(line.chart, 400, 240);
    const double across[] = {(31337 + 0.5) / 50000, (40000 + 0.5) / 50000};
    EXPECT_TRUE(chartpixels::RedNear(img, chartpixels::InPlot(line.chart, across[0], 0), 2, 100))
        << "the peak of 10 reaches the top";
    EXPECT_TRUE(chartpixels::RedNear(img, chartpixels::InPlot(line.chart, across[1], 1), 2, 100))
        << "the trough of -10 reaches the bottom";
    EXPECT_FALSE(chartpixels::RedNear(img, chartpixels::InPlot(line.chart, 0.2, 0.1), 2, 100))
        << "no line where no value is";
}

// The widths of the runs of dark pixel columns in the row of category labels
// under the plot, a gap of up to 4 pixels (between two digits) inside a
// run: one run a label drawn, apart from the next.
std::vector<int> LabelRuns(const QImage& img, const Chart& chart) {
    const int top = static_cast<int>(chart.PlotArea.InsideTop() + chart.PlotArea.InsideHeight()) + 3;
    // From the plot's left edge (the value labels end left of it) to the
    // chart's border, which is not looked at.
    const int left = static_cast<int>(chart.PlotArea.InsideLeft()) - 2;
    std::vector<int> runs;
    int start = -1, lastDark = -100;
    for (int x = left; x < img.width() - 2; ++x) {
        bool dark = false;
        for (int y = top; y < top + 10 && y < img.height(); ++y)
            dark = dark || qGray(img.pixel(x, y)) < 128;
        if (!dark) continue;
        if (x - lastDark > 5) {
            if (start >= 0) runs.push_back(lastDark - start + 1);
            start = x;
        }
        lastDark = x;
    }
    if (start >= 0) runs.push_back(lastDark - start + 1);
    return runs;
}

struct LabelCase {
    const char* name;
    long count;
    size_t fewestLabels, mostLabels;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.name;
}

class CategoryLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(CategoryLabels, AreThoseThatFitAndNeverOverlap) {
    const LabelCase& c = GetParam();
    LongChart line(xlLine, c.count, Wave);
    const QImage img = chartpixels::PaintedChart(line.chart, 400, 240);
    const std::vector<int> runs = LabelRuns(img, line.chart);
    ASSERT_FALSE(runs.empty()) << "no label drawn";
    EXPECT_GE(runs.size(), c.fewestLabels);
    EXPECT_LE(runs.size(), c.mostLabels);
    EXPECT_LT(*std::max_element(runs.begin(), runs.end()), 60) << "labels ran together into a band";
}

INSTANTIATE_TEST_SUITE_P(Charts, CategoryLabels,
                         ::testing::Values(LabelCase{"FourCategoriesAllShow", 4, 4, 4},
                                           LabelCase{"FiftyThousandThinned", 50000, 4, 12}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
