// Calculation: marking what is dirty, evaluating one formula with its dirty
// precedents first, circles, and the recalculation of a workbook or a sheet.
#include "recalc/recalc.h"

#include "graph/deps.h"

#include "qel/progress.h"
#include "qel/scope_exit.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>

namespace qelxl::detail {

void RecalcState::MarkAllDirty() {
    dirty.clear();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].alive) {
            f[i].state = 1;
            dirty.push_back(static_cast<int>(i));
        }
    pending.clear();
    pendingAreas.clear();
    rowsShown.clear();
    graph.ranges.ForgetTotals();
}

void RecalcState::ReorderSheets(const std::function<void(std::vector<int>& order)>& fill) {
    const std::vector<int> readers(graph.spanReaders.begin(), graph.spanReaders.end());
    for (int fid : readers)
        graph.Unhook(fid);
    fill(pctx.order);
    for (int fid : readers) {
        graph.Hook(fid);
        MarkDirty(fid);
    }
}

void RecalcState::MarkDirty(int fid) {
    FormulaRec& r = f[fid];
    if (!r.alive) return;
    if (!r.state) {
        r.state = 1;
        dirty.push_back(fid);
    }
    pending.push_back(CellKey(r.store->id, r.prow, r.pcol));
}

void RecalcState::RowsShown(int sheet, long first, long last) {
    if (graph.hiddenReaders.Empty()) return;
    if (!rowsShown.empty()) {
        auto& [s, a] = rowsShown.back();
        if (s == sheet && first <= a.row2 + 1 && last >= a.row1 - 1) {
            a.row1 = std::min(a.row1, first), a.row2 = std::max(a.row2, last);
            return;
        }
    }
    rowsShown.push_back({sheet, Area{first, 1, last, 1}});
}

void RecalcState::SettleRowsShown() {
    if (rowsShown.empty()) return;
    // By sheet and first row, overlapping spans joined, for a binary search per area read.
    std::sort(rowsShown.begin(), rowsShown.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second.row1 < y.second.row1;
    });
    std::vector<std::pair<int, Area>> spans;
    for (const auto& [s, a] : rowsShown)
        if (!spans.empty() && spans.back().first == s && a.row1 <= spans.back().second.row2 + 1)
            spans.back().second.row2 = std::max(spans.back().second.row2, a.row2);
        else
            spans.push_back({s, a});
    rowsShown.clear();
    auto crosses = [&](int sheet, const Area& a) {
        // The first span of the sheet ending at or after a's first row.
        auto it = std::lower_bound(spans.begin(), spans.end(), std::make_pair(sheet, a.row1),
                                   [](const std::pair<int, Area>& x, const std::pair<int, long>& key) {
                                       return x.first != key.first ? x.first < key.first
                                                                   : x.second.row2 < key.second;
                                   });
        return it != spans.end() && it->first == sheet && it->second.row1 <= a.row2;
    };
    std::vector<int> hit;
    graph.hiddenReaders.Visit(f, [&](int fid) {
        ++costs.hiddenChecked;
        bool reads = false;
        ForEachDep(names, pctx.order, f[fid], [&](int s, const Area& a) { reads = reads || crosses(s, a); });
        if (reads) hit.push_back(fid);
    });
    for (int fid : hit)
        MarkDirty(fid);
}

