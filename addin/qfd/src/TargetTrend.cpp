// The target trend strip: one small chart per How under its column, showing
// its limits, target and the competitors' benchmarks on one shared scale.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Helpers.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_charts.h"
#include "qfd_internal.h"

#include "common/gui/ProgressScope.h"

#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/trail.h"

#include <QApplication>

#include <optional>

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace {

// A row under the matrix that may become a series in the charts, with the marker picture that is
// switched along with it and the look of its line. The benchmark rows name no picture, so this
// function leaves their markers alone.
struct Value {
    long row;
    const char* shape; // nullptr: none
    SeriesLook look;
};

// The dialog of that object name that is loaded, nullptr when none.
const QWidget* LoadedDialog(const char* name) {
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name)) return w;
    return nullptr;
}

// The progress of the strip: the caller's window, or one of its own unless a
// chart or options dialog is the modal window. From the second How on the
// window says "Adding Graphs...".
void Progress(long k, long H, std::optional<qelcommon::ProgressScope>& window) {
    if (window) {
        window->Step(k, H, "Adding Graphs...");
        return;
    }
    // If no progress is shown yet and one of the two dialogs is modal, the optional stays empty.
    // The next How then runs these tests again, and the charts are drawn without a progress
    // window.
    if (qelcommon::ProgressShown())
        window.emplace("Adding Graphs...");
    else if (!m_Interface::IsFormModal(LoadedDialog("frm_QFDGraphs")) &&
             !m_Interface::IsFormModal(LoadedDialog("frm_QFDOptions")))
        window.emplace("Adding/Modifying Graphs...", HostWindow());
    if (window) window->Step(k, H);
}

} // namespace

