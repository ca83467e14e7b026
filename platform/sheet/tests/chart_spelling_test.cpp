/*
 * Builds small workbooks in memory and checks what charts and the spelling checker make of the
 * cells. Chart tests fill cells, tie series to them through source ranges or SERIES formulas, and
 * then read the series back or draw the chart and look for exact colours in the picture. Drawing
 * goes either through a PNG written to the temporary directory and loaded again, or through the
 * chartpixels helpers, which need no file. The parameterised tests turn data values into fractions
 * of the plot area and probe for red there, so whatever is not being tested must not be drawn in
 * red. Spelling tests hand the checker a callback that answers for the user.
 */
#include "qel/sheet/chart.h"
#include "qel/sheet/spelling.h"
#include "qel/sheet/testing/chart_pixels.h"

#include "qel/error.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

using namespace qelxl;
using qel::Variant;

// A series named by a cell, or labelled by cells, shows what the cells show,
// whatever they hold: an error or a number is text there as in the cell, and
// never stops the chart from being drawn.
TEST(ChartTest, ANameOrLabelCellShowsWhatItHoldsWhateverItHolds) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ws.Range("B1:B2").SetValues({{Variant(3.0)}, {Variant(4.0)}});
    const struct {
        const char* formula;
        std::string shown;
    } cases[] = {
        {"=1/0", "#DIV/0!"}, {"=#REF!", "#REF!"}, {"=NA()", "#N/A"}, {"=2.5", "2.5"},
    };
    // This collection is made from the workbook and not taken from a sheet, so the series formulas
    // name their sheet themselves.
    ChartObjects cos(wb);
    Chart& ch = cos.Add(5, 5, 320, 200).Chart();
    Series& s = ch.NewSeries();
    // A1 is both the series name and the first category label, and A2 is the second label. The
    // formula is set once, before the loop changes the cells, so Name and XValues have to follow
    // the cells' present content.
    s.SetFormula("=SERIES(Sheet1!$A$1,Sheet1!$A$1:$A$2,Sheet1!$B$1:$B$2,1)");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.formula);
        ws.Range("A1").SetFormula(c.formula);
        ws.Range("A2").SetFormula(c.formula);
        EXPECT_EQ(s.Name(), c.shown);
        EXPECT_EQ(s.XValues(), (std::vector<std::string>{c.shown, c.shown}));
        const std::string path = (std::filesystem::temp_directory_path() / "qel-chart-name-cell.png").string();
        // The drawing has to cope with an error value as legend text and as category label at
        // once. Each case overwrites the same file, whose content is not looked at.
        EXPECT_NO_THROW(ch.Export(path));
    }
}

