// Copying a block of cells (Range.Copy, fill-down, inserted copied lines):
// formulas keep their relative offsets, formats and objects go with them.
#include "edits/edits.h"

#include "qel/error.h"
#include "qel/progress.h"

#include <algorithm>
#include <string>

namespace qelxl::detail {

namespace {

// Cells between two words to the progress of a long copy.
constexpr size_t kTold = 4096;
// Changed cells past which a pasted block is told changed as an area.
constexpr size_t kOneByOne = 256;

// The copy goes on unless the person asked the workbook's progress to stop
// it: then it raises UserInterrupt, and the edit's record takes back what
// it wrote.
void GoOn(qel::Progress* progress, size_t done) {
    if (progress && done % kTold == kTold - 1 && !progress->Step(static_cast<long>(done)))
        qel::RaiseRuntime(qel::vb::UserInterrupt);
}

// A formula as it is copied; an array formula stays one when its whole block
// is in the copied area (a cut block pastes as plain formulas).
void CopyFormula(const FormulaRec& rec, const Area& from, long lastColumn, Edits::CopiedCell& it) {
    it.code = rec.code;
    if (rec.code->held) {
        it.held = true;
        it.heldType = rec.vtype, it.heldNum = rec.vnum, it.heldText = rec.vtext;
    }
    if (!rec.arows) return;
    const Place at = Where(rec);
    if (at.orow < from.row1 || at.ocol < from.col1 || at.orow + rec.arows - 1 > from.row2 ||
        at.ocol + rec.acols - 1 > lastColumn)
        return;
    it.orow = at.orow;
    it.ocol = at.ocol;
    it.arows = rec.arows;
    it.acols = rec.acols;
}

} // namespace

void Edits::PasteCells(SheetStore& ds, const std::vector<CopiedCell>& items, long dr, long dc, const Area& from) {
    Worksheet& dst = *ds.sheet;
    qel::Progress* progress = core_.progress;
    size_t done = 0;
    FormulaTable& f = core_.f;
    // Clear the destination first: cells the source leaves empty become
    // empty, and lose their flags unless their source cell has some.
    std::vector<std::pair<long, long>> filled;
    const size_t told = core_.pending.size();
    ds.ForEachStoredIn(Area{from.row1 + dr, from.col1 + dc, from.row2 + dr, from.col2 + dc},
                       [&](long r, long c, Cell& cell) {
                           GoOn(progress, done++);
                           if (cell.Used()) core_.KeepCell(ds, r, c);
                           cell.flags = 0;
                           cell.style = 0;
                           if (cell.type != VT::Empty) filled.push_back({r, c});
                       });
    for (auto [r, c] : filled)
        if (r <= kMaxRows && c <= kMaxColumns) writes_.WriteConstant(dst, r, c, Variant());
    if (progress && items.size() > kTold)
        progress->Stage("Pasting " + std::to_string(items.size()) + " cells\u2026", static_cast<long>(items.size()));
    done = 0;
    for (const CopiedCell& it : items) {
        GoOn(progress, done++);
        long tr = it.r + dr, tc = it.c + dc;
        if (tr < 1 || tc < 1 || tr > kMaxRows || tc > kMaxColumns) continue;
        if (it.code) {
            // Same offsets at the new place; a reference pushed off the sheet becomes #REF!.
            CodePtr code = MapRefs(it.code, tr, tc, tr, tc, [](const AbsRef& a) { return a; });
            if (it.arows)
                writes_.SetCode(dst, tr, tc, code, it.orow + dr, it.ocol + dc, it.arows, it.acols);
            else
                writes_.SetCode(dst, tr, tc, code, tr, tc, 0, 0);
            if (it.held) {
                FormulaRec& to = f[ds.Find(tr, tc)->aux];
                to.vtype = it.heldType, to.vnum = it.heldNum, to.vtext = it.heldText;
            }
        } else if (it.cell.type == VT::Text) {
            writes_.WriteConstant(dst, tr, tc, Variant(it.text));
            if (it.runs) ds.runs[ds.Find(tr, tc)->aux] = it.runs;
        } else if (it.cell.type != VT::Empty) {
            Variant v = it.cell.type == VT::Number ? Variant(it.cell.num)
                        : it.cell.type == VT::Bool ? Variant(it.cell.num != 0)
                                                   : Variant(qel::CellError{static_cast<int>(it.cell.num)});
            writes_.WriteConstant(dst, tr, tc, v);
        }
        if (it.cell.flags || it.cell.style) {
            core_.KeepCell(ds, tr, tc);
            Cell& d = ds.At(tr, tc);
            d.flags = it.cell.flags;
            d.style = it.cell.style;
        }
    }
    // A dense block's readers are looked up once as an area, as an Undo's
    // are, rather than cell by cell through a sorted list of every cell.
    const Area to{std::max(1L, from.row1 + dr), std::max(1L, from.col1 + dc), std::min(kMaxRows, from.row2 + dr),
                  std::min(kMaxColumns, from.col2 + dc)};
    const size_t cells = core_.pending.size() - told;
    if (cells > kOneByOne && to.row1 <= to.row2 && to.col1 <= to.col2 &&
        static_cast<double>(to.Rows()) * static_cast<double>(to.Columns()) <= 2.0 * static_cast<double>(cells)) {
        core_.pending.resize(told);
        core_.ChangedArea(ds.id, to);
    }
}

Area Edits::StoredPart(const SheetStore& ss, const Area& from) {
    return Area{from.row1, from.col1, from.row2, std::min<long>(from.col2, ss.UsedCols())};
}

std::vector<Edits::CopiedCell> Edits::ReadCells(SheetStore& ss, const Area& from) {
    std::vector<CopiedCell> items;
    const long lastColumn = StoredPart(ss, from).col2;
    qel::Progress* progress = core_.progress;
    size_t done = 0;
    // Counted first: a list of a million cells moved whole at each doubling
    // would stop the progress for longer each time.
    size_t used = 0;
    ss.ForEachStoredIn(StoredPart(ss, from), [&](long, long, const Cell& cell) {
        GoOn(progress, done++);
        if (cell.Used()) ++used;
    });
    items.reserve(used);
    ss.ForEachStoredIn(StoredPart(ss, from), [&](long r, long c, const Cell& cell) {
        GoOn(progress, done++);
        if (!cell.Used()) return;
        CopiedCell it{r, c, cell, {}, nullptr, nullptr};
        if (cell.type == VT::Text) {
            it.text = ss.texts[cell.aux];
            if (!ss.runs.empty())
                if (auto found = ss.runs.find(cell.aux); found != ss.runs.end()) it.runs = found->second;
        }
        if (cell.type == VT::Formula) CopyFormula(core_.f[cell.aux], from, lastColumn, it);
        items.push_back(std::move(it));
    });
    return items;
}

std::vector<Area> Repeats(const Area& block, long row, long col, long down, long right) {
    std::vector<Area> to;
    for (long i = 0; i < down; ++i)
        for (long j = 0; j < right; ++j) {
            const long r = row + i * block.Rows(), c = col + j * block.Columns();
            to.push_back(Area{r, c, r + block.Rows() - 1, c + block.Columns() - 1});
        }
    return to;
}

void Edits::CopyCells(SheetStore& ss, const Area& from, SheetStore& ds, const std::vector<Area>& to) {
    const std::vector<CopiedCell> items = ReadCells(ss, from);
    const Area stored = StoredPart(ss, from);
    for (const Area& t : to)
        PasteCells(ds, items, t.row1 - from.row1, t.col1 - from.col1, stored);
    // Formats, merged areas, notes, validation and hyperlinks go with the cells.
    model_->CopyObjects(*ss.sheet, from, *ds.sheet, to);
}

void Edits::CopyCells(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col, long down,
                      long right) {
    CopyCells(ss, from, ds, Repeats(from, row, col, down, right));
}

} // namespace qelxl::detail