// Builds each chart by pasting the same placeholder cell once per series, formatting each series
// as it arrives, and finally pointing the series at their real cells by number. Charts are added
// and none removed, so a second call over a filled lane would stack a new set on the old one.
void AddTargetTrendChart(qelxl::Worksheet& ws, const Layout& l) {
    // Both stand outside the try block so that the handler can put the row back. A row of 0 tells
    // it that the failure came before the row was known.
    long placeholderRow = 0;
    bool placeholderHidden = false;
    try {
        std::optional<qelcommon::ProgressScope> window; // opened at the first How
        const std::string sep = m_Interface::GetListSeparator();
        const qelxl::Palette& palette = ws.Parent().Palette();
        auto row = [&](long r) { return Cells(ws, r, Layout::kFirstHowColumn, r, l.LastHowColumn()); };
        const long none = qelxl::xlColorIndexNone;
        // The order here is the order of the series. Both passes over the list skip hidden rows by
        // the same test, so the n-th formula meets the n-th pasted series.
        const Value values[] = {
            {l.TargetRow(), "sh_Target", {0, {}, qelxl::xlMedium, 0, {}, 0, {}, 1, 6}},
            {l.USLRow(), "sh_USL", {0, {}, qelxl::xlMedium, 16777215, {}, 0, {}, qelxl::xlDash, 8}},
            {l.LSLRow(), "sh_LSL", {0, {}, qelxl::xlMedium, 16777215, {}, 0, 15, qelxl::xlDash, 8}},
            {l.CompetitorBenchmarkRow(1), nullptr, {255, {}, qelxl::xlThin, 0, none, 255, {}, 8, 8}},
            {l.CompetitorBenchmarkRow(2), nullptr, {16711680, {}, qelxl::xlThin, 0, none, 16711680, {}, 3, 6}},
            {l.CompetitorBenchmarkRow(3), nullptr, {0, 50, qelxl::xlThin, 0, none, 0, 50, 2, 6}},
        };
        // Two extra series carry the overall maximum and minimum into every chart, so the
        // automatic axes all span the same extremes and heights can be compared from How to How.
        const SeriesLook scaleMax{0, {}, qelxl::xlThin, 0, none, 0, none, 9, 4};
        const SeriesLook scaleMin{255, {}, qelxl::xlThin, 0, none, 0, none, 9, 4};
        auto hidden = [&](long r) { return row(r).EntireRow().Hidden(); };

        placeholderRow = l.AbsoluteTechnicalWeightRow();
        placeholderHidden = hidden(placeholderRow);
        // The series start as copies of a cell in this row, so it is visible while the charts are
        // built and gets its former state back on every way out.
        if (placeholderHidden) ws.Rows(placeholderRow).SetHidden(false);
        auto specificationsOff = [&] {
            for (const char* shape : {"sh_LSL", "sh_USL", "sh_Target"})
                SetShapeVisible(ws, shape, false);
            ws.Rows(placeholderRow).SetHidden(placeholderHidden);
        };
        bool anyShown = false, specificationShown = false;
        for (const Value& v : values) {
            anyShown = anyShown || !hidden(v.row);
            if (v.shape) specificationShown = specificationShown || !hidden(v.row);
        }
        if (!anyShown) {
            ws.Rows(l.TargetTrendRow()).SetHidden(true);
            specificationsOff();
            return;
        }
        // Benchmarks alone get no charts: the three pictures go off, but unlike the case above the
        // lane row keeps its state.
        if (!specificationShown) {
            specificationsOff();
            return;
        }

        // The shared scale: the extremes of all limits, targets and benchmarks.
        const std::string blocks = Cells(ws, l.USLRow(), Layout::kFirstHowColumn, l.LSLRow(), l.LastHowColumn()).Address() +
                                   sep +
                                   Cells(ws, l.CompetitorBenchmarkRow(1), Layout::kFirstHowColumn,
                                         l.CompetitorBenchmarkRow(3), l.LastHowColumn())
                                       .Address();
        qelxl::Range maxCell = ws.Cells(Layout::kScaleMaxRow, Layout::kScaleColumn);
        qelxl::Range minCell = ws.Cells(Layout::kScaleMinRow, Layout::kScaleColumn);
        // MAX and MIN also count hidden rows, so hiding a row does not change the scale. An upper
        // limit of 12, a lower limit of 4 and a benchmark of 15, in whichever columns, give 15 and
        // 4.
        maxCell.SetFormula("=MAX(" + blocks + ")");
        maxCell.Font().SetColorIndex(2);
        minCell.SetFormula("=MIN(" + blocks + ")");
        minCell.Font().SetColorIndex(2);
        const long lane = l.TargetTrendRow();
        ws.Rows(lane).SetHidden(false);
        const std::string prefix = SeriesSheet(ws);

        for (long k = 1; k <= l.H; ++k) {
            Progress(k, l.H, window);
            const long column = l.HowColumn(k);
            // The chart overlaps its column by 3 points on both sides. A column from 200 to 240
            // gives left 197 and width 240 - 197 + 3 = 46.
            const double left = ws.Columns(column).Left() - 3;
            const double top = ws.Rows(lane).Top();
            const double width = ws.Columns(column + 1).Left() - left + 3;
            const double height = ws.Rows(lane + 1).Top() - top;
            qelxl::ChartObject& object = ws.ChartObjects().Add(left, top, width, height);
            qelxl::Chart& chart = object.Chart();
            chart.ChartType = qelxl::xlLineMarkers;
            chart.HasLegend = false;
            object.Border().LineStyle = qelxl::xlNone;

            qelxl::Range placeholder = ws.Cells(placeholderRow, column);
            auto paste = [&](const SeriesLook& look) {
                placeholder.Copy();
                chart.Paste(App(), qelxl::xlRows);
                FormatSeries(chart.SeriesCollection(chart.SeriesCount()), palette, look);
            };
            for (const Value& v : values) {
                const bool drawn = !hidden(v.row);
                if (drawn) paste(v.look);
                if (v.shape) SetShapeVisible(ws, v.shape, drawn);
            }
            paste(scaleMax);
            paste(scaleMin);

            ClearFrames(object);
            qelxl::PlotAreaFormat& plot = chart.PlotArea;
            plot.SetLeft(0);
            plot.SetWidth(ws.Columns(column + 1).Left() - ws.Columns(column).Left());
            plot.SetTop(0);
            // Top must be 0 before it is read here. With a lane 48 high and an inner area starting
            // 4 below the plot's top, the height is 48 - 4 - 3 = 41.
            plot.SetHeight(ws.Rows(lane).Height() - (plot.InsideTop() - plot.Top) - 3);
            qelxl::Axis& value = chart.Axes(qelxl::xlValue, qelxl::xlPrimary);
            value.HasMajorGridlines = false;
            // The limits are set to automatic before the axis is deleted, as the axis object is
            // needed for it.
            value.MaximumScaleIsAuto = true;
            value.MinimumScaleIsAuto = true;
            value.SetMajorUnit(0.000001);
            value.MinorUnitIsAuto = true;
            value.Delete();
            chart.Axes(qelxl::xlCategory, qelxl::xlPrimary).Delete();
            chart.ChartArea.AutoScaleFont = false;

            long n = 0;
            auto formula = [&](const qelxl::Range& cell) {
                ++n;
                // Name and categories stay empty. With a comma as separator the first series reads
                // =SERIES(,, then the sheet prefix and cell address, then ,1). If just the USL row
                // is hidden, Target is 1, LSL 2, the benchmarks 3 to 5 and the extremes 6 and 7.
                chart.SeriesCollection(n).SetFormula("=SERIES(" + sep + sep + prefix + cell.Address() + sep +
                                                     std::to_string(n) + ")");
            };
            for (const Value& v : values)
                if (!hidden(v.row)) formula(ws.Cells(v.row, column));
            formula(maxCell);
            formula(minCell);
            object.ProtectChartObject = true;
        }
        ws.Rows(placeholderRow).SetHidden(placeholderHidden);
    } catch (...) {
        HandOver("m_QFD.AddTargetTrendChart");
        // What this procedure switched goes back: the placeholder row's state.
        if (placeholderRow > 0) qel::ResumeNext([&] { ws.Rows(placeholderRow).SetHidden(placeholderHidden); });
    }
}

} // namespace qelTavrin3::m_QFD
