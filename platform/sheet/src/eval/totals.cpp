// Totals of large areas kept on their range nodes until a cell of the area
// may change: a running total or maximum down a column takes the node above
// it and adds its last cell, instead of reading every cell above again; a
// remaining total up a column takes the node below and adds its first cell,
// where that sums to the same bits.
#include "eval/funclib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace qelxl::detail {

namespace {

// The exponent of the lowest set bit of a nonzero finite x; kNoBits for 0.
inline int LowBitExp(double x) {
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    if (biased) mantissa |= uint64_t{1} << 52;
    const int low = (biased ? biased - 1075 : -1074) + std::countr_zero(mantissa);
    return mantissa ? low : RangeTotals::kNoBits;
}

// Whether the numbers added to `t` sum to the same bits in every order.
// Every number is a multiple of 2^L (L = t.lowExp), so every partial sum, in
// any order, is k * 2^L with |k| * 2^L <= S, the exact sum of magnitudes. If
// S < 2^(53+L), |k| < 2^53: each partial sum is a double (subnormal ones
// too, L being at least -1074), so no addition rounds and every order gives
// the exact sum. t.sumAbs is S itself then, by the same argument for its own
// additions; when S >= 2^(53+L), rounding being monotonic, the computed
// t.sumAbs is at least 2^(53+L) too (or infinite). So the test decides
// exactly, with no margin.
inline bool SumsAlikeInAnyOrder(const RangeTotals& t) {
    return t.sumAbs < std::ldexp(1.0, 53 + t.lowExp);
}

// Adds the cells of `a` to `t` in the order SUM reads them.
void AddCells(Ctx& c, int sheet, const Area& a, RangeTotals& t) {
    const SheetStore* st = c.e.StoreOf(sheet);
    if (!st) return;
    const uint64_t cells = static_cast<uint64_t>(a.Rows()) * static_cast<uint64_t>(a.Columns());
    c.e.costs.areaCells += cells;
    c.e.Worked(cells);
    st->ForEachIn(a, [&](long r, long col, const Cell& cell) {
        const Val v = cell.type == VT::Number ? Val::Num(cell.num) : c.Cell(sheet, r, col);
        if (v.k == K::Num) {
            t.count += 1;
            if (t.err) return;
            t.sum += v.n;
            t.sumAbs += std::fabs(v.n);
            t.lowExp = std::min(t.lowExp, LowBitExp(v.n));
            t.max = std::max(t.max, v.n);
            t.min = std::min(t.min, v.n);
        } else if (v.k == K::Err && (!t.err || col < t.errCol || (col == t.errCol && r < t.errRow))) {
            t.err = v.ErrCode();
            t.errRow = static_cast<int32_t>(r), t.errCol = static_cast<int32_t>(col);
        }
    });
}

// A node's last line comes after the cells of the node it extends in the
// order SUM reads them (column by column, each from the top), so adding it to
// that node's totals gives the sum a full read would. A first line comes
// before them, and a row added under several columns lands between their
// cells: such a sum is a full read's only where it is alike in any order.
bool AppendsAtEnd(const RangeNode& n) {
    return !n.atStart && (!n.byRow || n.col1 == n.col2);
}

// Stands for a kept sum that is not the one a full read gives; counts and
// extremes kept beside it hold. A sum that came out NaN is taken for one too
// and read again, which gives the same result.
constexpr double kInexactSum = std::numeric_limits<double>::quiet_NaN();
bool Totals(Ctx& c, const Val& ref, RangeTotals& out, bool exactSum);

// Feeds the arguments to an aggregate as Numbers does, taking the kept totals
// of large areas where `use(totals)` accepts them (false: read the cells);
// returns the first error.
template <class Feed, class Use> Val Aggregate(Ctx& c, Val* a, int n, bool exactSum, Feed feed, Use use) {
    int from = 0; // arguments before this one are fed
    for (int k = 0; k < n; ++k) {
        if (!MayKeepTotals(c, a[k])) continue;
        if (k > from)
            if (Val err = Numbers(c, a + from, k - from, feed); err.IsErr()) return err;
        from = k;
        RangeTotals t;
        if (!use(t, [&] { return Totals(c, a[k], t, exactSum); })) {
            NoteWholeRead(c, a[k]);
            continue;
        }
        if (t.err) return Val::Err(t.err);
        from = k + 1;
    }
    return n > from ? Numbers(c, a + from, n - from, feed) : Val{};
}

} // namespace

