// The chart choices of a QFD worksheet read from its settings and applied.
#include "qelTavrin3/QFDGraphs.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_charts.h"
#include "qfd_internal.h"

#include "qel/sheet/shapes.h"

#include <algorithm>

namespace qelTavrin3::m_QFD {

using namespace detail;

namespace {

// The 97 version reports itself as "8.0"; later versions such as "18.0" only
// contain an 8.
bool IsVersion8(const std::string& version) {
    // Compares the part before the first dot: "8.0" gives "8", "18.0" gives "18". Without a dot,
    // find returns npos and the whole text is compared.
    return version.substr(0, version.find('.')) == "8";
}

} // namespace

Graphs ReadGraphs(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    Graphs g;
    g.completenessPareto = m_Interface::GetWhatPareto();
    g.importancePareto = m_Interface::GetHowPareto();
    g.importanceTrend = m_Interface::GetWhatTrend();
    g.targetTrend = m_Interface::GetHowTrend();
    // Must follow the reading of the settings, because it overrides a stored target trend choice.
    if (IsVersion8(App().Version())) {
        g.problemVisible = true;
        g.targetTrendEnabled = false;
        g.targetTrend = false;
    }
    // An index outside the six columns (a missing setting reads 0) shows the first.
    long k = m_Interface::GetWhatParetoIndex();
    if (k < 1 || k > 6) k = 1;
    // The setting counts from 1 and Graphs from 0: a stored 3 becomes 2 here, and ApplyGraphs adds
    // the 1 back.
    g.completenessColumn = static_cast<int>(k - 1);
    return g;
}

// Handles the four charts in turn. The common Pareto setting starts false and becomes true as soon
// as one chart is added, so it ends false only when all four are off. A chart switched off has its
// row or column hidden, not deleted. The callback, which may be empty, is told when drawing of the
// target trend starts and ends.
void ApplyGraphs(qelxl::Worksheet& ws, const Layout& l, const Graphs& graphs,
                 const std::function<void(bool drawing)>& drawingTargetTrend) {
    OnSheet current(ws);
    m_Interface::SetPareto(false);
    if (graphs.completenessPareto) {
        // Stored before the chart is added, since the chart call is given no column. A negative
        // column, such as -1 for no choice, is stored as 1.
        m_Interface::SetWhatParetoIndex(std::max(graphs.completenessColumn, 0) + 1);
        AddQFDCompletenessParetoChart(ws, l);
        m_Interface::SetWhatPareto(true);
        m_Interface::SetPareto(true);
    } else {
        ws.Columns(l.CompletenessParetoColumn()).SetHidden(true);
        m_Interface::SetWhatPareto(false);
    }
    if (graphs.importancePareto) {
        AddQFDImportanceParetoChart(ws, l);
        m_Interface::SetHowPareto(true);
        m_Interface::SetPareto(true);
    } else {
        ws.Rows(l.ImportanceParetoRow()).SetHidden(true);
        m_Interface::SetHowPareto(false);
    }
    if (graphs.importanceTrend) {
        AddImportanceTrendChart(ws, l);
        m_Interface::SetPareto(true);
        m_Interface::SetWhatTrend(true);
    } else {
        ws.Columns(l.ImportanceTrendColumn()).SetHidden(true);
        // The shape is hidden separately from its column, as are the three target trend shapes
        // below.
        SetShapeVisible(ws, "sh_Importance", false);
        m_Interface::SetWhatTrend(false);
    }
    if (graphs.targetTrend) {
        if (drawingTargetTrend) drawingTargetTrend(true);
        AddTargetTrendChart(ws, l);
        m_Interface::SetPareto(true);
        m_Interface::SetHowTrend(true);
        if (drawingTargetTrend) drawingTargetTrend(false);
    } else {
        ws.Rows(l.TargetTrendRow()).SetHidden(true);
        for (const char* shape : {"sh_LSL", "sh_Target", "sh_USL"})
            SetShapeVisible(ws, shape, false);
        m_Interface::SetHowTrend(false);
    }
}

} // namespace qelTavrin3::m_QFD
