// A check of the graph against one built afresh from the formulas, run by
// debug builds after structural edits: a missed or stale entry there would
// otherwise only show as a wrong value much later.
#include "graph/graph.h"

#include "graph/deps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

namespace qelxl::detail {

void DepGraph::AuditGraph(const ParseContext& pctx) const {
    std::set<std::pair<uint64_t, int>> cells, expectedCells;
    std::multiset<std::tuple<int, long, long, long, long, int>> areas, expectedAreas;
    // Range nodes' readers by node, as kept and as the formulas and nodes ask.
    std::multiset<std::pair<int, int>> readers, expectedReaders;
    cellDeps.ForEachEntry([](uint64_t) { return true; }, [&](uint64_t key, int fid) { cells.insert({key, fid}); });
    for (size_t s = 0; s < sheets.size(); ++s)
        for (const RangeDep& d : sheets[s].rangeDeps)
            areas.insert({static_cast<int>(s), d.a.row1, d.a.col1, d.a.row2, d.a.col2, d.node});
    bool ok = true;
    const RangeNodes& nodes = ranges;
    size_t live = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const int id = static_cast<int>(i);
        const RangeNode& n = nodes[id];
        if (!n.alive) continue;
        ++live;
        for (int r : n.readers)
            readers.insert({id, r});
        if (n.readers.empty() || nodes.Find(n.sheet, n.A()) != id) {
            std::fprintf(stderr, "graph audit: range node %d %s\n", id,
                         n.readers.empty() ? "has no readers" : "is not found by its area");
            ok = false;
        }
        if (n.pred >= 0) {
            const RangeNode& p = nodes[n.pred];
            if (!p.alive || p.sheet != n.sheet || !(p.A() == n.Shorter())) {
                std::fprintf(stderr, "graph audit: range node %d does not extend node %d by a line\n", id,
                             n.pred);
                ok = false;
            }
            expectedReaders.insert({n.pred, NodeReader(id)});
        }
        const Area part = n.Part();
        if (static_cast<double>(part.Rows()) * static_cast<double>(part.Columns()) > kExpandLimit) {
            expectedAreas.insert({n.sheet, part.row1, part.col1, part.row2, part.col2, id});
            continue;
        }
        const SheetStore* st = StoreOf(n.sheet);
        for (long r = part.row1; r <= part.row2; ++r)
            for (long c = part.col1; c <= part.col2; ++c)
                expectedCells.insert(
                    {CellKey(n.sheet, st ? st->rows.Phys(r) : r, st ? st->cols.Phys(c) : c), NodeReader(id)});
    }
    if (live != nodes.Live()) {
        std::fprintf(stderr, "graph audit: %zu range nodes live, %zu found by area\n", live, nodes.Live());
        ok = false;
    }
    for (size_t i = 0; i < f.size(); ++i) {
        const FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        const int fid = static_cast<int>(i);
        const Cell* cell = rec.store->FindPhys(rec.prow, rec.pcol);
        if (!cell || cell->type != VT::Formula || cell->aux != static_cast<uint32_t>(fid)) {
            std::fprintf(stderr, "graph audit: formula %d is not in its cell\n", fid);
            ok = false;
        }
        if (rec.isVolatile != volatiles.Has(fid)) {
            std::fprintf(stderr, "graph audit: formula %d %s the volatile set\n", fid,
                         rec.isVolatile ? "is missing from" : "is wrongly in");
            ok = false;
        }
        const bool spans = ForEachDep(names, tabOrder, rec, [&](int sheet, const Area& a) {
            if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > kExpandLimit) {
                const int id = nodes.Find(sheet, a);
                expectedReaders.insert({id, fid});
                if (id < 0) {
                    std::fprintf(stderr, "graph audit: formula %d reads an area without a node\n", fid);
                    ok = false;
                }
                return;
            }
            const SheetStore* st = StoreOf(sheet);
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c)
                    expectedCells.insert(
                        {CellKey(sheet, st ? st->rows.Phys(r) : r, st ? st->cols.Phys(c) : c), fid});
        });
        if (spans != spanReaders.Has(fid)) {
            std::fprintf(stderr, "graph audit: formula %d %s the span readers\n", fid,
                         spans ? "is missing from" : "is wrongly in");
            ok = false;
        }
    }
    auto describe = [&](int fid) {
        const FormulaRec& rec = f[fid];
        const Place at = Where(rec);
        return pctx.sheetName(rec.store->id) + "!" + ColumnLetters(at.col) + std::to_string(at.row) + " " +
               Unparse(*rec.code, at.orow, at.ocol, pctx);
    };
    auto describeReader = [&](int reader) {
        if (!IsNodeReader(reader)) return f[reader].alive ? describe(reader) : std::string("dead");
        const RangeNode& n = nodes[~reader];
        return "range node " + std::to_string(~reader) + " " + ColumnLetters(n.col1) +
               std::to_string(n.row1) + ":" + ColumnLetters(n.col2) + std::to_string(n.row2);
    };
    auto where = [&](uint64_t key) {
        int sheet = static_cast<int>(key >> 36);
        long pr = static_cast<long>((key >> 15) & ((1u << 21) - 1)), pc = static_cast<long>(key & 0x7fff);
        const SheetStore* st = StoreOf(sheet);
        return std::to_string(sheet) + ":" + ColumnLetters(st ? st->cols.Logical(pc) : pc) +
               std::to_string(st ? st->rows.Logical(pr) : pr);
    };
    for (const auto& [key, fid] : expectedCells)
        if (!cells.count({key, fid})) {
            std::fprintf(stderr, "graph audit: %s misses %s\n", describeReader(fid).c_str(),
                         where(key).c_str());
            ok = false;
        }
    for (const auto& [key, fid] : cells)
        if (!expectedCells.count({key, fid})) {
            std::fprintf(stderr, "graph audit: %s stale at %s\n", describeReader(fid).c_str(),
                         where(key).c_str());
            ok = false;
        }
    for (int fid : volatiles)
        if (!f[fid].alive) {
            std::fprintf(stderr, "graph audit: dead formula %d in the volatile set\n", fid);
            ok = false;
        }
    if (areas != expectedAreas) {
        std::fprintf(stderr, "graph audit: large areas differ (%zu kept, %zu expected)\n", areas.size(),
                     expectedAreas.size());
        ok = false;
    }
    if (readers != expectedReaders) {
        std::fprintf(stderr, "graph audit: range readers differ (%zu kept, %zu expected)\n", readers.size(),
                     expectedReaders.size());
        ok = false;
    }
    if (!ok) std::abort();
}

} // namespace qelxl::detail
