// Totals of large areas kept on their range nodes for one calculation pass:
// a running total or maximum down a column takes the node above it and adds
// its last cell, instead of reading every cell above again.
#include "eval/funclib.h"

#include <algorithm>
#include <vector>

namespace qelxl::detail {

namespace {

// Adds the cells of `a` to `t` in the order SUM reads them.
void AddCells(Ctx& c, int sheet, const Area& a, RangeTotals& t) {
    const SheetStore* st = c.e.StoreOf(sheet);
    if (!st) return;
    st->ForEachIn(a, [&](long r, long col, const Cell& cell) {
        const Val v = cell.type == VT::Number ? Val::Num(cell.num) : c.Cell(sheet, r, col);
        if (v.k == K::Num) {
            t.count += 1;
            if (t.err) return;
            t.sum += v.n;
            t.max = std::max(t.max, v.n);
            t.min = std::min(t.min, v.n);
        } else if (v.k == K::Err && !t.err) {
            t.err = v.ErrCode();
        }
    });
}

// A node's last line comes after the cells of the node it extends in the
// order SUM reads them, so adding it to that node's totals gives the sum a
// reading from the top would.
bool AppendsAtEnd(const RangeNode& n) {
    return !n.byRow || n.col1 == n.col2;
}

} // namespace

bool NodeTotals(Ctx& c, const Val& ref, RangeTotals& out) {
    const Area area{ref.r1, ref.c1, ref.r2, ref.c2};
    Engine& e = c.e;
    RangeNodes& nodes = e.graph.ranges;
    if (!nodes.Live()) return false;
    // Running totals are calculated one after another: the node asked for
    // is most often the last one or one extending it.
    thread_local int last = -1;
    auto is = [&](int k) {
        const RangeNode& n = nodes[k];
        return n.alive && n.sheet == ref.sheet && n.row1 == ref.r1 && n.col1 == ref.c1 && n.row2 == ref.r2 &&
               n.col2 == ref.c2;
    };
    int id = -1;
    if (last >= 0 && static_cast<size_t>(last) < nodes.size()) {
        if (is(last)) id = last;
        for (int r : nodes[last].readers)
            if (id < 0 && IsNodeReader(r) && is(~r)) id = ~r;
    }
    if (id < 0) id = nodes.Find(ref.sheet, area);
    if (id < 0) return false;
    last = id;
    const uint32_t pass = e.calcPass;
    // Totals nothing else takes up (no node extends the area, one formula
    // reads it) are not worth keeping.
    if (nodes[id].pass != pass && nodes[id].pred < 0 && nodes[id].readers.size() < 2) return false;
    // Down the chain to totals kept in this pass, or to a node read whole.
    thread_local std::vector<int> chain;
    chain.clear();
    while (nodes[id].pass != pass && nodes[id].pred >= 0 && AppendsAtEnd(nodes[id])) {
        chain.push_back(id);
        id = nodes[id].pred;
    }
    // Totals are kept only while every cell read was clean: a dirty one is
    // calculated first and the formula read again.
    const size_t blocked = c.blockers.size();
    RangeTotals t;
    auto keep = [&](RangeNode& n) {
        if (c.blockers.size() != blocked) return;
        n.totals = t;
        n.pass = pass;
    };
    if (nodes[id].pass == pass) {
        t = nodes[id].totals;
    } else {
        AddCells(c, ref.sheet, nodes[id].A(), t);
        keep(nodes[id]);
    }
    for (size_t k = chain.size(); k-- > 0;) {
        RangeNode& n = nodes[chain[k]];
        AddCells(c, ref.sheet, n.Part(), t);
        keep(n);
    }
    out = t;
    return true;
}

} // namespace qelxl::detail
