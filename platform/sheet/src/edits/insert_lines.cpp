// The insert transformer: rows or columns inserted, whole (the line map
// takes the new lines in, nothing moves) or in a band of the other axis (the
// band's cells after the insertion point move down or right).
#include "edits/line_edit.h"

namespace qelxl::detail {

void InsertLines(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    LineEdit edit(engine, ws, e);
    edit.RefuseSplits();
    edit.RefusePushOff();
    edit.Collect();
    edit.Unhook();
    if (edit.Whole())
        ws.Store().InsertLines(edit.Rows(), edit.First(), edit.Count());
    else
        edit.MoveBand();
    edit.Rehook();
    edit.Follow();
}

} // namespace qelxl::detail
