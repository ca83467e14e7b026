// The charts a QFD worksheet shows, without a window: the chart chooser's
// choices read from the worksheet's settings and written back, with the
// chosen charts drawn and the lanes and shapes of the others hidden.
#pragma once

#include "qelTavrin3/QFDLayout.h"

#include "qel/sheet/sheet.h"

#include <functional>

namespace qelTavrin3::m_QFD {

struct Graphs {
    bool importancePareto = false;
    bool completenessPareto = false;
    int completenessColumn = 0; // the rating column the Pareto charts, 0 to 5
    bool targetTrend = false;
    // The 97 version cannot draw the target trend strip: it is not offered
    // there, and the reason is.
    bool targetTrendEnabled = true;
    bool importanceTrend = false;
    bool problemVisible = false;
    friend bool operator==(const Graphs&, const Graphs&) = default;
};

// The choices the settings of `ws` hold, for the version of the running
// spreadsheet (a rating index outside 1 to 6 chooses the first).
Graphs ReadGraphs(qelxl::Worksheet& ws);

// Stores the choices in the settings of `ws` and draws each chosen chart,
// hiding the lane and shapes of each other one, inside its caller's edit
// bracket. `drawingTargetTrend` is told true before the target trend strip is
// drawn and false after (the chooser steps aside meanwhile). Errors go to the
// caller.
void ApplyGraphs(qelxl::Worksheet& ws, const Layout& l, const Graphs& graphs,
                 const std::function<void(bool drawing)>& drawingTargetTrend = {});

} // namespace qelTavrin3::m_QFD
