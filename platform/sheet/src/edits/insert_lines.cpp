// The insert transformer: rows or columns inserted, whole (the line map
// takes the new lines in, nothing moves) or in a band of the other axis (the
// band's cells from the insertion point on move down or right).
#include "edits/line_edit.h"

namespace qelxl::detail {

void Edits::InsertLines(SheetStore& st, const StructuralEdit& e, const Rewritten* given) {
    LineEdit edit(*this, st, e, given);
    edit.RefusePushOff();
    edit.Run([&] {
        if (edit.Whole()) {
            st.InsertLines(edit.Rows(), edit.First(), edit.Count());
            return;
        }
        // From the far end, so that no cell lands on one yet to move. What
        // would pass the sheet's end holds attributes only (RefusePushOff).
        const long limit = (edit.Rows() ? kMaxRows : kMaxColumns) - edit.Count();
        for (long cross = edit.BandFirst(); cross <= edit.BandLast(); ++cross)
            for (long line = edit.UsedLines(); line >= edit.First(); --line)
                line <= limit ? edit.MoveCell(line, cross, line + edit.Count()) : edit.DropCell(line, cross);
    });
}

} // namespace qelxl::detail
