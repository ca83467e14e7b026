// The genetic algorithm's run record, as far as the sorts need it: the
// population matrices (member rows) and the options that decide what moves.
#pragma once

#include "qelopt3/arrays.h"

#include <functional>
#include <string>

namespace qelopt3 {

struct GAData {
    Matrix genX; // member rows by input columns
    Matrix genY; // member rows by response-statistic columns
    Matrix genP; // member rows by the four priority-level columns
    long genCount = 0;
    std::string StoreYs = "No"; // "Yes": genY rows travel with their members
    std::string dbg;
    // The status text of the run (the user's cancel arrives from here as error 18).
    std::function<void(const std::string& text, const std::string& dbg)> StatusMsg;
};

} // namespace qelopt3
