// The change log behind the calculation step: which cells' values may have
// changed since the step last took them, and what they were before. Writes
// list a cell before they change it; calculation lists a formula only when
// its result differs from the one before. Taking the log compares each cell's
// value now with its first value before, so a value put back counts as none.
#include "recalc/recalc.h"

#include <algorithm>
#include <tuple>

namespace qelxl::detail {

namespace {
// A step lists at most this many entries. A screen shows some thousand cells,
// so a longer list repaints little less than everything, and a model run that
// nobody takes the log of (the optimiser's loop) stops paying for it here.
constexpr size_t kChangeLogLimit = 10000;

Variant ResultOf(VT type, double num, const std::string& text) {
    switch (type) {
    case VT::Number:
        return Variant(num);
    case VT::Bool:
        return Variant(num != 0);
    case VT::Error:
        return Variant(qel::CellError{static_cast<int>(num)});
    case VT::Text:
        return Variant(text);
    default:
        return Variant();
    }
}

void Fill(RecalcState::ChangeLog& log) {
    log.full = true;
    log.entries.clear();
    log.entries.shrink_to_fit();
}

bool Push(RecalcState::ChangeLog& log, int sheet, long prow, long pcol, Variant before) {
    if (log.full) return false;
    if (log.entries.size() >= kChangeLogLimit) {
        Fill(log);
        return false;
    }
    log.entries.push_back({sheet, static_cast<int32_t>(prow), static_cast<int32_t>(pcol), std::move(before)});
    return true;
}
} // namespace

void RecalcState::NoteCell(const SheetStore& st, long r, long c) {
    if (changeLog.full) return;
    Push(changeLog, st.id, st.rows.Phys(r), st.cols.Phys(c), CachedValue(st, r, c));
}

void RecalcState::NoteCells(size_t cells) {
    // Each would be one entry more, and the first past the limit fills the
    // log: the step's changes are everything either way.
    if (changeLog.full || changeLog.entries.size() + cells <= kChangeLogLimit) return;
    Fill(changeLog);
}

void RecalcState::NoteEverything() {
    if (!changeLog.full) Fill(changeLog);
}

void RecalcState::NoteFormula(const FormulaRec& r) {
    Push(changeLog, r.store->id, r.prow, r.pcol, ResultOf(r.vtype, r.vnum, r.vtext));
}

void RecalcState::NoteResult(const FormulaRec& r, VT type, double num, const std::string& text) {
    if (r.vtype == type && (type == VT::Text ? r.vtext == text : r.vnum == num)) return;
    Push(changeLog, r.store->id, r.prow, r.pcol, ResultOf(type, num, text));
}

Variant RecalcState::CachedValue(const SheetStore& st, long r, long c) const {
    const Cell* cell = st.Find(r, c);
    if (!cell) return Variant();
    switch (cell->type) {
    case VT::Number:
        return Variant(cell->num);
    case VT::Bool:
        return Variant(cell->num != 0);
    case VT::Error:
        return Variant(qel::CellError{static_cast<int>(cell->num)});
    case VT::Text:
        return Variant(st.texts[cell->aux]);
    case VT::Formula: {
        const FormulaRec& rec = f[cell->aux];
        return ResultOf(rec.vtype, rec.vnum, rec.vtext);
    }
    default:
        return Variant();
    }
}

void RecalcState::TakeChanges(CellChanges& out) {
    ChangeLog taken;
    std::swap(taken, changeLog);
    changeLog.structural = structuralEdits;
    // Physical lines stand for cells only while no line moves.
    if (taken.full || taken.structural != structuralEdits) {
        out.everything = true;
        return;
    }
    auto key = [](const ChangeLog::Entry& e) { return std::tie(e.sheet, e.prow, e.pcol); };
    std::stable_sort(taken.entries.begin(), taken.entries.end(),
                     [&](const ChangeLog::Entry& a, const ChangeLog::Entry& b) { return key(a) < key(b); });
    for (size_t k = 0; k < taken.entries.size(); ++k) {
        const ChangeLog::Entry& e = taken.entries[k];
        if (k > 0 && key(taken.entries[k - 1]) == key(e)) continue; // the first holds the value before
        const SheetStore* st = StoreOf(e.sheet);
        if (!st || !st->sheet || st->deleted) continue;
        const long row = st->rows.Logical(e.prow), col = st->cols.Logical(e.pcol);
        if (CachedValue(*st, row, col) == e.before) continue;
        out.cells.push_back({st->sheet, row, col});
    }
}

} // namespace qelxl::detail
