// Range nodes (graph.h): each large area read by formulas is kept once, and an
// area that extends another by one line at its end or its start reaches its
// cells through it, so that running totals down a column (or remaining totals
// up one) cost a node and a cell per row instead of a scan of every area for
// every cell.
#include "graph/graph.h"

#include <algorithm>
#include <optional>

namespace qelxl::detail {

namespace {

bool SmallPart(const Area& a) {
    return static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit;
}

} // namespace

size_t RangeNodes::Hash(int sheet, const Area& a) {
    uint64_t h = static_cast<uint64_t>(a.row1) * 0x9E3779B97F4A7C15ull;
    h = (h ^ static_cast<uint64_t>(a.col1) ^ (static_cast<uint64_t>(sheet) << 20)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ static_cast<uint64_t>(a.row2)) * 0x165667B19E3779F9ull;
    h = (h ^ static_cast<uint64_t>(a.col2)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

int RangeNodes::Find(int sheet, const Area& a) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(sheet, a) & mask;; i = (i + 1) & mask) {
        const int32_t id = slots_[i];
        if (id == kEmpty) return -1;
        if (id == kGone) continue;
        const RangeNode& n = nodes_[static_cast<size_t>(id)];
        if (n.row2 == a.row2 && n.col2 == a.col2 && n.row1 == a.row1 && n.col1 == a.col1 && n.sheet == sheet)
            return id;
    }
}

long RangeNodes::SlotOf(int id) const {
    const RangeNode& n = nodes_[static_cast<size_t>(id)];
    const size_t mask = slots_.size() - 1;
    for (size_t i = Hash(n.sheet, n.A()) & mask;; i = (i + 1) & mask) {
        if (slots_[i] == id) return static_cast<long>(i);
        if (slots_[i] == kEmpty) return -1;
    }
}

void RangeNodes::Grow() {
    // Room for the live nodes at a third of the table or less, gone slots dropped.
    size_t size = 64;
    while (size < 3 * (live_ + 1))
        size *= 2;
    slots_.assign(size, kEmpty);
    used_ = 0;
    for (size_t id = 0; id < nodes_.size(); ++id)
        if (nodes_[id].alive) Insert(static_cast<int>(id));
}

void RangeNodes::Insert(int id) {
    const RangeNode& n = nodes_[static_cast<size_t>(id)];
    const size_t mask = slots_.size() - 1;
    size_t i = Hash(n.sheet, n.A()) & mask;
    while (slots_[i] != kEmpty && slots_[i] != kGone)
        i = (i + 1) & mask;
    if (slots_[i] == kEmpty) ++used_;
    slots_[i] = id;
}

int RangeNodes::New(int sheet, const Area& a) {
    int id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
    }
    RangeNode& n = nodes_[static_cast<size_t>(id)];
    n = RangeNode{};
    n.SetArea(a);
    n.sheet = sheet;
    n.alive = true;
    ++live_;
    if (2 * (used_ + 1) > slots_.size())
        Grow(); // enters the new node too
    else
        Insert(id);
    return id;
}

void RangeNodes::Free(int id) {
    if (long slot = SlotOf(id); slot >= 0) slots_[static_cast<size_t>(slot)] = kGone;
    nodes_[static_cast<size_t>(id)] = RangeNode{};
    --live_;
    free_.push_back(id);
}

void RangeNodes::Move(int id, const Area& a) {
    if (long slot = SlotOf(id); slot >= 0) slots_[static_cast<size_t>(slot)] = kGone;
    nodes_[static_cast<size_t>(id)].SetArea(a);
    // Each move may take an empty slot: the table is made afresh before the
    // empty ones that end every search run out.
    if (2 * (used_ + 1) > slots_.size())
        Grow();
    else
        Insert(id);
}

namespace {

// Enters (or takes out) the part of node `id` the graph looks up: its cells
// one by one when few, else as an area of its sheet's range list.
template <bool Enter> void SetPart(DepGraph& g, int id) {
    const RangeNode& n = g.ranges[id];
    const Area part = n.Part();
    if (!SmallPart(part)) {
        auto& list = g.Of(n.sheet).rangeDeps;
        if (Enter) {
            list.push_back({part, id});
        } else {
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const RangeDep& d) { return d.node == id && d.a == part; });
            if (it != list.end()) list.erase(it);
        }
        return;
    }
    if (!Enter) {
        g.costs.readerSteps += g.cellDeps.Remove(NodeReader(id));
        return;
    }
    const SheetStore* st = g.StoreOf(n.sheet);
    for (long r = part.row1; r <= part.row2; ++r) {
        const long pr = st ? st->rows.Phys(r) : r;
        for (long c = part.col1; c <= part.col2; ++c)
            g.cellDeps.Add(CellKey(n.sheet, pr, st ? st->cols.Phys(c) : c), NodeReader(id));
    }
}

