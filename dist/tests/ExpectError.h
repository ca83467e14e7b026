// Checks that a call raises the runtime error with a given number instead of
// returning a value.
#pragma once

#include "qel/error.h"

#include <gtest/gtest.h>

#include <functional>

namespace qeldist::testing {

inline void ExpectRaises(long number, const std::function<double()>& f) {
    try {
        const double v = f();
        ADD_FAILURE() << "no error, gave " << v;
    } catch (const qel::Error& e) {
        EXPECT_EQ(e.Number(), number);
    }
}

} // namespace qeldist::testing
