// What the open workbooks hold, in short: taken at two moments, two marks
// differ when anything an undo step puts back was written or moved in
// between. The undo list takes one after each of its steps, a pending cut one
// when it is cut.
#pragma once

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

struct ChangeMark {
    using SheetNames = std::vector<std::pair<const qelxl::Worksheet*, std::string>>;
    struct Book {
        const qelxl::Workbook* book = nullptr;
        // The engine's counters of cell and format writes.
        std::uint64_t cells = 0, formats = 0;
        SheetNames sheets;
        // A digest of the rest: names, each sheet's visibility and line sizes,
        // merged areas, notes, links, validation and shapes.
        std::uint64_t content = 0;
        friend bool operator==(const Book&, const Book&) = default;
    };
    std::vector<Book> books;
    // The lines inserted or deleted and the sheets deleted, which move cells
    // without writing them, as a follower of the workbooks counted them.
    std::uint64_t structural = 0;
    friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
};

ChangeMark TakeChangeMark(qelxl::Application& app, std::uint64_t structural);
// Whether the workbooks open at both marks hold at `now` what they held at
// `then`: a workbook opened or closed in between is no change to the others.
bool SameInBoth(const ChangeMark& then, const ChangeMark& now);

} // namespace qelWorkbench::app
