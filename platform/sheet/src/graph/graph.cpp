// The dependency graph: entering and removing a formula's areas, and the
// calculation order of what depends on a set of changed cells.
#include "engine.h"

#include <algorithm>

namespace qelxl::detail {

uint64_t CellKey(int sheet, long row, long col) {
    return (static_cast<uint64_t>(sheet) << 36) | (static_cast<uint64_t>(row) << 15) |
           static_cast<uint64_t>(col);
}

void Engine::AddDeps(int fid) {
    ForEachDep(*this, f[fid], [&](int sheet, const Area& a) {
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit) {
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c) {
                    auto& v = graph.cellDeps[CellKey(sheet, r, c)];
                    if (v.empty() || v.back() != fid) v.push_back(fid);
                }
        } else {
            graph.rangeDeps.push_back({sheet, a, fid});
        }
    });
    ++graph.generation;
}

void Engine::RemoveDeps(int fid) {
    bool anyRange = false;
    ForEachDep(*this, f[fid], [&](int sheet, const Area& a) {
        if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit) {
            for (long r = a.row1; r <= a.row2; ++r)
                for (long c = a.col1; c <= a.col2; ++c) {
                    auto it = graph.cellDeps.find(CellKey(sheet, r, c));
                    if (it == graph.cellDeps.end()) continue;
                    auto& v = it->second;
                    v.erase(std::remove(v.begin(), v.end(), fid), v.end());
                    if (v.empty()) graph.cellDeps.erase(it);
                }
        } else {
            anyRange = true;
        }
    });
    if (anyRange)
        graph.rangeDeps.erase(std::remove_if(graph.rangeDeps.begin(), graph.rangeDeps.end(),
                                             [&](const DepGraph::RangeDep& d) { return d.fid == fid; }),
                              graph.rangeDeps.end());
    ++graph.generation;
}

void Engine::RebuildDeps() {
    graph.cellDeps.clear();
    graph.rangeDeps.clear();
    graph.volatiles.clear();
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i].alive) {
            AddDeps(static_cast<int>(i));
            if (f[i].isVolatile) graph.volatiles.push_back(static_cast<int>(i));
        }
    ++graph.generation;
    graph.orderCache.clear();
}

std::vector<int> Engine::AffectedOrder(const std::vector<uint64_t>& sources,
                                       const std::vector<std::pair<int, Area>>&) {
    // Depth-first over dependents; the reverse post-order is a calculation order.
    IdVector<uint32_t> mark(f.size(), 0);
    std::vector<int> post;
    struct Frame {
        int fid;
        std::vector<int> kids;
        size_t next = 0;
    };
    auto dependents = [&](int sheet, long r, long c, std::vector<int>& out) {
        auto it = graph.cellDeps.find(CellKey(sheet, r, c));
        if (it != graph.cellDeps.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        for (const DepGraph::RangeDep& d : graph.rangeDeps)
            if (d.sheet == sheet && r >= d.a.row1 && r <= d.a.row2 && c >= d.a.col1 && c <= d.a.col2)
                out.push_back(d.fid);
    };
    std::vector<Frame> stack;
    auto visit = [&](int root) {
        if (mark[root]) return;
        mark[root] = 1;
        stack.push_back(Frame{root, {}, 0});
        const FormulaRec& rr = f[root];
        dependents(rr.sheet->Id(), rr.row, rr.col, stack.back().kids);
        while (!stack.empty()) {
            Frame& fr = stack.back();
            if (fr.next < fr.kids.size()) {
                int k = fr.kids[fr.next++];
                if (!f[k].alive || mark[k]) continue;
                mark[k] = 1;
                Frame nf{k, {}, 0};
                dependents(f[k].sheet->Id(), f[k].row, f[k].col, nf.kids);
                stack.push_back(std::move(nf));
            } else {
                post.push_back(fr.fid);
                stack.pop_back();
            }
        }
    };
    std::vector<int> roots;
    for (uint64_t key : sources) {
        int sheet = static_cast<int>(key >> 36);
        long r = static_cast<long>((key >> 15) & ((1u << 21) - 1)), c = static_cast<long>(key & 0x7fff);
        roots.clear();
        dependents(sheet, r, c, roots);
        for (int k : roots)
            if (f[k].alive) visit(k);
    }
    for (int v : graph.volatiles)
        if (f[v].alive) visit(v);
    std::reverse(post.begin(), post.end());
    return post;
}

} // namespace qelxl::detail
