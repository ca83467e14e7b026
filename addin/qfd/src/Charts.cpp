// The two Pareto charts (a What-side rating column as bars beside the What
// rows, the Technical Importance row as columns under the Hows), the What
// importance trend chart, and the redraw of the charts a QFD worksheet's
// settings ask for.
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_charts.h"
#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/trail.h"

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace detail {

void SetBorderColor(qelxl::BorderFormat& border, long rgb) {
    border.Color = rgb;
    border.AutomaticColor = false;
}

std::string SeriesSheet(const qelxl::Worksheet& ws) {
    // Always quoted; a quote inside the name is doubled, or the reference
    // would end there.
    std::string out = "'";
    for (char c : ws.GetName())
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'!";
}

void FormatSeries(qelxl::Series& s, const qelxl::Palette& palette, const SeriesLook& look) {
    if (look.lineColorIndex)
        s.Border.SetColorIndex(*look.lineColorIndex, palette);
    else
        SetBorderColor(s.Border, look.lineColor);
    s.Border.Weight = look.lineWeight;
    s.Border.LineStyle = qelxl::xlContinuous;
    if (look.backIndex)
        s.SetMarkerBackgroundColorIndex(*look.backIndex);
    else
        s.SetMarkerBackgroundColor(look.back);
    if (look.foreIndex)
        s.SetMarkerForegroundColorIndex(*look.foreIndex);
    else
        s.SetMarkerForegroundColor(look.fore);
    s.MarkerStyle = look.markerStyle;
    s.Smooth = false;
    s.MarkerSize = look.markerSize;
    s.Shadow = false;
}

void SetShapeVisible(qelxl::Worksheet& ws, const char* name, bool visible) {
    // A key a sheet has lost (its file lacked its drawing) is only a key:
    // the charts go on without it.
    if (qelxl::Shape* key = ws.Shapes().Find(name)) key->Visible = visible;
}

// The frame of a chart that reads as part of the sheet: no border, no fill.
void ClearFrames(qelxl::ChartObject& object) {
    qelxl::Chart& chart = object.Chart();
    const qelxl::Palette& palette = chart.Book().Palette();
    chart.ChartArea.Interior.SetColorIndex(qelxl::xlNone, palette);
    chart.ChartArea.Border.LineStyle = qelxl::xlNone;
    chart.PlotArea.Interior.SetColorIndex(qelxl::xlNone, palette);
    chart.PlotArea.Border.SetColorIndex(qelxl::xlNone, palette);
    chart.PlotArea.Border.Weight = qelxl::xlThin;
    chart.PlotArea.Border.LineStyle = qelxl::xlNone;
}

} // namespace detail

namespace {

// The Pareto charts' common settings after the chart type and the data.
void FormatBars(qelxl::ChartObject& object) {
    qelxl::Chart& chart = object.Chart();
    object.Border().LineStyle = qelxl::xlNone;
    chart.ChartGroups(1).GapWidth = 60;
    chart.ChartGroups(1).Overlap = -75;
}

void BarSeries(qelxl::Chart& chart) {
    qelxl::Series& s = chart.SeriesCollection(1);
    s.Border.LineStyle = qelxl::xlNone;
    s.Interior.SetColorIndex(5, chart.Book().Palette());
    s.Interior.Pattern = qelxl::xlSolid;
}

} // namespace

void AddQFDCompletenessParetoChart(qelxl::Worksheet& ws, const Layout& l) {
    OnSheet current(ws);
    qelcommon::Trapped(HandOver, "m_QFD.AddQFDCompletenessParetoChart", [&] {
        long k = m_Interface::GetWhatParetoIndex();
        // Outside the six rating columns the index would chart a How column
        // or a chart lane.
        if (k < 1 || k > 6) k = 1;
        const long c = l.RatingColumn(k);
        const long lane = l.CompletenessParetoColumn();
        if (ws.Columns(c).Hidden()) ws.Columns(c).SetHidden(false);
        ws.Columns(lane).SetHidden(false);
        qelxl::Range data = Cells(ws, Layout::kFirstWhatRow, c, l.LastWhatRow(), c);

        double left, width;
        if (l.H >= 2) {
            left = ws.Columns(lane).Left() + 1;
            width = ws.Columns(lane + 1).Left() - left;
        } else {
            left = ws.Columns(lane).Left() + 3;
            width = ws.Columns(lane).Width() - 3;
        }
        const double top = ws.Rows(Layout::kFirstWhatRow).Top() - 3;
        const double height = ws.Rows(l.LastWhatRow() + 1).Top() - top + 3;
        qelxl::ChartObject& object = ws.ChartObjects().Add(left, top, width, height);
        qelxl::Chart& chart = object.Chart();
        chart.ChartType = qelxl::xlBarClustered;
        chart.SetSourceData(data, qelxl::xlColumns);
        chart.HasLegend = false;
        chart.HasTitle = false;
        FormatBars(object);
        BarSeries(chart);
        ClearFrames(object);
        chart.PlotArea.SetLeft(0);
        chart.PlotArea.SetWidth(ws.Columns(lane + 1).Left() - ws.Columns(lane).Left());
        chart.PlotArea.SetTop(0);
        chart.PlotArea.SetHeight(ws.Rows(l.LastWhatRow() + 1).Top() - ws.Rows(Layout::kFirstWhatRow).Top());
        qelxl::Axis& value = chart.Axes(qelxl::xlValue, qelxl::xlPrimary);
        value.HasMajorGridlines = false;
        value.MaximumScaleIsAuto = true;
        chart.Axes(qelxl::xlCategory, qelxl::xlPrimary).ReversePlotOrder = true; // What 1 on top
        chart.Axes(qelxl::xlValue, qelxl::xlPrimary).Delete();
        chart.Axes(qelxl::xlCategory, qelxl::xlPrimary).Delete();
        object.ProtectChartObject = true;
    });
}