// The ways an area extends one a line shorter, in the order they are tried:
// by its last row, its last column, its first row, its first column.
struct Growth {
    bool byRow, atStart;
};
constexpr Growth kGrowths[] = {{true, false}, {false, false}, {true, true}, {false, true}};

// The area one line shorter (g.byRow: a row) at the end (or start) `g` names;
// none when `a` has a single such line.
std::optional<Area> Shorter(const Area& a, Growth g) {
    if ((g.byRow ? a.Rows() : a.Columns()) < 2) return std::nullopt;
    RangeNode n;
    n.SetArea(a);
    n.byRow = g.byRow;
    n.atStart = g.atStart;
    return n.Shorter();
}

// The area one line longer there; none at the sheet's first line.
std::optional<Area> Longer(const Area& a, Growth g) {
    Area l = a;
    long& edge = g.byRow ? (g.atStart ? l.row1 : l.row2) : (g.atStart ? l.col1 : l.col2);
    edge += g.atStart ? -1 : 1;
    if (edge < 1 || l.row2 > kMaxRows || l.col2 > kMaxColumns) return std::nullopt;
    return l;
}

// Makes node `id` (entered under its whole area) extend `pred` by a line.
void Extend(DepGraph& g, int id, int pred, Growth how) {
    SetPart<false>(g, id);
    RangeNode& n = g.ranges[id];
    n.pred = pred;
    n.byRow = how.byRow;
    n.atStart = how.atStart;
    g.ranges[pred].readers.push_back(NodeReader(id));
    SetPart<true>(g, id);
}

} // namespace

int DepGraph::AddRangeReader(int sheet, const Area& a, int reader) {
    RangeNodes& nodes = ranges;
    int id = nodes.Find(sheet, a);
    if (id < 0) {
        id = nodes.New(sheet, a);
        SheetStore* st = StoreOf(sheet);
        if (st) st->NoteRead(a.row2, a.col2);
        // The node one line shorter carries the rest.
        for (const Growth how : kGrowths) {
            const std::optional<Area> shorter = Shorter(a, how);
            const int pred = shorter ? nodes.Find(sheet, *shorter) : -1;
            if (pred < 0) continue;
            nodes[id].pred = pred;
            nodes[id].byRow = how.byRow;
            nodes[id].atStart = how.atStart;
            nodes[pred].readers.push_back(NodeReader(id));
            break;
        }
        SetPart<true>(*this, id);
        // Nodes made before, one line longer and extending none, extend this
        // one. Such nodes are entered whole, as large areas of the sheet's
        // list: when that is short (a column filled from the top), it is
        // searched instead of the table.
        const auto& list = Of(sheet).rangeDeps;
        for (const Growth how : kGrowths) {
            const std::optional<Area> longer = Longer(a, how);
            if (!longer) continue;
            int next = -1;
            if (list.size() > 16) {
                next = nodes.Find(sheet, *longer);
            } else {
                for (const RangeDep& d : list)
                    if (d.a == *longer && nodes[d.node].pred < 0) next = d.node;
            }
            if (next >= 0 && nodes[next].pred < 0) Extend(*this, next, id, how);
        }
    }
    nodes[id].readers.push_back(reader);
    return id;
}

void DepGraph::RemoveRangeReader(int sheet, const Area& a, int reader) {
    RangeNodes& nodes = ranges;
    int id = nodes.Find(sheet, a);
    // A node without readers goes, and takes itself off the one it extends.
    while (id >= 0) {
        auto& readers = nodes[id].readers;
        if (!readers.Remove(reader) || !readers.empty()) return;
        SetPart<false>(*this, id);
        const int pred = nodes[id].pred;
        nodes.Free(id);
        reader = NodeReader(id);
        id = pred;
    }
}

} // namespace qelxl::detail
