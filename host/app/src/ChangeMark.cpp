#include "ChangeMark.h"

namespace qelWorkbench::app {

ChangeMark TakeChangeMark(qelxl::Application& app, std::uint64_t structural) {
    ChangeMark mark;
    mark.structural = structural;
    for (long i = 1; i <= app.Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app.Workbooks().Item(i);
        const qelxl::Workbook::WriteCounters w = book.Writes();
        ChangeMark::SheetNames sheets;
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            qelxl::Worksheet& ws = book.Worksheets().Item(j);
            sheets.emplace_back(&ws, ws.GetName());
        }
        mark.books.emplace_back(&book, w.cells, w.formats, std::move(sheets));
    }
    return mark;
}

} // namespace qelWorkbench::app
