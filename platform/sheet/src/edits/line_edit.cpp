// The shared steps of row and column inserts and deletes (line_edit.h).
#include "edits/line_edit.h"
#include "graph/deps.h"
#include "store/record.h"

#include "qel/error.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace qelxl::detail {

namespace {

// An insert or delete as its record keeps it: undone by the opposite edit
// given the references it rewrote.
class LinesEdited final : public RecordEntry {
public:
    LinesEdited(Edits& edits, SheetStore& st, const StructuralEdit& made, Edits::Rewritten rewritten)
        : edits_(edits), st_(st), made_(made), rewritten_(std::move(rewritten)) {}
    void Undo() override { edits_.TakeBack(st_, made_, rewritten_); }
    void ForEachCell(const std::function<void(const void*, long, long)>& f) const override {
        for (const RecalcState::CodeWas& c : rewritten_.codes)
            f(c.st, c.row, c.col);
    }

private:
    Edits& edits_;
    SheetStore& st_;
    const StructuralEdit made_;
    const Edits::Rewritten rewritten_;
};

bool CoversAllCross(const StructuralEdit& e) {
    return e.bandFirst <= 1 && e.bandLast >= (e.kind == StructuralEdit::Rows ? kMaxColumns : kMaxRows);
}

// An area as a reference of the kind that keeps whole columns (rows) whole.
AbsRef AsRef(int sheet, const Area& a) {
    RefSpec::Kind kind = a.row1 == 1 && a.row2 == kMaxRows      ? RefSpec::Cols
                         : a.col1 == 1 && a.col2 == kMaxColumns ? RefSpec::Rows
                                                                : RefSpec::Area;
    return AbsRef{kind, 0, sheet, a.row1, a.col1, a.row2, a.col2};
}

// A table's columns once the edit of columns `e` moved its reference to
// `now`: those it deleted go, and those it inserted inside are named as the
// sheet names their headers: "Column" and their place in the table, or the
// next number no column has.
std::shared_ptr<const TableShape> ColumnsAfter(const NameRec& t, const Code& now, const StructuralEdit& e) {
    int sheet = 0;
    Area was, after;
    if (!TableArea(*t.code, sheet, was) || !TableArea(now, sheet, after)) return t.table;
    auto shape = std::make_shared<TableShape>(*t.table);
    shape->columns.assign(static_cast<size_t>(after.Columns()), std::string());
    for (size_t k = 0; k < t.table->columns.size(); ++k) {
        long r = was.row1, c = was.col1 + static_cast<long>(k);
        if (MovePoint(r, c, e) && c >= after.col1 && c <= after.col2)
            shape->columns[static_cast<size_t>(c - after.col1)] = t.table->columns[k];
    }
    for (size_t i = 0; i < shape->columns.size(); ++i) {
        if (!shape->columns[i].empty()) continue;
        long n = static_cast<long>(i) + 1;
        while (shape->Column("Column" + std::to_string(n)) >= 0)
            ++n;
        shape->columns[i] = "Column" + std::to_string(n);
    }
    return shape;
}

} // namespace

LineEdit::LineEdit(Edits& edits, SheetStore& st, const StructuralEdit& e, const Edits::Rewritten* given)
    : edits_(edits), core_(edits.Core()), st_(st), ws_(*st.sheet), e_(e), sheet_(st.id),
      rows_(e.kind == StructuralEdit::Rows), axis_(rows_ ? 0 : 1), whole_(CoversAllCross(e)), first_(e.first),
      last_(e.count < 0 ? e.first - e.count - 1 : e.first - 1),
      pushesOff_(e.count > 0 && st_.Used(rows_) + e.count > (rows_ ? kMaxRows : kMaxColumns)), given_(given) {}