// Takes one chart through the ways a series can come and go: source data by columns and by rows, a
// typed formula, deletion and pasting. The counts build on each other, so a step added in the
// middle shifts the expected numbers after it.
TEST(ChartTest, SeriesFromSourceDataAndFormulaText) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ws.SetName("My Sheet");
    const char* names[] = {"Cost", "Mass", "Noise"};
    for (long r = 1; r <= 3; ++r) {
        ws.Cells(r, 1).SetValue(std::string(names[r - 1]));
        ws.Cells(r, 2).SetValue(static_cast<double>(r) * 2);
        // Column B holds 2, 4, 6, so these formulas give 3, 5, 7. Series values are thus read from
        // calculated cells too, not just from typed ones.
        ws.Cells(r, 3).SetFormula("=B" + std::to_string(r) + "+1");
    }
    ChartObjects cos(wb);
    ChartObject& co = cos.Add(5, 5, 320, 200);
    Chart& ch = co.Chart();
    ch.SetSourceData(ws.Range("B1:C3"), xlColumns);
    ASSERT_EQ(ch.SeriesCount(), 2);
    // The sheet name is quoted because it contains a space. The first two arguments stay empty
    // since the source range supplies neither a name nor categories.
    EXPECT_EQ(ch.SeriesCollection(1).Formula(), "=SERIES(,,'My Sheet'!$B$1:$B$3,1)");
    EXPECT_EQ(ch.SeriesCollection(2).Values(), (std::vector<double>{3, 5, 7}));
    // Setting the source again replaces the series instead of adding to them: the three rows give
    // 3 series, not 2 + 3. Row 3 holds 6 and 6 + 1 = 7.
    ch.SetSourceData(ws.Range("B1:C3"), xlRows);
    EXPECT_EQ(ch.SeriesCount(), 3);
    EXPECT_EQ(ch.SeriesCollection(3).Values(), (std::vector<double>{6, 7}));

    Series& s = ch.NewSeries();
    s.SetFormula("=SERIES('My Sheet'!$A$2,'My Sheet'!$A$1:$A$3,'My Sheet'!$B$1:$B$3,4)");
    EXPECT_EQ(s.Name(), "Mass");
    EXPECT_EQ(s.XValues(), (std::vector<std::string>{"Cost", "Mass", "Noise"}));
    // A literal name takes the place of the cell reference, so Name no longer returns the "Mass"
    // of A2.
    s.SetName("Scores");
    EXPECT_EQ(s.Name(), "Scores");
    // A formula that is valid in a cell but is not a SERIES formula is refused with an error.
    EXPECT_THROW(s.SetFormula("=SUM(A1)"), qel::Error);
    // The reference s must not be used after this line, as its series is gone. The count falls
    // from 4 back to 3.
    s.Delete();
    EXPECT_EQ(ch.SeriesCount(), 3);
    EXPECT_THROW(ch.ChartGroups(2), qel::Error);
    // Paste adds a series from the copied range and leaves the copy on the
    // clipboard.
    EXPECT_THROW(ch.Paste(app, xlColumns), qel::Error);
    // Until this copy the clipboard holds no range, which is why the paste above throws. Two
    // pastes then take the count from 3 to 5, and the last series gets 5 as its order number.
    ws.Range("B2:B3").Copy();
    ch.Paste(app, xlColumns);
    ch.Paste(app, xlColumns);
    EXPECT_EQ(ch.SeriesCount(), 5);
    EXPECT_EQ(ch.SeriesCollection(5).Formula(), "=SERIES(,,'My Sheet'!$B$2:$B$3,5)");
    EXPECT_EQ(ch.SeriesCollection(5).Values(), (std::vector<double>{4, 6}));
    EXPECT_EQ(cos.Count(), 1);
    // Deleting the collection removes its charts, so ch and co must not be used from here on.
    cos.Delete();
    EXPECT_EQ(cos.Count(), 0);
}

TEST(ChartTest, RendersToAPngImage) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    const double better[] = {3, 1, 4, 2}, worse[] = {1, 2, 0, 3};
    for (long c = 1; c <= 4; ++c) {
        ws.Cells(1, c).SetValue(std::string("Option ") + std::to_string(c));
        ws.Cells(2, c).SetValue(better[c - 1]);
        ws.Cells(3, c).SetValue(worse[c - 1]);
    }
    ChartObjects cos(wb);
    Chart& ch = cos.Add(0, 0, 400, 260).Chart();
    ch.ChartType = xlColumnStacked;
    // Two rows of four cells give two series of four values. Row 1 lies outside the source range,
    // so its labels are attached separately through SetXValues.
    ch.SetSourceData(ws.Range("A2:D3"), xlRows);
    ch.SeriesCollection(1).SetXValues(ws.Range("A1:D1"));
    ch.SeriesCollection(1).SetName("Better");
    ch.SeriesCollection(2).SetName("Worse");
    ch.SeriesCollection(1).Interior.SetColorIndex(10, Palette());
    ch.HasTitle = true;
    ch.ChartTitle = "Pareto of Options";
    ch.ChartGroups(1).GapWidth = 50;
    ch.Axes(xlValue).HasMajorGridlines = true;
    std::string path = (std::filesystem::temp_directory_path() / "qel_sheet_chart_test.png").string();
    // A picture left by an earlier run would let the checks below pass even if Export wrote
    // nothing.
    std::filesystem::remove(path);
    ASSERT_TRUE(ch.Export(path));
    QImage img(QString::fromStdString(path));
    ASSERT_FALSE(img.isNull());
    // Without a scale argument one chart unit becomes one pixel, so the picture has the size given
    // to Add.
    EXPECT_EQ(img.width(), 400);
    EXPECT_EQ(img.height(), 260);
    // The first series' fill (palette 10, green) is drawn somewhere in the plot.
    long green = 0;
    // The colour must match exactly, so pixels blended at the edges of a column do not count. The
    // limit of 500 asks for a filled area, which a thin outline or a legend key alone should not
    // reach.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(0, 128, 0)) ++green;
    EXPECT_GT(green, 500);
    // A path that cannot be written is reported by the return value, not by an exception.
    EXPECT_FALSE(ch.Export("/nonexistent-dir/x.png"));
}

