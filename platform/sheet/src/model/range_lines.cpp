// Range: row heights, column widths, hidden lines, locked cells, selecting.
#include "model/model.h"

#include <algorithm>
#include <functional>

namespace qelxl {

using namespace detail;

namespace {
// Reads and changes row heights, column widths, hidden and locked settings and the selection in
// the sheet's store, where a bool picks rows (true) or columns (false). Size and hidden changes
// run as callbacks inside FollowResizedLines, so the sheet's objects can follow the lines, and the
// engine is then told of affected rows through RowsShown. The setters test protection before their
// first write. Select and Activate fire the selection event last, when the store already holds the
// new state.
double LineSize(const SheetStore& st, bool rows, long line, double standard) {
    const LineInfo* li = st.Line(rows, line);
    // A negative size means the line has none of its own; 0 is a real size and is returned as
    // such.
    return !li || li->size < 0 ? standard : li->size;
}
// Returns whether some line came to be hidden or shown by it.
bool SetLineSize(SheetStore& st, bool rows, long first, long last, double size) {
    bool shown = false;
    for (long line = first; line <= last; ++line)
        st.ChangeLine(rows, line, [&](LineInfo& li) {
            // Taken before the size changes, so the comparison below sees whether this write
            // flipped the line's state. Once one line flips, shown stays true for the rest.
            const bool hid = li.Hides();
            li.size = size;
            li.fitted = false;
            shown = shown || hid != li.Hides();
        });
    return shown;
}
} // namespace

double Range::RowHeight() const {
    return LineSize(sheet_->Store(), true, First().row1, sheet_->Store().standardHeight);
}

void Range::SetRowHeight(double points) const {
    Worksheet& ws = Parent();
    // Both ends are allowed, so 0 and 409 pass. On a protected sheet the write needs either
    // ProtectionMode() or the allowance to format rows.
    if (points < 0 || points > 409 ||
        (ws.ProtectContents() && !ws.ProtectionMode() && !LinesAllowed(ws, true, LineEdit::Format)))
        qel::Raise(1004, "Range", "Unable to set the RowHeight property of the Range class");
    for (const Area& a : areas_) {
        bool shown = false;
        ws.Objects().FollowResizedLines(
            true, [&] { shown = SetLineSize(sheet_->Store(), true, a.row1, a.row2, points); });
        // Read after FollowResizedLines has run the callback that sets it. The engine is told only
        // if a row's hidden state changed, not for a mere change of height.
        if (shown) ws.Parent().GetEngine().RowsShown(ws.Id(), a.row1, a.row2);
    }
}

double Range::ColumnWidth() const {
    return LineSize(sheet_->Store(), false, First().col1, sheet_->Store().standardWidth);
}

void Range::SetColumnWidth(double width) const {
    Worksheet& ws = Parent();
    if (width < 0 || width > 255 ||
        (ws.ProtectContents() && !ws.ProtectionMode() && !LinesAllowed(ws, false, LineEdit::Format)))
        qel::Raise(1004, "Range", "Unable to set the ColumnWidth property of the Range class");
    // SetLineSize's answer is dropped here: RowsShown concerns rows, and these are columns.
    for (const Area& a : areas_)
        ws.Objects().FollowResizedLines(false,
                                        [&] { SetLineSize(sheet_->Store(), false, a.col1, a.col2, width); });
}

bool Range::Hidden() const {
    const Area& a = First();
    SheetStore& st = sheet_->Store();
    // The whole sheet is excluded here and answered as rows below. In both cases the first line
    // speaks for the rest: rows 3:5 report row 3, and a line with no entry is not hidden.
    if (WholeColumns(a) && !WholeRows(a)) {
        const LineInfo* li = st.Line(false, a.col1);
        return li && li->hidden;
    }
    if (WholeRows(a)) {
        const LineInfo* li = st.Line(true, a.row1);
        return li && li->hidden;
    }
    qel::Raise(1004, "Range", "Unable to get the Hidden property of the Range class");
}

void Range::SetHidden(bool hidden) const {
    Worksheet& ws = Parent();
    // Hiding is formatting the rows or columns, which the protection may allow.
    if (ws.ProtectContents() && !ws.ProtectionMode())
        for (const Area& a : areas_)
            if (!LinesAllowed(ws, !(WholeColumns(a) && !WholeRows(a)), LineEdit::Format))
                qel::Raise(1004, "Range", "Unable to set the Hidden property of the Range class");
    SheetStore& st = sheet_->Store();
    for (const Area& a : areas_) {
        if (WholeColumns(a) && !WholeRows(a)) {
            ws.Objects().FollowResizedLines(false, [&] {
                for (long c = a.col1; c <= a.col2; ++c)
                    st.ChangeLine(false, c, [&](LineInfo& li) { li.hidden = hidden; });
            });
        } else if (WholeRows(a)) {
            ws.Objects().FollowResizedLines(true, [&] {
                for (long r = a.row1; r <= a.row2; ++r)
                    st.ChangeLine(true, r, [&](LineInfo& li) { li.hidden = hidden; });
            });
            // Told on hiding as well as showing, without the check for a real change that
            // SetRowHeight makes.
            ws.Parent().GetEngine().RowsShown(ws.Id(), a.row1, a.row2);
        } else {
            qel::Raise(1004, "Range", "Unable to set the Hidden property of the Range class");
        }
    }
}

Variant Range::Locked() const {
    Parent();
    SheetStore& st = sheet_->Store();
    const Area& a = First();
    // Beyond a million cells the top left cell answers for all, to avoid visiting each one.
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > 1e6)
        return Variant(st.IsLocked(a.row1, a.col1));
    bool any = false, all = true;
    for (const Area& x : areas_)
        for (long r = x.row1; r <= x.row2; ++r)
            for (long c = x.col1; c <= x.col2; ++c) {
                bool l = st.IsLocked(r, c);
                any |= l;
                all &= l;
            }
    // An empty Variant means mixed: one locked and one unlocked cell leave any true and all false.
    // If all are unlocked, any stays false and the answer is false.
    if (any && !all) return Variant();
    return Variant(all);
}

