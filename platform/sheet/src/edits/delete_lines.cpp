// The delete transformer: rows or columns deleted, whole (the line map drops
// them and their cells, attributes and formulas go) or in a band of the other
// axis (the band's cells after them move up or left).
#include "edits/line_edit.h"

namespace qelxl::detail {

void DeleteLines(Engine& engine, Worksheet& ws, const StructuralEdit& e) {
    LineEdit edit(engine, ws, e);
    edit.RefuseSplits();
    edit.Collect();
    edit.Unhook(); // the formulas on the deleted lines go here
    if (edit.Whole())
        ws.Store().DeleteLines(edit.Rows(), edit.First(), edit.Last());
    else
        edit.MoveBand();
    edit.Rehook();
    edit.Follow();
}

} // namespace qelxl::detail