TEST(ChartTest, EveryChartTypeTheWorksheetsUseRenders) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    for (long r = 1; r <= 5; ++r) {
        ws.Cells(r, 1).SetValue(static_cast<double>(r));
        // Gives -3, 0, 5, 12, 21, so each chart type has to draw a negative value, a zero and
        // positive values in one series. The other column falls from 9 to 5.
        ws.Cells(r, 2).SetValue(static_cast<double>(r * r) - 4);
        ws.Cells(r, 3).SetValue(10.0 - static_cast<double>(r));
    }
    ChartObjects cos(wb);
    // The charts pile up at the same place on the sheet, which does no harm because each is
    // exported on its own.
    for (long type : {xlColumnClustered, xlColumnStacked, xlBarClustered, xlLineMarkers, xlXYScatterLines}) {
        Chart& ch = cos.Add(0, 0, 300, 200).Chart();
        ch.ChartType = type;
        ch.SetSourceData(ws.Range("B1:C5"), xlColumns);
        ch.Axes(xlValue).HasMajorGridlines = true;
        // Only the first series gets x values here; the second has to be drawn without any being
        // set.
        if (type == xlXYScatterLines) ch.SeriesCollection(1).SetXValues(ws.Range("A1:A5"));
        std::string path =
            (std::filesystem::temp_directory_path() / ("qel_sheet_chart_" + std::to_string(type) + ".png"))
                .string();
        // The second argument is the scale: 300 units at 2.0 give the 600 pixels checked below.
        // The type is streamed into the failure message because all types share these lines.
        ASSERT_TRUE(ch.Export(path, 2.0)) << type;
        QImage img(QString::fromStdString(path));
        ASSERT_EQ(img.width(), 600) << type;
        // Both series' default colours appear.
        long first = 0, second = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QColor c = img.pixelColor(x, y);
                // These two colours are what the first and second series get when no fill or line
                // colour is set. Changing the default series colours breaks this test and the
                // overlap test below.
                if (c == QColor(153, 153, 255)) ++first;
                if (c == QColor(153, 51, 102)) ++second;
            }
        EXPECT_GT(first, 100) << type;
        EXPECT_GT(second, 100) << type;
    }
}

TEST(ChartTest, FullOverlapDrawsClusteredBarsOnTopOfEachOther) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    // The second series is 3 throughout, so it is at least as tall as the first at 1, 2 and 3.
    // Fully overlapped, it can therefore hide the first one's columns entirely.
    ws.Range("A1:C1").SetValues({{1.0, 2.0, 3.0}});
    ws.Range("A2:C2").SetValue(3.0);
    ChartObjects cos(wb);
    Chart& ch = cos.Add(0, 0, 300, 200).Chart();
    ch.SetSourceData(ws.Range("A1:C2"), xlRows);
    // Draws the chart with the given overlap and counts the pixels in the first series' default
    // colour. Comparing two pictures of the same chart avoids having to know where the columns
    // stand.
    auto firstSeriesPixels = [&](long overlap) {
        ch.ChartGroups(1).Overlap = overlap;
        std::string path = (std::filesystem::temp_directory_path() / "qel_sheet_chart_overlap.png").string();
        EXPECT_TRUE(ch.Export(path));
        QImage img(QString::fromStdString(path));
        long n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == QColor(153, 153, 255);
        return n;
    };
    // The two initialisers run from left to right, so the picture without overlap is made and
    // counted before the shared file is overwritten.
    long apart = firstSeriesPixels(0), stacked = firstSeriesPixels(100);
    // This lower bound gives the next check its meaning: with too few pixels to start from, a
    // fifth of them would prove nothing. Some pixels may remain at full overlap, for instance in
    // the legend.
    EXPECT_GT(apart, 1000);
    EXPECT_LT(stacked, apart / 5); // the taller second series covers the first
}

