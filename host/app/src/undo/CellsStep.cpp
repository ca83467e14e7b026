// Cells written in place (typing, clearing, pasting, formats): the areas as
// they were before and after, contents and everything the cells carry.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

namespace qelWorkbench::app::undo {

namespace {

class CellsStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        Worksheet& ws = scope.area.Parent();
        sheet_ = &ws;
        areas_ = Reach(scope);
        before_ = TakeCells(ws, areas_, list.CellLimit());
        for (const CellsImage& img : before_)
            cells_ += img.Cells();
        tooLarge_ = cells_ > list.CellLimit();
        if (tooLarge_) before_.clear();
    }

    void TakeAfter(UndoList& list) override {
        after_ = TakeCells(list.Live(sheet_), areas_, list.CellLimit());
        for (const CellsImage& img : after_)
            cells_ += img.Cells();
    }

    void Back(UndoList& list) override { Put(before_, list); }
    void Again(UndoList& list) override { Put(after_, list); }
    qelxl::Range Place(UndoList& list) const override { return {list.Live(sheet_), areas_}; }

private:
    void Put(const std::vector<CellsImage>& images, UndoList& list) const {
        Worksheet& ws = list.Live(sheet_);
        PutCells(images, ws);
        Changed(list, ws, areas_);
    }

    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_;
    std::vector<CellsImage> before_, after_;
};

} // namespace

std::unique_ptr<KindStep> MakeCellsStep() {
    return std::make_unique<CellsStep>();
}

} // namespace qelWorkbench::app::undo
