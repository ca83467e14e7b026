// The block of FMEA rows grows and shrinks: rows inserted at the selection or
// appended after the last one (each a copy of row 12 with its FMEA block
// rebuilt), rows deleted after the user's Yes. One structural edit per
// command, and every command puts back what it switched.
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/EntryTrap.h"

#include "qel/msgbox.h"
#include "qel/sheet/rangeformat.h"
#include "qel/trail.h"

#include <algorithm>

namespace qelFMEA::detail {

namespace {

std::string Address(long row, long column) {
    return qelxl::ColumnLetters(column) + std::to_string(row);
}

} // namespace

void BuildNewRows(qelxl::Worksheet& ws, const Layout& l, long r0, long r1) {
    auto column = [&](long c) { return Cells(ws, r0, c, r1, c); };
    qelxl::Range block = Cells(ws, r0, l.firstCol, r1, l.lastCol);
    block.ClearContents();
    block.ClearComments();
    m_Interface::SetDefaultFonts(block);
    for (long Layout::Set::*rating :
         {&Layout::Set::severity, &Layout::Set::occurrence, &Layout::Set::detectability})
        for (const Layout::Set& s : l.sets)
            column(s.*rating).SetValue(1.0);
    // Relative references in the same row: a formula never points at another row.
    for (bool rpn : {true, false})
        for (long set : {1L, 2L}) {
            const Layout::Set& s = l.Of(set);
            qelxl::Range cells = column(rpn ? s.rpn : s.rrl);
            std::string formula = "=" + Address(r0, s.severity) + "*" + Address(r0, s.occurrence);
            if (rpn) formula += "*" + Address(r0, s.detectability);
            m_Interface::SetDefaultFonts(cells);
            cells.SetFormula(formula);
            cells.Interior().SetColorIndex(BaseFill(set));
        }
}

CommandScope::CommandScope(qelxl::Worksheet& ws, bool ownsApp)
    : ws_(ws), app_(AppOf(ws)), ownsApp_(ownsApp), screenUpdating_(app_.ScreenUpdating()),
      calculation_(app_.Calculation()) {
    if (!ownsApp_) return;
    app_.SetScreenUpdating(false);
    app_.SetCalculation(qelxl::xlCalculationManual);
}

CommandScope::~CommandScope() {
    if (!finished_) Restore(false);
}

void CommandScope::Ungroup() {
    if (m_Interface::GetIsGrouped(ws_) != 1) return;
    grouped_ = true; // a partly split sheet is grouped again as well
    detail::Ungroup(ws_);
}

void CommandScope::PauseAutoColour() {
    autoColour_ = m_Interface::GetAutoColor(ws_);
    if (autoColour_) m_Interface::SetAutoColor(ws_, false);
}

void CommandScope::Finish(bool recolour) {
    finished_ = true;
    Restore(recolour);
}

void CommandScope::Restore(bool recolour) {
    // Each step reports its own failure; the steps after it still run.
    qel::ResumeNext([&] {
        if (ownsApp_) app_.SetCalculation(qelxl::xlCalculationAutomatic);
    });
    if (autoColour_) {
        m_Interface::SetAutoColor(ws_, true);
        if (recolour) m_Interface::AddRPNColors(ws_);
    }
    if (grouped_) m_Interface::GroupFMEAonWorksheet(ws_);
    qel::ResumeNext([&] {
        app_.SetScreenUpdating(ownsApp_ || screenUpdating_);
        if (!ownsApp_) app_.SetCalculation(calculation_);
    });
}

} // namespace qelFMEA::detail

