// Reading and writing cells' values and formulas, which ties the store, the
// compiled formulas, the graph and the calculation together.
#include "recalc/recalc.h"
#include "values/values.h"

#include "qel/error.h"
#include "qel/sheet/numfmt.h"

namespace qelxl::detail {

Variant RecalcState::GetValue(SheetStore& st, long r, long c) {
    // A constant reads as written; only a formula's result waits for the
    // recalculation, so a loop that reads and writes constants calculates once.
    const Cell* cell = st.Find(r, c);
    if (cell && cell->type == VT::Formula) EnsureCalculated();
    return CachedValue(st, r, c);
}

namespace {
[[noreturn]] void PartOfArray() {
    qel::Raise(1004, "Range", "You cannot change part of an array.");
}

// A write that leaves the cell as it was changes nothing that is kept, but
// it is an entry all the same: the volatile formulas are calculated again, as
// after any other.
void AsItWas(RecalcState& s) {
    if (!s.graph.volatiles.empty()) s.volatilesDue = true;
}

} // namespace

Cell& RecalcState::Emptied(SheetStore& st, long r, long c) {
    // The change list reads the value before the record takes its text.
    NoteCell(st, r, c);
    KeepCell(st, r, c, true);
    Cell& cell = st.At(r, c);
    Vacate(st, cell);
    return cell;
}

void RecalcState::Vacate(SheetStore& st, Cell& cell) {
    ++cellWrites;
    if (cell.type == VT::Formula)
        RemoveFormula(static_cast<int>(cell.aux));
    else
        st.ClearValue(cell);
}

void RecalcState::SetConstant(SheetStore& st, long r, long c, const Variant& v, bool notify) {
    const Cell* existing = st.Find(r, c);
    if (existing && existing->type == VT::Formula && f[existing->aux].arows) PartOfArray();
    // Writing the constant the cell holds (of the same type) is no change;
    // over a text in several fonts it is: the text comes back in one.
    if ((v.IsEmpty() && (!existing || existing->type == VT::Empty)) ||
        (existing && existing->type != VT::Formula && existing->type != VT::Empty && CachedValue(st, r, c) == v &&
         !(existing->type == VT::Text && st.runs.count(existing->aux)))) {
        AsItWas(*this);
        return;
    }
    Cell& cell = Emptied(st, r, c);
    st.PutConstant(cell, v);
    if (notify) Changed(st.id, r, c);
}

void RecalcState::ClearCell(SheetStore& st, long r, long c) {
    SetConstant(st, r, c, Variant());
}

void RecalcState::SetFormula(SheetStore& st, long r, long c, std::string_view text) {
    const Cell* existing = st.Find(r, c);
    if (existing && existing->type == VT::Formula && f[existing->aux].arows) PartOfArray();
    CodePtr code = Compile(text, r, c, pctx, false);
    SetCode(st, r, c, std::move(code), r, c, 0, 0);
}

void RecalcState::SetArrayFormula(SheetStore& st, const Area& a, std::string_view text) {
    CodePtr code = Compile(text, a.row1, a.col1, pctx, true);
    // The whole block is replaced, so an existing block inside it may go.
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c) {
            Cell* cell = const_cast<Cell*>(st.Find(r, c));
            if (!cell || cell->type != VT::Formula) continue;
            KeepCell(st, r, c);
            f[cell->aux].arows = 0;
        }
    for (long r = a.row1; r <= a.row2; ++r)
        for (long c = a.col1; c <= a.col2; ++c)
            SetCode(st, r, c, code, a.row1, a.col1, a.Rows(), a.Columns());
}