void AddQFDImportanceParetoChart(qelxl::Worksheet& ws, const Layout& l) {
    qelcommon::Trapped(HandOver, "m_QFD.AddQFDImportanceParetoChart", [&] {
        const long row = l.TechnicalImportanceRow();
        const long lane = l.ImportanceParetoRow();
        qelxl::Range data = Cells(ws, row, Layout::kFirstHowColumn, row, l.LastHowColumn());
        if (data.EntireRow().Hidden()) {
            ws.Rows(lane).SetHidden(true);
            return;
        }
        if (ws.Rows(lane).Hidden()) ws.Rows(lane).SetHidden(false);

        const double left = ws.Columns(Layout::kFirstHowColumn).Left() - 3;
        const double width = l.H >= 2 ? ws.Columns(l.LastHowColumn() + 1).Left() - left + 3
                                      : ws.Columns(Layout::kFirstHowColumn).Width() - 6;
        const double top = ws.Rows(lane).Top();
        const double height = ws.Rows(lane + 1).Top() - top;
        qelxl::ChartObject& object = ws.ChartObjects().Add(left, top, width, height);
        qelxl::Chart& chart = object.Chart();
        chart.ChartType = qelxl::xlColumnStacked;
        chart.SetSourceData(data, qelxl::xlRows);
        chart.HasLegend = false;
        FormatBars(object);
        chart.SeriesCollection(1).Border.Weight = qelxl::xlThin;
        BarSeries(chart);
        ClearFrames(object);
        qelxl::PlotAreaFormat& plot = chart.PlotArea;
        plot.SetLeft(0);
        plot.SetWidth(ws.Columns(l.LastHowColumn() + 1).Left() - ws.Columns(Layout::kFirstHowColumn).Left() +
                      (plot.InsideLeft() - plot.Left));
        plot.SetTop(0);
        plot.SetHeight(ws.Rows(lane + 1).Top() - ws.Rows(lane).Top() - (plot.InsideTop() - plot.Top));
        qelxl::Axis& value = chart.Axes(qelxl::xlValue, qelxl::xlPrimary);
        value.HasMajorGridlines = false;
        value.MaximumScaleIsAuto = true;
        value.SetMinimumScale(0);
        chart.Axes(qelxl::xlValue, qelxl::xlPrimary).Delete();
        chart.Axes(qelxl::xlCategory, qelxl::xlPrimary).Delete();
        object.ProtectChartObject = true;
    });
}