bool RecalcState::Evaluate(int fid, bool pull) {
    ++counters.evaluations;
    FormulaRec& r = f[fid];
    if (r.keepsValue || r.code->held) {
        r.state = 0;
        return true;
    }
    if (!evalCtx) evalCtx = std::make_unique<Ctx>(*this);
    Ctx& c = *evalCtx;
    c.strs.clear();
    c.ClearArrays();
    c.stack.clear();
    c.blockers.clear();
    c.unions.clear();
    c.sheet = r.store->id;
    c.rec = &r;
    c.pull = pull;
    c.staleOk = r.circular;
    c.depth = 0;
    const Place at = Where(r);
    c.row = at.orow;
    c.col = at.ocol;
    // The code stays alive: nothing during evaluation replaces formulas.
    Val v = c.Run(*r.code, at.orow, at.ocol);
    if (r.arows) {
        long di = at.row - at.orow, dj = at.col - at.ocol;
        if (v.k == K::Ref) {
            long rows = v.r2 - v.r1 + 1, cols = v.c2 - v.c1 + 1;
            if ((rows == 1 || di < rows) && (cols == 1 || dj < cols))
                v = c.Cell(v.sheet, v.r1 + (rows == 1 ? 0 : di), v.c1 + (cols == 1 ? 0 : dj));
            else
                v = Val::Err(xlErrNA);
        } else if (v.k == K::Arr) {
            const ArrVal& a = c.arrs[v.i];
            long ii = a.rows == 1 ? 0 : di, jj = a.cols == 1 ? 0 : dj;
            v = ii < a.rows && jj < a.cols ? a.v[static_cast<size_t>(ii * a.cols + jj)] : Val::Err(xlErrNA);
        }
    } else {
        c.row = at.row;
        c.col = at.col;
        if (v.k != K::Num) v = c.Scalar(v); // a number is its own scalar
    }
    if (pull && !c.blockers.empty()) {
        ++counters.interrupted;
        blockers.swap(c.blockers);
        return false;
    }
    blockers.clear();
    // A text result is copied before the record changes: memory running out
    // here leaves the formula as it was, to be calculated again.
    std::string text;
    if (v.k == K::Str) text = c.S(v);
    const VT oldType = r.vtype;
    const double oldNum = r.vnum;
    std::string oldText;
    if (!changeLog.full && oldType == VT::Text) oldText.swap(r.vtext);
    switch (v.k) {
    case K::Num:
        r.vtype = VT::Number, r.vnum = v.n;
        break;
    case K::Bool:
        r.vtype = VT::Bool, r.vnum = v.n;
        break;
    case K::Err:
        r.vtype = VT::Error, r.vnum = v.n;
        break;
    case K::Str:
        r.vtype = VT::Text, r.vtext.swap(text);
        break;
    default:
        r.vtype = VT::Number, r.vnum = 0;
        break;
    }
    if (r.vtype != VT::Text && !r.vtext.empty()) r.vtext.clear();
    r.state = 0;
    if (!changeLog.full) NoteResult(r, oldType, oldNum, oldText);
    return true;
}

void RecalcState::RunOne(int fid) {
    // A depth-first walk. A formula that meets dirty precedents waits for all
    // of them (it is then on the chain, onStack) and runs again once they are
    // calculated; the precedents it queued above it are not on the chain
    // until they in turn wait. A precedent met that is on the chain closes a
    // circle.
    std::vector<int>& work = workStack;
    work.clear();
    work.push_back(fid);
    while (!work.empty()) {
        int g = work.back();
        if (!f[g].alive || !f[g].state) {
            f[g].onStack = false;
            work.pop_back();
            continue;
        }
        if (Evaluate(g, true)) {
            f[g].onStack = false;
            work.pop_back();
            continue;
        }
        f[g].onStack = true;
        // The precedents before the first one on the chain are calculated
        // first (the first met on top); when the first met is on the chain,
        // the circle closes now.
        size_t queued = 0;
        while (queued < blockers.size() && !f[blockers[queued]].onStack)
            ++queued;
        if (queued > 0) {
            for (size_t k = queued; k-- > 0;)
                work.push_back(blockers[k]);
            continue;
        }
        // A circle: with iteration off every cell on it shows 0; the circle is
        // reported. Queued precedents popped on the way stay dirty.
        const int closing = blockers.front();
        const Place at = Where(f[g]);
        circles.push_back({f[g].store->id, {at.row, at.col}});
        // What the circle's cells need is taken before the first of them
        // changes: memory running out leaves them all waiting, as they were,
        // not some shown as on a circle and the rest calculated from them.
        size_t members = 0;
        for (size_t k = work.size(); k-- > 0;) {
            const int h = work[k];
            if (!f[h].onStack) continue;
            ++members;
            if (!changeLog.full) NoteFormula(f[h]);
            if (h == closing) break;
        }
        circularRecs.reserve(circularRecs.size() + members);
        for (;;) {
            int h = work.back();
            work.pop_back();
            FormulaRec& rh = f[h];
            if (!rh.onStack) continue;
            rh.vtype = VT::Number, rh.vnum = 0;
            rh.vtext.clear();
            rh.state = 0;
            rh.onStack = false;
            rh.circular = true;
            circularRecs.push_back(h);
            if (h == closing) break;
        }
    }
}

