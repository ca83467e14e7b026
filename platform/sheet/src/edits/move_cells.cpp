// Moving a block of cells, as a cut block is pasted (Edits::MoveCells). Only
// references that name moved cells change, so the move finds them as the
// graph's readers of the block instead of visiting the workbook's formulas:
//   1. CollectReaders: the formulas the graph enters under the block's cells
//      (through a range node only when the node's whole area lies inside the
//      block), the formulas that take references without reading them, and
//      the names, each with its references as they will read;
//   2. ReadBlock: the moved cells, their formulas rewritten for the new place;
//   3. Apply: the block's cells and those it lands on are emptied (their
//      formulas leave the graph); the readers whose references change, and
//      the formulas using names that change, leave the graph, take their new
//      references and come back, to be calculated again; the moved cells are
//      written at their new place, their formats and objects with them.
#include "edits/edits.h"

#include "qel/reserve.h"

#include <utility>
#include <vector>

namespace qelxl::detail {

namespace {

bool Inside(long r1, long c1, long r2, long c2, const Area& b) {
    return r1 >= b.row1 && r2 <= b.row2 && c1 >= b.col1 && c2 <= b.col2;
}

class CellMove {
public:
    CellMove(Edits& edits, SheetStore& ss, const Area& from, SheetStore& ds, long row, long col)
        : edits_(edits), core_(edits.Core()), ss_(ss), ds_(ds),
          from_(from), to_{row, col, row + from.Rows() - 1, col + from.Columns() - 1}, dr_(row - from.row1),
          dc_(col - from.col1) {}

    void CollectReaders();
    void ReadBlock();
    void Apply();
    Edits::MoveReach Reach() const;

private:
    struct Change {
        int fid;
        CodePtr code;
    };
    // A reference after the move, written in a formula whose own sheet was
    // `oldOwn` and is `newOwn` (the same but for the moved formulas).
    AbsRef Follow(const AbsRef& a, int oldOwn, int newOwn) const;
    void Consider(int fid);
    void Examine(int fid);
    // Empties the stored cells of `a`; array blocks go whole (none is cut apart).
    void Empty(SheetStore& st, const Area& a);

