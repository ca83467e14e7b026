// Grouping merges the runs of equal cells in the descriptive columns into one
// tall cell each; ungrouping splits them and writes the run's value back into
// every row, as the row commands need before they move whole rows.
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"

#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/trail.h"

#include <algorithm>
#include <vector>

namespace qelFMEA::detail {

namespace {

long Rows(qelxl::Worksheet& ws) {
    long n = m_Interface::GetNumberofRows(ws);
    if (n < 1) qel::Raise(1004, "qelFMEA", "The worksheet's FMEA row count (qelNumberofRows) is missing.");
    return n;
}

// The automatic-colour flag cleared for one scope and set again afterwards
// when it was set, whatever happens in between.
class AutoColourPaused {
public:
    explicit AutoColourPaused(qelxl::Worksheet& ws) : ws_(ws), was_(m_Interface::GetAutoColor(ws)) {
        if (was_) m_Interface::SetAutoColor(ws_, false);
    }
    ~AutoColourPaused() {
        if (was_) m_Interface::SetAutoColor(ws_, true);
    }
    AutoColourPaused(const AutoColourPaused&) = delete;
    AutoColourPaused& operator=(const AutoColourPaused&) = delete;

private:
    qelxl::Worksheet& ws_;
    bool was_;
};

// Screen updating off for one scope, then as it was.
class ScreenFrozen {
public:
    explicit ScreenFrozen(qelxl::Application& app) : app_(app), was_(app.ScreenUpdating()) {
        app.SetScreenUpdating(false);
    }
    ~ScreenFrozen() { app_.SetScreenUpdating(was_); }
    ScreenFrozen(const ScreenFrozen&) = delete;
    ScreenFrozen& operator=(const ScreenFrozen&) = delete;

private:
    qelxl::Application& app_;
    bool was_;
};

} // namespace

void Ungroup(qelxl::Worksheet& ws) {
    const GroupingColumns g = ReadGroupingColumns(ws);
    const long n = Rows(ws);
    AutoColourPaused paused(ws);
    const long first = g.headerRow + 1, last = g.headerRow + n;
    if (g.first <= g.last) {
        // Every merged cell of the descriptive columns, those confined to the
        // first FMEA row included, so that grouping starts from plain cells.
        for (const qelxl::Area& m :
             ws.Objects().Formats.MergesIn(qelxl::Area{first, g.first, last, g.last})) {
            qelxl::Range area(ws, m);
            const qel::Variant top = ws.Cells(m.row1, m.col1).Value();
            area.UnMerge();
            if (m.row2 > m.row1) Cells(ws, m.row1 + 1, m.col1, m.row2, m.col1).SetValue(top);
        }
        FaultPoint("Ungroup");
        if (n > 1) Cells(ws, first + 1, g.first, last, g.last).Borders().SetLineStyle(qelxl::xlContinuous);
    }
    m_Interface::SetIsGrouped(ws, 0);
}

void Group(qelxl::Worksheet& ws) {
    const GroupingColumns g = ReadGroupingColumns(ws);
    const long n = Rows(ws);
    ScreenFrozen frozen(AppOf(ws));
    Ungroup(ws);
    const long first = g.headerRow + 1;
    // The runs of every column, found on the plain cells: each merge keeps
    // its top cell, so nothing a later column reads changes.
    struct Run {
        long column, r1, r2;
    };
    std::vector<Run> runs;
    std::vector<bool> inRun(static_cast<size_t>(n), false);
    for (long c = g.first; c <= g.last; ++c) {
        const qelxl::Grid values = Cells(ws, first, c, first + n - 1, c).Values();
        std::vector<std::string> texts(static_cast<size_t>(n));
        for (long i = 0; i < n; ++i)
            texts[static_cast<size_t>(i)] = ws.Cells(first + i, c).Text();
        // Cells join a run when they show the same non-empty text and hold the
        // same value: 1.04 and 1.01 shown as "1.0" stay apart.
        auto same = [&](long i, long j) {
            const auto a = static_cast<size_t>(i), b = static_cast<size_t>(j);
            return !texts[a].empty() && texts[a] == texts[b] && values[a][0] == values[b][0];
        };
        for (long i = 0; i < n;) {
            long j = i + 1;
            while (j < n && same(i, j))
                ++j;
            if (j - i >= 2) {
                runs.push_back({c, first + i, first + j - 1});
                std::fill(inRun.begin() + i, inRun.begin() + j, true);
            }
            i = j;
        }
    }
    // The rows of the runs take the heights their texts need, once each.
    for (long i = 0; i < n;) {
        if (!inRun[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        long j = i;
        while (j < n && inRun[static_cast<size_t>(j)])
            ++j;
        ws.Range(ws.Rows(first + i), ws.Rows(first + j - 1)).AutoFit();
        i = j;
    }
    qelcommon::m_Interface::QuietAlerts quiet(AppOf(ws));
    for (const Run& r : runs) {
        qelxl::Range run = Cells(ws, r.r1, r.column, r.r2, r.column);
        run.Borders().SetLineStyle(qelxl::xlContinuous);
        qel::ResumeNext([&] { run.Merge(); });
    }
    FaultPoint("Group");
    m_Interface::SetIsGrouped(ws, 1);
}

} // namespace qelFMEA::detail

namespace qelFMEA::m_Interface {

void GroupFMEAonWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.GroupFMEAonWorksheet", [&] { detail::Group(ws); });
}

void GroupFMEAonWorksheet() {
    qelcommon::Trapped(HandOver, "m_Interface.GroupFMEAonWorksheet", [&] { detail::Group(detail::Sheet()); });
}

void UnGroupFMEAonWorksheet(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.UnGroupFMEAonWorksheet", [&] { detail::Ungroup(ws); });
}

void UnGroupFMEAonWorksheet() {
    qelcommon::Trapped(HandOver, "m_Interface.UnGroupFMEAonWorksheet",
                       [&] { detail::Ungroup(detail::Sheet()); });
}

} // namespace qelFMEA::m_Interface
