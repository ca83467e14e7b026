// Shell sort of a stretch of an integer array, ascending or descending, in place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qelcommon {

inline constexpr long kErrInvalidSortOrder = 0x800446DF; // "Invalid sort order"
inline constexpr long kErrSortShellFailure = 0x800446E0; // "CSortShell component failure"

class CSortShell {
public:
    // owner: the name the errors' source starts with ("qelTavrin3", "qelFMEA", "qelTRIZ3").
    explicit CSortShell(std::string owner = "qelTavrin3") : owner_(std::move(owner)) {}

    // Sets the order: 0 ascending, 1 descending; anything else raises "Invalid sort order".
    void Init(long SortOrder = 0) { this->SortOrder(SortOrder); }
    long SortOrder() const { return order_; }
    void SortOrder(long order);

    // Sorts Array(Lower) .. Array(Upper) inclusive. Indexes count from the array's
    // lower bound ArrayBase (1 for an array numbered from 1); an
    // omitted Lower or Upper is the array's first or last index. Negative or reversed
    // bounds, and bounds outside the array, raise "CSortShell component failure" and
    // leave the array as it was.
    void Sort(std::span<std::int32_t> Array, std::optional<long> Lower = {}, std::optional<long> Upper = {},
              long ArrayBase = 0) const;
    // The TRIZ library sorts 16-bit integers.
    void Sort(std::span<std::int16_t> Array, std::optional<long> Lower = {}, std::optional<long> Upper = {},
              long ArrayBase = 0) const;

private:
    template <class T>
    void sortImpl(std::span<T> a, std::optional<long> lower, std::optional<long> upper, long base) const;
    std::string owner_;
    long order_ = 0;
};

} // namespace qelcommon
