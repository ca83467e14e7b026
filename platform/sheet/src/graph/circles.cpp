// Circles in the static references: what the object model reports as a
// sheet's circular reference, and whether one formula lies on a circle,
// found without calculating.
#include "graph/graph.h"

#include "graph/deps.h"

#include <unordered_set>
#include <vector>

namespace qelxl::detail {

namespace {

// Depth-first over what formulas read: a precedent met again on the current
// path closes a circle. A large area is reached through its range node, which
// reads the node it extends and the formulas of its added line, so that a
// column of running totals costs a step per row, not per cell of every area.
// Vertices are formula ids and range nodes written ~node. The colours stay
// from one root to the next: what a walk finished is not walked again.
class CircleWalk {
public:
    explicit CircleWalk(const DepGraph& g) : g_(g), color_(g.f.size(), 0), nodeColor_(g.ranges.size(), 0) {}

    bool Seen(int v) { return ColorOf(v) != 0; }

    // Walks from `root`. `closes(k, path)` is told of each precedent k met on
    // the current path (`path` runs from the root to the vertex reading k)
    // and ends the walk by returning true; From then returns true.
    template <class F> bool From(int root, F closes) {
        Push(root);
        while (!st_.empty()) {
            Frame& fr = st_.back();
            if (fr.next < pre_.size()) {
                const int k = pre_[fr.next++];
                if (ColorOf(k) == 1) {
                    if (closes(k, path_)) return true;
                    continue;
                }
                if (ColorOf(k) == 0) Push(k);
            } else {
                ColorOf(fr.v) = 2;
                pre_.resize(fr.begin);
                st_.pop_back();
                path_.pop_back();
            }
        }
        return false;
    }

private:
    // The frames share one list of pending precedents: a frame's are those
    // from its `begin` to the next frame's.
    struct Frame {
        int v;
        size_t begin, next;
    };

    uint8_t& ColorOf(int v) { return IsNodeReader(v) ? nodeColor_[~v] : color_[v]; }

    void FormulasIn(int s, const Area& a) {
        const SheetStore* store = g_.StoreOf(s);
        if (!store) return;
        store->ForEachIn(a, [&](long, long, const Cell& cell) {
            if (cell.type != VT::Formula) return;
            pre_.push_back(static_cast<int>(cell.aux));
            ++g_.costs.circleSteps;
        });
    }

    void Push(int v) {
        ColorOf(v) = 1;
        const size_t begin = pre_.size();
        if (IsNodeReader(v)) {
            const RangeNode& n = g_.ranges[~v];
            auto shorter = [&] {
                pre_.push_back(NodeReader(n.pred));
                ++g_.costs.circleSteps;
            };
            // In reading order, as the area's cells were met one by one: a
            // line added at the start comes before the rest.
            if (n.pred >= 0 && !n.atStart) shorter();
            FormulasIn(n.sheet, n.Part());
            if (n.pred >= 0 && n.atStart) shorter();
        } else {
            ForEachDep(g_.names, g_.f[v], [&](int s, const Area& a) {
                if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) > kExpandLimit) {
                    if (const int node = g_.ranges.Find(s, a); node >= 0) {
                        pre_.push_back(NodeReader(node));
                        ++g_.costs.circleSteps;
                        return;
                    }
                }
                FormulasIn(s, a);
            });
        }
        st_.push_back(Frame{v, begin, begin});
        path_.push_back(v);
    }

    const DepGraph& g_;
    IdVector<uint8_t> color_, nodeColor_;
    std::vector<Frame> st_;
    std::vector<int> pre_;
    std::vector<int> path_;
};

} // namespace

std::optional<CircleCell> DepGraph::FindCircle(int sheet) const {
    CircleWalk walk(*this);
    std::optional<CircleCell> found;
    // On a circle from k to the top of the path: its first formula on
    // `sheet` (on any sheet for kAnySheet) is reported.
    auto closes = [&](int k, const std::vector<int>& path) {
        size_t i = 0;
        while (i < path.size() && path[i] != k)
            ++i;
        for (; i < path.size(); ++i) {
            const int v = path[i];
            if (IsNodeReader(v) || (sheet != kAnySheet && f[v].store->id != sheet)) continue;
            const Place at = Where(f[v]);
            found = CircleCell{f[v].store->id, at.row, at.col};
            return true;
        }
        return false;
    };
    for (size_t root = 0; root < f.size(); ++root)
        if (f[root].alive && !walk.Seen(static_cast<int>(root)) && walk.From(static_cast<int>(root), closes))
            return found;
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