    Edits& edits_;
    RecalcState& core_;
    SheetStore& ss_;
    SheetStore& ds_;
    const Area from_, to_;
    const long dr_, dc_;
    uint32_t seen_ = 0;
    std::vector<int> candidates_;
    std::vector<Change> changes_;
    std::vector<std::pair<int, CodePtr>> names_;
    std::vector<Edits::CopiedCell> items_;
    Area stored_{};
};

AbsRef CellMove::Follow(const AbsRef& a, int oldOwn, int newOwn) const {
    // A span of sheets stays as written: only a move on all its sheets at
    // once would move it.
    if (a.sheet2) return a;
    int target = a.sheet ? a.sheet : oldOwn;
    AbsRef b = a;
    if (target == ss_.id && Inside(a.r1, a.c1, a.r2, a.c2, from_)) {
        b.r1 += dr_, b.r2 += dr_;
        b.c1 += dc_, b.c2 += dc_;
        target = ds_.id;
    }
    // A reference written without its sheet keeps it unwritten while it
    // names the formula's own sheet.
    b.sheet = a.sheet == 0 && target == newOwn ? 0 : target;
    return b;
}

void CellMove::Consider(int fid) {
    FormulaRec& r = core_.f[fid];
    if (!r.alive || r.mark == seen_) return;
    r.mark = seen_;
    // The moved formulas are rewritten with their cells; those the block
    // lands on go.
    const Place at = Where(r);
    if ((r.store == &ss_ && Inside(at.row, at.col, at.row, at.col, from_)) ||
        (r.store == &ds_ && Inside(at.row, at.col, at.row, at.col, to_)))
        return;
    candidates_.push_back(fid);
}

void CellMove::Examine(int fid) {
    ++core_.costs.examined;
    const FormulaRec& r = core_.f[fid];
    const Place at = Where(r);
    const int own = r.store->id;
    CodePtr code = MapRefsAcross(r.code, at.orow, at.ocol, at.orow, at.ocol,
                                 [&](const AbsRef& a) { return Follow(a, own, own); });
    if (code != r.code) changes_.push_back({fid, std::move(code)});
}

void CellMove::CollectReaders() {
    edits_.marks += 2;
    seen_ = edits_.marks;
    DepGraph& g = core_.graph;
    g.ForEachReaderIn(ss_.id, from_, [&](int reader) {
        if (!IsNodeReader(reader)) {
            Consider(reader);
            return;
        }
        const RangeNode& n = g.ranges[~reader];
        if (!Inside(n.row1, n.col1, n.row2, n.col2, from_)) return;
        for (int r : n.readers)
            if (!IsNodeReader(r)) Consider(r);
    });
    g.refTakers.Visit(core_.f, [&](int fid) { Consider(fid); });
    for (int fid : candidates_)
        Examine(fid);
    for (size_t id = 0; id < core_.names.size(); ++id) {
        const NameRec& nr = core_.names[id];
        if (!nr.alive || !nr.code) continue;
        // A reference with a relative coordinate reads other cells for each
        // user: it names no one block, and stays.
        CodePtr code = MapRefsAcross(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
            return HasRelative(a) ? a : Follow(a, nr.scope, nr.scope);
        });
        if (code != nr.code) names_.push_back({static_cast<int>(id), std::move(code)});
    }
}

void CellMove::ReadBlock() {
    stored_ = Edits::StoredPart(ss_, from_);
    items_ = edits_.ReadCells(ss_, from_);
    for (Edits::CopiedCell& it : items_) {
        if (!it.code) continue;
        const Place at = Where(core_.f[it.cell.aux]);
        it.code = MapRefsAcross(it.code, at.orow, at.ocol, at.orow + dr_, at.ocol + dc_,
                                [&](const AbsRef& a) { return Follow(a, ss_.id, ds_.id); });
    }
}

void CellMove::Empty(SheetStore& st, const Area& a) {
    std::vector<std::pair<long, long>> filled;
    st.ForEachStoredIn(a, [&](long r, long c, Cell& cell) {
        if (cell.Used()) core_.KeepCell(st, r, c);
        cell.flags = 0;
        cell.style = 0;
        if (cell.type == VT::Formula) core_.f[cell.aux].arows = 0;
        if (cell.type != VT::Empty) filled.push_back({r, c});
    });
    for (auto [r, c] : filled)
        edits_.Writes().WriteConstant(*st.sheet, r, c, Variant());
}

void CellMove::Apply() {
    Empty(ss_, from_);
    Empty(ds_, to_);
    // The formulas using names leave the graph under the old definitions
    // (those emptied above are gone already).
    std::vector<int> nameUsers;
    if (!names_.empty()) core_.graph.nameUsers.Visit(core_.f, [&](int fid) { nameUsers.push_back(fid); });
    FormulaTable& f = core_.f;
    const uint32_t unhooked = seen_ + 1;
    for (const Change& c : changes_) {
        core_.KeepCode(c.fid);
        core_.graph.Unhook(c.fid);
        f[c.fid].mark = unhooked;
    }
    for (int fid : nameUsers)
        if (f[fid].mark != unhooked) core_.graph.RemoveDeps(fid);
    core_.nameWrites += names_.size();
    for (auto& [id, code] : names_) {
        core_.KeepName(id);
        core_.names[id].code = std::move(code);
    }
    for (Change& c : changes_) {
        f[c.fid].code = std::move(c.code);
        core_.graph.Hook(c.fid);
        core_.MarkDirty(c.fid);
    }
    for (int fid : nameUsers) {
        if (f[fid].mark != unhooked) core_.graph.AddDeps(fid);
        core_.MarkDirty(fid);
    }
    edits_.PasteCells(ds_, items_, dr_, dc_, stored_);
    edits_.Model().MoveObjects(*ss_.sheet, from_, *ds_.sheet, to_.row1, to_.col1);
    // Texts of formulas the engine cannot read may have named the moved cells.
    edits_.CountEdit(ss_.id);
    // What volatile formulas read (OFFSET's cells) may have moved.
    if (!core_.graph.volatiles.empty()) core_.volatilesDue = true;
    ++core_.graph.generation;
#ifndef NDEBUG
    core_.graph.AuditGraph(core_.pctx);
#endif
}

Edits::MoveReach CellMove::Reach() const {
    Edits::MoveReach out;
    for (const Change& c : changes_)
        out.formulas.push_back(c.fid);
    for (const auto& name : names_)
        out.names.push_back(name.first);
    return out;
}

} // namespace

void Edits::MoveCells(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col) {
    CellMove move(*this, ss, from, ds, row, col);
    move.CollectReaders();
    move.ReadBlock();
    // Nothing has changed so far; from here the move runs to its end, on the
    // memory kept back should memory run out (qel/reserve.h).
    const qel::Reserve::Use whole;
    move.Apply();
}

Edits::MoveReach Edits::MoveReaders(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col) {
    CellMove move(*this, ss, from, ds, row, col);
    move.CollectReaders();
    return move.Reach();
}

} // namespace qelxl::detail
