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

bool KeptTotals(Ctx& c, const Val& ref, RangeTotals& out) {
    // Only a calculation pass knows that cells read clean stay as they are;
    // on a circle cells are read as they stand.
    if (!c.pull || c.staleOk || ref.k != K::Ref) return false;
    const Area area{ref.r1, ref.c1, ref.r2, ref.c2};
    if (static_cast<double>(area.Rows()) * static_cast<double>(area.Columns()) <= kExpandLimit) return false;
    Engine& e = c.e;
    RangeNodes& nodes = e.graph.ranges;
    int id = nodes.Live() ? nodes.Find(ref.sheet, area) : -1;
    if (id < 0) return false;
    const uint32_t pass = e.calcPass;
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
