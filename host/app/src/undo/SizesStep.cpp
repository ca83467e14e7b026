// Heights or widths and hidden flags of whole lines, before and after.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include <optional>

namespace qelWorkbench::app::undo {

namespace {

class SizesStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        Worksheet& ws = scope.area.Parent();
        sheet_ = &ws;
        // Chosen once here; the line numbers, the reads and the writes of this step all follow it.
        rows_ = scope.kind == EditScope::Kind::RowSizes;
        areas_ = Reach(scope);
        const Area& a = areas_.front();
        first_ = rows_ ? a.row1 : a.col1;
        last_ = rows_ ? a.row2 : a.col2;
        // A size and a hidden flag per line.
        cells_ = 2 * (last_ - first_ + 1);
        // Rows 3 to 7 count as 2 * (7 - 3 + 1) = 10 cells. Above the limit `before_` stays empty,
        // and as `Back` dereferences it, a step marked too large must not be run.
        tooLarge_ = cells_ > list.CellLimit();
        if (!tooLarge_) before_ = TakeLines(ws, rows_, first_, last_);
    }

    void TakeAfter(UndoList& list) override { after_ = TakeLines(list.Live(sheet_), rows_, first_, last_); }

    void Back(UndoList& list) override { Put(*before_, list); }
    void Again(UndoList& list) override { Put(*after_, list); }

private:
    // Undo and redo differ only in the image they pass. Sizes go in before SheetChange is raised,
    // so handlers see the lines as they now stand.
    void Put(const LinesImage& img, UndoList& list) const {
        Worksheet& ws = list.Live(sheet_);
        PutLines(img, ws);
        Changed(list, ws, areas_);
    }

    Worksheet* sheet_ = nullptr;
    bool rows_ = true;
    long first_ = 0, last_ = 0;
    std::vector<Area> areas_;
    std::optional<LinesImage> before_, after_;
};

} // namespace

std::unique_ptr<KindStep> MakeSizesStep() {
    return std::make_unique<SizesStep>();
}

} // namespace qelWorkbench::app::undo
