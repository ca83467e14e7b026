// Helpers shared by the colour-control tests.
#pragma once

#include "qel/error.h"

#include <functional>

namespace qelSwatchbox3::test {

// The number of the error the call raises, or 0 when it raises none.
inline long ErrorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Error& e) {
        return e.Number();
    }
    return 0;
}

} // namespace qelSwatchbox3::test