void LineEdit::RefuseSplits() const {
    if (edits_.Model().SplitsMerge(ws_, e_))
        qel::Raise(1004, "Range", "Cannot change part of a merged cell.");
    if (std::string why = edits_.Model().Refusal(ws_, e_); !why.empty()) qel::Raise(1004, "Range", why);
    bool cut = false;
    core_.graph.Of(sheet_).arrays.Visit(core_.f, [&](int fid) {
        const FormulaRec& r = core_.f[fid];
        const Place p = Where(r);
        long s = rows_ ? p.orow : p.ocol, t = s + (rows_ ? r.arows : r.acols) - 1;
        long lo = rows_ ? p.ocol : p.orow, hi = lo + (rows_ ? r.acols : r.arows) - 1;
        if (hi < e_.bandFirst || lo > e_.bandLast) return; // beside the band
        if (lo < e_.bandFirst || hi > e_.bandLast) {
            cut = cut || t >= first_; // partly in the band: any move cuts it
            return;
        }
        bool inside = s >= first_ && t <= last_;
        cut = cut || (e_.count > 0 ? s < first_ && first_ <= t : !inside && s <= last_ && t >= first_);
    });
    if (cut) qel::Raise(1004, "Range", "You cannot change part of an array.");
}

void LineEdit::RefusePushOff() {
    const long limit = (rows_ ? kMaxRows : kMaxColumns) - e_.count;
    const long used = st_.Used(rows_);
    if (used <= limit) return;
    bool lost = false;
    auto inBand = [&](long cross) { return cross >= e_.bandFirst && cross <= e_.bandLast; };
    st_.ForEachOnLines(rows_, limit + 1, used, [&](long pr, long pc, const Cell& cell) {
        long cross = rows_ ? st_.cols.Logical(pc) : st_.rows.Logical(pr);
        if (cell.type != VT::Empty && inBand(cross)) lost = true;
    });
    if (lost && !given_)
        qel::Raise(1004, "Range",
                   "To prevent possible loss of data, the spreadsheet cannot shift nonblank cells off of "
                   "the worksheet.");
    if (!whole_) return;
    // Only attributes are pushed off: they go, and the lines count as unused.
    KeepDropped(limit + 1, used);
    st_.ForEachOnLines(rows_, limit + 1, used, [](long, long, Cell& cell) { cell = Cell{}; });
    for (long line = limit + 1; line <= used; ++line)
        st_.EraseLine(rows_, line);
    st_.TrimUsed(rows_, limit);
}

void LineEdit::KeepDropped(long first, long last) {
    if (!Record::Open() || first > last) return;
    const long across = rows_ ? kMaxColumns : kMaxRows;
    const long bandLast = e_.bandLast > 0 ? std::min(e_.bandLast, across) : across;
    const Area dropped = rows_ ? Area{first, e_.bandFirst, last, bandLast} : Area{e_.bandFirst, first, bandLast, last};
    std::vector<std::pair<long, long>> cells;
    st_.ForEachStoredIn(dropped, [&](long r, long c, const Cell& cell) {
        if (cell.Used()) cells.push_back({r, c});
    });
    // The record's places and kept cells made once for all of them, not
    // grown (and copied) step by step.
    Record::Open()->Expect(static_cast<long>(cells.size()));
    for (auto [r, c] : cells)
        core_.KeepCell(st_, r, c);
}

void LineEdit::Moved() {
    if (Record* record = Record::Open()) record->LinesMoved();
}

bool LineEdit::Consider(int fid) {
    FormulaRec& r = core_.f[fid];
    if (!r.alive || r.mark == seen_) return false;
    r.mark = seen_;
    candidates_.push_back(fid);
    return true;
}

