// Range: inserting and deleting cells, rows and columns, and copying.
#include "model/model.h"

#include <algorithm>
#include <string>

namespace qelxl {

using namespace detail;

namespace {
const char* const kArrayPartText = "You cannot change part of an array.";
const char* const kCutIntoAnotherBookText =
    "Cut cells move only within their own workbook, where the formulas that read them follow them. To put them "
    "into another workbook, copy them, paste them there and delete them where they were.";

void CheckStructure(Worksheet& ws, const std::vector<Area>& areas, bool insert) {
    if (!ws.ProtectContents() || ws.ProtectionMode()) return;
    for (const Area& a : areas)
        if (!LinesAllowed(ws, a, insert ? LineEdit::Insert : LineEdit::Delete))
            qel::Raise(1004, "Range",
                       insert ? "Insert method of Range class failed" : "Delete method of Range class failed");
}

// Whole rows (or columns) copied take their heights (widths) and hidden
// flags along to each block of `to`, read before any is written.
void CopyLines(Worksheet& ws, const Area& a, Worksheet& dst, const std::vector<Area>& to) {
    for (bool rows : {true, false}) {
        if (!(rows ? WholeRows(a) : WholeColumns(a))) continue;
        std::vector<std::pair<long, LineInfo>> lines;
        for (long k = 0; k < (rows ? a.Rows() : a.Columns()); ++k)
            if (const LineInfo* li = ws.Store().Line(rows, (rows ? a.row1 : a.col1) + k))
                lines.emplace_back(k, *li);
        for (const Area& d : to)
            for (const auto& [k, li] : lines)
                dst.Store().ChangeLine(rows, (rows ? d.row1 : d.col1) + k, [&](LineInfo& line) { line = li; });
    }
}

// An array block that `a` takes only part of.
bool SplitsArray(Worksheet& ws, const Area& a) {
    Engine& e = ws.Parent().GetEngine();
    bool split = false;
    e.graph.Of(ws.Id()).arrays.Visit(e.f, [&](int fid) {
        const FormulaRec& r = e.f[fid];
        const Place p = Where(r);
        const Area block{p.orow, p.ocol, p.orow + r.arows - 1, p.ocol + r.acols - 1};
        const bool meets = block.row1 <= a.row2 && a.row1 <= block.row2 && block.col1 <= a.col2 &&
                           a.col1 <= block.col2;
        const bool inside = block.row1 >= a.row1 && block.row2 <= a.row2 && block.col1 >= a.col1 &&
                            block.col2 <= a.col2;
        split = split || (meets && !inside);
    });
    return split;
}

// The block a cut range lands on at `destination`'s top-left cell; 1004 past
// the sheet's last row or column.
Range Landing(const Area& a, const Range& destination) {
    const Area& d = destination.AreaList().front();
    return Range(destination.Parent(), Area{d.row1, d.col1, d.row1 + a.Rows() - 1, d.col1 + a.Columns() - 1});
}
} // namespace

void Range::Insert(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws, {First()}, true);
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
                    ds.ChangeLine(rows, at + k, [&](LineInfo& to) { to = info; });
                } else {
                    ds.EraseLine(rows, at + k);
                }
            }
        }
        double actual = LineStart(ws, rows, ed.first + ed.count);
        ws.Objects().FollowLines(rows, std::min(assumed, actual), actual - assumed, ed.first, 0);
        app.clipboard_ = Range();
    }
}

void Range::Delete(long shift) const {
    Worksheet& ws = Parent();
    CheckStructure(ws, areas_, false);
    Engine& e = ws.Parent().GetEngine();
    // Areas from the bottom (or right) so earlier deletes do not move later ones.
    std::vector<Area> areas = areas_;
    std::sort(areas.begin(), areas.end(), [](const Area& x, const Area& y) {
        return x.row1 != y.row1 ? x.row1 > y.row1 : x.col1 > y.col1;
    });
    for (const Area& a : areas)
        e.ApplyStructuralEdit(ws, DeletionOf(ws, a, shift));
}

