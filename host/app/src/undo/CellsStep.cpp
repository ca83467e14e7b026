// Cells written in place (typing, clearing, pasting, formats): the areas as
// they were before and after, contents and everything the cells carry, and
// the widths of their columns and the heights of their rows that the edit
// changed (a typed date widens a column it would not fit, a typed line feed
// grows its row), whatever the size of the edit.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include "qel/sheet/cellformat.h"
#include "qel/sheet/fileaccess.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace qelWorkbench::app::undo {

namespace {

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
        if (tooLarge_) {
            before_.clear();
            return;
        }
        rowsBefore_ = TakeSizes(ws, true);
        columnsBefore_ = TakeSizes(ws, false);
    }

    void TakeAfter(UndoList& list) override {
        after_ = TakeCells(list.Live(sheet_), areas_, list.CellLimit());
        // The same cells before and after: the larger count stands for both,
        // so that an edit of as many cells as the limit is kept.
        long after = 0;
        for (const CellsImage& img : after_)
            after += img.Cells();
        cells_ = std::max(cells_, after);
        if (tooLarge_) return;
        rows_ = Changes(std::exchange(rowsBefore_, {}), TakeSizes(list.Live(sheet_), true));
        columns_ = Changes(std::exchange(columnsBefore_, {}), TakeSizes(list.Live(sheet_), false));
    }

    void Back(UndoList& list) override { Put(before_, &LineChange::before, list); }
    void Again(UndoList& list) override { Put(after_, &LineChange::after, list); }
    qelxl::Range Place(UndoList& list) const override { return {list.Live(sheet_), areas_}; }

private:
    // A line's own size, whether it fits the contents (typed dates chose it,
    // so it stays theirs to widen) or someone chose it, and its hidden flag.
    struct LineSize {
        qelxl::LineSizing sizing;
        bool hidden = false;
        bool operator==(const LineSize&) const = default;
    };
    using Sizes = std::map<long, LineSize>; // lines with a size or flag of their own
    struct LineChange {
        long line;
        LineSize before, after;
    };

    // The sizes of the areas' rows (columns), at the cost of the lines that
    // have one of their own, not of the areas' lines.
    Sizes TakeSizes(Worksheet& ws, bool rows) const {
        Sizes sizes;
        for (const Area& a : areas_)
            for (const qelxl::LineAttributes& line :
                 qelxl::LinesWithAttributes(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2))
                sizes[line.index] = {{line.size, line.fitted}, line.hidden};
        return sizes;
    }

    // The lines whose size the edit changed, a line missing from one side
    // having the standard size.
    static std::vector<LineChange> Changes(const Sizes& before, const Sizes& after) {
        std::vector<LineChange> changes;
        auto b = before.begin(), a = after.begin();
        while (b != before.end() || a != after.end()) {
            const long line = a == after.end() || (b != before.end() && b->first < a->first) ? b->first : a->first;
            const LineSize was = b != before.end() && b->first == line ? (b++)->second : LineSize{};
            const LineSize is = a != after.end() && a->first == line ? (a++)->second : LineSize{};
            if (!(was == is)) changes.push_back({line, was, is});
        }
        return changes;
    }

    void Put(const std::vector<CellsImage>& images, LineSize LineChange::*side, UndoList& list) const {
        Worksheet& ws = list.Live(sheet_);
        PutCells(images, ws);
        // Through the object model where the sheet lets it, so that pictures
        // over the lines follow them; then the line's own flags as they were.
        const bool settable = !ws.ProtectContents() || ws.ProtectionMode();
        for (const bool rows : {true, false})
            for (const LineChange& change : rows ? rows_ : columns_) {
                const LineSize& size = change.*side;
                const qelxl::Range line = rows ? ws.Rows(change.line) : ws.Columns(change.line);
                if (settable) {
                    const double points = size.sizing.size >= 0 ? size.sizing.size
                                          : rows                 ? ws.StandardHeight()
                                                                 : ws.StandardWidth();
                    rows ? line.SetRowHeight(points) : line.SetColumnWidth(points);
                    if (line.Hidden() != size.hidden) line.SetHidden(size.hidden);
                }
                qelxl::SetLineSizing(ws, rows, change.line, size.sizing);
            }
        Changed(list, ws, areas_);
    }

    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_;
    std::vector<CellsImage> before_, after_;
    Sizes rowsBefore_, columnsBefore_;
    std::vector<LineChange> rows_, columns_;
};

} // namespace

std::unique_ptr<KindStep> MakeCellsStep() {
    return std::make_unique<CellsStep>();
}

} // namespace qelWorkbench::app::undo
