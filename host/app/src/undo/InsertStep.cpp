// Rows, columns or cells inserted: undone by deleting them and writing back
// what the insert rewrote outside the cells (its journal); redone by
// inserting again and putting back what went in (copied lines, the formats
// the engine gave the new lines).
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include <optional>

namespace qelWorkbench::app::undo {

namespace {

class InsertStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList&) override {
        // Nothing there yet: the step holds nothing until the edit went in.
        kind_ = scope.kind;
        sheet_ = &scope.area.Parent();
        areas_ = Reach(scope);
        StartJournal(sheet_->Parent());
    }

    void TakeAfter(UndoList& list) override {
        StopJournal();
        inserted_ = TakeCells(list.Live(sheet_), areas_.front(), list.CellLimit());
        cells_ += inserted_->Cells();
    }

    void Back(UndoList& list) override {
        Worksheet& ws = list.Live(sheet_);
        const Worksheet::ProgramEdits asMade(ws);
        qelxl::Range(ws, areas_.front()).Delete(DeleteShift(kind_));
        RestoreJournal(list);
        Changed(list, ws, areas_);
    }

    void Again(UndoList& list) override {
        Worksheet& ws = list.Live(sheet_);
        const Worksheet::ProgramEdits asMade(ws);
        StartJournal(ws.Parent());
        InsertPlain(qelxl::Range(ws, areas_.front()), InsertShift(kind_));
        StopJournal();
        PutCells(*inserted_, ws);
        Changed(list, ws, areas_);
    }

    qelxl::Range Place(UndoList& list) const override { return {list.Live(sheet_), areas_}; }

private:
    EditScope::Kind kind_ = EditScope::Kind::InsertRows;
    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_; // the first is the edit's
    std::optional<CellsImage> inserted_;
};

} // namespace

std::unique_ptr<KindStep> MakeInsertStep() {
    return std::make_unique<InsertStep>();
}

} // namespace qelWorkbench::app::undo
