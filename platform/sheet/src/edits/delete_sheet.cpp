// Deleting a worksheet: its formulas and names go, references to it elsewhere
// become #REF!. The cost follows the sheet and what refers to it.
#include "edits/edits.h"

#include <algorithm>

namespace qelxl::detail {

AbsRef CutRef(const AbsRef& in, int sheet, const std::vector<int>& order) {
    AbsRef out = in;
    if (in.sheet2 && (in.sheet == sheet || in.sheet2 == sheet)) {
        std::vector<int> span;
        ForEachSheetOfSpan(order, in.sheet, in.sheet2, [&](int s) { span.push_back(s); });
        if (span.size() >= 2) {
            const int inward = span.front() == sheet ? span[1] : span[span.size() - 2];
            (in.sheet == sheet ? out.sheet : out.sheet2) = inward;
            if (out.sheet == out.sheet2) out.sheet2 = 0;
            return out;
        }
    }
    if (in.sheet == sheet || in.sheet2 == sheet) out.kind = RefSpec::Bad, out.sheet = out.sheet2 = 0;
    return out;
}

void Edits::SheetDeleted(SheetStore& st) {
    const int sid = st.id;
    model_->FollowSheetDeleted(*st.sheet);
    RecalcState& core = core_;
    FormulaTable& f = core.f;
    NameTable& names = core.names;
    DepGraph& graph = core.graph;
    // The sheet's own formulas go.
    std::vector<int> own;
    std::vector<std::pair<long, long>> places;
    st.ForEach([&](long r, long c, const Cell& cell) {
        if (cell.type != VT::Formula) return;
        own.push_back(static_cast<int>(cell.aux));
        places.push_back({r, c});
    });
    // An undo brings the sheet back with its formulas, and the references
    // and names elsewhere as they were.
    for (auto [r, c] : places)
        core.KeepCell(st, r, c);
    for (int fid : own)
        writes_.RemoveFormula(fid);
    // Formulas elsewhere reading it are all in its index, and their references
    // to it become #REF!; names as well. Nothing else is visited.
    marks += 2;
    const uint32_t seen = marks;
    std::vector<int> readers;
    SheetRefs& refs = graph.Of(sid);
    for (auto* fixed : {&refs.fixed.rows, &refs.fixed.cols})
        for (auto& [line, list] : *fixed)
            list.Visit(f, [&](int fid) {
                if (f[fid].mark == seen) return;
                f[fid].mark = seen;
                readers.push_back(fid);
            });
    auto cut = [&](const AbsRef& a) { return CutRef(a, sid, core.pctx.order); };
    // Of the spans holding it, those it ends move that end inward; what the
    // others read changes with the tab order (Engine::ReorderSheets).
    refs.spans.Visit(f, [&](int fid) {
        if (f[fid].mark == seen) return;
        const Place at = Where(f[fid]);
        if (MapRefs(f[fid].code, at.orow, at.ocol, at.orow, at.ocol, cut) == f[fid].code) return;
        f[fid].mark = seen;
        readers.push_back(fid);
    });
    std::vector<std::pair<int, CodePtr>> renamed;
    std::vector<int> dropped;
    for (size_t id = 0; id < names.size(); ++id) {
        NameRec& nr = names[id];
        if (!nr.alive) continue;
        if (nr.scope == sid)
            dropped.push_back(static_cast<int>(id));
        else if (nr.code)
            if (CodePtr code = MapRefs(nr.code, 1, 1, 1, 1, cut); code != nr.code)
                renamed.push_back({static_cast<int>(id), code});
    }
    for (int fid : readers) {
        core.KeepCode(fid);
        graph.Unhook(fid);
    }
    for (const auto& [id, code] : renamed)
        core.KeepName(id);
    for (int id : dropped)
        core.KeepName(id);
    auto changeNames = [&] {
        core.nameWrites += renamed.size() + dropped.size();
        for (auto& [id, code] : renamed)
            names[id].code = code;
        for (int id : dropped)
            names.Remove(id);
    };
    if (renamed.empty() && dropped.empty())
        changeNames();
    else
        writes_.ChangeNames(changeNames);
    for (int fid : readers) {
        FormulaRec& rec = f[fid];
        const Place at = Where(rec);
        rec.code = MapRefs(rec.code, at.orow, at.ocol, at.orow, at.ocol, cut);
        graph.Hook(fid);
        core.MarkDirty(fid);
    }
    refs = SheetRefs{};
    // Volatile formulas may have read the sheet through a reference made from text.
    if (!graph.volatiles.empty()) core.volatilesDue = true;
    ++graph.generation;
#ifndef NDEBUG
    graph.AuditGraph(core.pctx);
#endif
}

} // namespace qelxl::detail