void RecalcState::SetCode(SheetStore& st, long r, long c, CodePtr code, long orow, long ocol, long arows,
                          long acols) {
    // A plain formula written again as it reads is no change. It is written
    // where that takes its value anew: a volatile one, one that kept a file's
    // value. Under manual calculation it is worked out where it stands, as a
    // new entry of it would be: it may show state 0 while a precedent's
    // change waits unpropagated for the next calculation.
    if (const Cell* was = st.Find(r, c); was && was->type == VT::Formula && arows == 0) {
        const int fid = static_cast<int>(was->aux);
        const FormulaRec& rec = f[fid];
        if (!rec.arows && !rec.keepsValue && !rec.isVolatile && !code->isVolatile && rec.code &&
            Unparse(*rec.code, r, c, pctx) == Unparse(*code, orow, ocol, pctx)) {
            if (!AutoCalc()) {
                Evaluate(fid, false);
                Changed(st.id, r, c); // what reads it follows at the next calculation
            }
            AsItWas(*this);
            return;
        }
    }
    Cell& cell = Emptied(st, r, c);
    const int fid = PlaceCode(st, cell, r, c, std::move(code), orow, ocol, arows, acols);
    Changed(st.id, r, c);
    if (!AutoCalc()) Evaluate(fid, false);
}

int RecalcState::PlaceCode(SheetStore& st, Cell& cell, long r, long c, CodePtr code, long orow, long ocol,
                           long arows, long acols) {
    int fid = f.Allocate();
    FormulaRec& rec = f[fid];
    rec.code = std::move(code);
    rec.store = &st;
    rec.prow = static_cast<int32_t>(st.rows.Phys(r)), rec.pcol = static_cast<int32_t>(st.cols.Phys(c));
    rec.porow = static_cast<int32_t>(st.rows.Phys(orow)),
    rec.pocol = static_cast<int32_t>(st.cols.Phys(ocol));
    rec.arows = static_cast<int32_t>(arows), rec.acols = static_cast<int32_t>(acols);
    rec.alive = true;
    rec.state = 1;
    rec.isVolatile = rec.code->isVolatile;
    cell.type = VT::Formula;
    cell.aux = static_cast<uint32_t>(fid);
    graph.Hook(fid);
    if (rec.isVolatile) graph.volatiles.Add(fid);
    dirty.push_back(fid);
    return fid;
}

std::string RecalcState::GetFormula(SheetStore& st, long r, long c) {
    const Cell* cell = st.Find(r, c);
    if (!cell) return {};
    switch (cell->type) {
    case VT::Empty:
        return {};
    case VT::Formula: {
        const FormulaRec& rec = f[cell->aux];
        const Place at = Where(rec);
        return Unparse(*rec.code, at.orow, at.ocol, pctx);
    }
    case VT::Number:
        return GeneralText(cell->num);
    case VT::Bool:
        return cell->num != 0 ? "TRUE" : "FALSE";
    case VT::Error:
        return ErrorText(static_cast<int>(cell->num));
    case VT::Text:
        return st.texts[cell->aux];
    }
    return {};
}

void RecalcState::RemoveFormula(int fid) {
    FormulaRec& rec = f[fid];
    if (!rec.alive) return;
    graph.Unhook(fid);
    graph.volatiles.Remove(fid);
    rec.alive = false;
    rec.code.reset();
    rec.vtext.clear();
    rec.state = 0;
    Cell* cell = rec.store->FindPhys(rec.prow, rec.pcol);
    if (cell && cell->type == VT::Formula && cell->aux == static_cast<uint32_t>(fid)) {
        cell->type = VT::Empty;
        cell->aux = 0;
        cell->num = 0;
    }
    f.Free(fid);
}

void RecalcState::Changed(int sheet, long r, long c) {
    const SheetStore* st = StoreOf(sheet);
    pending.push_back(CellKey(sheet, st ? st->rows.Phys(r) : r, st ? st->cols.Phys(c) : c));
}

namespace {
// A written block up to this many cells queues its cells one by one; a larger
// one is queued as an area, whose readers the next recalculation looks up at
// once (through the graph's keys when that is cheaper than cell by cell).
constexpr double kCellByCellChangeLimit = 256;
} // namespace

void RecalcState::ChangedArea(int sheet, const Area& a) {
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kCellByCellChangeLimit) {
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c)
                Changed(sheet, r, c);
    } else {
        pendingAreas.push_back({sheet, a});
    }
}

} // namespace qelxl::detail
