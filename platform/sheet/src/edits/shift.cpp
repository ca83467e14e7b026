// What every row and column insert or delete does: cells, formulas
// everywhere, line attributes, names, the sheets' objects and the workbook's
// edit followers follow the edit.
#include "engine.h"

#include "qel/error.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>

namespace qelxl::detail {

// Picks the insert or delete routine from the edit's axis and the sign of its count, and carries
// an edit through the whole workbook in ShiftCells. There the checks that can refuse the edit come
// first, then formula records take their new places and code, and only then do the stored cells
// move. The later steps rely on that order: formula cells are tied to their records by the
// records' new positions, and the dependencies are rebuilt once everything has moved.
void ApplyStructuralEdit(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    bool rows = e.kind == StructuralEdit::Rows;
    if (e.count > 0)
        rows ? InsertRows(engine, ws, e) : InsertColumns(engine, ws, e);
    else
        rows ? DeleteRows(engine, ws, e) : DeleteColumns(engine, ws, e);
}

void Engine::ShiftCells(Worksheet& ws, const StructuralEdit& e) {
    // This check and the one for lost cells both come before the first write, so a refused edit
    // leaves cells and formulas as they were.
    if (ws.Objects().Formats.EditSplitsMerge(e))
        qel::Raise(1004, "Range", "Cannot change part of a merged cell.");
    SheetStore& st = ws.Store();
    int sid = ws.Id();
    bool rows = e.kind == StructuralEdit::Rows;
    long maxLine = rows ? kMaxRows : kMaxColumns;
    // Nothing may be pushed off the sheet.
    if (e.count > 0) {
        bool lost = false;
        st.ForEach([&](long r, long c, const Cell& cell) {
            long line = rows ? r : c, band = rows ? c : r;
            // Inserting 3 lines is refused when one of the last 3 lines holds content within the
            // band; a cell on line maxLine - 3 can still land on maxLine. Cells with only flags or
            // a style do not stop the edit.
            if (cell.type != VT::Empty && band >= e.bandFirst && band <= e.bandLast &&
                line > maxLine - e.count)
                lost = true;
        });
        if (lost)
            qel::Raise(1004, "Range",
                       "To prevent possible loss of data, the spreadsheet cannot shift nonblank cells off of "
                       "the worksheet.");
    }
    // Formulas everywhere: references into this sheet follow the edit.
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        int own = rec.sheet->Id();
        long nr = rec.row, nc = rec.col, nor = rec.orow, noc = rec.ocol;
        if (own == sid) {
            if (!MovePoint(nr, nc, e)) {
                rec.alive = false; // its cell goes below
                rec.code.reset();
                f.Free(static_cast<int>(i));
                continue;
            }
            // The origin can be deleted while the cell survives, and the cell then becomes its own
            // origin. With rows 3 to 5 deleted, a record at row 8 with its origin at row 4 gets
            // row 5 for both.
            if (!MovePoint(nor, noc, e)) nor = nr, noc = nc;
        }
        // The old origin is still needed here to read the code, so the record's fields are
        // overwritten only afterwards. A reference without a sheet belongs to the formula's own
        // sheet.
        rec.code = MapRefs(rec.code, rec.orow, rec.ocol, nor, noc, [&](const AbsRef& a) {
            return (a.sheet ? a.sheet : own) == sid ? AdjustRef(a, e) : a;
        });
        rec.row = nr, rec.col = nc, rec.orow = nor, rec.ocol = noc;
    }
    // Cells move.
    auto moveAlong = [&](std::vector<std::pair<long, Cell>>& moved, long band) {
        for (auto& [line, cell] : moved) {
            long r = rows ? line : band, c = rows ? band : line;
            if (!MovePoint(r, c, e)) {
                // A dropped cell gives its text back to the store. Only for texts is aux a text's
                // id; in a formula cell it is the record's index.
                if (cell.type == VT::Text) st.FreeText(cell.aux);
                continue;
            }
            st.At(r, c) = cell;
        }
    };
    if (rows) {
        long cmax = std::min<long>(e.bandLast, static_cast<long>(st.cols.size()));
        for (long c = e.bandFirst; c <= cmax; ++c) {
            // A column's cells are all lifted out before any is put back, because a moved cell may
            // land on one not yet read: inserting 2 rows at row 5 sends row 5 onto row 7.
            std::vector<std::pair<long, Cell>> moved;
            auto& bl = st.cols[c - 1].blocks;
            for (size_t b = static_cast<size_t>(e.first - 1) >> kBlockBits; b < bl.size(); ++b) {
                if (!bl[b]) continue;
                for (size_t k = 0; k < kBlockRows; ++k) {
                    long r = static_cast<long>(b * kBlockRows + k + 1);
                    Cell& cell = bl[b]->cells[k];
                    // The first block visited can begin above the edit, so its earlier rows are
                    // passed over. A cell without content still moves if it has flags or a style.
                    if (r < e.first || (cell.type == VT::Empty && !cell.flags && !cell.style)) continue;
                    moved.push_back({r, cell});
                    cell = Cell{};
                }
            }
            moveAlong(moved, c);
        }
    } else if (e.bandFirst <= 1 && e.bandLast >= kMaxRows) {
        // Whole columns: move the column vectors.
        if (static_cast<size_t>(e.first) <= st.cols.size()) {
            if (e.count > 0) {
                std::vector<Column> fresh(static_cast<size_t>(e.count));
                st.cols.insert(st.cols.begin() + (e.first - 1), std::make_move_iterator(fresh.begin()),
                               std::make_move_iterator(fresh.end()));
            } else {
                // The count is negative here: first 3 and count -2 give 4 as the last deleted
                // column, clipped to the columns stored.
                long last = std::min<long>(e.first - e.count - 1, static_cast<long>(st.cols.size()));
                for (long c = e.first; c <= last; ++c)
                    for (auto& b : st.cols[c - 1].blocks)
                        if (b)
                            for (auto& cell : b->cells)
                                if (cell.type == VT::Text) st.FreeText(cell.aux);
                st.cols.erase(st.cols.begin() + (e.first - 1), st.cols.begin() + last);
            }
        }
    } else {
        for (long r = e.bandFirst; r <= e.bandLast; ++r) {
            std::vector<std::pair<long, Cell>> moved;
            for (long c = e.first; c <= static_cast<long>(st.cols.size()); ++c) {
                const Cell* cell = st.Find(r, c);
                if (!cell || (cell->type == VT::Empty && !cell->flags && !cell->style)) continue;
                // Find points into the store, so the cell is copied before its place is blanked.
                moved.push_back({c, *cell});
                st.At(r, c) = Cell{};
            }
            moveAlong(moved, r);
        }
    }
    // Formula cells point at their records again.
    for (size_t i = 0; i < f.size(); ++i) {
        FormulaRec& rec = f[i];
        if (!rec.alive || rec.sheet != &ws) continue;
        Cell& cell = st.At(rec.row, rec.col);
        // Only type and aux are set, so the flags and style that moved with the cell stay.
        cell.type = VT::Formula;
        cell.aux = static_cast<uint32_t>(i);
    }
    // Row heights, column widths and hidden flags go with their lines, and the
    // drawing objects over whole lines move and resize with them.
    if (e.bandFirst <= 1 && e.bandLast >= (rows ? kMaxColumns : kMaxRows)) {
        // The deleted lines must be measured while the old line attributes are in place. Inserted
        // lines are measured after the swap below, when their positions exist.
        double at = LineStart(ws, rows, e.first);
        double removed = e.count < 0 ? LineStart(ws, rows, e.first - e.count) - at : 0;
        auto& info = rows ? st.rowInfo : st.colInfo;
        // The keys themselves change, so a new map is filled; entries of deleted lines are left
        // out.
        std::unordered_map<long, LineInfo> next;
        for (auto& [line, li] : info) {
            long a = line, b = line;
            if (ShiftSpan(a, b, true, e.first, e.count, maxLine)) next[a] = li;
        }
        info.swap(next);
        ws.Objects().FollowLines(rows, at,
                                 e.count > 0 ? LineStart(ws, rows, e.first + e.count) - at : -removed);
    }
    book.MarkChanged();
    // Names.
    for (auto& nr : names) {
        if (!nr.alive || !nr.code) continue;
        int own = nr.scope;
        nr.code = MapRefs(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
            int sh = a.sheet ? a.sheet : own;
            return sh == sid ? AdjustRef(a, e) : a;
        });
    }
    for (auto& sh : book.sheets_)
        sh->Objects().OnStructuralEdit(e);
    for (EditFollower* fo : book.followers_)
        fo->OnStructuralEdit(e);
    // Cells, records and names hold their new places by now, so the dependencies can be built from
    // them.
    RebuildDeps();
    MarkAllDirty();
}

} // namespace qelxl::detail
