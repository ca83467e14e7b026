// What the open workbooks hold, in short: taken at two moments, two marks
// differ when anything an undo step puts back was written or moved in
// between. The undo list takes one after each of its steps, a pending cut one
// when it is cut. A mark reads the engine's counters, never the contents, so
// it costs the same in a small workbook and a large one.
#pragma once

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

struct ChangeMark {
    // A sheet's name and state, and the counter of its lines, formats,
    // merged areas, notes, links and validation. Its protection too: a step
    // put back over a sheet protected since would be refused half way.
    struct Sheet {
        const qelxl::Worksheet* sheet = nullptr;
        std::string name;
        long visible = 0;
        bool protectedContents = false, protectedDrawings = false, interfaceOnly = false;
        std::optional<long> tabColor;
        double standardHeight = 0, standardWidth = 0;
        long shapes = 0, charts = 0;
        std::uint64_t revision = 0;
        friend bool operator==(const Sheet&, const Sheet&) = default;
    };
    struct Book {
        const qelxl::Workbook* book = nullptr;
        // The engine's counters of cell, format and name writes.
        std::uint64_t cells = 0, formats = 0, names = 0;
        std::vector<Sheet> sheets;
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
