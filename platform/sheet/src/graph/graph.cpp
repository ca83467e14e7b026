// The dependency graph: entering and removing a formula's areas, and the
// calculation order of what depends on a set of changed cells.
#include "graph/graph.h"

#include "graph/deps.h"

#include <algorithm>
#include <functional>

namespace qelxl::detail {

uint64_t CellKey(int sheet, long prow, long pcol) {
    return (static_cast<uint64_t>(sheet) << 36) | (static_cast<uint64_t>(prow) << 15) |
           static_cast<uint64_t>(pcol);
}

namespace {

int KeySheet(uint64_t key) {
    return static_cast<int>(key >> 36);
}
long KeyRow(uint64_t key) {
    return static_cast<long>((key >> 15) & ((1u << 21) - 1));
}
long KeyCol(uint64_t key) {
    return static_cast<long>(key & 0x7fff);
}

bool Small(const Area& a) {
    return static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= kExpandLimit;
}

} // namespace

void DepGraph::AddDeps(int fid) {
    const bool spans = ForEachDep(names, tabOrder, f[fid], [&](int sheet, const Area& a) {
        if (!Small(a)) {
            AddRangeReader(sheet, a, fid);
            return;
        }
        SheetStore* st = StoreOf(sheet);
        if (st) st->NoteRead(a.row2, a.col2);
        for (long r = a.row1; r <= a.row2; ++r) {
            long pr = st ? st->rows.Phys(r) : r;
            for (long c = a.col1; c <= a.col2; ++c) {
                cellDeps.Add(CellKey(sheet, pr, st ? st->cols.Phys(c) : c), fid);
            }
        }
    });
    if (spans) spanReaders.Add(fid);
    ++generation;
    ++entries;
}

void DepGraph::RemoveDeps(int fid) {
    ForEachDep(names, tabOrder, f[fid], [&](int sheet, const Area& a) {
        if (!Small(a)) RemoveRangeReader(sheet, a, fid);
    });
    spanReaders.Remove(fid);
    costs.readerSteps += cellDeps.Remove(fid);
    ++generation;
}

void DepGraph::ForEachReaderOf(int v, const std::function<void(int)>& fn) const {
    if (IsNodeReader(v)) {
        for (int r : ranges[~v].readers)
            fn(r);
        return;
    }
    const Place at = Where(f[v]);
    ForEachReaderIn(f[v].store->id, Area{at.row, at.col, at.row, at.col}, fn);
}

void DepGraph::ForEachReaderIn(int sheet, const Area& a, const std::function<void(int)>& fn) const {
    const SheetStore* st = StoreOf(sheet);
    if (!st) return;
    if (static_cast<double>(a.Rows()) * static_cast<double>(a.Columns()) <= static_cast<double>(cellDeps.Keys())) {
        // Only the columns some formula reads a cell of are looked up, cell by cell.
        std::vector<long> read;
        for (long c = a.col1; c <= a.col2; ++c)
            if (const long pc = st->cols.Phys(c); cellDeps.ColumnRead(CellKey(sheet, 0, pc))) read.push_back(pc);
        if (!read.empty())
            for (long r = a.row1; r <= a.row2; ++r) {
                const long pr = st->rows.Phys(r);
                for (long pc : read) {
                    ++costs.readerKeys;
                    costs.readerSteps += cellDeps.ForEach(CellKey(sheet, pr, pc), fn);
                }
            }
    } else {
        // Only the lists of the keys in the area are gone through.
        auto inArea = [&](uint64_t key) {
            if (KeySheet(key) != sheet) return false;
            long r = st->rows.Logical(KeyRow(key)), c = st->cols.Logical(KeyCol(key));
            return r >= a.row1 && r <= a.row2 && c >= a.col1 && c <= a.col2;
        };
        costs.readerSteps += cellDeps.ForEachEntry(inArea, [&](uint64_t, int reader) { fn(reader); });
    }
    if (const SheetRefs* sr = Find(sheet))
        for (const RangeDep& d : sr->rangeDeps)
            if (d.a.row1 <= a.row2 && a.row1 <= d.a.row2 && d.a.col1 <= a.col2 && a.col1 <= d.a.col2)
                fn(NodeReader(d.node));
}

DepGraph::Affected DepGraph::AffectedOrder(const std::vector<uint64_t>& sources,
                                           const std::vector<std::pair<int, Area>>& areas) {
    // Depth-first over dependents; the reverse post-order is a calculation order.
    // Marks are kept between calls and told apart by a new value per call, so
    // that a small recalculation does not clear one per formula of the workbook.
    // Range nodes are walked as formulas are (their readers are their
    // dependents) but left out of the order.
    IdVector<uint32_t>& mark = visitMarks_;
    if (mark.size() < f.size()) mark.resize(f.size(), 0);
    if (nodeMarks_.size() < ranges.size()) nodeMarks_.resize(ranges.size(), 0);
    if (++visitMark_ == 0) {
        std::fill(mark.begin(), mark.end(), 0);
        std::fill(nodeMarks_.begin(), nodeMarks_.end(), 0);
        visitMark_ = 1;
    }
    const uint32_t seen = visitMark_;
    auto markOf = [&](int reader) -> uint32_t& {
        return IsNodeReader(reader) ? nodeMarks_[~reader] : mark[reader];
    };
    auto unseen = [&](int reader) {
        return (IsNodeReader(reader) || f[reader].alive) && markOf(reader) != seen;
    };
    Affected affected;
    std::vector<int>& post = affected.order;
    // The readers of the cell at physical (pr, pc) of `sheet`, appended to `out`.
    auto dependents = [&](int sheet, long pr, long pc, std::vector<int>& out) {
        if (const uint64_t key = CellKey(sheet, pr, pc); cellDeps.ColumnRead(key)) {
            ++costs.readerKeys;
            costs.readerSteps += cellDeps.Take(key, out);
        }
        const SheetRefs* sr = Find(sheet);
        if (!sr || sr->rangeDeps.empty()) return;
        const SheetStore* st = StoreOf(sheet);
        long r = st ? st->rows.Logical(pr) : pr, c = st ? st->cols.Logical(pc) : pc;
        for (const RangeDep& d : sr->rangeDeps)
            if (r >= d.a.row1 && r <= d.a.row2 && c >= d.a.col1 && c <= d.a.col2)
                out.push_back(NodeReader(d.node));
    };
    // The frames of the walk share one list of pending readers: a frame's
    // readers are those from its `begin` to the next frame's.
    struct Frame {
        int reader;
        size_t begin, next;
    };
    std::vector<Frame> stack;
    std::vector<int> kids;
    auto push = [&](int reader) {
        markOf(reader) = seen;
        size_t begin = kids.size();
        if (IsNodeReader(reader)) {
            affected.nodes.push_back(~reader);
            const auto& readers = ranges[~reader].readers;
            kids.insert(kids.end(), readers.begin(), readers.end());
        } else {
            dependents(f[reader].store->id, f[reader].prow, f[reader].pcol, kids);
        }
        costs.walked += kids.size() - begin;
        stack.push_back(Frame{reader, begin, begin});
    };
    auto visit = [&](int root) {
        if (!unseen(root)) return;
        push(root);
        while (!stack.empty()) {
            Frame& fr = stack.back();
            size_t end = kids.size();
            if (fr.next < end) {
                int k = kids[fr.next++];
                if (unseen(k)) push(k);
            } else {
                if (!IsNodeReader(fr.reader)) post.push_back(fr.reader);
                kids.resize(fr.begin);
                stack.pop_back();
            }
        }
    };
    std::vector<int> roots;
    auto visitAll = [&] {
        for (int k : roots)
            visit(k);
        roots.clear();
    };
    for (uint64_t key : sources) {
        dependents(KeySheet(key), KeyRow(key), KeyCol(key), roots);
        visitAll();
    }
    // Changed blocks: the readers of their cells and the large areas that meet them.
    for (const auto& [sheet, a] : areas) {
        ForEachReaderIn(sheet, a, [&](int reader) { roots.push_back(reader); });
        visitAll();
    }
    for (int v : volatiles)
        visit(v);
    std::reverse(post.begin(), post.end());
    return affected;
}

} // namespace qelxl::detail