void LineEdit::ConsiderBlock(const FormulaRec& r) {
    // The block's cells read from its first cell, so those beyond the lines
    // looked at read across the edit just as the ones met do (an edit never
    // cuts a block: all of it lies on one side). The first cell is met first
    // or marks a block already taken. A file may hold blocks written over
    // parts of each other: a cell inside the area that names another first
    // cell belongs to that block and is taken with it, and a first cell that
    // another block took over marks nothing.
    auto mine = [&r](const FormulaRec& c) { return c.arows && c.porow == r.porow && c.pocol == r.pocol; };
    const Place at = Where(r);
    const Cell* origin = st_.Find(at.orow, at.ocol);
    if (origin && origin->type == VT::Formula && mine(core_.f[origin->aux]) &&
        core_.f[origin->aux].mark == seen_)
        return;
    for (long row = at.orow; row < at.orow + r.arows; ++row)
        for (long col = at.ocol; col < at.ocol + r.acols; ++col)
            if (const Cell* cell = st_.Find(row, col);
                cell && cell->type == VT::Formula && mine(core_.f[cell->aux]))
                Consider(static_cast<int>(cell->aux));
}

bool LineEdit::ReadsMovedBand(int fid) const {
    const Area band = rows_ ? Area{first_, e_.bandFirst, kMaxRows, e_.bandLast}
                            : Area{e_.bandFirst, first_, e_.bandLast, kMaxColumns};
    bool hit = false;
    ForEachDep(core_.names, core_.pctx.order, core_.f[fid], [&](int sheet, const Area& a) {
        hit = hit || (sheet == sheet_ && a.row1 <= band.row2 && band.row1 <= a.row2 && a.col1 <= band.col2 &&
                      band.col1 <= a.col2);
    });
    return hit;
}

bool LineEdit::RelativeLinesStay(const FormulaRec& r) const {
    const Code& c = *r.code;
    if (!whole_ || r.store->id != sheet_ || c.sheetRefs || (c.wholeAxes & (1 << axis_))) return false;
    // Reading no other line relatively (most formulas beside an edit of a
    // matrix's lines), a formula stays where an insert cannot push it off:
    // its place need not be worked out.
    if (!r.arows && c.minOff[axis_] == 0 && c.maxOff[axis_] == 0 && e_.count > 0 && !pushesOff_) return true;
    ++core_.costs.placed;
    // Its own line and every line it reads relatively (from the block's first
    // cell for an array) on one side of the edit: all of them move alike, or
    // none does.
    const Place at = Where(r);
    const long o = rows_ ? at.row : at.col, origin = rows_ ? at.orow : at.ocol;
    const long lo = std::min(o, origin + c.minOff[axis_]), hi = std::max(o, origin + c.maxOff[axis_]);
    if (hi < first_) return true;
    // An insert cuts back what it would push past the sheet's last line.
    const long end = rows_ ? kMaxRows : kMaxColumns;
    return lo > last_ && !(e_.count > 0 && hi + e_.count > end);
}

void LineEdit::Examine(int fid, const CodePtr* given) {
    ++core_.costs.examined;
    FormulaRec& r = core_.f[fid];
    const int own = r.store->id;
    const Place at = Where(r);
    const Code& code0 = *r.code;
    if (!given && !(code0.absAxes & (1 << axis_)) && RelativeLinesStay(r)) return;
    long nr = at.row, nc = at.col, nor = at.orow, noc = at.ocol;
    if (own == sheet_) {
        if (!MovePoint(nr, nc, e_)) {
            dying_.push_back(fid);
            return;
        }
        if (!MovePoint(nor, noc, e_)) nor = nr, noc = nc;
    }
    bool inputs = false;
    auto adjust = [&](const AbsRef& a) {
        // A span stays as written (only an edit of every one of its sheets
        // at once would move it), but reads what the lines moved on this one.
        if (a.sheet2) {
            if (InSpan(core_.pctx.order, a.sheet, a.sheet2, sheet_)) inputs = true;
            return a;
        }
        if ((a.sheet ? a.sheet : own) != sheet_) return a;
        AbsRef b = AdjustRef(a, e_);
        if (b.kind == RefSpec::Bad || b.r2 - b.r1 != a.r2 - a.r1 || b.c2 - b.c1 != a.c2 - a.c1) inputs = true;
        // Every line of the edit's axis: lines go or come inside it.
        long lo = rows_ ? a.c1 : a.r1, hi = rows_ ? a.c2 : a.r2;
        if (a.kind == (rows_ ? RefSpec::Cols : RefSpec::Rows) && lo <= e_.bandLast && hi >= e_.bandFirst)
            inputs = true;
        return b;
    };
    CodePtr code = MapRefs(r.code, at.orow, at.ocol, nor, noc, adjust, &mapped_);
    // An area that grew or shrank reads other cells even when the compiled form
    // stays (one corner absolute, one moving with the formula). Cells of a band
    // move one by one: they change their keys in the graph, and what reads
    // them may now read other contents (an area across the band's edge).
    // Such readers re-enter the graph.
    if (!whole_ && ReadsMovedBand(fid)) inputs = true;
    if (given_) {
        // An undo writes back what the edit it takes back rewrote; the others
        // read as they did, and those whose areas the lines stretch or cut
        // re-enter the graph. What it writes back reads the cells the lines'
        // move gives (shared codes are one each) unless the edit cut or
        // stretched what the formula read.
        if (given) {
            inputs = inputs || code != *given;
            code = *given;
        } else if (code != r.code) {
            code = r.code;
            inputs = true;
        }
    }
    if (code != r.code || inputs) changes_.push_back({fid, std::move(code), inputs});
}