TEST(ChartTest, PlotAreaStaysInsideTheChart) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    ChartObjects cos(wb);
    Chart& ch = cos.Add(0, 0, 200, 100).Chart();
    ch.PlotArea.SetLeft(0);
    // The inset is the room between the outer and the inner left edge of the plot area, where the
    // value axis labels go.
    double inset = ch.PlotArea.InsideLeft() - ch.PlotArea.Left;
    EXPECT_GT(inset, 0);
    ch.PlotArea.SetWidth(500);
    // The plot area starts at 0 in a chart 200 wide, so a width of 500 is cut to 200.
    EXPECT_DOUBLE_EQ(ch.PlotArea.Width, 200);
    ch.Axes(xlValue).Delete();
    // Without the value axis its labels need no room, so the inner edge moves closer to the outer
    // one.
    EXPECT_LT(ch.PlotArea.InsideLeft() - ch.PlotArea.Left, inset);
    ch.PlotArea.SetTop(90);
    // Only the sum is checked: whether the top is pulled back or the height is reduced is left
    // open.
    EXPECT_LE(ch.PlotArea.Top + ch.PlotArea.Height, 100);
}

TEST(SpellingTest, SuggestionsAndScriptedReplacement) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ws.Range("D9").SetValue(std::string("Reduce the desgin cost"));
    ws.Range("D10").SetValue(std::string("Lower noise"));
    // The misspelt word is the result of a formula. It must not be reported, since a correction
    // would have to overwrite the formula.
    ws.Range("D11").SetFormula("=\"speling in a formula\"");
    // The single issue expected below also means that neither the abbreviation nor the word with a
    // digit is reported.
    ws.Range("E9").SetValue(std::string("QFD matrix v2"));
    SpellChecker checker;
    EXPECT_TRUE(checker.Check("design"));
    EXPECT_FALSE(checker.Check("desgin"));
    std::vector<std::string> seen;
    // The callback is asked once per issue. A returned word replaces the misspelt one in the cell,
    // and nullopt leaves the cell as it is.
    auto issues = CheckSpelling(ws.Range("D9:E11"), checker,
                                [&](const SpellingIssue& is) -> std::optional<std::string> {
                                    seen.push_back(is.word);
                                    // Taking the front relies on at least one suggestion being
                                    // there. The cell value checked below further requires that
                                    // "design" is the first one, not merely in the list.
                                    if (is.word == "desgin") return is.suggestions.front();
                                    return std::nullopt;
                                });
    ASSERT_EQ(issues.size(), 1u);
    // Row and column are those of the sheet, not of the checked range: D9 is row 9, column 4.
    EXPECT_EQ(issues[0].row, 9);
    EXPECT_EQ(issues[0].col, 4);
    auto& sug = issues[0].suggestions;
    EXPECT_NE(std::find(sug.begin(), sug.end(), "design"), sug.end());
    EXPECT_EQ(ws.Range("D9").Value(), Variant(std::string("Reduce the design cost")));
    // A word added to the dictionary is no longer reported.
    ws.Range("D10").SetValue(std::string("Tavrin matrix"));
    checker.AddWord("Tavrin");
    // A null callback is allowed; the check then just reports.
    EXPECT_TRUE(CheckSpelling(ws.Range("D10"), checker, nullptr).empty());
}

TEST(SpellingTest, ACancelEndsTheCheckAndKeepsTheCorrectionsMadeSoFar) {
    Application app;
    Worksheet& ws = app.Workbooks().Add().Worksheets().Item(1L);
    ws.Range("D9").SetValue(std::string("Qiuet desgin and a lihgt motor"));
    ws.Range("D10").SetValue(std::string("Chaep"));
    SpellChecker checker;
    std::vector<std::string> asked;
    // Words are met from left to right and cells from top to bottom. "Qiuet" is replaced, "desgin"
    // is ignored, and at "lihgt" the callback raises the interrupt, which CheckSpelling absorbs
    // and returns normally.
    auto issues = CheckSpelling(ws.Range("D9:D10"), checker,
                                [&](const SpellingIssue& is) -> std::optional<std::string> {
                                    asked.push_back(is.word);
                                    if (is.word == "Qiuet") return std::string("Quiet");
                                    if (is.word == "desgin") return std::nullopt; // ignored
                                    qel::RaiseRuntime(qel::vb::UserInterrupt, "Spelling");
                                });
    EXPECT_EQ(asked, (std::vector<std::string>{"Qiuet", "desgin", "lihgt"}));
    // The issue at which the user cancelled is in the list too, along with the corrected and the
    // ignored one.
    EXPECT_EQ(issues.size(), 3u);
    EXPECT_EQ(ws.Range("D9").Value(), Variant(std::string("Quiet desgin and a lihgt motor")));
    EXPECT_EQ(ws.Range("D10").Value(), Variant(std::string("Chaep"))) << "nothing after the cancel is asked";
    // Any other error of the chooser goes to the caller.
    EXPECT_THROW(CheckSpelling(ws.Range("D10"), checker,
                               [](const SpellingIssue&) -> std::optional<std::string> {
                                   qel::RaiseRuntime(qel::vb::TypeMismatch, "Spelling");
                               }),
                 qel::Error);
}

