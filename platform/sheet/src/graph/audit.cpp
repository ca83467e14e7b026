// A check of the graph against one built afresh from the formulas, run by
// debug builds after structural edits: a missed or stale entry there would
// otherwise only show as a wrong value much later.
#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

namespace qelxl::detail {

void Engine::AuditGraph() const {
    std::set<std::pair<uint64_t, int>> cells, expectedCells;
    std::set<std::tuple<int, long, long, long, long, int>> areas, expectedAreas;
    graph.cellDeps.ForEachEntry([&](uint64_t key, int fid) { cells.insert({key, fid}); });
    for (size_t s = 0; s < graph.sheets.size(); ++s)
        for (const RangeDep& d : graph.sheets[s].rangeDeps)
            areas.insert({static_cast<int>(s), d.a.row1, d.a.col1, d.a.row2, d.a.col2, d.fid});
    bool ok = true;
    for (size_t i = 0; i < f.size(); ++i) {
        const FormulaRec& rec = f[i];
        if (!rec.alive) continue;
        const int fid = static_cast<int>(i);
        const Cell* cell = rec.sheet->Store().FindPhys(rec.prow, rec.pcol);
        if (!cell || cell->type != VT::Formula || cell->aux != static_cast<uint32_t>(fid)) {
            std::fprintf(stderr, "graph audit: formula %d is not in its cell\n", fid);
            ok = false;
        }
        if (rec.isVolatile != graph.volatiles.Has(fid)) {
            std::fprintf(stderr, "graph audit: formula %d %s the volatile set\n", fid,
                         rec.isVolatile ? "is missing from" : "is wrongly in");
            ok = false;
        }
        ForEachDep(*this, rec, [&](int sheet, const Area& a) {
            if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > kExpandLimit) {
                expectedAreas.insert({sheet, a.row1, a.col1, a.row2, a.col2, fid});
                return;
            }
            const SheetStore* st = StoreOf(sheet);
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c)
                    expectedCells.insert(
                        {CellKey(sheet, st ? st->rows.Phys(r) : r, st ? st->cols.Phys(c) : c), fid});
        });
    }
    auto describe = [&](int fid) {
        const FormulaRec& rec = f[fid];
        const Place at = Where(rec);
        return rec.sheet->GetName() + "!" + ColumnLetters(at.col) + std::to_string(at.row) + " " +
               Unparse(*rec.code, at.orow, at.ocol, pctx);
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
            std::fprintf(stderr, "graph audit: %s misses %s\n", describe(fid).c_str(), where(key).c_str());
            ok = false;
        }
    for (const auto& [key, fid] : cells)
        if (!expectedCells.count({key, fid})) {
            std::fprintf(stderr, "graph audit: %s stale at %s\n",
                         f[fid].alive ? describe(fid).c_str() : "dead", where(key).c_str());
            ok = false;
        }
    for (int fid : graph.volatiles)
        if (!f[fid].alive) {
            std::fprintf(stderr, "graph audit: dead formula %d in the volatile set\n", fid);
            ok = false;
        }
    if (areas != expectedAreas) {
        std::fprintf(stderr, "graph audit: large areas differ (%zu kept, %zu expected)\n", areas.size(),
                     expectedAreas.size());
        ok = false;
    }
    if (!ok) std::abort();
}

} // namespace qelxl::detail