void LineEdit::Collect() {
    edits_.marks += 2;
    seen_ = edits_.marks;
    FormulaTable& f = core_.f;
    auto consider = [this](int fid) { Consider(fid); };
    auto considerCell = [this](long, long, const Cell& cell) {
        if (cell.type == VT::Formula) Consider(static_cast<int>(cell.aux));
    };
    // An undo's formulas come first, each with the code it writes back, kept
    // in the order of the candidates; cells of array blocks are taken with
    // their blocks, which the lines near the edit name by their first cells.
    if (given_)
        for (const RecalcState::CodeWas& c : given_->codes)
            if (const Cell* cell = c.st->Find(c.row, c.col); cell && cell->type == VT::Formula) {
                const int fid = static_cast<int>(cell->aux);
                if (f[fid].arows)
                    givenBlocks_[fid] = c.code;
                else if (Consider(fid))
                    givens_.push_back(c.code);
            }
    SheetRefs& refs = core_.graph.Of(sheet_);
    if (whole_) {
        // Formulas on the lines near the edit whose relative references it
        // cuts, found by their lines in the index; those reaching further,
        // and absolute coordinates past the edit, are in it too.
        const LineMap& lines = rows_ ? st_.rows : st_.cols;
        auto& near = refs.near[axis_];
        const long to = std::min(last_ + kReach[axis_], st_.Used(rows_));
        for (long line = std::max(1L, first_ - kReach[axis_]); line <= to; ++line) {
            const long p = lines.Phys(line);
            if (static_cast<size_t>(p) >= near.size() || near[static_cast<size_t>(p)].Empty()) continue;
            near[static_cast<size_t>(p)].Visit(f, [&](int fid) {
                ++core_.costs.near;
                const FormulaRec& r = f[fid];
                if ((rows_ ? r.prow : r.pcol) != p || RelativeLinesStay(r)) return;
                if (r.arows)
                    ConsiderBlock(r);
                else
                    Consider(fid);
            });
        }
        // Formulas on deleted lines go, whatever they read.
        if (e_.count < 0) st_.ForEachOnLines(rows_, first_, last_, considerCell);
        refs.movers.Visit(f, consider);
    } else {
        // A band moves cells under formulas anywhere on the sheet, and under
        // names that formulas on any sheet use.
        st_.ForEach(considerCell);
        core_.graph.nameUsers.Visit(f, consider);
    }
    refs.far[axis_].Visit(f, consider); // also other sheets' formulas reading whole lines here
    refs.spans.Visit(f, consider);
    const LineMap& map = rows_ ? st_.rows : st_.cols;
    for (auto it = refs.fixed[axis_].begin(); it != refs.fixed[axis_].end();) {
        if (map.Logical(it->first) >= first_) it->second.Visit(f, consider);
        it = it->second.Empty() ? refs.fixed[axis_].erase(it) : std::next(it);
    }
    if (!givenBlocks_.empty())
        for (const RecalcState::CodeWas& c : given_->codes)
            if (const Cell* cell = c.st->Find(c.row, c.col);
                cell && cell->type == VT::Formula && givenBlocks_.count(static_cast<int>(cell->aux)))
                Consider(static_cast<int>(cell->aux));
    changes_.reserve(candidates_.size());
    for (size_t i = 0; i < candidates_.size(); ++i) {
        const CodePtr* given = i < givens_.size() ? &givens_[i] : nullptr;
        if (!given && !givenBlocks_.empty())
            if (auto it = givenBlocks_.find(candidates_[i]); it != givenBlocks_.end()) given = &it->second;
        Examine(candidates_[i], given);
    }
    std::unordered_map<int, const RecalcState::NameWas*> givenNames;
    if (given_)
        for (const RecalcState::NameWas& n : given_->names)
            givenNames[n.id] = &n;
    for (size_t id = 0; id < core_.names.size(); ++id) {
        const NameRec& nr = core_.names[id];
        if (!nr.alive || !nr.code) continue;
        CodePtr code = MapRefs(nr.code, 1, 1, 1, 1, [&](const AbsRef& a) {
            const uint8_t along = rows_ ? 5 : 10;
            // What a span holding this sheet reads moves with the lines, as
            // what a relative reference reads does for its users.
            const bool spanHere = a.sheet2 && InSpan(core_.pctx.order, a.sheet, a.sheet2, sheet_);
            if ((spanHere || ((a.abs & along) != along && a.kind != (rows_ ? RefSpec::Cols : RefSpec::Rows))) &&
                (relativeNames_.empty() || relativeNames_.back() != nr.upper))
                relativeNames_.push_back(nr.upper);
            return (a.sheet ? a.sheet : nr.scope) == sheet_ ? AdjustNameRef(a, e_) : a;
        });
        // An undo writes back what it was given and keeps the others; those
        // the lines would stretch or cut still have their users re-enter the
        // graph, whose areas move with the lines.
        std::shared_ptr<const TableShape> table = nr.table;
        if (auto it = givenNames.find(static_cast<int>(id)); it != givenNames.end()) {
            code = it->second->code;
            table = it->second->table;
        } else if (given_ && code != nr.code) {
            code = nr.code;
        } else if (code == nr.code) {
            continue;
        } else if (table && !rows_) {
            table = ColumnsAfter(nr, *code, e_);
        }
        names_.push_back({static_cast<int>(id), std::move(code), std::move(table)});
    }
    refs.positionReaders.Visit(f, [&](int fid) { positionReaders_.push_back(fid); });
    if (whole_) {
        lineStart_ = edits_.Model().LineStart(ws_, rows_, first_);
        if (e_.count < 0) lineSpan_ = edits_.Model().LineStart(ws_, rows_, last_ + 1) - lineStart_;
    }
}