StructuralEdit DeletionOf(const Worksheet& ws, const Area& a, long shift) {
    StructuralEdit ed;
    ed.sheet = &ws;
    const bool rows = WholeRows(a) ? true : WholeColumns(a) ? false : shift != xlShiftToLeft;
    ed.kind = rows ? StructuralEdit::Rows : StructuralEdit::Columns;
    ed.first = rows ? a.row1 : a.col1;
    ed.count = -(rows ? a.Rows() : a.Columns());
    ed.bandFirst = rows ? a.col1 : a.row1;
    ed.bandLast = rows ? a.col2 : a.row2;
    return ed;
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
    // Each area of the destination that is a whole multiple of the range
    // takes it as often as it fits, any other takes it once at its top-left
    // cell.
    std::vector<Area> to;
    for (const Area& d : destination.areas_) {
        const bool repeats = d.Rows() % a.Rows() == 0 && d.Columns() % a.Columns() == 0;
        const std::vector<Area> blocks = Repeats(a, d.row1, d.col1, repeats ? d.Rows() / a.Rows() : 1,
                                                 repeats ? d.Columns() / a.Columns() : 1);
        to.insert(to.end(), blocks.begin(), blocks.end());
    }
    if (&ws.Parent() != &dst.Parent()) {
        // Another workbook: contents travel by their formula texts, the
        // Locked flags with them; the rest the cells carry as within one.
        Engine& se = ws.Parent().GetEngine();
        Engine& de = dst.Parent().GetEngine();
        for (long r = a.row1; r <= a.row2; ++r)
            for (long c = a.col1; c <= a.col2; ++c) {
                const Cell* cell = ws.Store().Find(r, c);
                const FormulaRec* rec = cell && cell->type == VT::Formula ? &se.f[cell->aux] : nullptr;
                const uint8_t flags = cell ? cell->flags : 0;
                for (const Area& d : to) {
                    const long tr = d.row1 + r - a.row1, tc = d.col1 + c - a.col1;
                    if (!rec) {
                        de.SetConstant(dst, tr, tc, se.CachedValue(ws, r, c));
                    } else {
                        CodePtr moved = MapRefs(rec->code, tr, tc, tr, tc, [](const AbsRef& x) { return x; });
                        try {
                            de.SetFormula(dst, tr, tc, Unparse(*moved, tr, tc, se.pctx));
                        } catch (const qel::Error&) {
                            de.SetConstant(dst, tr, tc, qel::CellError{xlErrRef});
                        }
                    }
                    Cell* held = dst.Store().Find(tr, tc);
                    if ((held ? held->flags : 0) == flags) continue;
                    de.KeepCell(dst.Store(), tr, tc);
                    dst.Store().At(tr, tc).flags = flags;
                }
            }
        // A rule's or link's formula that reads another sheet of this
        // workbook does not read in that one: it stays as written.
        const SheetObjects::FormulaMover mover = FormulaMoverFor(dst.Parent());
        dst.Objects().CopyCells(ws.Objects(), a, to,
                                [&mover](const std::string& f, long fr, long fc, long tr, long tc) {
                                    try {
                                        return mover(f, fr, fc, tr, tc);
                                    } catch (const qel::Error&) {
                                        return f;
                                    }
                                });
    } else {
        ws.Parent().GetEngine().CopyCells(ws, a, dst, to);
    }
    CopyLines(ws, a, dst, to);
}

void Range::Cut(const Range& destination) const {
    Worksheet& ws = Parent();
    const Area a = First();
    const Range to = Landing(a, destination);
    Worksheet& dst = to.Parent();
    CheckWritable();
    to.CheckWritable();
    // Workbooks hold no references to each other: the formulas and names
    // that read the cells could not follow them there.
    if (&ws.Parent() != &dst.Parent()) qel::Raise(1004, "Range", kCutIntoAnotherBookText);
    if (std::string why = CutRefusal(*this); !why.empty()) qel::Raise(1004, "Range", why);
    if (SplitsArray(dst, to.First())) qel::Raise(1004, "Range", kArrayPartText);
    ws.Parent().GetEngine().MoveCells(ws, a, dst, to.First().row1, to.First().col1);
    CopyLines(ws, a, dst, {to.First()});
}

std::string CutRefusal(const Range& source) {
    Worksheet& ws = source.Parent();
    const Area& a = source.AreaList().front();
    // A merged cell cut apart would leave part of itself behind, or take
    // what it shows to where the rest of it does not go.
    for (const Area& m : ws.Objects().Formats.MergesIn(a))
        if (m.row1 < a.row1 || m.row2 > a.row2 || m.col1 < a.col1 || m.col2 > a.col2)
            return "Cannot cut part of a merged cell: select all of it, or unmerge it first.";
    if (SplitsArray(ws, a)) return kArrayPartText;
    return {};
}

CutReach CutReaders(const Range& source, const Range& destination) {
    CutReach out;
    Worksheet& ws = source.Parent();
    const Range to = Landing(source.AreaList().front(), destination);
    Worksheet& dst = to.Parent();
    if (&ws.Parent() != &dst.Parent()) return out;
    Engine& e = ws.Parent().GetEngine();
    const Area& d = to.AreaList().front();
    const Edits::MoveReach reach = e.MoveReaders(ws, source.AreaList().front(), dst, d.row1, d.col1);
    for (int fid : reach.formulas) {
        const FormulaRec& r = e.f[fid];
        const Place at = Where(r);
        out.cells.emplace_back(*e.SheetOf(r.store->id), Area{at.row, at.col, at.row, at.col});
    }
    for (int id : reach.names)
        out.names.push_back(e.names[id].obj.get());
    return out;
}

} // namespace qelxl