// Members the QFD charts set: marker colours as RGB or palette index, shadow,
// axis units and order, the chart area's font scaling.
TEST(ChartTest, MarkerColoursReadBackInBothForms) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    ChartObjects cos(wb);
    Series& s = cos.Add(0, 0, 100, 100).Chart().NewSeries();
    s.SetMarkerForegroundColor(RGB(255, 0, 0));
    // Setting a colour also updates the index, and setting an index updates the colour through the
    // workbook's palette, so the two forms must be kept in step.
    EXPECT_EQ(s.MarkerForegroundColorIndex, 3); // the palette's red
    s.SetMarkerBackgroundColorIndex(50);
    EXPECT_EQ(s.MarkerBackgroundColor, wb.Palette().Colors(50));
    // This constant is no palette entry but is still accepted, unlike 57 below, which lies past
    // the end of the palette.
    s.SetMarkerBackgroundColorIndex(xlColorIndexNone);
    EXPECT_EQ(s.MarkerBackgroundColorIndex, xlColorIndexNone);
    EXPECT_THROW(s.SetMarkerForegroundColorIndex(57), qel::Error);
    EXPECT_FALSE(s.Shadow);
    Axis& value = cos.Item(1).Chart().Axes(xlValue);
    // Any unit above zero should do, however small; zero is refused because steps of no size would
    // never cross the axis. Setting a unit also turns off the automatic one.
    value.SetMajorUnit(0.000001);
    EXPECT_FALSE(value.MajorUnitIsAuto);
    EXPECT_THROW(value.SetMajorUnit(0), qel::Error);
    EXPECT_TRUE(cos.Item(1).Chart().ChartArea.AutoScaleFont);
}

// The row of the first pixel of `colour`, from the top; -1 when none.
int FirstRow(const QImage& img, QColor colour) {
    // Rows are the outer loop, so the first match is the topmost one. The match is exact, so a
    // shape drawn wholly in blended colours is not found.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == colour) return y;
    return -1;
}

// A reversed category axis draws the first bar at the top; a reversed value
// axis the first point.
TEST(ChartTest, ReversedAxesPutTheFirstValueOnTop) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ws.Range("A1:A4").SetValues({{Variant(1.0)}, {Variant(2.0)}, {Variant(3.0)}, {Variant(4.0)}});
    // The first value is the largest, which lets the bar chart recognise its first bar by length.
    // The scatter chart below uses the same cells as x values.
    ws.Range("B1:B4").SetValues({{Variant(4.0)}, {Variant(1.0)}, {Variant(1.0)}, {Variant(1.0)}});
    ChartObjects cos(wb);
    Chart& bars = cos.Add(0, 0, 200, 200).Chart();
    bars.ChartType = xlBarClustered;
    bars.SetSourceData(ws.Range("B1:B4"), xlColumns);
    bars.SeriesCollection(1).Interior.SetColorIndex(5, wb.Palette());
    std::string path = (std::filesystem::temp_directory_path() / "qel_sheet_chart_reversed.png").string();
    const QColor blue(0, 0, 255);
    // The longest bar (the first value) is the widest run of blue in its row.
    auto longestRow = [&] {
        EXPECT_TRUE(bars.Export(path));
        QImage img(QString::fromStdString(path));
        int best = -1, bestRun = 0;
        for (int y = 0; y < img.height(); ++y) {
            int run = 0;
            for (int x = 0; x < img.width(); ++x)
                run += img.pixelColor(x, y) == blue;
            // The strict comparison keeps the topmost of equally wide rows, so the result is the
            // upper edge of the longest bar.
            if (run > bestRun) bestRun = run, best = y;
        }
        return best;
    };
    const int normal = longestRow();
    bars.Axes(xlCategory).ReversePlotOrder = true;
    const int reversed = longestRow();
    // The chart is 200 high, so 100 is its middle: the first bar stands in the lower half normally
    // and in the upper half once reversed.
    EXPECT_GT(normal, 100);
    EXPECT_LT(reversed, 100);

    Chart& scatter = cos.Add(0, 0, 200, 200).Chart();
    scatter.ChartType = xlXYScatterLines;
    scatter.NewSeries().SetFormula("=SERIES(,Sheet1!$B$1:$B$4,Sheet1!$A$1:$A$4,1)");
    Series& s = scatter.SeriesCollection(1);
    // With the line hidden, the markers are the only red in the picture, and the topmost red row
    // belongs to a marker.
    s.Border.LineStyle = xlLineStyleNone;
    s.MarkerStyle = 1;
    s.MarkerSize = 6;
    s.SetMarkerForegroundColor(RGB(255, 0, 0));
    s.SetMarkerBackgroundColor(RGB(255, 0, 0));
    Axis& y = scatter.Axes(xlValue);
    // Fixed limits put y = 1 exactly on the edge of the plot, so after reversing, the first point
    // lies on the top edge.
    y.SetMinimumScale(1);
    y.SetMaximumScale(4);
    y.ReversePlotOrder = true;
    // The point of x = 4, y = 1 lies at the top, in the right part.
    ASSERT_TRUE(scatter.Export(path));
    QImage img(QString::fromStdString(path));
    const int top = FirstRow(img, QColor(255, 0, 0));
    // FirstRow gives -1 when nothing red is drawn, which would pass the upper bound alone.
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 40);
}

