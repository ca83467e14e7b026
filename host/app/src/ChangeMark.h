// What the open workbooks hold, in short: taken at two moments, two marks
// differ when anything was written or moved in between. The undo list takes
// one after each of its steps, a pending cut one when it is cut.
#pragma once

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

struct ChangeMark {
    using SheetNames = std::vector<std::pair<const qelxl::Worksheet*, std::string>>;
    // Per workbook: its cell and format write counters and its sheets.
    std::vector<std::tuple<const qelxl::Workbook*, std::uint64_t, std::uint64_t, SheetNames>> books;
    // The lines inserted or deleted and the sheets deleted, which move cells
    // without writing them, as a follower of the workbooks counted them.
    std::uint64_t structural = 0;
    friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
};

ChangeMark TakeChangeMark(qelxl::Application& app, std::uint64_t structural);

} // namespace qelWorkbench::app
