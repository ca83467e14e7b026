// The rank step of the Latin hypercube sampler. As written, it sorts the rows
// of the mixed sample k times, each time by one column with whole rows
// moving, and copies the sorted sample column over that column. The sorts only
// reorder rows, so here the order of rows is kept as a permutation of the
// mixed rows: each column's keys are gathered through it and sorted together
// with their positions (where keys tie, by the very steps the row sort takes,
// so tied rows land where it puts them), and every column is placed once at
// the end. The result is the same batch bit for bit.
//
// Cost: O(k^2 * n) for the product and O(k * n log n) for the sorts, about
// O(k * n) for the spread-out keys of a batch (bucket sorts); the rows of the
// matrix are never moved.
#include "qelopt3/alg_m_LatinHypercube.h"

#include "qelopt3/alg_m_Sorting.h"
#include "rank_order.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

namespace qelopt3::alg_m_LatinHypercube {

namespace {

using Keyed = std::pair<double, long>;

double Number(double d) {
    return d;
}
double Number(const Keyed& e) {
    return e.first;
}

// Sorting n spread-out numbers in about linear time: each goes to one of n
// buckets by its place between the smallest and the largest (a mapping that
// never reverses two numbers), then one insertion pass puts the buckets in
// order. Gives up (false) when the numbers are too bunched for the buckets to
// help, or, where asked, when two are equal: only the quicksort's own steps
// say where tied rows go.
class BucketSort {
public:
    template <class Entry> bool Sort(std::vector<Entry>& entries, double low, double high, bool refuseTies) {
        const std::size_t n = entries.size();
        if (n < 2) return true;
        const double scale = static_cast<double>(n) / (high - low);
        if (!(scale > 0) || !std::isfinite(scale)) return false; // all equal, or too close to tell apart
        const double last = static_cast<double>(n - 1);
        bucket_.resize(n);
        count_.assign(n + 1, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const double b = (Number(entries[i]) - low) * scale;
            const std::uint32_t k = static_cast<std::uint32_t>(b >= last ? last : b);
            bucket_[i] = k;
            ++count_[k + 1];
        }
        for (std::size_t k = 1; k <= n; ++k)
            count_[k] += count_[k - 1];
        std::vector<Entry>& out = Buffer<Entry>();
        out.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            out[count_[bucket_[i]]++] = entries[i];
        std::size_t moves = 0;
        for (std::size_t i = 1; i < n; ++i) {
            const Entry e = out[i];
            const double v = Number(e);
            std::size_t m = i;
            while (m > 0 && Number(out[m - 1]) > v) {
                out[m] = out[m - 1];
                --m;
            }
            out[m] = e;
            // Everything after e is larger, so a tie can only sit just before it.
            if (refuseTies && m > 0 && Number(out[m - 1]) == v) return false;
            moves += i - m;
            if (moves > 32 * n) return false;
        }
        entries.swap(out);
        return true;
    }

private:
    template <class Entry> std::vector<Entry>& Buffer() {
        if constexpr (std::is_same_v<Entry, double>) {
            return numbers_;
        } else {
            return keyed_;
        }
    }
    std::vector<std::uint32_t> bucket_, count_;
    std::vector<double> numbers_;
    std::vector<Keyed> keyed_;
};

// The probabilities of a Latin hypercube column fall one to a stratum, so each
// goes straight to slot floor(v * n) (a mapping that never reverses two
// values): with no slot taken twice, every slot is filled and the column comes
// out in order. Answers false as soon as a slot is taken twice (plain draws,
// equal values).
bool StrataOrder(const double* v, std::size_t n, std::vector<double>& out) {
    out.assign(n, -1.0); // no probability is negative
    const double count = static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double p = v[i];
        if (!(p >= 0 && p <= 1)) return false;
        const double at = p * count;
        const std::size_t slot = at >= count - 1 ? n - 1 : static_cast<std::size_t>(at);
        if (out[slot] >= 0) return false;
        out[slot] = p;
    }
    return true;
}

// Working room, kept from batch to batch.
struct RankScratch {
    std::vector<double> mixed, sample; // column by column
    std::vector<double> keys, values;
    std::vector<Keyed> keyed;
    std::vector<long> rowOf, next, order;
    BucketSort sorter;
};

RankScratch& Scratch() {
    thread_local RankScratch w;
    return w;
}

// w.mixed and w.sample hold the columns of n rows; X receives the result.
void RankColumns(RankScratch& w, Matrix& X, std::size_t n, std::size_t k) {
    w.rowOf.resize(n); // rowOf[r]: the mixed row now in place r
    std::iota(w.rowOf.begin(), w.rowOf.end(), 0L);
    w.next.resize(n);
    w.keyed.resize(n);
    for (std::size_t j = k; j-- > 0;) {
        // The keys: column j in the present order of the rows.
        double* column = w.mixed.data() + j * n;
        double low = column[w.rowOf[0]], high = low;
        for (std::size_t r = 0; r < n; ++r) {
            const double v = column[static_cast<std::size_t>(w.rowOf[r])];
            w.keyed[r] = {v, static_cast<long>(r)};
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (!w.sorter.Sort(w.keyed, low, high, true)) {
            w.keys.resize(n);
            w.order.resize(n);
            for (std::size_t r = 0; r < n; ++r) {
                w.keys[r] = column[static_cast<std::size_t>(w.rowOf[r])];
                w.order[r] = static_cast<long>(r);
            }
            alg_m_Sorting::QuickSortIndex(w.keys, w.order);
            for (std::size_t r = 0; r < n; ++r)
                w.keyed[r].second = w.order[r];
        }
        for (std::size_t r = 0; r < n; ++r)
            w.next[r] = w.rowOf[static_cast<std::size_t>(w.keyed[r].second)];
        w.rowOf.swap(w.next);
        // The sample's column in ascending order, which only needs its values
        // sorted: equal values may go either way. Its place is by mixed row, in
        // the column whose keys are no longer needed.
        const double* sample = w.sample.data() + j * n;
        if (!StrataOrder(sample, n, w.values)) {
            w.values.assign(sample, sample + n);
            const auto [lo, hi] = std::minmax_element(w.values.begin(), w.values.end());
            if (!w.sorter.Sort(w.values, *lo, *hi, false)) std::sort(w.values.begin(), w.values.end());
        }
        for (std::size_t r = 0; r < n; ++r)
            column[static_cast<std::size_t>(w.rowOf[r])] = w.values[r];
    }
    for (std::size_t i = 0; i < n; ++i) {
        double* row = X.RowData(static_cast<long>(i) + 1);
        const std::size_t from = static_cast<std::size_t>(w.rowOf[i]);
        for (std::size_t j = 0; j < k; ++j)
            row[j] = w.mixed[j * n + from];
    }
}

// The scratch sized for X's n rows and k columns, with the sample's columns
// taken from S; false for an empty X.
bool Prepare(RankScratch& w, const Matrix& X, const Matrix& S, std::size_t& n, std::size_t& k) {
    n = static_cast<std::size_t>(X.Rows());
    k = static_cast<std::size_t>(X.Cols());
    if (n == 0 || k == 0) return false;
    w.mixed.resize(k * n);
    w.sample.resize(k * n);
    for (std::size_t i = 0; i < n; ++i) {
        const double* s = S.RowData(static_cast<long>(i) + 1);
        for (std::size_t l = 0; l < k; ++l)
            w.sample[l * n + i] = s[l];
    }
    return true;
}

} // namespace

void InduceRankOrder(Matrix& X, const Matrix& S) {
    RankScratch& w = Scratch();
    std::size_t n = 0, k = 0;
    if (!Prepare(w, X, S, n, k)) return;
    for (std::size_t i = 0; i < n; ++i) {
        const double* x = X.RowData(static_cast<long>(i) + 1);
        for (std::size_t j = 0; j < k; ++j)
            w.mixed[j * n + i] = x[j];
    }
    RankColumns(w, X, n, k);
}

void MixAndInduceRankOrder(Matrix& X, const Matrix& U) {
    RankScratch& w = Scratch();
    std::size_t n = 0, k = 0;
    if (!Prepare(w, X, X, n, k)) return;
    // Entry (i, j) of the product adds x(i, l) * U(l, j) for l = 1, 2, ... as
    // MultiplyMatrices does, here a whole column at a time in the same order
    // of terms. The terms below U's diagonal are +0 (no sample value is
    // negative) and leave every sum as it is, so they are skipped.
    for (std::size_t j = 0; j < k; ++j) {
        double* mixed = w.mixed.data() + j * n;
        std::fill(mixed, mixed + n, 0.0);
        for (std::size_t l = 0; l <= j; ++l) {
            const double u = U(static_cast<long>(l) + 1, static_cast<long>(j) + 1);
            const double* sample = w.sample.data() + l * n;
            for (std::size_t i = 0; i < n; ++i)
                mixed[i] += sample[i] * u;
        }
    }
    RankColumns(w, X, n, k);
}

} // namespace qelopt3::alg_m_LatinHypercube
