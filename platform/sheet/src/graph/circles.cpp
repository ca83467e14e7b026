// Circles in the static references: what the object model reports as a
// sheet's circular reference, found without calculating.
#include "graph/graph.h"

#include "graph/deps.h"

namespace qelxl::detail {

std::optional<std::pair<long, long>> DepGraph::FindCircle(int sheet) const {
    // Depth-first over the formulas a formula reads: one met again on the
    // current path closes a circle.
    IdVector<uint8_t> color(f.size(), 0);
    for (size_t root = 0; root < f.size(); ++root) {
        if (!f[root].alive || color[root]) continue;
        struct Frame {
            int fid;
            std::vector<int> pre;
            size_t next = 0;
        };
        auto precedents = [&](int fid) {
            std::vector<int> out;
            ForEachDep(names, f[fid], [&](int s, const Area& a) {
                SheetStore* st = StoreOf(s);
                if (!st) return;
                st->ForEachIn(a, [&](long, long, const Cell& cell) {
                    if (cell.type == VT::Formula) out.push_back(static_cast<int>(cell.aux));
                });
            });
            return out;
        };
        std::vector<Frame> st;
        st.push_back(Frame{static_cast<int>(root), precedents(static_cast<int>(root))});
        color[root] = 1;
        while (!st.empty()) {
            Frame& fr = st.back();
            if (fr.next < fr.pre.size()) {
                int k = fr.pre[fr.next++];
                if (color[k] == 1) {
                    // On the current path: the circle runs from k to the top of the stack.
                    for (size_t i = 0; i < st.size(); ++i) {
                        if (st[i].fid != k) continue;
                        for (size_t j = i; j < st.size(); ++j)
                            if (f[st[j].fid].store->id == sheet) {
                                const Place at = Where(f[st[j].fid]);
                                return std::make_pair(at.row, at.col);
                            }
                    }
                    continue;
                }
                if (color[k] == 0) {
                    color[k] = 1;
                    st.push_back(Frame{k, precedents(k)});
                }
            } else {
                color[fr.fid] = 2;
                st.pop_back();
            }
        }
    }
    return std::nullopt;
}

} // namespace qelxl::detail
