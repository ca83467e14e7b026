// How many allocations of a counted run the out-of-memory tests fail, and
// which: QEL_OOM_POINTS asks for more than CI's few.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace windowtest {

// The points a kind asks for (QEL_OOM_POINTS), 0 where none were asked for.
inline long PointsPerKind() {
    const char* points = std::getenv("QEL_OOM_POINTS");
    return points ? std::max(1L, std::atol(points)) : 0;
}

// `points` allocations of 1..count, evenly spread, the first and the last among them.
inline std::vector<long> Sample(long count, long points) {
    std::vector<long> at;
    if (points >= count) {
        for (long n = 1; n <= count; ++n)
            at.push_back(n);
        return at;
    }
    for (long i = 0; i < points; ++i)
        at.push_back(points == 1 ? count : 1 + i * (count - 1) / (points - 1));
    return at;
}

} // namespace windowtest
