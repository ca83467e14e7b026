// Cells written in place (typing, clearing, pasting, formats): the areas as
// they were before and after, contents and everything the cells carry, and
// the widths of their columns and the heights of their rows when an entry
// changed them (a typed date widens a column it would not fit, a typed line
// feed grows its row).
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qelWorkbench::app::undo {

namespace {

// Column widths are kept for edits of up to this many columns: typing is one.
constexpr long kWidthColumns = 16;

// `a` grown over every merged area it meets: an entry into a merged cell
// writes its first cell, and an image of part of a merged area would put
// that part back unmerged.
Area WithMerges(const qelxl::FormatGrid& formats, Area a) {
    for (bool grew = true; grew;) {
        grew = false;
        for (const Area& m : formats.MergesIn(a)) {
            const Area span{std::min(a.row1, m.row1), std::min(a.col1, m.col1), std::max(a.row2, m.row2),
                            std::max(a.col2, m.col2)};
            if (span.row1 != a.row1 || span.col1 != a.col1 || span.row2 != a.row2 || span.col2 != a.col2) {
                a = span;
                grew = true;
            }
        }
    }
    return a;
}

class CellsStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        Worksheet& ws = scope.area.Parent();
        sheet_ = &ws;
        areas_ = Reach(scope);
        for (Area& a : areas_)
            a = WithMerges(ws.Objects().Formats, a);
        before_ = TakeCells(ws, areas_, list.CellLimit(), list.Waiting());
        for (const CellsImage& img : before_)
            cells_ += img.Cells();
        tooLarge_ = cells_ > list.CellLimit();
        if (tooLarge_) before_.clear();
        long columns = 0;
        for (const Area& a : areas_)
            columns += a.Columns();
        if (!tooLarge_ && columns <= kWidthColumns)
            for (const Area& a : areas_)
                widthsBefore_.push_back(TakeLines(ws, false, a.col1, a.col2));
        long rows = 0;
        for (const Area& a : areas_)
            rows += a.Rows();
        if (!tooLarge_ && rows <= kWidthColumns) heightsBefore_ = TakeSizings(ws, true);
        if (!widthsBefore_.empty()) fitsBefore_ = TakeSizings(ws, false);
    }

    void TakeAfter(UndoList& list) override {
        after_ = TakeCells(list.Live(sheet_), areas_, list.CellLimit());
        // The same cells before and after: the larger count stands for both,
        // so that an edit of as many cells as the limit is kept.
        long after = 0;
        for (const CellsImage& img : after_)
            after += img.Cells();
        cells_ = std::max(cells_, after);
        bool widened = false;
        for (size_t i = 0; i < widthsBefore_.size(); ++i) {
            const Area& a = areas_[i];
            widthsAfter_.push_back(TakeLines(list.Live(sheet_), false, a.col1, a.col2));
            widened = widened || widthsBefore_[i].runs != widthsAfter_[i].runs;
        }
        if (!widened) widthsBefore_.clear(), widthsAfter_.clear(), fitsBefore_.clear();
        if (widened) fitsAfter_ = TakeSizings(list.Live(sheet_), false);
        if (!heightsBefore_.empty()) heightsAfter_ = TakeSizings(list.Live(sheet_), true);
        if (heightsBefore_ == heightsAfter_) heightsBefore_.clear(), heightsAfter_.clear();
    }

    void Back(UndoList& list) override { Put(before_, widthsBefore_, fitsBefore_, heightsBefore_, list); }
    void Again(UndoList& list) override { Put(after_, widthsAfter_, fitsAfter_, heightsAfter_, list); }
    qelxl::Range Place(UndoList& list) const override { return {list.Live(sheet_), areas_}; }

private:
    using Sizings = std::vector<std::pair<long, qelxl::LineSizing>>;

    // The rows' own heights (the columns' own widths), and whether they fit
    // their contents or someone chose them.
    Sizings TakeSizings(Worksheet& ws, bool rows) const {
        Sizings sizings;
        for (const Area& a : areas_)
            for (long k = rows ? a.row1 : a.col1; k <= (rows ? a.row2 : a.col2); ++k)
                sizings.emplace_back(k, qelxl::LineSizingOf(ws, rows, k));
        return sizings;
    }

    void Put(const std::vector<CellsImage>& images, const std::vector<LinesImage>& widths, const Sizings& fits,
             const Sizings& heights, UndoList& list) const {
        Worksheet& ws = list.Live(sheet_);
        PutCells(images, ws);
        for (const LinesImage& img : widths)
            PutLines(img, ws);
        // A width typed dates chose stays theirs to widen.
        for (const auto& [column, sizing] : fits)
            qelxl::SetLineSizing(ws, false, column, sizing);
        for (const auto& [row, sizing] : heights)
            qelxl::SetLineSizing(ws, true, row, sizing);
        Changed(list, ws, areas_);
    }

    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_;
    std::vector<CellsImage> before_, after_;
    std::vector<LinesImage> widthsBefore_, widthsAfter_;
    Sizings fitsBefore_, fitsAfter_, heightsBefore_, heightsAfter_;
};

} // namespace

std::unique_ptr<KindStep> MakeCellsStep() {
    return std::make_unique<CellsStep>();
}

} // namespace qelWorkbench::app::undo
