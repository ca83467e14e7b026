// Circles in the static references: what the object model reports as a
// sheet's circular reference, and whether one formula lies on a circle,
// found without calculating.
#include "graph/graph.h"

#include "graph/deps.h"

#include <unordered_set>
#include <vector>

namespace qelxl::detail {

std::optional<CircleCell> DepGraph::FindCircle(int sheet) const {
    // Depth-first over what formulas read: one met again on the current path
    // closes a circle. A large area is reached through its range node, which
    // reads the node it extends and the formulas of its added line, so that
    // a column of running totals costs a step per row, not per cell of every
    // area. Vertices are formula ids and range nodes written ~node.
    IdVector<uint8_t> color(f.size(), 0), nodeColor(ranges.size(), 0);
    auto colorOf = [&](int v) -> uint8_t& { return IsNodeReader(v) ? nodeColor[~v] : color[v]; };
    // The frames share one list of pending precedents: a frame's are those
    // from its `begin` to the next frame's.
    struct Frame {
        int v;
        size_t begin, next;
    };
    std::vector<Frame> st;
    std::vector<int> pre;
    auto formulasIn = [&](int s, const Area& a) {
        const SheetStore* store = StoreOf(s);
        if (!store) return;
        store->ForEachIn(a, [&](long, long, const Cell& cell) {
            if (cell.type != VT::Formula) return;
            pre.push_back(static_cast<int>(cell.aux));
            ++costs.circleSteps;
        });
    };
    auto push = [&](int v) {
        colorOf(v) = 1;
        const size_t begin = pre.size();
        if (IsNodeReader(v)) {
            const RangeNode& n = ranges[~v];
            auto shorter = [&] {
                pre.push_back(NodeReader(n.pred));
                ++costs.circleSteps;
            };
            // In reading order, as the area's cells were met one by one: a
            // line added at the start comes before the rest.
            if (n.pred >= 0 && !n.atStart) shorter();
            formulasIn(n.sheet, n.Part());
            if (n.pred >= 0 && n.atStart) shorter();
        } else {
            ForEachDep(names, f[v], [&](int s, const Area& a) {
                if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > kExpandLimit) {
                    if (const int node = ranges.Find(s, a); node >= 0) {
                        pre.push_back(NodeReader(node));
                        ++costs.circleSteps;
                        return;
                    }
                }
                formulasIn(s, a);
            });
        }
        st.push_back(Frame{v, begin, begin});
    };
    for (size_t root = 0; root < f.size(); ++root) {
        if (!f[root].alive || color[root]) continue;
        push(static_cast<int>(root));
        while (!st.empty()) {
            Frame& fr = st.back();
            if (fr.next < pre.size()) {
                const int k = pre[fr.next++];
                if (colorOf(k) == 1) {
                    // On the current path: the circle runs from k to the top
                    // of the stack; its first formula on `sheet` (on any
                    // sheet for kAnySheet) is reported.
                    for (size_t i = 0; i < st.size(); ++i) {
                        if (st[i].v != k) continue;
                        for (size_t j = i; j < st.size(); ++j) {
                            const int v = st[j].v;
                            if (IsNodeReader(v) || (sheet != kAnySheet && f[v].store->id != sheet)) continue;
                            const Place at = Where(f[v]);
                            return CircleCell{f[v].store->id, at.row, at.col};
                        }
                    }
                    continue;
                }
                if (colorOf(k) == 0) push(k);
            } else {
                colorOf(fr.v) = 2;
                pre.resize(fr.begin);
                st.pop_back();
            }
        }
    }
    return std::nullopt;
}

bool DepGraph::OnCircle(int fid) const {
    // The formula is on a circle when what reads its cell, and what reads
    // those, leads back to it. The walk goes through the formula's readers,
    // which the calculation after an entry walks anyway, and not through what
    // the formula reads: a long chain or a large table below it costs nothing.
    std::unordered_set<int> met;
    std::vector<int> todo{fid};
    bool back = false;
    auto reader = [&](int r) {
        back = back || r == fid;
        if ((IsNodeReader(r) || f[r].alive) && met.insert(r).second) {
            todo.push_back(r);
            ++costs.circleSteps;
        }
    };
    while (!todo.empty() && !back) {
        const int v = todo.back();
        todo.pop_back();
        if (IsNodeReader(v)) {
            for (int r : ranges[~v].readers)
                reader(r);
        } else {
            const Place at = Where(f[v]);
            ForEachReaderIn(f[v].store->id, Area{at.row, at.col, at.row, at.col}, reader);
        }
    }
    return back;
}

} // namespace qelxl::detail
