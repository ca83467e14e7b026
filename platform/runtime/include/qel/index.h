// Positions in the ported code are signed, as the original counted them;
// standard containers take unsigned sizes. These convert a position or count
// that the caller has already checked, in one named place instead of a cast at
// every subscript.
#pragma once

#include <cstddef>
#include <type_traits>

namespace qel {

// Element `i` of a random-access container; `i` is a non-negative signed position.
template <class Container, class Int> constexpr decltype(auto) At(Container& c, Int i) {
    static_assert(std::is_integral_v<Int>, "a position is an integer");
    return c[static_cast<std::size_t>(i)];
}

// A non-negative signed count or position as a size.
template <class Int> constexpr std::size_t ToSize(Int n) {
    static_assert(std::is_integral_v<Int>, "a count is an integer");
    return static_cast<std::size_t>(n);
}

} // namespace qel
