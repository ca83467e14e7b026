#include "ChangeMark.h"

#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

namespace qelWorkbench::app {

ChangeMark TakeChangeMark(qelxl::Application& app, std::uint64_t structural) {
    ChangeMark mark;
    mark.structural = structural;
    for (long i = 1; i <= app.Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app.Workbooks().Item(i);
        const qelxl::Workbook::WriteCounters w = book.Writes();
        ChangeMark::Book b{&book, w.cells, w.formats, w.names, {}};
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            qelxl::Worksheet& ws = book.Worksheets().Item(j);
            qelxl::SheetObjects& objects = ws.Objects();
            // A shape's text, look and size are compared by the step that
            // puts them back (ShapeTextStep); added or removed shapes count here.
            b.sheets.push_back({&ws, ws.GetName(), ws.Visible(), ws.ProtectContents(),
                                ws.ProtectDrawingObjects(), ws.ProtectionMode(), ws.TabColor(),
                                ws.StandardHeight(), ws.StandardWidth(), objects.Shapes.Count(),
                                objects.ChartObjects.Count(), ws.Revision()});
        }
        mark.books.push_back(std::move(b));
    }
    return mark;
}

bool SameInBoth(const ChangeMark& then, const ChangeMark& now) {
    if (then.structural != now.structural) return false;
    for (const ChangeMark::Book& was : then.books)
        for (const ChangeMark::Book& is : now.books)
            if (is.book == was.book && is != was) return false;
    return true;
}

} // namespace qelWorkbench::app
