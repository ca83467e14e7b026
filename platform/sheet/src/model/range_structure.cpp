// Range: inserting and deleting cells, rows and columns, and copying.
#include "model/model.h"

#include <algorithm>

namespace qelxl {

using namespace detail;

namespace {
void CheckStructure(Worksheet& ws) {
    if (ws.ProtectContents() && !ws.ProtectionMode())
        qel::Raise(1004, "Range", "Insert method of Range class failed");
}
} // namespace

void Range::Insert(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws);
    Engine& e = ws.Parent().GetEngine();
    Application& app = ws.Parent().Parent();
    const Area a = First();
    Range clip = app.clipboard_;
    StructuralEdit ed;
    ed.sheet = &ws;
    bool rows = WholeRows(a) ? true : WholeColumns(a) ? false : shift != xlShiftToRight;
    bool copied = false;
    Area src{};
    Worksheet* srcSheet = nullptr;
    if (!clip.IsNothing() && !clip.sheet_->Deleted()) {
        src = clip.areas_.front();
        srcSheet = clip.sheet_;
        copied = rows ? WholeRows(src) && WholeRows(a) : WholeColumns(src) && WholeColumns(a);
    }
    // Copied lines go in as often as they fit the selection a whole number of
    // times, else once.
    const long size = rows ? src.Rows() : src.Columns();
    const long wanted = rows ? a.Rows() : a.Columns();
    const long copies = copied && wanted % size == 0 ? wanted / size : 1;
    if (rows) {
        ed.kind = StructuralEdit::Rows;
        ed.first = a.row1;
        ed.count = copied ? size * copies : a.Rows();
        ed.bandFirst = a.col1;
        ed.bandLast = a.col2;
    } else {
        ed.kind = StructuralEdit::Columns;
        ed.first = a.col1;
        ed.count = copied ? size * copies : a.Columns();
        ed.bandFirst = a.row1;
        ed.bandLast = a.row2;
    }
    e.ApplyStructuralEdit(ws, ed);
    if (copied) {
        // The copied lines may have moved with the insert.
        if (srcSheet == &ws) {
            if (rows && src.row1 >= ed.first) src.row1 += ed.count, src.row2 += ed.count;
            if (!rows && src.col1 >= ed.first) src.col1 += ed.count, src.col2 += ed.count;
        }
        SheetStore& ss = srcSheet->Store();
        SheetStore& ds = ws.Store();
        // The shift moved drawing objects by default-sized lines; the copied
        // sizes may differ.
        double assumed = LineStart(ws, rows, ed.first + ed.count);
        e.CopyCells(*srcSheet, src, ws, rows ? ed.first : 1, rows ? 1 : ed.first, rows ? copies : 1,
                    rows ? 1 : copies);
        for (long copy = 0; copy < copies; ++copy) {
            const long at = ed.first + copy * size;
            for (long k = 0; k < size; ++k) {
                const long from = (rows ? src.row1 : src.col1) + k;
                if (const LineInfo* li = ss.Line(rows, from)) {
                    const LineInfo info = *li; // the same table may grow under it
                    ds.LineAt(rows, at + k) = info;
                } else {
                    ds.EraseLine(rows, at + k);
                }
            }
        }
        double actual = LineStart(ws, rows, ed.first + ed.count);
        ws.Objects().FollowLines(rows, std::min(assumed, actual), actual - assumed);
        app.clipboard_ = Range();
    }
}

void Range::Delete(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws);
    Engine& e = ws.Parent().GetEngine();
    // Areas from the bottom (or right) so earlier deletes do not move later ones.
    std::vector<Area> areas = areas_;
    std::sort(areas.begin(), areas.end(), [](const Area& x, const Area& y) {
        return x.row1 != y.row1 ? x.row1 > y.row1 : x.col1 > y.col1;
    });
    for (const Area& a : areas) {
        StructuralEdit ed;
        ed.sheet = &ws;
        bool rows = WholeRows(a) ? true : WholeColumns(a) ? false : shift != xlShiftToLeft;
        if (rows) {
            ed.kind = StructuralEdit::Rows;
            ed.first = a.row1;
            ed.count = -a.Rows();
            ed.bandFirst = a.col1;
            ed.bandLast = a.col2;
        } else {
            ed.kind = StructuralEdit::Columns;
            ed.first = a.col1;
            ed.count = -a.Columns();
            ed.bandFirst = a.row1;
            ed.bandLast = a.row2;
        }
        e.ApplyStructuralEdit(ws, ed);
    }
}

void Range::Copy() const {
    Worksheet& ws = Parent();
    ws.Parent().Parent().clipboard_ = *this;
}

void Range::Copy(const Range& destination) const {
    Worksheet& ws = Parent();
    Worksheet& dst = destination.Parent();
    destination.CheckWritable();
    const Area& a = First();
    const Area& d = destination.areas_.front();
    if (&ws.Parent() != &dst.Parent()) {
        // Another workbook: contents travel by their formula texts.
        Engine& se = ws.Parent().GetEngine();
        Engine& de = dst.Parent().GetEngine();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const Cell* cell = ws.Store().Find(r, c);
                long tr = d.row1 + r - a.row1, tc = d.col1 + c - a.col1;
                if (cell && cell->type == VT::Formula) {
                    const FormulaRec& rec = se.f[cell->aux];
                    CodePtr moved = MapRefs(rec.code, tr, tc, tr, tc, [](const AbsRef& x) { return x; });
                    try {
                        de.SetFormula(dst, tr, tc, Unparse(*moved, tr, tc, se.pctx));
                    } catch (const qel::Error&) {
                        de.SetConstant(dst, tr, tc, qel::CellError{xlErrRef});
                    }
                } else {
                    de.SetConstant(dst, tr, tc, se.CachedValue(ws, r, c));
                }
            }
    } else {
        ws.Parent().GetEngine().CopyCells(ws, a, dst, d.row1, d.col1);
    }
    for (bool rows : {true, false}) {
        if (!(rows ? WholeRows(a) : WholeColumns(a))) continue;
        for (long k = 0; k < (rows ? a.Rows() : a.Columns()); ++k)
            if (const LineInfo* li = ws.Store().Line(rows, (rows ? a.row1 : a.col1) + k))
                dst.Store().LineAt(rows, (rows ? d.row1 : d.col1) + k) = *li;
    }
}

} // namespace qelxl