void AddImportanceTrendChart(qelxl::Worksheet& ws, const Layout& l) {
    qelcommon::Trapped(HandOver, "m_QFD.AddImportanceTrendChart", [&] {
        const std::string sep = m_Interface::GetListSeparator();
        const qelxl::Palette& palette = ws.Parent().Palette();
        auto whatColumn = [&](long c) { return Cells(ws, Layout::kFirstWhatRow, c, l.LastWhatRow(), c); };

        struct Line {
            long column;
            const char* shape;
            SeriesLook look;
        };
        const Line lines[] = {
            {Layout::kImportanceColumn, "sh_Importance", {0, {}, qelxl::xlMedium, 0, {}, 0, {}, 1, 6}},
            {l.CompetitorImportanceColumn(1), "sh_WhatCompetitor1",
             {255, {}, qelxl::xlMedium, 0, qelxl::xlColorIndexNone, 255, {}, 8, 8}},
            {l.CompetitorImportanceColumn(2), "sh_WhatCompetitor2",
             {16711680, {}, qelxl::xlMedium, 0, qelxl::xlColorIndexNone, 16711680, {}, 3, 6}},
            {l.CompetitorImportanceColumn(3), "sh_WhatCompetitor3",
             {0, 50, qelxl::xlMedium, 0, qelxl::xlColorIndexNone, 0, 50, 2, 6}},
        };

        const long numbers = l.WhatNumberColumn();
        for (long i = 1; i <= l.W; ++i) {
            qelxl::Range cell = ws.Cells(l.WhatRow(i), numbers);
            cell.SetValue(static_cast<double>(i));
            cell.Font().SetColor(16777215);
        }
        qelxl::Range whatNumbers = whatColumn(numbers);

        bool anyShown = false;
        for (const Line& line : lines)
            anyShown = anyShown || !ws.Columns(line.column).Hidden();
        const long lane = l.ImportanceTrendColumn();
        if (!anyShown) {
            ws.Columns(lane).SetHidden(true);
            SetShapeVisible(ws, "sh_Importance", false);
            return;
        }
        ws.Columns(lane).SetHidden(false);
        const double left = ws.Columns(lane).Left() + 10;
        const double width = ws.Columns(lane).Width() - 10;
        double top, height;
        if (l.W > 1) {
            top = ws.Rows(Layout::kFirstWhatRow).Top() + ws.Rows(Layout::kFirstWhatRow).Height() / 3;
            height = ws.Rows(l.LastWhatRow() + 1).Top() - top - 3;
        } else {
            top = ws.Rows(Layout::kFirstWhatRow).Top() - 3;
            height = ws.Rows(Layout::kFirstWhatRow).Height() + 3;
        }
        qelxl::ChartObject& object = ws.ChartObjects().Add(left, top, width, height);
        qelxl::Chart& chart = object.Chart();
        chart.ChartType = qelxl::xlXYScatterLines;
        chart.HasLegend = false;
        object.Border().LineStyle = qelxl::xlNone;

        for (const Line& line : lines) {
            if (ws.Columns(line.column).Hidden()) {
                SetShapeVisible(ws, line.shape, false);
                continue;
            }
            whatNumbers.Copy();
            chart.Paste(App(), qelxl::xlColumns);
            FormatSeries(chart.SeriesCollection(chart.SeriesCount()), palette, line.look);
            SetShapeVisible(ws, line.shape, true);
        }

        ClearFrames(object);
        qelxl::PlotAreaFormat& plot = chart.PlotArea;
        plot.SetLeft(0);
        plot.SetWidth(ws.Columns(lane).Width() - 20);
        plot.SetTop(0);
        plot.SetHeight(ws.Rows(Layout::kFirstWhatRow).Height() * static_cast<double>(l.W - 1));

        qelxl::Axis& value = chart.Axes(qelxl::xlValue, qelxl::xlPrimary);
        value.HasMajorGridlines = false;
        value.SetMinimumScale(1);
        value.SetMaximumScale(static_cast<double>(l.W));
        value.ReversePlotOrder = true; // What 1 at the top
        qelxl::Axis& category = chart.Axes(qelxl::xlCategory, qelxl::xlPrimary);
        category.HasMajorGridlines = false;
        category.SetMinimumScale(1);
        category.SetMaximumScale(5);
        value.Delete();
        category.Delete();

        const std::string prefix = SeriesSheet(ws);
        long n = 0;
        for (const Line& line : lines) {
            if (ws.Columns(line.column).Hidden()) continue;
            ++n;
            chart.SeriesCollection(n).SetFormula("=SERIES(" + sep + prefix + whatColumn(line.column).Address() + sep +
                                                 prefix + whatNumbers.Address() + sep + std::to_string(n) + ")");
        }
        object.ProtectChartObject = true;
    });
}

void AddQFDChartsToWorksheet(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    qelxl::Application* app = nullptr;
    bool updating = true, events = true;
    long calculation = qelxl::xlCalculationAutomatic;
    double zoom = 100;
    try {
        app = &App();
        updating = app->ScreenUpdating();
        events = app->EnableEvents();
        calculation = app->Calculation();
        zoom = app->ActiveWindow().Zoom();
        if (m_Interface::GetWorksheetType() != qelQFD) return;
        app->SetScreenUpdating(false);
        app->SetCalculation(qelxl::xlCalculationManual);
        app->SetEnableEvents(false);
        const Layout l = ReadLayout(ws);
        ws.Unprotect(WorksheetPassword());
        if (zoom != 100) app->ActiveWindow().SetZoom(100);
        if (m_Interface::GetHowPareto()) AddQFDImportanceParetoChart(ws, l);
        if (m_Interface::GetWhatPareto()) AddQFDCompletenessParetoChart(ws, l);
        if (m_Interface::GetWhatTrend()) AddImportanceTrendChart(ws, l);
        if (m_Interface::GetHowTrend()) AddTargetTrendChart(ws, l);
        if (zoom != 100) app->ActiveWindow().SetZoom(zoom);
        ws.Protect(WorksheetPassword(), true, true, true, true);
    } catch (...) {
        HandOver("m_QFD.AddQFDChartsToWorksheet");
        if (app) {
            qel::ResumeNext([&] { app->ActiveWindow().SetZoom(zoom); });
            qel::ResumeNext([&] { ws.Protect(WorksheetPassword(), true, true, true, true); });
        }
    }
    // Back as they were: the caller decides what comes next.
    if (app) {
        app->SetScreenUpdating(updating);
        qel::ResumeNext([&] { app->SetCalculation(calculation); });
        app->SetEnableEvents(events);
    }
}

void AddQFDChartsToWorksheet() {
    OnCurrent("m_QFD.AddQFDChartsToWorksheet", [](qelxl::Worksheet& ws) { AddQFDChartsToWorksheet(ws); });
}

} // namespace qelTavrin3::m_QFD
