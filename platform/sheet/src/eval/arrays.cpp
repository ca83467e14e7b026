// A formula's arrays: ranges read into them a block of stored cells at a
// time, and the room they take, kept between formulas of one calculation.
#include "eval/eval.h"
#include "eval/funclib.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qelxl::detail {

namespace {

// A reference's cells into `out` (rows x cols, row by row): every element
// empty, then the stored cells walked a block at a time.
void ReadCells(Ctx& c, const Val& ref, long rows, long cols, IdVector<Val>& out) {
    const auto size = static_cast<size_t>(rows * cols);
    const SheetStore* st = c.e.StoreOf(ref.sheet);
    auto value = [&](const detail::Cell& cell) {
        const double* x = NumberOf(c, cell);
        return x ? Val::Num(*x) : c.Stored(*st, cell);
    };
    if (st && cols == 1) {
        // A column comes in its order: each cell written once, the empty ones between.
        out.clear();
        st->ForEachIn(Area{ref.r1, ref.c1, ref.r2, ref.c2}, [&](long r, long, const detail::Cell& cell) {
            if (const auto at = static_cast<size_t>(r - ref.r1); at != out.size()) out.resize(at);
            out.push_back(value(cell));
        });
        out.resize(size);
        return;
    }
    out.assign(size, Val{});
    if (!st) return;
    st->ForEachIn(Area{ref.r1, ref.c1, ref.r2, ref.c2}, [&](long r, long col, const detail::Cell& cell) {
        out[static_cast<size_t>((r - ref.r1) * cols + (col - ref.c1))] = value(cell);
    });
}

// How many cells a reference covers, or 0 beyond what a block may hold.
long BlockCells(const Val& ref, long& rows, long& cols) {
    rows = ref.r2 - ref.r1 + 1, cols = ref.c2 - ref.c1 + 1;
    return rows * cols > kMaxBlockCells ? 0 : rows * cols;
}

} // namespace

ArrVal Ctx::ToArray(const Val& v) {
    if (v.k == K::Arr) {
        e.costs.arrayElements += arrs[v.i].v.size();
        e.costs.arrayRoom += arrs[v.i].v.size();
        e.Worked(arrs[v.i].v.size());
        return arrs[v.i];
    }
    ArrVal a;
    a.rows = a.cols = 1;
    if (v.k == K::Refs) {
        a.v.push_back(Val::Err(xlErrValue));
        return a;
    }
    if (v.k == K::Ref) {
        long rows, cols;
        if (!BlockCells(v, rows, cols)) {
            a.v.push_back(Val::Err(xlErrNum));
            return a;
        }
        a.rows = static_cast<int>(rows);
        a.cols = static_cast<int>(cols);
        e.costs.arrayElements += static_cast<uint64_t>(rows * cols);
        e.costs.arrayRoom += static_cast<uint64_t>(rows * cols);
        ReadCells(*this, v, rows, cols, a.v);
        e.Worked(static_cast<uint64_t>(rows * cols));
        return a;
    }
    a.v.push_back(v.k == K::Missing ? Val{} : v);
    return a;
}

Elements Ctx::Read(const Val& v) {
    int slot = v.i;
    if (v.k != K::Arr) {
        long rows = 1, cols = 1;
        const bool fits = v.k == K::Ref && BlockCells(v, rows, cols);
        slot = NewArr(static_cast<int>(rows), static_cast<int>(cols));
        if (fits)
            ReadCells(*this, v, rows, cols, arrs[slot].v);
        else
            arrs[slot].v.push_back(v.k == K::Ref ? Val::Err(xlErrNum) : v.k == K::Missing ? Val{} : Scalar(v));
    }
    const ArrVal& a = arrs[slot];
    return Elements{a.v.data(), a.rows, a.cols};
}

int Ctx::NewArr(int rows, int cols) {
    const auto size = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    ArrVal a;
    a.rows = rows;
    a.cols = cols;
    // The smallest room kept that holds it.
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->capacity() >= size && (best == spare_.end() || it->capacity() < best->capacity())) best = it;
    if (best != spare_.end()) {
        a.v = std::move(*best);
        spare_.erase(best);
    } else {
        e.costs.arrayRoom += size;
    }
    e.costs.arrayElements += size;
    a.v.reserve(size);
    arrs.push_back(std::move(a));
    e.Worked(size);
    return static_cast<int>(arrs.size() - 1);
}

void Ctx::ClearArrays() {
    if (arrs.empty()) return; // most formulas make no array
    // Arrays of fewer elements cost little to make again.
    constexpr size_t kWorthKeeping = 4096, kKept = 8;
    for (ArrVal& a : arrs) {
        if (a.v.capacity() < kWorthKeeping) continue;
        a.v.clear();
        spare_.push_back(std::move(a.v));
    }
    arrs.clear();
    if (spare_.size() > kKept) {
        std::sort(spare_.begin(), spare_.end(),
                  [](const IdVector<Val>& x, const IdVector<Val>& y) { return x.capacity() > y.capacity(); });
        spare_.resize(kKept);
    }
}

} // namespace qelxl::detail
