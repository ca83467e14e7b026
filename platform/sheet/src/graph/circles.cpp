// Circles in the static references: what the object model reports as a
// sheet's circular reference, whether one formula lies on a circle, and which
// of many entries closed a circle, found without calculating.
#include "graph/graph.h"

#include "graph/deps.h"

#include <algorithm>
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
            ForEachDep(names, tabOrder, f[v], [&](int s, const Area& a) {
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
        ForEachReaderOf(v, reader);
    }
    return back;
}

long DepGraph::FirstClosedCircle(const std::vector<int>& entered) const {
    // When each formula took its present form: one past the place of its last
    // entry; 0 for the formulas not entered. A circle stands from the entry of
    // its latest formula on, so the one closed first is the one whose latest
    // entry is earliest.
    IdVector<long> since(f.size(), 0);
    for (size_t i = 0; i < entered.size(); ++i)
        if (entered[i] >= 0 && f[entered[i]].alive) since[entered[i]] = static_cast<long>(i) + 1;
    // Strongly connected components (Tarjan's, without recursion) over what
    // reads each formula, from the entered formulas. The first pass keeps the
    // circles it finds; a circle of fewer formulas lies within one of them,
    // so the later passes walk those alone.
    IdVector<int> order(f.size(), 0), low(f.size(), 0);
    IdVector<int> nodeOrder(ranges.size(), 0), nodeLow(ranges.size(), 0);
    IdVector<uint8_t> state(f.size(), 0), kept(f.size(), 0); // state: 0 new, 1 on the stack, 2 done
    IdVector<uint8_t> nodeState(ranges.size(), 0), nodeKept(ranges.size(), 0);
    auto orderOf = [&](int v) -> int& { return IsNodeReader(v) ? nodeOrder[~v] : order[v]; };
    auto lowOf = [&](int v) -> int& { return IsNodeReader(v) ? nodeLow[~v] : low[v]; };
    auto stateOf = [&](int v) -> uint8_t& { return IsNodeReader(v) ? nodeState[~v] : state[v]; };
    auto keptOf = [&](int v) -> uint8_t& { return IsNodeReader(v) ? nodeKept[~v] : kept[v]; };
    bool narrowed = false;
    struct Frame {
        int v;
        size_t begin, next;
        bool self; // the formula reads its own cell
    };
    std::vector<Frame> st;
    std::vector<int> readers, component, met;
    // Whether the formulas standing after the first `upTo` entries (those
    // entered later left out) hold a circle through an entered one.
    auto circleBy = [&](long upTo) {
        for (int v : met)
            stateOf(v) = 0;
        met.clear();
        auto allowed = [&](int v) {
            if (IsNodeReader(v)) return !narrowed || nodeKept[~v] != 0;
            return f[v].alive && since[v] <= upTo && (!narrowed || kept[v] != 0);
        };
        int counter = 0;
        bool found = false;
        auto push = [&](int v) {
            orderOf(v) = lowOf(v) = ++counter;
            stateOf(v) = 1;
            met.push_back(v);
            component.push_back(v);
            const size_t begin = readers.size();
            auto reader = [&](int r) {
                if (!allowed(r)) return;
                readers.push_back(r);
                ++costs.circleSteps;
            };
            ForEachReaderOf(v, reader);
            st.push_back(Frame{v, begin, begin, false});
        };
        for (size_t i = 0; i < entered.size() && !(found && narrowed); ++i) {
            const int root = entered[i];
            if (root < 0 || since[root] != static_cast<long>(i) + 1 || !allowed(root) || state[root]) continue;
            push(root);
            while (!st.empty()) {
                Frame& fr = st.back();
                if (fr.next < readers.size()) {
                    const int w = readers[fr.next++];
                    if (w == fr.v)
                        fr.self = true;
                    else if (stateOf(w) == 0)
                        push(w);
                    else if (stateOf(w) == 1)
                        lowOf(fr.v) = std::min(lowOf(fr.v), orderOf(w));
                    continue;
                }
                const int v = fr.v;
                const bool self = fr.self;
                readers.resize(fr.begin);
                st.pop_back();
                if (!st.empty()) lowOf(st.back().v) = std::min(lowOf(st.back().v), lowOf(v));
                if (lowOf(v) != orderOf(v)) continue;
                const auto first = std::find(component.rbegin(), component.rend(), v).base() - 1;
                const bool circle = self || component.end() - first > 1;
                bool throughEntered = false;
                for (auto it = first; it != component.end(); ++it) {
                    stateOf(*it) = 2;
                    throughEntered = throughEntered || (!IsNodeReader(*it) && since[*it] > 0);
                }
                if (circle && throughEntered) {
                    found = true;
                    if (!narrowed)
                        for (auto it = first; it != component.end(); ++it)
                            keptOf(*it) = 1;
                }
                component.erase(first, component.end());
            }
        }
        st.clear();
        readers.clear();
        component.clear();
        return found;
    };
    const long all = static_cast<long>(entered.size());
    if (!circleBy(all)) return -1;
    narrowed = true;
    long lo = 1, hi = all; // the circles stand after `hi` entries
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (circleBy(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo - 1;
}

} // namespace qelxl::detail