// A point of a scatter chart's plot area, as fractions of its inner width
// (from the left) and height (from the top).
struct PlotPoint {
    double across, down;
};

// A scatter chart with lines of y = 1 to 4 (B1:B4) over the x cells A1:A4,
// x from 1 to 5 across and y from 1 at the top to 4 at the bottom: the QFD's
// importance trend.
struct TrendScatter {
    // The list must hold at least four entries, one for each row. An empty Variant stands for an
    // empty x cell, while y is filled in every row.
    explicit TrendScatter(const std::vector<Variant>& x) {
        for (long r = 1; r <= 4; ++r) {
            ws.Cells(r, 1).SetValue(x[static_cast<size_t>(r - 1)]);
            ws.Cells(r, 2).SetValue(static_cast<double>(r));
        }
        chart.ChartType = xlXYScatterLines;
        chart.HasLegend = false;
        chart.NewSeries().SetFormula("=SERIES(,Sheet1!$A$1:$A$4,Sheet1!$B$1:$B$4,1)");
        // With both axes fixed, a place follows from the data alone. For x = 4, y = 1 it is (4 -
        // 1) / (5 - 1) = 0.75 across and (1 - 1) / (4 - 1) = 0 down.
        chart.Axes(xlCategory).SetMinimumScale(1);
        chart.Axes(xlCategory).SetMaximumScale(5);
        chart.Axes(xlValue).SetMinimumScale(1);
        chart.Axes(xlValue).SetMaximumScale(4);
        chart.Axes(xlValue).ReversePlotOrder = true;
    }
    Series& Line() { return chart.SeriesCollection(1); }
    QImage Picture() const { return chartpixels::PaintedChart(chart, 200, 160); }
    QPoint At(const PlotPoint& p) const { return chartpixels::InPlot(chart, p.across, p.down); }

    // The order of these members matters: each is initialised from one declared above it, and all
    // are ready before the constructor's body fills the cells.
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ChartObjects cos{wb};
    Chart& chart = cos.Add(0, 0, 200, 160).Chart();
};

// Absent lists the places where a marker would stand if an x cell were misread, so a wrong
// fallback is noticed as well as a missing point.
struct ScatterCase {
    const char* name;
    std::vector<Variant> x; // the x cells A1:A4
    std::vector<PlotPoint> drawn, absent;
};

void PrintTo(const ScatterCase& c, std::ostream* os) {
    *os << c.name;
}

class ScatterPoints : public ::testing::TestWithParam<ScatterCase> {};