namespace qelFMEA::m_Interface {

using namespace detail;

namespace {

// The first area of the application's selection, as rows of `ws` (13 while
// a drawing object is selected).
qelxl::Area SelectedArea(qelxl::Worksheet& ws) {
    return AppOf(ws).Selection().AreaList().front();
}

// `count` copies of row 12 go in at the whole rows from `at` on; the copies'
// FMEA blocks are rebuilt and the row count grows.
void InsertNewRows(qelxl::Worksheet& ws, const Layout& l, long n, long at, long count) {
    ws.Rows(kFirstFMEARow).Copy();
    FaultPoint("InsertRows");
    ws.Range(ws.Rows(at), ws.Rows(at + count - 1)).Insert(qelxl::xlShiftDown);
    SetNumberofRows(ws, n + count);
    BuildNewRows(ws, l, at, at + count - 1);
}

} // namespace

long InsertWhat(qelxl::Worksheet& ws, bool flag) {
    return qelcommon::Trapped(HandOver, "m_Interface.InsertWhat", 0, [&]() -> long {
        const Layout l = ReadLayout(ws);
        const long n = CheckedNumberofRows(ws);
        CommandScope scope(ws, !flag);
        scope.Ungroup();
        const qelxl::Area selected = SelectedArea(ws);
        const long count = selected.Rows(), top = selected.row1;
        scope.PauseAutoColour();
        if (count + n >= kMaxFMEARows + 1) {
            qel::MsgBox("Maximum number of FMEA rows exceeded (" + std::to_string(kMaxFMEARows + 1) + ")",
                        qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
            scope.Finish(true);
            return 0;
        }
        long at = 0;
        if (top == kFirstFMEARow && n == 1)
            at = kFirstFMEARow; // in front of the only row
        else if (top >= kFirstFMEARow && top <= n + kFirstFMEARow - 1 && n > 1)
            at = top;
        else if (top == n + kFirstFMEARow)
            at = top; // appended
        if (at == 0) {
            scope.Finish(true);
            return 0;
        }
        InsertNewRows(ws, l, n, at, count);
        scope.Finish(true);
        return count;
    });
}

long InsertWhat(bool flag) {
    return qelcommon::Trapped(HandOver, "m_Interface.InsertWhat", 0,
                              [&] { return InsertWhat(Sheet(), flag); });
}

void AddWhat(qelxl::Worksheet& ws, long count, bool flag) {
    qelcommon::Trapped(HandOver, "m_Interface.AddWhat", [&] {
        if (count < 1) return;
        const Layout l = ReadLayout(ws);
        CommandScope scope(ws, true);
        scope.PauseAutoColour();
        const long n = CheckedNumberofRows(ws);
        if (count + n > kMaxFMEARows) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
        const bool inFront = n == 1 && !flag && SelectedArea(ws).row1 == kFirstFMEARow;
        InsertNewRows(ws, l, n, inFront ? kFirstFMEARow : n + kFirstFMEARow, count);
        scope.Finish(true);
    });
}

void DeleteFMEARow(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.DeleteFMEARow", [&] {
        const Layout l = ReadLayout(ws);
        long n = CheckedNumberofRows(ws);
        if (qel::MsgBox("Delete selected FMEA rows?\n\nThis command cannot be undone.",
                        qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") == qel::vbNo)
            return;
        CommandScope scope(ws, true);
        scope.PauseAutoColour();
        const qelxl::Area selected = SelectedArea(ws);
        // Walking the selected rows upwards deletes each row still in the block
        // while more than one row is left, then rebuilds row 12: for one run of
        // rows that is the run's lowest rows in one edit.
        const long top = std::max(selected.row1, kFirstFMEARow);
        const long bottom = std::min(selected.row2, n + kFirstFMEARow - 1);
        long deleted = 0;
        bool rebuild = false;
        if (top <= bottom) {
            // Merged cells of the descriptive columns are split first, so that
            // no run loses its text with its top row.
            scope.Ungroup();
            const long covered = bottom - top + 1;
            deleted = std::min(covered, n - 1);
            rebuild = covered == n;
            FaultPoint("DeleteRows");
            if (deleted > 0)
                ws.Range(ws.Rows(bottom - deleted + 1), ws.Rows(bottom)).Delete(qelxl::xlShiftUp);
            if (rebuild) BuildNewRows(ws, l, kFirstFMEARow, kFirstFMEARow);
        }
        n -= deleted;
        SetNumberofRows(ws, n);
        scope.Finish(false);
    });
}

void DeleteFMEARow() {
    qelcommon::Trapped(HandOver, "m_Interface.DeleteFMEARow", [&] { DeleteFMEARow(Sheet()); });
}

} // namespace qelFMEA::m_Interface