namespace {
// Calculation orders are kept for sets of up to this many changed cells (the
// inputs a model writes before each recalculation); larger sets are rare and
// their key would cost more than it saves.
constexpr size_t kOrderCacheMaxSources = 64;
// The order cache is emptied when it passes this many sets, so a model that
// writes ever new cells cannot grow it without bound.
constexpr size_t kOrderCacheMaxEntries = 256;

// A long calculation tells how far it got each time it has worked through
// this much (cells read, a formula counting as kFormulaWork of them), within a
// formula too: often enough for its window to show within a second, seldom
// enough to cost nothing.
constexpr uint64_t kReportWork = uint64_t{1} << 16;
constexpr uint64_t kFormulaWork = 64;

void ReportWork(EvalEnv& env) {
    auto& s = static_cast<RecalcState&>(env);
    s.reportAt = s.worked + kReportWork;
    if (!s.progress || s.told.stop) return;
    if (!s.told.staged) {
        s.told.staged = true;
        const size_t due = s.told.due;
        s.progress->Stage("Calculating " + std::to_string(due) + (due == 1 ? " formula\u2026" : " formulas\u2026"),
                          static_cast<long>(due));
    }
    // A stop leaves the formula under way to its end, and those after it dirty.
    if (!s.progress->Step(static_cast<long>(s.told.done))) s.told.stop = true;
}
} // namespace

void RecalcState::Recalc(const SheetStore* only) {
    if (calculating) return;
    SettleRowsShown();
    // A calculation that runs out of memory (or meets any other exception)
    // stops where it stands: what it did not reach stays dirty (the changed
    // cells pending, the volatile formulas due) for the next one, which
    // starts as from scratch: no formula left waiting on the chain, where it
    // would be taken for a circle, nor marked as on one. A result it stored
    // may have missed the change log, so the step counts every cell.
    qel::ScopeExit stopped([this, due = volatilesDue] {
        calculating = false;
        criteria.live = false;
        criteria.Drop();
        if (evalCtx) evalCtx->DropRoom();
        volatilesDue = volatilesDue || due;
        for (int g : workStack)
            f[g].onStack = false;
        workStack.clear();
        for (int g : circularRecs)
            f[g].circular = false;
        circularRecs.clear();
        NoteEverything();
        reportAt = UINT64_MAX;
    });
    calculating = true;
    criteria.Drop();
    criteria.live = true;
    const auto started = std::chrono::steady_clock::now();
    ++counters.passes;
    ++calculationsRun;
    circles.clear();
    volatilesDue = false; // the walk below visits every volatile formula
    if (!pending.empty() || !pendingAreas.empty() || !graph.volatiles.empty()) {
        std::sort(pending.begin(), pending.end());
        pending.erase(std::unique(pending.begin(), pending.end()), pending.end());
        // The order for a set of changed cells is kept while the graph stands: a model
        // whose inputs are written again and again finds it at once.
        DepGraph::Affected scratch;
        const DepGraph::Affected* affected = &scratch;
        if (pending.size() <= kOrderCacheMaxSources && pendingAreas.empty()) {
            std::string key(reinterpret_cast<const char*>(pending.data()), pending.size() * sizeof(uint64_t));
            auto it = graph.orderCache.find(key);
            if (it == graph.orderCache.end() || it->second.first != graph.generation) {
                if (graph.orderCache.size() > kOrderCacheMaxEntries) graph.orderCache.clear();
                it = graph.orderCache
                         .insert_or_assign(key, std::make_pair(graph.generation,
                                                               graph.AffectedOrder(pending, pendingAreas)))
                         .first;
            }
            affected = &it->second.second;
        } else {
            scratch = graph.AffectedOrder(pending, pendingAreas);
        }
        // Totals of areas whose cells may change now are worked out again.
        for (int id : affected->nodes)
            graph.ranges[id].kept = false;
        for (int fid : affected->order) {
            FormulaRec& r = f[fid];
            if (r.alive) {
                r.state = 1;
                dirty.push_back(fid);
            }
        }
        pending.clear();
        pendingAreas.clear();
    }
    std::vector<int> left;
    told = Told{dirty.size()};
    if (progress) {
        report = &ReportWork;
        reportAt = worked + kReportWork;
    }
    for (size_t k = 0; k < dirty.size(); ++k) {
        if (told.stop) {
            left.insert(left.end(), dirty.begin() + static_cast<std::ptrdiff_t>(k), dirty.end());
            break;
        }
        told.done = k;
        int fid = dirty[k];
        FormulaRec& r = f[fid];
        if (!r.alive || !r.state) continue;
        if (only && r.store != only) {
            left.push_back(fid);
            continue;
        }
        RunOne(fid);
        Worked(kFormulaWork);
    }
    reportAt = UINT64_MAX;
    dirty.swap(left);
    for (int g : circularRecs)
        f[g].circular = false;
    circularRecs.clear();
    counters.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stopped.release();
    calculating = false;
    criteria.live = false;
    criteria.Drop();
    if (evalCtx) evalCtx->DropRoom();
}

} // namespace qelxl::detail