// Where each x cell puts its red marker.
TEST_P(ScatterPoints, StandAtTheirXAndAnEmptyXLeavesThePointOut) {
    const ScatterCase& c = GetParam();
    TrendScatter trend(c.x);
    Series& s = trend.Line();
    // The line would otherwise run through some of the probed places and could be taken for a
    // marker.
    s.Border.LineStyle = xlLineStyleNone;
    s.MarkerStyle = 1;
    s.MarkerSize = 6;
    s.SetMarkerForegroundColor(RGB(255, 0, 0));
    s.SetMarkerBackgroundColor(RGB(255, 0, 0));
    const QImage img = trend.Picture();
    for (const PlotPoint& at : c.drawn)
        EXPECT_TRUE(chartpixels::RedNear(img, trend.At(at), 2, 60))
            << "a marker at " << at.across << ", " << at.down;
    for (const PlotPoint& at : c.absent)
        EXPECT_FALSE(chartpixels::RedNear(img, trend.At(at), 2, 60))
            << "no marker at " << at.across << ", " << at.down;
}

// Where points counted 1 to 4 along the axis would stand.
const std::vector<PlotPoint> kCounted = {{0.125, 0}, {0.375, 1.0 / 3}, {0.625, 2.0 / 3}, {0.875, 1}};

// Counting positions stand in the middle of four equal slots, the first at 0.5 / 4 = 0.125. The
// case with empty cells also probes 0.75 at 1/3 and 0.25 at 1, where points 2 and 4 would stand if
// they took over the x of the point before them.
INSTANTIATE_TEST_SUITE_P(
    XCells, ScatterPoints,
    ::testing::Values(
        ScatterCase{"EveryXANumber",
                    {Variant(4.0), Variant(3.0), Variant(2.0), Variant(1.0)},
                    {{0.75, 0}, {0.5, 1.0 / 3}, {0.25, 2.0 / 3}, {0, 1}},
                    kCounted},
        ScatterCase{"EmptyXCellsLeaveTheirPointsOut",
                    {Variant(4.0), Variant(), Variant(2.0), Variant()},
                    {{0.75, 0}, {0.25, 2.0 / 3}},
                    {kCounted[0], kCounted[1], kCounted[2], kCounted[3], {0.75, 1.0 / 3}, {0.25, 1}}},
        ScatterCase{"EveryXEmptyDrawsNoPoint", {Variant(), Variant(), Variant(), Variant()}, {}, kCounted}),
    [](const auto& row) { return std::string(row.param.name); });

// The line of a scatter chart joins neighbouring points and leaves a gap
// where a point is left out.
TEST(ChartTest, AScatterLineBreaksWhereAPointIsLeftOut) {
    TrendScatter trend({Variant(4.0), Variant(), Variant(2.0), Variant(1.0)});
    Series& s = trend.Line();
    // Without markers, red near a probed place can come only from the line.
    s.MarkerStyle = xlMarkerStyleNone;
    s.Border.Color = RGB(255, 0, 0);
    s.Border.AutomaticColor = false;
    s.Border.Weight = xlMedium;
    const QImage img = trend.Picture();
    // x 1.5, y 3.5: between the points 3 and 4. x 3, y 2: where the line
    // from point 1 to point 3 would pass.
    EXPECT_TRUE(chartpixels::RedNear(img, trend.At({0.125, 2.5 / 3}), 1, 100))
        << "the points 3 and 4 are joined";
    EXPECT_FALSE(chartpixels::RedNear(img, trend.At({0.5, 1.0 / 3}), 1, 100))
        << "no line across the point left out";
}

// One What: equal limits and a plot area without height are drawn, not refused.
TEST(ChartTest, EqualScaleLimitsAndAFlatPlotAreaAreAccepted) {
    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ws.Range("A1").SetValue(3.0);
    ws.Range("B1").SetValue(1.0);
    ChartObjects cos(wb);
    Chart& chart = cos.Add(0, 0, 100, 20).Chart();
    chart.ChartType = xlXYScatterLines;
    chart.NewSeries().SetFormula("=SERIES(,Sheet1!$A$1,Sheet1!$B$1,1)");
    // Equal limits leave a span of 1 - 1 = 0, and the plot height set below is 0 as well, so the
    // drawing must not depend on dividing by either.
    chart.Axes(xlValue).SetMinimumScale(1);
    chart.Axes(xlValue).SetMaximumScale(1);
    chart.PlotArea.SetTop(0);
    chart.PlotArea.SetHeight(0);
    // The height is kept at exactly 0 and not raised to some smallest size.
    EXPECT_EQ(chart.PlotArea.Height, 0);
    std::string path = (std::filesystem::temp_directory_path() / "qel_sheet_chart_flat.png").string();
    EXPECT_TRUE(chart.Export(path));
}

