// The delete transformer: rows or columns deleted, whole (the line map drops
// them with their cells and attributes) or in a band of the other axis (the
// band's cells on the deleted lines go, those after them move up or left).
// Formulas on the deleted lines have already gone (LineEdit::Unhook).
#include "edits/line_edit.h"

namespace qelxl::detail {

void Edits::DeleteLines(SheetStore& st, const StructuralEdit& e, const Rewritten* given) {
    LineEdit edit(*this, st, e, given);
    edit.Run([&] {
        if (edit.Whole()) {
            st.DeleteLines(edit.Rows(), edit.First(), edit.Last());
            return;
        }
        const long used = edit.UsedLines(), gone = edit.Last() - edit.First() + 1;
        for (long cross = edit.BandFirst(); cross <= edit.BandLast(); ++cross) {
            for (long line = edit.First(); line <= std::min(edit.Last(), used); ++line)
                edit.DropCell(line, cross);
            for (long line = edit.Last() + 1; line <= used; ++line)
                edit.MoveCell(line, cross, line - gone);
        }
    });
}

} // namespace qelxl::detail