// Counts and extremes take any kept node; their sum is kInexactSum where the
// chain added a line other than at the end and its numbers do not sum alike
// in any order.
bool NodeTotals(Ctx& c, const Val& ref, RangeTotals& out) {
    return Totals(c, ref, out, false);
}

namespace {

bool Totals(Ctx& c, const Val& ref, RangeTotals& out, bool exactSum) {
    const Area area{ref.r1, ref.c1, ref.r2, ref.c2};
    EvalEnv& e = c.e;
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
    // Totals nothing else takes up (no node extends the area, one formula
    // reads it) are not worth keeping.
    if (!nodes[id].kept && nodes[id].pred < 0 && nodes[id].readers.size() < 2) return false;
    // Down the chain to kept totals, or to a node read whole. An exact sum
    // passes over kept ones that are not a full read's, but stops at one
    // whose line was not added at the end: its numbers sum alike in no
    // order, nor do those of any node above it, which hold them, so the
    // area asked for is read whole at once. Counts and extremes take any
    // kept node.
    thread_local std::vector<int> chain;
    chain.clear();
    auto usable = [&](const RangeNode& n) { return n.kept && (!exactSum || !std::isnan(n.totals.sum)); };
    auto readWhole = [&](const RangeNode& n) { return exactSum && n.kept && !AppendsAtEnd(n); };
    while (!usable(nodes[id]) && nodes[id].pred >= 0) {
        if (readWhole(nodes[id])) {
            if (!chain.empty()) id = chain.front();
            chain.clear();
            break;
        }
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
        n.kept = true;
    };
    if (usable(nodes[id])) {
        t = nodes[id].totals;
    } else {
        AddCells(c, ref.sheet, nodes[id].A(), t);
        keep(nodes[id]);
    }
    for (size_t k = chain.size(); k-- > 0;) {
        RangeNode& n = nodes[chain[k]];
        const bool exact = !std::isnan(t.sum);
        AddCells(c, ref.sheet, n.Part(), t);
        if (!exact || !(AppendsAtEnd(n) || SumsAlikeInAnyOrder(t))) t.sum = kInexactSum;
        keep(n);
    }
    // A sum the chain could not give exactly is read in full (unless the
    // formula is to be read again anyway, having met dirty cells).
    if (exactSum && std::isnan(t.sum) && !chain.empty() && c.blockers.size() == blocked) {
        RangeNode& top = nodes[chain.front()];
        t = RangeTotals{};
        AddCells(c, ref.sheet, top.A(), t);
        keep(top);
    }
    out = t;
    return true;
}

} // namespace

// Kept totals stand for a range read from a sum of 0 on: added to anything
// else they could round otherwise than adding the cells one by one.
Val SumKept(Ctx& c, Val* a, int n, bool average) {
    double s = 0, count = 0;
    Val err = Aggregate(
        c, a, n, true, [&](double d) { s += d, ++count; },
        [&](RangeTotals& t, auto kept) {
            if (s != 0 || !kept()) return false;
            s = t.sum;
            count += t.count;
            return true;
        });
    if (err.IsErr()) return err;
    if (!average) return Finite(s);
    return count ? Finite(s / count) : Val::Err(xlErrDiv0);
}
template <bool Largest> Val ExtremeKept(Ctx& c, Val* a, int n) {
    double m = Largest ? -HUGE_VAL : HUGE_VAL;
    auto take = [&](double d) { m = Largest ? std::max(m, d) : std::min(m, d); };
    Val err = Aggregate(c, a, n, false, take, [&](RangeTotals& t, auto kept) {
        if (!kept()) return false;
        take(Largest ? t.max : t.min);
        return true;
    });
    return err.IsErr() ? err : Val::Num(std::isinf(m) ? 0 : m);
}

template Val ExtremeKept<true>(Ctx&, Val*, int);
template Val ExtremeKept<false>(Ctx&, Val*, int);

} // namespace qelxl::detail
