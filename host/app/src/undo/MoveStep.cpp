// Cells cut and pasted: undone by putting back both blocks as they were (the
// cells moved and those they landed on) and the formulas and names elsewhere
// whose references followed the moved cells; redone by moving them again.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include <optional>

namespace qelWorkbench::app::undo {

namespace {

class MoveStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        from_ = &scope.area.Parent();
        fromArea_ = scope.area.AreaList().front();
        to_ = &scope.destination.Parent();
        toArea_ = scope.destination.AreaList().front();
        left_ = TakeCells(*from_, fromArea_, list.CellLimit());
        landed_ = TakeCells(*to_, toArea_, list.CellLimit());
        // Whole lines take their sizes to the lines they land on.
        if (fromArea_.WholeRows()) landedLines_ = TakeLines(*to_, true, toArea_.row1, toArea_.row2);
        if (fromArea_.WholeColumns()) landedLines_ = TakeLines(*to_, false, toArea_.col1, toArea_.col2);
        readers_ = TakeFormulas(qelxl::CutReaders(scope.area, scope.destination));
        cells_ = left_->Cells() + landed_->Cells() + static_cast<long>(readers_.entries.size());
        tooLarge_ = cells_ > list.CellLimit();
        if (tooLarge_) left_.reset(), landed_.reset(), readers_ = {};
    }

    // Moving again needs nothing the step does not hold already.
    void TakeAfter(UndoList&) override {}

    void Back(UndoList& list) override {
        Worksheet& from = list.Live(from_);
        Worksheet& to = list.Live(to_);
        // The landing block first: where the blocks overlap, the moved cells'
        // own contents are the ones put back.
        PutCells(*landed_, to);
        if (landedLines_) PutLines(*landedLines_, to);
        PutCells(*left_, from);
        PutFormulas(readers_, list);
        Changed(list, to, {toArea_});
        Changed(list, from, {fromArea_});
        back_ = true;
    }

    void Again(UndoList& list) override {
        Worksheet& from = list.Live(from_);
        Worksheet& to = list.Live(to_);
        qelxl::Range(from, fromArea_).Cut(qelxl::Range(to, toArea_));
        Changed(list, from, {fromArea_});
        Changed(list, to, {toArea_});
        back_ = false;
    }

    // The cells where the moved contents stand now.
    qelxl::Range Place(UndoList& list) const override {
        return back_ ? qelxl::Range(list.Live(from_), fromArea_) : qelxl::Range(list.Live(to_), toArea_);
    }

private:
    Worksheet* from_ = nullptr;
    Worksheet* to_ = nullptr;
    Area fromArea_{}, toArea_{};
    std::optional<CellsImage> left_, landed_;
    std::optional<LinesImage> landedLines_;
    FormulaImage readers_;
    bool back_ = false;
};

} // namespace

std::unique_ptr<KindStep> MakeMoveStep() {
    return std::make_unique<MoveStep>();
}

} // namespace qelWorkbench::app::undo