// A line chart of 3, (empty), 3 in A1:A3 on a value axis from 0 to 4: where
// the empty cell's marker and the line stand for each way of plotting it.
struct BlankCellCase {
    const char* name;
    long displayBlanksAs;
    bool markerAtZero;  // the empty cell's marker at the bottom
    bool lineToZero;    // the line runs down to it
    bool lineAcrossTop; // the line joins the two 3s over it
};

void PrintTo(const BlankCellCase& c, std::ostream* os) {
    *os << c.name;
}

class BlankCells : public ::testing::TestWithParam<BlankCellCase> {
protected:
    // The series drawn in red: its markers only, or its line only.
    QImage Picture(bool markers) {
        // A2 is left unwritten, which makes it the blank cell between the two 3s.
        ws.Range("A1").SetValue(3.0);
        ws.Range("A3").SetValue(3.0);
        chart.ChartType = xlLineMarkers;
        chart.HasLegend = false;
        chart.DisplayBlanksAs = GetParam().displayBlanksAs;
        chart.Axes(xlValue).SetMinimumScale(0);
        chart.Axes(xlValue).SetMaximumScale(4);
        // Each call adds a series. A caller that wants a second picture has to delete the first
        // series before, or both are drawn.
        Series& s = chart.NewSeries();
        s.SetFormula("=SERIES(,,Sheet1!$A$1:$A$3,1)");
        if (markers) {
            s.Border.LineStyle = xlLineStyleNone;
            s.MarkerStyle = 1;
            s.MarkerSize = 6;
            s.SetMarkerForegroundColor(RGB(255, 0, 0));
            s.SetMarkerBackgroundColor(RGB(255, 0, 0));
        } else {
            s.MarkerStyle = xlMarkerStyleNone;
            // The last field turns the automatic colour off, so that the line takes the red given
            // here.
            s.Border = BorderFormat{xlContinuous, xlMedium, RGB(255, 0, 0), false};
        }
        return chartpixels::PaintedChart(chart, 200, 160);
    }
    QPoint At(double across, double down) const { return chartpixels::InPlot(chart, across, down); }

    Application app;
    Workbook& wb = app.Workbooks().Add();
    Worksheet& ws = wb.Worksheets().Item(1L);
    ChartObjects cos{wb};
    Chart& chart = cos.Add(0, 0, 200, 160).Chart();
};

TEST_P(BlankCells, ArePlottedAsTheChartSays) {
    const BlankCellCase& c = GetParam();
    // The three categories stand at 1/6, 3/6 and 5/6 across; 3 is a quarter down.
    const QImage marks = Picture(true);
    // On the fixed axis from 0 to 4 a value of 3 lies 1 - 3/4 = 0.25 down. These two markers must
    // appear however blanks are plotted.
    EXPECT_TRUE(chartpixels::RedNear(marks, At(1.0 / 6, 0.25), 2, 60)) << "the first 3";
    EXPECT_TRUE(chartpixels::RedNear(marks, At(5.0 / 6, 0.25), 2, 60)) << "the second 3";
    EXPECT_EQ(chartpixels::RedNear(marks, At(3.0 / 6, 1), 2, 60), c.markerAtZero) << "a marker at 0";
    // This holds for interpolation too: the line is carried across the gap, but the blank cell
    // gets no marker of its own.
    EXPECT_FALSE(chartpixels::RedNear(marks, At(3.0 / 6, 0.25), 2, 60)) << "no marker between the 3s";

    // Picture adds its own series, so the one with red markers has to go first, or its markers
    // would show up in the second picture.
    chart.SeriesCollection(1).Delete();
    const QImage line = Picture(false);
    // Halfway from the first 3 down to 0, and halfway between the two 3s.
    EXPECT_EQ(chartpixels::RedNear(line, At(2.0 / 6, 0.625), 1, 100), c.lineToZero) << "down to 0";
    EXPECT_EQ(chartpixels::RedNear(line, At(3.0 / 6, 0.25), 1, 100), c.lineAcrossTop) << "across the gap";
}

// The rows differ in all that the blank cell can do: nothing, a marker at 0 with the line running
// down to it, or a line straight across without a marker.
INSTANTIATE_TEST_SUITE_P(DisplayBlanksAs, BlankCells,
                         ::testing::Values(BlankCellCase{"Gaps", xlNotPlotted, false, false, false},
                                           BlankCellCase{"Zero", xlZero, true, true, false},
                                           BlankCellCase{"Interpolated", xlInterpolated, false, false, true}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