void Range::SetLocked(bool locked) const {
    Worksheet& ws = Parent();
    // Unlike the size and hidden setters, this makes no exception for ProtectionMode() or the
    // sheet's allowances.
    if (ws.ProtectContents())
        qel::Raise(1004, "Range", "Unable to set the Locked property of the Range class");
    SheetStore& st = ws.Store();
    // The lines count their own changes; the cells' flags and the sheet's
    // default count with the sheet.
    bool changed = false;
    Engine& e = ws.Parent().GetEngine();
    auto setFlags = [&](long r, long c, Cell& cell, uint8_t flags) {
        if (cell.flags == flags) return;
        // Must come before the assignment, while the cell still has its old flags. Cells whose
        // flags already match are neither kept nor counted.
        e.KeepCell(st, r, c);
        changed = true;
        cell.flags = flags;
    };
    for (const Area& a : areas_) {
        bool rows = WholeRows(a), cols = WholeColumns(a);
        if (rows || cols) {
            // Whole lines keep the setting on the line; cells inside give up their own.
            if (rows && cols) {
                if (st.lockedDefault != locked) {
                    // Called before lockedDefault is overwritten, and only when the value will
                    // change.
                    ws.KeepOwn();
                    changed = true;
                    st.lockedDefault = locked;
                }
                // For the whole sheet the setting goes into the default, so rows and columns are
                // set to -1 and hold no true or false of their own.
                st.ChangeEachLine(true, [](long, LineInfo& li) { li.locked = -1; });
                st.ChangeEachLine(false, [](long, LineInfo& li) { li.locked = -1; });
            } else if (rows) {
                for (long r = a.row1; r <= a.row2; ++r)
                    st.ChangeLine(true, r, [&](LineInfo& li) { li.locked = locked; });
            } else {
                for (long c = a.col1; c <= a.col2; ++c)
                    st.ChangeLine(false, c, [&](LineInfo& li) { li.locked = locked; });
            }
            // Stops at the used rows and columns, so a whole column does not walk every row. Find
            // is tested for null, and a position without a cell needs no clearing.
            for (long r = a.row1; r <= std::min(a.row2, st.UsedRows()); ++r)
                for (long c = a.col1; c <= std::min(a.col2, st.UsedCols()); ++c)
                    if (Cell* cell = st.Find(r, c))
                        setFlags(r, c, *cell, static_cast<uint8_t>(cell->flags & ~(kUnlocked | kLocked)));
            continue;
        }
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                Cell& cell = st.At(r, c);
                // Both bits are cleared and exactly one set, so the cell states its own choice;
                // neither bit, as the whole-line branch leaves it, means it has none.
                setFlags(r, c, cell,
                         static_cast<uint8_t>((cell.flags & ~(kUnlocked | kLocked)) | (locked ? kLocked : kUnlocked)));
            }
    }
    // Counted once for the call, however many cells changed.
    if (changed) ++ws.ownWrites_;
}

void Range::Select() const {
    Worksheet& ws = Parent();
    ws.Activate();
    ws.Store().selection = areas_;
    // Selecting cells lets go of any selected object; the first area's top left cell becomes the
    // active one.
    ws.Store().selectedObject.clear();
    ws.Store().activeRow = areas_.front().row1;
    ws.Store().activeCol = areas_.front().col1;
    ws.Parent().Parent().FireSheetSelectionChange(ws, *this);
}

void Range::Activate() const {
    Worksheet& ws = Parent();
    ws.Activate();
    const Area& a = areas_.front();
    bool inside = false;
    // With A1:C3 selected, activating B2 keeps the selection and moves only the active cell, while
    // activating D5 makes D5 the selection.
    for (const Area& s : ws.Store().selection)
        if (a.row1 >= s.row1 && a.row1 <= s.row2 && a.col1 >= s.col1 && a.col1 <= s.col2) inside = true;
    // Worked out before selectedObject is cleared, or going from an object back to cells inside
    // the selection would fire no event. Moving the active cell within the selection alone fires
    // none.
    bool moved = !inside || !ws.Store().selectedObject.empty();
    if (!inside) ws.Store().selection = {Area{a.row1, a.col1, a.row1, a.col1}};
    ws.Store().selectedObject.clear();
    ws.Store().activeRow = a.row1;
    ws.Store().activeCol = a.col1;
    if (moved) ws.Parent().Parent().FireSheetSelectionChange(ws, Range(ws, ws.Store().selection));
}

} // namespace qelxl
