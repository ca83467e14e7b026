// What the open workbooks hold, in short: taken at two moments, two marks
// differ when anything was written in between, as the workbooks' revisions
// count every write (Workbook::Revision), or a sheet's protection changed.
// The undo list takes one after each of its steps, a pending cut one when it
// is cut. A mark reads counters, never the contents, so it costs the same in
// a small workbook and a large one.
#pragma once

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <vector>

namespace qelWorkbench::app {

struct ChangeMark {
    // A sheet's protection: a step put back over a sheet protected since
    // would write what the protection now keeps the user from writing.
    struct Sheet {
        const qelxl::Worksheet* sheet = nullptr;
        bool protectedContents = false, protectedDrawings = false, interfaceOnly = false;
        friend bool operator==(const Sheet&, const Sheet&) = default;
    };
    struct Book {
        const qelxl::Workbook* book = nullptr;
        std::uint64_t revision = 0;
        std::vector<Sheet> sheets;
        friend bool operator==(const Book&, const Book&) = default;
    };
    std::vector<Book> books;
    friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
};

ChangeMark TakeChangeMark(qelxl::Application& app);
// Whether the workbooks open at both marks hold at `now` what they held at
// `then`: a workbook opened or closed in between is no change to the others.
bool SameInBoth(const ChangeMark& then, const ChangeMark& now);
// Whether the same workbooks are open at both marks: what an edit's record
// puts back is what was written to them, not that one was opened or closed.
bool SameBooksOpen(const ChangeMark& then, const ChangeMark& now);

} // namespace qelWorkbench::app
