// The reference index (graph.h): a formula's entries, made when it enters the
// graph. A formula whose references all lie within kReach lines of it on its
// own sheet needs only its `near` entries, and none when it reads no other
// line relatively (a constant's cell, a reader of absolute coordinates).
#include "graph/graph.h"

#include <algorithm>
#include <cctype>

namespace qelxl::detail {

namespace {

// Every edit on the axis looks at the formula.
bool Far(const Code& c, int axis) {
    return c.minOff[axis] < -kReach[axis] || c.maxOff[axis] > kReach[axis] ||
           ((c.mixedAxes | c.wholeAxes) & (1 << axis));
}

// Only an edit near the formula's own line can cut what it reads relatively.
bool Near(const FormulaRec& rec, int axis) {
    const Code& c = *rec.code;
    return !Far(c, axis) && (rec.arows || c.sheetRefs || c.minOff[axis] < 0 || c.maxOff[axis] > 0);
}

// Whether a name the code uses, or one those names use, calls SUBTOTAL: hiding
// rows changes the formula's value as if it called SUBTOTAL itself.
bool NamesReadHidden(const NameTable& names, const Code& code, int sheet) {
    struct Pending {
        const Code* code;
        int sheet;
        int depth;
    };
    std::vector<Pending> todo{{&code, sheet, 0}};
    std::vector<int> seen;
    for (size_t k = 0; k < todo.size(); ++k) {
        const Pending p = todo[k];
        if (p.depth > kMaxNameDepth || !p.code->usesNames) continue;
        for (const Instr& in : p.code->ins) {
            if (in.op != OpName) continue;
            const int id = names.Lookup(p.code->strs[in.a], p.sheet, p.code->nameSheets[in.n]);
            if (id < 0 || !names[id].code || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
            if (names[id].code->readsHidden) return true;
            seen.push_back(id);
            todo.push_back({names[id].code.get(), names[id].scope ? names[id].scope : p.sheet, p.depth + 1});
        }
    }
    return false;
}

} // namespace

void DepGraph::RegisterNear(int fid) {
    const FormulaRec& rec = f[fid];
    if (!rec.stamp) return;
    SheetRefs& mine = Of(rec.store->id);
    for (int axis = 0; axis < 2; ++axis) {
        if (!Near(rec, axis)) continue;
        std::vector<RefList>& lines = mine.near[axis];
        const size_t line = static_cast<size_t>(axis ? rec.pcol : rec.prow);
        if (line >= lines.size()) lines.resize(line + 1);
        lines[line].Push(f, RefEntry{fid, rec.stamp});
    }
}

void DepGraph::Register(int fid) {
    FormulaRec& rec = f[fid];
    const Code& c = *rec.code;
    bool local = c.Local(0, kReach[0]) && c.Local(1, kReach[1]) && !c.wholeAxes;
    bool origin = rec.arows && rec.prow == rec.porow && rec.pcol == rec.pocol;
    if (local && !c.readsPosition && !c.readsHidden && !c.usesNames && !c.takesRefs && !origin && !Near(rec, 0) &&
        !Near(rec, 1))
        return;
    rec.stamp = ++stamps;
    RegisterNear(fid);
    const RefEntry e{fid, rec.stamp};
    const int own = rec.store->id;
    SheetRefs& mine = Of(own);
    for (int axis = 0; axis < 2; ++axis)
        if (Far(c, axis)) mine.far[axis].Push(f, e);
    if (c.readsPosition) mine.positionReaders.Push(f, e);
    if (c.readsHidden || (c.usesNames && NamesReadHidden(names, c, own))) hiddenReaders.Push(f, e);
    if (c.usesNames) {
        nameUsers.Push(f, e);
        for (const std::string& name : NamesWritten(c))
            nameUsersByName[name].Push(f, e);
    }
    if (origin) mine.arrays.Push(f, e);
    if (c.takesRefs) refTakers.Push(f, e);
    if (!c.absAxes && !c.sheetRefs) return;
    // Absolute coordinates and references to other sheets, by the physical
    // line they name on their sheet.
    const Place p = Where(rec);
    bool mover = false, namedOwn = false;
    for (const RefSpec& r : c.refs) {
        if (r.kind == RefSpec::Bad) continue;
        if (r.sheet2) {
            // A span moves with no edit of one sheet's lines, but what such an
            // edit moves reads differently through it; a deleted end moves inward.
            ForEachSheetOfSpan(tabOrder, r.sheet, r.sheet2, [&](int s) { Of(s).spans.Push(f, e); });
            if (HasRelative(Resolve(r, p.orow, p.ocol))) mover = true;
            continue;
        }
        const int target = r.sheet ? r.sheet : own;
        const bool foreign = target != own;
        const AbsRef a = Resolve(r, p.orow, p.ocol);
        const SheetStore* ts = StoreOf(target);
        if (a.kind == RefSpec::Bad || !ts) continue;
        SheetRefs& theirs = Of(target);
        for (int axis = 0; axis < 2; ++axis) {
            if (r.kind == (axis == 0 ? RefSpec::Cols : RefSpec::Rows)) {
                // Every line of the axis: each edit on it changes what is read.
                if (foreign) theirs.far[axis].Push(f, e);
                continue;
            }
            const LineMap& m = axis == 0 ? ts->rows : ts->cols;
            const bool abs1 = r.abs & (axis == 0 ? 1 : 2), abs2 = r.abs & (axis == 0 ? 4 : 8);
            const long l1 = axis == 0 ? a.r1 : a.c1, l2 = axis == 0 ? a.r2 : a.c2;
            if (abs1 || foreign) theirs.fixed[axis][m.Phys(l1)].Push(f, e);
            if ((abs2 || foreign) && l2 != l1) theirs.fixed[axis][m.Phys(l2)].Push(f, e);
            if (foreign && !(abs1 && abs2)) mover = true;
            if (!foreign && r.sheet && !(abs1 && abs2)) namedOwn = true;
        }
    }
    if (mover) mine.movers.Push(f, e);
    // Relative references to the own sheet written with its name are rare:
    // looked at on every edit of the sheet.
    if (namedOwn) mine.far[0].Push(f, e), mine.far[1].Push(f, e);
}

} // namespace qelxl::detail
