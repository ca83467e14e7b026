// Rows, columns or cells deleted: undone by inserting them again with what
// they held, their sizes, the formulas and names elsewhere that the delete
// turned into #REF!, and what else it rewrote (its journal: chart series,
// merged areas, conditional formats, validation, links, anchors); redone by
// deleting again.
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include <optional>

namespace qelWorkbench::app::undo {

namespace {

class DeleteStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        using Kind = EditScope::Kind;
        Worksheet& ws = scope.area.Parent();
        kind_ = scope.kind;
        sheet_ = &ws;
        areas_ = Reach(scope);
        const Area& a = areas_.front();
        deleted_ = TakeCells(ws, a, list.CellLimit());
        cells_ = deleted_->Cells();
        if (kind_ == Kind::DeleteRows || kind_ == Kind::DeleteColumns) {
            const bool rows = kind_ == Kind::DeleteRows;
            sizes_ = TakeLines(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2);
        }
        formulas_ = TakeFormulas(ws.Parent(), list.CellLimit() - cells_);
        if (formulas_) cells_ += static_cast<long>(formulas_->entries.size());
        tooLarge_ = !formulas_ || cells_ > list.CellLimit();
        if (tooLarge_) deleted_.reset();
        StartJournal(ws.Parent());
    }

    // Deleting again needs nothing the step does not hold already.
    void TakeAfter(UndoList&) override { StopJournal(); }

    void Back(UndoList& list) override {
        Worksheet& ws = list.Live(sheet_);
        const Worksheet::ProgramEdits asMade(ws);
        InsertPlain(qelxl::Range(ws, areas_.front()), InsertShift(kind_));
        if (sizes_) PutLines(*sizes_, ws);
        // Formulas a file brought that are written back as text note the
        // edits made since they were read: the journal's count goes back
        // first. What the cells carry is the journal's again afterwards.
        RestoreJournal(list);
        PutCells(*deleted_, ws);
        if (formulas_) PutFormulas(*formulas_, list);
        RestoreJournal(list);
        Changed(list, ws, areas_);
    }

    void Again(UndoList& list) override {
        Worksheet& ws = list.Live(sheet_);
        const Worksheet::ProgramEdits asMade(ws);
        StartJournal(ws.Parent());
        qelxl::Range(ws, areas_.front()).Delete(DeleteShift(kind_));
        StopJournal();
        Changed(list, ws, areas_);
    }

    qelxl::Range Place(UndoList& list) const override { return {list.Live(sheet_), areas_}; }

private:
    EditScope::Kind kind_ = EditScope::Kind::DeleteRows;
    Worksheet* sheet_ = nullptr;
    std::vector<Area> areas_; // the first is the edit's
    std::optional<CellsImage> deleted_;
    std::optional<LinesImage> sizes_; // whole lines only
    std::optional<FormulaImage> formulas_;
};

} // namespace

std::unique_ptr<KindStep> MakeDeleteStep() {
    return std::make_unique<DeleteStep>();
}

} // namespace qelWorkbench::app::undo