void LineEdit::Unhook() {
    if (e_.count < 0) KeepDropped(first_, last_);
    // The formulas using names, listed before their index entries go stale below.
    if (!names_.empty()) {
        core_.graph.nameUsers.Visit(core_.f, [&](int fid) { nameUsers_.push_back(fid); });
    } else if (!relativeNames_.empty()) {
        // What a name reads relatively along the axis depends on where its
        // users stand: those that moved, or whose cells moved, read others now.
        for (const std::string& name : NamesReading(core_.names, relativeNames_))
            if (auto it = core_.graph.nameUsersByName.find(name); it != core_.graph.nameUsersByName.end())
                it->second.Visit(core_.f, [&](int fid) { nameUsers_.push_back(fid); });
        std::sort(nameUsers_.begin(), nameUsers_.end());
        nameUsers_.erase(std::unique(nameUsers_.begin(), nameUsers_.end()), nameUsers_.end());
    }
    for (int fid : dying_)
        edits_.Writes().RemoveFormula(fid);
    // A formula whose references only move with the lines reads the same
    // cells (keyed by physical place) and the same large areas (their nodes
    // move with the lines): its entries in the graph stay, only its index
    // entries are made anew.
    const uint32_t unhooked = seen_ + 1;
    for (const Change& c : changes_) {
        if (!c.inputs) {
            core_.graph.Unregister(c.fid);
            continue;
        }
        core_.graph.Unhook(c.fid);
        core_.f[c.fid].mark = unhooked;
    }
    // Under the old definitions, the formulas using names leave the graph (those
    // changing their own references already have).
    for (int fid : nameUsers_)
        if (core_.f[fid].alive && core_.f[fid].mark != unhooked) core_.graph.RemoveDeps(fid);
}

