/*
 * Sorts 16-bit or 32-bit integers in place by Shell sort: insertion sorts over elements a gap
 * apart, with the gap shrinking to 1. Both public overloads lead to one template, which follows
 * the order last set. Bounds count from the caller's array base and become offsets at each element
 * access.
 */
#include "common/CSortShell.h"

#include "qel/error.h"

namespace qelcommon {

void CSortShell::SortOrder(long order) {
    if (order != 0 && order != 1)
        qel::Raise(kErrInvalidSortOrder, owner_ + ".CSortShell", "Invalid sort order");
    order_ = order;
}

template <class T>
void CSortShell::sortImpl(std::span<T> a, std::optional<long> lower, std::optional<long> upper,
                          long base) const {
    const long first = base;
    // Base 1 with five elements gives 1 to 5. An empty array has its last index below its first
    // and is refused.
    const long last = base + static_cast<long>(a.size()) - 1;
    const long lo = lower.value_or(first);
    const long hi = upper.value_or(last);
    // Everything is checked before the first move, so a refused call leaves the array whole.
    if (lo < 0 || hi < 0 || lo > hi || lo < first || hi > last)
        qel::Raise(kErrSortShellFailure, owner_ + ".CSortShell", "CSortShell component failure");

    const bool descending = order_ == 1;
    const long n = hi - lo + 1;
    long h = 1;
    while (h <= n)
        h = 3 * h + 1; // 1, 4, 13, 40, 121, ... up to the first above n
    do {
        // For 10 elements the gap grew to 13, so the passes use 4 and then 1. The pass with gap 1
        // is a plain insertion sort and settles the order.
        h /= 3;
        for (long i = lo + h; i <= hi; ++i) {
            const T t = a[static_cast<std::size_t>(i - base)];
            long j = i;
            // Stops at lo, so elements below the requested range are neither read nor moved.
            while (j - h >= lo) {
                const T prev = a[static_cast<std::size_t>(j - h - base)];
                // ascending moves a greater element up; descending moves one that is not greater
                const bool move = descending ? !(prev > t) : prev > t;
                if (!move) break;
                a[static_cast<std::size_t>(j - base)] = prev;
                j -= h;
            }
            a[static_cast<std::size_t>(j - base)] = t;
        }
    } while (h > 1);
}

void CSortShell::Sort(std::span<std::int32_t> Array, std::optional<long> Lower, std::optional<long> Upper,
                      long ArrayBase) const {
    sortImpl(Array, Lower, Upper, ArrayBase);
}

void CSortShell::Sort(std::span<std::int16_t> Array, std::optional<long> Lower, std::optional<long> Upper,
                      long ArrayBase) const {
    sortImpl(Array, Lower, Upper, ArrayBase);
}

} // namespace qelcommon
