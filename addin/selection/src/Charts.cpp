// The result chart of the selection matrices and the chart entry of every
// method worksheet.
#include "qelTavrin3/ResultCharts.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDGraphs.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_charts.h"
#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/scope_exit.h"
#include "qel/sheet/chart.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/window.h"
#include "qel/trail.h"

#include <functional>
#include <optional>

namespace qelTavrin3::m_Interface {

using m_Selection::Matrix;
using m_Selection::PughLayout;
using m_Selection::QELLayout;
using m_Selection::TOPSISLayout;
using m_Selection::detail::App;
using m_Selection::detail::Cells;
using m_Selection::detail::OnCurrent;
using m_Selection::detail::OnSheet;
using m_Selection::detail::Tell;

namespace {

// Sets a switch from `was` to `now`; the result sets it back.
template <class T, class Set> std::function<void()> Switch(T was, T now, Set set) {
    set(now);
    return [was, set] { set(was); };
}

// A chart procedure's hold on the spreadsheet: screen updating, calculation
// and events off, the worksheet unprotected and the window at 100 % while it
// measures. Each is a member of its own, so a step that fails (the worksheet
// will not unprotect) still gives back what the earlier ones switched.
class ChartSession {
public:
    explicit ChartSession(qelxl::Worksheet& ws)
        : app_(App()), ws_(ws),
          screen_(Switch(app_.ScreenUpdating(), false, [a = &app_](bool v) { a->SetScreenUpdating(v); })),
          calculation_(Switch(app_.Calculation(), qelxl::xlCalculationManual,
                              [a = &app_](long v) { a->SetCalculation(v); })),
          events_(Switch(app_.EnableEvents(), false, [a = &app_](bool v) { a->SetEnableEvents(v); })) {
        ws_.Unprotect(WorksheetPassword());
        protection_.emplace([this] { ws_.Protect(WorksheetPassword(), true, true, true, true); });
        const double zoom = app_.ActiveWindow().Zoom();
        if (zoom != 100) {
            app_.ActiveWindow().SetZoom(100);
            zoom_.emplace([this, zoom] { app_.ActiveWindow().SetZoom(zoom); });
        }
    }
    ChartSession(const ChartSession&) = delete;
    ChartSession& operator=(const ChartSession&) = delete;

private:
    qelxl::Application& app_;
    qelxl::Worksheet& ws_;
    // Given back in the reverse order.
    qel::ScopeExit screen_;
    std::optional<qel::ScopeExit> zoom_;
    qel::ScopeExit calculation_;
    qel::ScopeExit events_;
    std::optional<qel::ScopeExit> protection_;
};

// Where the chart stands: from 3 points left of the first Option to 3 points
// right of the last, on the chart row r.
struct Geometry {
    double left, top, width, height;
    double span; // the Options' width
};

Geometry Place(qelxl::Worksheet& ws, long m, long r) {
    const double L = ws.Columns(Matrix::kFirstOptionColumn).Left();
    const double R = ws.Columns(m + 10).Left();
    const double T = ws.Rows(r).Top();
    const double H = ws.Rows(r + 1).Top() - T;
    const double width = m > 1 ? (R - L) + 6 : ws.Columns(Matrix::kFirstOptionColumn).Width() - 6;
    return {L - 3, T, width, H, R - L};
}

// The plot area from the chart's top left corner, wider than the Options by
// its own inner left margin, lower than the row by its inner top margin.
void PlacePlot(qelxl::Chart& chart, const Geometry& g) {
    qelxl::PlotAreaFormat& plot = chart.PlotArea;
    plot.SetLeft(0);
    const double pl = plot.Left, il = plot.InsideLeft();
    plot.SetWidth(g.span + (il - pl));
    plot.SetTop(0);
    const double pt = plot.Top, it = plot.InsideTop();
    plot.SetHeight(g.height - (it - pt));
}

void NoAxes(qelxl::Chart& chart) {
    qelxl::Axis& value = chart.Axes(qelxl::xlValue, qelxl::xlPrimary);
    value.HasMajorGridlines = false;
    value.MaximumScaleIsAuto = true;
    chart.Axes(qelxl::xlValue, qelxl::xlPrimary).Delete();
    chart.Axes(qelxl::xlCategory, qelxl::xlPrimary).Delete();
}

// One series of blue bars: a TOPSIS closeness or a Qel total per Option.
qelxl::ChartObject& SingleSeries(qelxl::Worksheet& ws, const Geometry& g, const qelxl::Range& source) {
    qelxl::ChartObject& object = ws.ChartObjects().Add(g.left, g.top, g.width, g.height);
    qelxl::Chart& chart = object.Chart();
    chart.ChartType = qelxl::xlColumnStacked;
    chart.SetSourceData(source, qelxl::xlRows);
    chart.HasLegend = false;
    object.Border().LineStyle = qelxl::xlNone;
    chart.ChartGroups(1).GapWidth = 60;
    chart.ChartGroups(1).Overlap = -75;
    qelxl::Series& s = chart.SeriesCollection(1);
    s.Border.Weight = qelxl::xlThin;
    s.Border.LineStyle = qelxl::xlNone;
    s.Interior.SetColorIndex(5, ws.Parent().Palette());
    s.Interior.Pattern = qelxl::xlSolid;
    m_QFD::detail::ClearFrames(object);
    PlacePlot(chart, g);
    chart.Axes(qelxl::xlValue, qelxl::xlPrimary).SetMinimumScale(0);
    NoAxes(chart);
    object.ProtectChartObject = true;
    return object;
}

// Better, Same and Worse side by side, one series per count row shown.
qelxl::ChartObject& CountSeries(qelxl::Worksheet& ws, const Geometry& g, const PughLayout& l) {
    qelxl::ChartObject& object = ws.ChartObjects().Add(g.left, g.top, g.width, g.height);
    qelxl::Chart& chart = object.Chart();
    chart.ChartType = qelxl::xlColumnStacked;
    const qelxl::Palette& palette = ws.Parent().Palette();
    struct Count {
        long row;
        const char* name;
    };
    for (const Count& c :
         {Count{l.BetterRow(), "Better"}, Count{l.SameRow(), "Same"}, Count{l.WorseRow(), "Worse"}}) {
        if (ws.Rows(c.row).Hidden()) continue;
        chart.AddSeries(Cells(ws, c.row, Matrix::kFirstOptionColumn, c.row, l.LastOptionColumn()),
                        qelxl::xlRows);
        qelxl::Series& s = chart.SeriesCollection(chart.SeriesCount());
        s.SetName(c.name);
        s.Border.Weight = qelxl::xlThin;
        s.Border.LineStyle = qelxl::xlNone;
        s.Interior.Pattern = qelxl::xlSolid;
        if (c.row == l.BetterRow()) s.Interior.SetColorIndex(50, palette);
        if (c.row == l.SameRow()) s.Interior.SetColor(16711680);
        if (c.row == l.WorseRow()) s.Interior.SetColor(255);
    }
    chart.HasTitle = false;
    chart.HasLegend = false;
    chart.ChartType = qelxl::xlColumnClustered;
    qelxl::ChartGroup& group = chart.ChartGroups(1);
    group.Overlap = -10;
    group.GapWidth = 100;
    group.HasSeriesLines = false;
    m_QFD::detail::ClearFrames(object);
    PlacePlot(chart, g);
    NoAxes(chart);
    return object;
}

bool Is(WorksheetType kind, std::initializer_list<WorksheetType> kinds) {
    for (WorksheetType k : kinds)
        if (k == kind) return true;
    return false;
}

// The Qel chart row of a matrix of `rows` Criteria is there when a chart
// stands on it. The chart, not qelPareto, tells: qelPareto says the chart is
// wanted, and stays so while the total row is hidden or after an edit that
// failed with the chart and its row already gone.
bool QelChartRowStands(qelxl::Worksheet& ws, long rows) {
    const long row = QELLayout{{rows, 1}}.ChartRow();
    const double top = ws.Rows(row).Top(), next = ws.Rows(row + 1).Top();
    // Half a point of slack for a chart placed from a file's anchor.
    for (long i = 1; i <= ws.ChartObjects().Count(); ++i)
        if (const double t = ws.ChartObjects().Item(i).Top; t > top - 0.5 && t < next) return true;
    return false;
}

// The chart of one kind, drawn inside the caller's session; false when there
// is nothing to chart and qelPareto is to keep its value. `rowStands`: a Qel
// chart row stood under the charts just removed.
bool DrawChart(qelxl::Worksheet& ws, WorksheetType kind, bool rowStands) {
    const long n = GetNumberofRows(), m = GetNumberofColumns();
    const Matrix counts{n, m};
    qelxl::ChartObject* object = nullptr;
    if (kind == qelQELMatrix) {
        const QELLayout l{counts};
        if (ws.Rows(l.TotalRow()).Hidden()) {
            // No chart, so no row of its own either.
            if (rowStands) ws.Rows(l.ChartRow()).Delete();
            return false;
        }
        // The row the chart stands on exists only while it does.
        if (!rowStands) {
            ws.Rows(l.ChartRow()).Insert();
            ws.Rows(l.ChartRow()).ClearFormats();
            ws.Rows(l.ChartRow()).SetHidden(false);
        }
        ws.Rows(l.ChartRow()).SetRowHeight(66);
        AddBorders(Cells(ws, l.ChartRow(), Matrix::kFirstOptionColumn, l.ChartRow(), l.LastOptionColumn()));
        object = &SingleSeries(
            ws, Place(ws, m, l.ChartRow()),
            Cells(ws, l.TotalRow(), Matrix::kFirstOptionColumn, l.TotalRow(), l.LastOptionColumn()));
    } else if (kind == qelTOPSIS) {
        const TOPSISLayout l{counts};
        if (ws.Rows(l.TotalRow()).Hidden()) return false;
        if (ws.Rows(l.ChartRow()).Hidden()) ws.Rows(l.ChartRow()).SetHidden(false);
        const Geometry g = Place(ws, m, l.ChartRow());
        for (long j = 1; j <= m; ++j)
            qel::ResumeNext([&] {
                qelxl::Range cell = ws.Cells(l.ChartDataRow(), l.OptionColumn(j));
                const std::string total = ws.Cells(l.TotalRow(), l.OptionColumn(j)).Address();
                cell.SetFormula("=if(isblank(" + total + ")=TRUE,0.0001," + total + ")");
                cell.SetLocked(true);
                cell.Font().SetColor(m_Selection::detail::kWhiteFont);
            });
        const qelxl::Range source =
            Cells(ws, l.ChartDataRow(), Matrix::kFirstOptionColumn, l.ChartDataRow(), l.LastOptionColumn());
        bool anything = false;
        const qelxl::Grid values = source.Values();
        for (const qel::Variant& v : values.front())
            anything = anything || v != qel::Variant("");
        if (!anything) {
            Tell("Enter all the data for at least one Option in the TOPSIS matrix first.");
            return false;
        }
        object = &SingleSeries(ws, g, source);
    } else if (kind == qelPugh) {
        const PughLayout l{counts};
        if (ws.Rows(l.BetterRow()).Hidden() && ws.Rows(l.SameRow()).Hidden() &&
            ws.Rows(l.WorseRow()).Hidden())
            return false;
        if (ws.Rows(l.ChartRow()).Hidden()) ws.Rows(l.ChartRow()).SetHidden(false);
        object = &CountSeries(ws, Place(ws, m, l.ChartRow()), l);
    }
    SetPareto(true);
    if (object) object->ProtectChartObject = true;
    return true;
}

} // namespace

void AddBorders(const qelxl::Range& range) {
    for (long edge : {qelxl::xlEdgeLeft, qelxl::xlEdgeTop, qelxl::xlEdgeBottom, qelxl::xlEdgeRight,
                      qelxl::xlInsideVertical})
        qel::ResumeNext([&] {
            qelxl::RangeBorder border = range.Borders(edge);
            border.SetLineStyle(qelxl::xlContinuous);
            border.SetWeight(qelxl::xlThin);
            border.SetColorIndex(qelxl::xlColorIndexAutomatic);
        });
}

void AddParetoChart(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.AddParetoChart", [&] {
        OnSheet current(ws);
        const WorksheetType kind = GetWorksheetType();
        ChartSession session(ws);
        const bool rowStands = kind == qelQELMatrix && QelChartRowStands(ws, GetNumberofRows());
        qel::ResumeNext([&] { ws.ChartObjects().Delete(); });
        DrawChart(ws, kind, rowStands);
    });
}

void AddParetoCharttoWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.AddParetoCharttoWorksheet", [&] {
        OnSheet current(ws);
        const WorksheetType kind = GetWorksheetType();
        if (Is(kind, {qelWhatImportance, qelCriterionImportance, qelTRIZSession, qelAffin})) return;
        ChartSession session(ws);
        if (kind == qelQFD)
            m_QFD::AddQFDChartsToWorksheet();
        else
            AddParetoChart(ws);
    });
}

void DeleteParetoChart(qelxl::Worksheet& ws) {
    qelxl::Application* app = nullptr;
    qelcommon::Trapped(HandOver, "m_Interface.DeleteParetoChart", [&] {
        OnSheet current(ws);
        const WorksheetType kind = GetWorksheetType();
        const long n = GetNumberofRows(), m = GetNumberofColumns();
        app = &App();
        app->SetEnableEvents(false);
        ws.Unprotect(WorksheetPassword());
        if (kind == qelQFD) {
            frm_QFDGraphs chooser(HostWindow());
            ShowModal(chooser);
        } else {
            const bool qelRow = kind == qelQELMatrix && QelChartRowStands(ws, n);
            qel::ResumeNext([&] { ws.ChartObjects().Delete(); });
            const Matrix counts{n, m};
            if (kind == qelTOPSIS) ws.Rows(TOPSISLayout{counts}.ChartRow()).SetHidden(true);
            if (kind == qelPugh) ws.Rows(PughLayout{counts}.ChartRow()).SetHidden(true);
            if (qelRow) {
                const QELLayout l{counts};
                ws.Rows(l.ChartRow()).Delete();
                AddBorders(Cells(ws, l.LastDetailRow(), Matrix::kFirstOptionColumn, l.LastDetailRow(),
                                 l.LastOptionColumn()));
            }
            SetPareto(false);
        }
    });
    qel::ResumeNext([&] { ws.Protect(WorksheetPassword(), true, true, true, true); });
    if (app) app->SetEnableEvents(true);
}

void QelChartRow(qelxl::Worksheet& ws, long rows) {
    qelcommon::Trapped(HandOver, "m_Interface.QelChartRow", [&] {
        if (rows < 1 || !QelChartRowStands(ws, rows)) return;
        ws.Rows(QELLayout{{rows, 1}}.ChartRow()).Delete();
    });
}

void AddParetoCharttoWorksheet() {
    OnCurrent("m_Interface.AddParetoCharttoWorksheet",
              [](qelxl::Worksheet& ws) { AddParetoCharttoWorksheet(ws); });
}

void AddParetoChart() {
    OnCurrent("m_Interface.AddParetoChart", [](qelxl::Worksheet& ws) { AddParetoChart(ws); });
}

void DeleteParetoChart() {
    OnCurrent("m_Interface.DeleteParetoChart", [](qelxl::Worksheet& ws) { DeleteParetoChart(ws); });
}

} // namespace qelTavrin3::m_Interface