Cell* LineEdit::CellAt(long line, long cross) {
    return rows_ ? st_.Find(line, cross) : st_.Find(cross, line);
}

void LineEdit::DropCell(long line, long cross) {
    if (Cell* cell = CellAt(line, cross)) {
        if (cell->Used()) core_.KeepCell(st_, rows_ ? line : cross, rows_ ? cross : line);
        if (cell->type == VT::Text) st_.FreeText(cell->aux);
        *cell = Cell{};
    }
}

void LineEdit::MoveCell(long line, long cross, long to) {
    Cell* src = CellAt(line, cross);
    if (!src || !src->Used()) return;
    Cell cell = *src;
    *src = Cell{};
    long r = rows_ ? to : cross, c = rows_ ? cross : to;
    st_.At(r, c) = cell;
    if (cell.type != VT::Formula) return;
    FormulaRec& rec = core_.f[cell.aux];
    Place p = Where(rec);
    // The whole block of an array formula moves (a cut one was refused).
    long orow = p.orow, ocol = p.ocol;
    MovePoint(orow, ocol, e_);
    rec.prow = static_cast<int32_t>(st_.rows.Phys(r)), rec.pcol = static_cast<int32_t>(st_.cols.Phys(c));
    rec.porow = static_cast<int32_t>(st_.rows.Phys(orow)),
    rec.pocol = static_cast<int32_t>(st_.cols.Phys(ocol));
    core_.graph.RegisterNear(static_cast<int>(cell.aux));
}

void LineEdit::AdjustAreas() {
    // Large areas read by formulas that keep their compiled form move with the
    // lines; those of the formulas being re-entered were taken out.
    // Such areas only move (one that grew, shrank or went is read by formulas
    // that were taken out), and so do the nodes they extend, their parts
    // entered by physical cell with them.
    auto& deps = core_.graph.Of(sheet_).rangeDeps;
    std::erase_if(deps, [&](RangeDep& d) {
        AbsRef a = AdjustRef(AsRef(sheet_, d.a), e_);
        if (a.kind == RefSpec::Bad) return true;
        d.a = Area{a.r1, a.c1, a.r2, a.c2};
        return false;
    });
    RangeNodes& nodes = core_.graph.ranges;
    for (size_t id = 0; id < nodes.size(); ++id) {
        RangeNode& n = nodes[static_cast<int>(id)];
        if (!n.alive || n.sheet != sheet_) continue;
        // Areas that grew or shrank were made afresh; kept totals are not
        // carried through the edit for the others either (they are cheap to redo).
        n.kept = false;
        AbsRef a = AdjustRef(AsRef(sheet_, n.A()), e_);
        const Area moved{a.r1, a.c1, a.r2, a.c2};
        if (a.kind != RefSpec::Bad && !(moved == n.A())) nodes.Move(static_cast<int>(id), moved);
    }
    std::erase_if(core_.pendingAreas, [&](std::pair<int, Area>& p) {
        if (p.first != sheet_) return false;
        AbsRef a = AdjustRef(AsRef(sheet_, p.second), e_);
        if (a.kind == RefSpec::Bad) return true;
        p.second = Area{a.r1, a.c1, a.r2, a.c2};
        return false;
    });
}

