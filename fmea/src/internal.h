// Plumbing the library's sources share.
#pragma once

#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "qel/error.h"
#include "qel/sheet/sheet.h"

#include <functional>
#include <optional>
#include <string_view>

namespace qelFMEA::detail {

// The current worksheet and the application; error 91 when not set.
inline qelxl::Worksheet& Sheet() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelWorksheet;
}
inline qelxl::Application& App() {
    if (!State().ExcelInstance) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelInstance;
}
// The application a worksheet belongs to.
inline qelxl::Application& AppOf(qelxl::Worksheet& ws) {
    return ws.Parent().Parent();
}

// The cells (r1, c1) to (r2, c2).
inline qelxl::Range Cells(qelxl::Worksheet& ws, long r1, long c1, long r2, long c2) {
    return ws.Range(ws.Cells(r1, c1), ws.Cells(r2, c2));
}

// The column or row of the cell a layout name refers to; 1004 when the sheet
// has no such name or it refers to no cell.
long LayoutColumn(qelxl::Worksheet& ws, std::string_view name);
long LayoutRow(qelxl::Worksheet& ws, std::string_view name);

// A worksheet's layout, each name looked up once per command; a missing name
// raises 1004 (LayoutColumn), which ends the command.
struct Layout {
    long headerRow = 0;
    long firstCol = 0, lastCol = 0;
    struct Set {
        long severity = 0, occurrence = 0, detectability = 0, rpn = 0, rrl = 0;
    };
    Set sets[2];
    const Set& Of(long set) const { return sets[set == 2 ? 1 : 0]; }
};
Layout ReadLayout(qelxl::Worksheet& ws);
// The columns grouping works on: qelFMEA_FIRSTCOL up to the first severity column.
struct GroupingColumns {
    long headerRow = 0, first = 0, last = 0;
};
GroupingColumns ReadGroupingColumns(qelxl::Worksheet& ws);

// The look of a new FMEA row on rows r0 to r1: the block emptied and given
// the default format, ratings 1, the RPN and RRL formulas with their base fills.
void BuildNewRows(qelxl::Worksheet& ws, const Layout& l, long r0, long r1);

// The grouping passes without their error tails (the callers report).
void Ungroup(qelxl::Worksheet& ws);
void Group(qelxl::Worksheet& ws);

// The base fill of a rating set's RPN and RRL cells: palette 35 or 36.
inline long BaseFill(long set) {
    return set == 2 ? 36 : 35;
}

// What one row command switches, put back on every path: screen updating and
// calculation (when the command owns them), the automatic-colour flag and
// the grouping.
class CommandScope {
public:
    // `ownsApp`: the command switches screen updating off and calculation to
    // manual and ends with them on and automatic; otherwise they are put back
    // as they were.
    CommandScope(qelxl::Worksheet& ws, bool ownsApp);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    // Ungroups a grouped sheet; it is grouped again at the end.
    void Ungroup();
    // Clears the automatic-colour flag while the command works.
    void PauseAutoColour();
    // The normal end (and the early returns): the flag set again, followed by
    // one colouring pass when `recolour`; the sheet grouped again. The
    // destructor does the same without the colouring pass.
    void Finish(bool recolour);

private:
    void Restore(bool recolour);
    qelxl::Worksheet& ws_;
    qelxl::Application& app_;
    bool ownsApp_;
    bool screenUpdating_;
    long calculation_;
    bool autoColour_ = false;
    bool grouped_ = false;
    bool finished_ = false;
};

// Where tests make a procedure fail as a spreadsheet call would; does nothing
// unless a test has set the hook.
void FaultPoint(std::string_view step);
using FaultHook = std::function<void(std::string_view step)>;
void SetFaultHook(FaultHook hook);

} // namespace qelFMEA::detail
