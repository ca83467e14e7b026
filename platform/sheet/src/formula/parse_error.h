// A formula that does not parse: where reading stopped. Compile turns it into
// the object model's error 1004.
#pragma once

#include <cstddef>

namespace qelxl::detail {

struct ParseError {
    size_t position; // byte offset into the formula text (after any leading "=")
};

// Stops parsing at `position`.
[[noreturn]] inline void FailAt(size_t position) {
    throw ParseError{position};
}

} // namespace qelxl::detail