void LineEdit::Rehook() {
    AdjustAreas();
    // What the edit rewrites is kept with it, the formulas by their places now.
    Record* record = Record::Open();
    Edits::Rewritten kept;
    core_.nameWrites += names_.size();
    for (NameChange& n : names_) {
        if (record) kept.names.push_back(core_.NameNow(n.id));
        core_.names[n.id].code = std::move(n.code);
        core_.names[n.id].table = std::move(n.table);
    }
    if (record) kept.codes.reserve(changes_.size());
    const uint32_t unhooked = seen_ + 1;
    for (Change& c : changes_) {
        if (FormulaRec& r = core_.f[c.fid]; record && r.code != c.code) {
            const Place at = Where(r);
            kept.codes.push_back({r.store, at.row, at.col, r.code});
        }
        core_.f[c.fid].code = std::move(c.code);
        if (!c.inputs) {
            core_.graph.Register(c.fid);
            continue;
        }
        core_.graph.Hook(c.fid);
        core_.MarkDirty(c.fid);
    }
    for (int fid : nameUsers_) {
        if (!core_.f[fid].alive) continue;
        if (core_.f[fid].mark != unhooked) core_.graph.AddDeps(fid);
        core_.MarkDirty(fid);
    }
    // Results that follow places are worked out again, and so are the volatile
    // formulas: the next recalculation visits them all.
    for (int fid : positionReaders_)
        core_.MarkDirty(fid);
    if (!core_.graph.volatiles.empty()) core_.volatilesDue = true;
    ++core_.graph.generation;
    if (record) {
        const long held = static_cast<long>(kept.codes.size() + kept.names.size());
        record->Add(std::make_unique<LinesEdited>(edits_, st_, e_, std::move(kept)));
        record->Count(held);
    }
#ifndef NDEBUG
    core_.graph.AuditGraph(core_.pctx);
#endif
}

void LineEdit::Follow() {
    if (whole_) {
        double delta = e_.count > 0 ? edits_.Model().LineStart(ws_, rows_, first_ + e_.count) - lineStart_ : -lineSpan_;
        edits_.Model().FollowLines(ws_, rows_, lineStart_, delta, first_, e_.count);
    }
    edits_.Follow(sheet_, e_);
}

void Edits::Follow(int sheet, const StructuralEdit& e) {
    ++core_.structuralEdits;
    CountEdit(sheet);
    model_->FollowEdit(e);
}

void Edits::CountEdit(int sheet) {
    uint64_t& count = sheetEdits[sheet];
    if (Record* record = Record::Open()) {
        // Written back as every count is: keeping what it overwrites.
        struct Put {
            Edits* edits;
            int sheet;
            uint64_t was;
            void operator()() const {
                uint64_t& now = edits->sheetEdits[sheet];
                if (Record* r = Record::Open()) r->Add(Put{edits, sheet, now});
                now = was;
            }
        };
        record->Add(Put{this, sheet, count});
    }
    ++count;
}

void Edits::TakeBack(SheetStore& st, const StructuralEdit& made, const Rewritten& rewritten) {
    StructuralEdit e = made;
    e.count = -made.count;
    core_.SettleRowsShown();
    if (e.count > 0)
        InsertLines(st, e, &rewritten);
    else
        DeleteLines(st, e, &rewritten);
}

// ---------------------------------------------------------------- the transformers

void Edits::Apply(SheetStore& st, const StructuralEdit& e) {
    // Rows hidden before the edit are named by the places they had.
    core_.SettleRowsShown();
    if (e.count > 0)
        InsertLines(st, e);
    else if (e.count < 0)
        DeleteLines(st, e);
}

} // namespace qelxl::detail
