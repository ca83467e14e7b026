/*
 * Sorts matrix rows, matrix columns, slices of a three-dimensional array or plain key arrays in
 * place, in ascending order. Partition and QuickSort hold the algorithm and reach the data through
 * small views that offer Key, Swap and Bound with positions from 1. The sort is not stable: where
 * equal keys end up follows from the exact sequence of swaps, so changing a scan or a comparison
 * in Partition changes results. SortGen builds on it to order a generation by several columns.
 */
#include "qelopt3/alg_m_Sorting.h"

#include "qelopt3/alg_m_Util.h"

#include "qel/msgbox.h"

#include <string>
#include <utility>

namespace qelopt3::alg_m_Sorting {

namespace {

// The shared partition: pivot the last entry, scan from both ends, put the
// pivot into its final place and answer that place.
template <class S> long Partition(S& s, long lo, long hi) {
    double pivot = s.Key(hi);
    if (lo >= hi) return hi;
    long i = lo, j = hi;
    for (;;) {
        // Keys equal to the pivot are passed over from both sides. With keys 3, 1, 2 the pivot is
        // 2; 3 and 1 swap, the scans meet at position 2, and the final swap gives 1, 2, 3.
        while (s.Key(i) <= pivot && i < j)
            ++i;
        bool met = false;
        while (s.Key(j) >= pivot) {
            if (i >= j) {
                met = true;
                break;
            }
            --j;
        }
        if (met || i >= j) break;
        s.Swap(i, j);
    }
    // The scans meet on a key not below the pivot, so it may move to the end of the range.
    if (j < hi) s.Swap(j, hi);
    return j;
}

// The two parts after a partition are disjoint and sorted independently, so the
// smaller one is sorted by recursion and the larger by the loop; the result is
// the same as recursing on both, with a stack depth of log n even on sorted data.
template <class S> void QuickSort(S& s, long lo, long hi) {
    while (lo < hi) {
        if (lo == hi - 1) {
            if (s.Key(lo) > s.Key(hi)) s.Swap(lo, hi);
            return;
        }
        long p = Partition(s, lo, hi);
        // When the pivot lands on the last entry of the whole array, nothing lies above it and
        // only the lower part remains.
        bool upper = p < s.Bound();
        if (!upper) {
            hi = p - 1;
            continue;
        }
        if ((p - 1) - lo <= hi - (p + 1)) {
            QuickSort(s, lo, p - 1);
            lo = p + 1;
        } else {
            QuickSort(s, p + 1, hi);
            hi = p - 1;
        }
    }
}

struct GenKeys {
    GAData& rec;
    long col;
    double Key(long i) const { return rec.genP(i, col); }
    // Moves the whole member, so its entries in the other arrays of rec stay in step with genP.
    void Swap(long a, long b) const { SwapMembers(rec, a, b); }
    long Bound() const { return rec.genP.Rows(); }
};

struct ColKeys {
    Matrix& a;
    long col;
    // When true, only the key column is reordered and the other columns stay put, so rows do not
    // stay together.
    bool keyOnly;
    double Key(long i) const { return a(i, col); }
    void Swap(long r1, long r2) const {
        if (keyOnly) {
            std::swap(a(r1, col), a(r2, col));
        } else {
            for (long c = 1; c <= a.Cols(); ++c)
                std::swap(a(r1, c), a(r2, c));
        }
    }
    long Bound() const { return a.Rows(); }
};

struct RowKeys {
    Matrix& a;
    long row;
    bool keyOnly;
    double Key(long i) const { return a(row, i); }
    void Swap(long c1, long c2) const {
        if (keyOnly) {
            std::swap(a(row, c1), a(row, c2));
        } else {
            for (long r = 1; r <= a.Rows(); ++r)
                std::swap(a(r, c1), a(r, c2));
        }
    }
    long Bound() const { return a.Cols(); }
};

struct YsKeys {
    Array3& a;
    long y;
    bool keyOnly;
    // The first plane decides the order; Swap carries the other planes along.
    double Key(long i) const { return a(1, y, i); }
    void Swap(long t1, long t2) const {
        for (long p = 1; p <= a.Dim(1); ++p) {
            if (keyOnly) {
                std::swap(a(p, y, t1), a(p, y, t2));
            } else {
                for (long r = 1; r <= a.Dim(2); ++r)
                    std::swap(a(p, r, t1), a(p, r, t2));
            }
        }
    }
    long Bound() const { return a.Dim(3); }
};

// Keys and their positions in two plain arrays; one-based like the others.
struct IndexKeys {
    std::vector<double>& keys;
    std::vector<long>& index;
    double Key(long i) const { return keys[static_cast<std::size_t>(i - 1)]; }
    void Swap(long a, long b) const {
        std::swap(keys[static_cast<std::size_t>(a - 1)], keys[static_cast<std::size_t>(b - 1)]);
        std::swap(index[static_cast<std::size_t>(a - 1)], index[static_cast<std::size_t>(b - 1)]);
    }
    long Bound() const { return static_cast<long>(keys.size()); }
};

bool AllEqualYs(const YsKeys& s, long lo, long hi) {
    double k = s.Key(lo);
    for (long i = lo + 1; i <= hi; ++i)
        if (s.Key(i) != k) return false;
    return true;
}

} // namespace

void SwapMembers(GAData& rec, long r1, long r2) {
    for (long c = 1; c <= rec.genX.Cols(); ++c)
        std::swap(rec.genX(r1, c), rec.genX(r2, c));
    for (long c = 1; c <= rec.genP.Cols(); ++c)
        std::swap(rec.genP(r1, c), rec.genP(r2, c));
    // genY takes part only when it is being stored.
    if (rec.StoreYs == "Yes")
        for (long c = 1; c <= rec.genY.Cols(); ++c)
            std::swap(rec.genY(r1, c), rec.genY(r2, c));
}

// Expects the rows up to last to be sorted on col, so that equal values are adjacent. Answers row
// itself when the next value differs.
long RunEnd(const GAData& rec, long last, long row, long col) {
    double v = rec.genP(row, col);
    long r = row;
    while (r < last && rec.genP(r + 1, col) == v)
        ++r;
    return r;
}

void QuickSortGen(GAData& rec, long lo, long hi, long col) {
    GenKeys s{rec, col};
    QuickSort(s, lo, hi);
}

// Orders rows by col, then settles ties by the columns after it: (1, 9), (1, 3), (0, 5) become (0,
// 5), (1, 3), (1, 9). It calls itself on each run of equal values with the next column, so the
// depth is bounded by the number of columns.
void SortGen(GAData& rec, long col, long first, long last) {
    if (rec.StatusMsg) rec.StatusMsg("Sorting generation " + std::to_string(rec.genCount), rec.dbg);
    long nCols = alg_m_Util::ArraySize(rec.genP, 2);
    if (rec.dbg == "SortGen")
        qel::MsgBox("Sorting column " + std::to_string(col) + " of" + std::to_string(nCols) + "\r" +
                    "From row " + std::to_string(first) + " to row " + std::to_string(last));
    QuickSortGen(rec, first, last, col);
    // Rows that still tie on the last column have no further key and stay as the sort left them.
    if (col >= nCols) return;
    long row = first;
    while (row < last) {
        long e = RunEnd(rec, last, row, col);
        if (e > row) {
            if (rec.dbg == "SortGen")
                qel::MsgBox("Duplicates found in col " + std::to_string(col) + " from" + std::to_string(row) +
                            " to " + std::to_string(e));
            SortGen(rec, col + 1, row, e);
            row = e + 1;
        } else {
            ++row;
        }
    }
}

void QuickSortCol(Matrix& arr, long lo, long hi, long col, bool keyOnly) {
    ColKeys s{arr, col, keyOnly};
    QuickSort(s, lo, hi);
}

void QuickSortRow(Matrix& arr, long lo, long hi, long row, bool keyOnly) {
    RowKeys s{arr, row, keyOnly};
    QuickSort(s, lo, hi);
}

// Reorders index along with keys: keys 5, 2, 9 with index 0, 1, 2 become 2, 5, 9 and 1, 0, 2. The
// index needs an entry for each key.
void QuickSortIndex(std::vector<double>& keys, std::vector<long>& index) {
    IndexKeys s{keys, index};
    QuickSort(s, 1, s.Bound());
}

void QuickSortYs(Array3& arr, long lo, long hi, long y, bool keyOnly) {
    YsKeys s{arr, y, keyOnly};
    while (lo < hi) {
        // With equal keys Partition would leave the pivot at hi and shorten the range by one entry
        // per pass. Stopping here avoids that and leaves their order alone.
        if (AllEqualYs(s, lo, hi)) return;
        if (lo == hi - 1) {
            if (s.Key(lo) > s.Key(hi)) s.Swap(lo, hi);
            return;
        }
        long p = Partition(s, lo, hi);
        if ((p - 1) - lo <= hi - (p + 1)) {
            QuickSortYs(arr, lo, p - 1, y, keyOnly);
            if (p >= s.Bound()) return;
            lo = p + 1;
        } else {
            if (p < s.Bound()) QuickSortYs(arr, p + 1, hi, y, keyOnly);
            hi = p - 1;
        }
    }
}

} // namespace qelopt3::alg_m_Sorting
