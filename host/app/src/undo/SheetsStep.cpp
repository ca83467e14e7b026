// The workbook's sheets inserted, renamed, moved, deleted, hidden or shown: the
// order, names and visibility on either side, the active sheet on either side, a deleted sheet kept
// whole with the formulas elsewhere that its going turned into #REF!, and what
// else a sheet's going or new name rewrote (the journal: chart series, kept
// objects' references). A sheet
// brought back is a new worksheet of the engine; the list maps the recorded
// one to it (UndoList::Renew).
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

#include "common/TemplateCopy.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qelWorkbench::app::undo {

namespace {

struct SheetEntry {
    Worksheet* sheet;
    std::string name;
    long visible;
};
using SheetOrder = std::vector<SheetEntry>;

SheetOrder SheetOrderOf(qelxl::Workbook& book) {
    SheetOrder order;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        order.push_back({&ws, ws.GetName(), ws.Visible()});
    }
    return order;
}

bool OrderHolds(const SheetOrder& order, Worksheet* ws) {
    return std::any_of(order.begin(), order.end(), [&](const SheetEntry& e) { return e.sheet == ws; });
}

// The sheets of `order` still there take their names and visibility; the
// sheets to show are shown first, so that a workbook never has none shown.
void PutNamesAndVisibility(const SheetOrder& order, UndoList& list) {
    for (const SheetEntry& e : order) {
        Worksheet& live = list.Live(e.sheet);
        if (live.GetName() != e.name) live.SetName(e.name);
        if (e.visible == qelxl::xlSheetVisible && live.Visible() != e.visible) live.SetVisible(e.visible);
    }
    for (const SheetEntry& e : order)
        if (Worksheet& live = list.Live(e.sheet); live.Visible() != e.visible) live.SetVisible(e.visible);
}

// The sheets of `order` still there stand in its order: a sheet the edit
// moved goes back to its place.
void PutOrder(const SheetOrder& order, qelxl::Workbook& book, UndoList& list) {
    long at = 1;
    for (const SheetEntry& e : order) {
        Worksheet& live = list.Live(e.sheet);
        if (live.Deleted()) continue;
        if (Worksheet& there = book.Worksheets().Item(at); &there != &live) live.Move(&there);
        ++at;
    }
}

// Deleting a sheet as a step does: without the question, which was asked
// when the user deleted it.
void DropSheetQuietly(qelxl::Application& app, Worksheet& ws) {
    qelcommon::m_Interface::QuietAlerts quiet(app);
    ws.Delete();
}

// A new sheet at position `index` (1-based) of `book`.
Worksheet& AddSheetAt(qelxl::Workbook& book, long index) {
    const long count = book.Worksheets().Count();
    if (index <= count) return book.Worksheets().Add(&book.Worksheets().Item(index));
    return book.Worksheets().Add(nullptr, &book.Worksheets().Item(count));
}

class SheetsStep final : public KindStep {
public:
    void TakeBefore(const EditScope& scope, UndoList& list) override {
        book_ = scope.area.IsNothing() ? &list.App().ActiveWorkbook() : &scope.area.Parent().Parent();
        before_ = SheetOrderOf(*book_);
        activeBefore_ = &book_->ActiveSheet();
        StartJournal(*book_);
        if (scope.area.IsNothing()) return;
        Worksheet& ws = scope.area.Parent();
        const long cells = CellCount(UsedArea(ws));
        // The formulas that read the sheet turn into #REF! when it goes.
        formulas_ = TakeFormulas(*book_, list.CellLimit() - cells);
        cells_ = cells + (formulas_ ? static_cast<long>(formulas_->entries.size()) : 0);
        tooLarge_ = !formulas_;
        if (!tooLarge_) kept_ = TakeSheet(ws);
    }

    void TakeAfter(UndoList&) override {
        StopJournal();
        after_ = SheetOrderOf(*book_);
        activeAfter_ = &book_->ActiveSheet();
        // A sheet kept whole that was not deleted is not needed.
        if (kept_ && OrderHolds(after_, kept_->sheet)) {
            kept_.reset();
            formulas_.reset();
        }
    }

    void Back(UndoList& list) override {
        // Sheets the edit added go, sheets it deleted come back where they
        // stood, names go back.
        for (const SheetEntry& e : after_)
            if (!OrderHolds(before_, e.sheet)) DropSheetQuietly(list.App(), list.Live(e.sheet));
        for (size_t i = 0; i < before_.size(); ++i) {
            Worksheet* ws = before_[i].sheet;
            if (OrderHolds(after_, ws)) continue;
            Worksheet& made = AddSheetAt(*book_, static_cast<long>(i) + 1);
            if (kept_ && kept_->sheet == ws)
                PutSheet(*kept_, made);
            else
                made.SetName(before_[i].name);
            list.Renew(ws, made);
        }
        PutOrder(before_, *book_, list);
        PutNamesAndVisibility(before_, list);
        // Formulas a file brought, which the engine cannot read, are the
        // journal's to give back: they are as they were before the others go in.
        RestoreJournal(list);
        if (formulas_) PutFormulas(*formulas_, list);
        RestoreJournal(list);
        if (activeBefore_) list.Live(activeBefore_).Activate();
    }

    void Again(UndoList& list) override {
        StartJournal(*book_);
        for (const SheetEntry& e : after_) {
            if (!OrderHolds(before_, e.sheet)) continue;
            Worksheet& live = list.Live(e.sheet);
            if (live.GetName() != e.name) live.SetName(e.name);
        }
        for (const SheetEntry& e : before_)
            if (!OrderHolds(after_, e.sheet)) DropSheetQuietly(list.App(), list.Live(e.sheet));
        for (size_t i = 0; i < after_.size(); ++i) {
            Worksheet* ws = after_[i].sheet;
            if (OrderHolds(before_, ws)) continue;
            Worksheet& made = AddSheetAt(*book_, static_cast<long>(i) + 1);
            made.SetName(after_[i].name);
            list.Renew(ws, made);
        }
        PutOrder(after_, *book_, list);
        PutNamesAndVisibility(after_, list);
        StopJournal();
        if (activeAfter_) list.Live(activeAfter_).Activate();
    }

private:
    qelxl::Workbook* book_ = nullptr;
    SheetOrder before_, after_;
    Worksheet* activeBefore_ = nullptr;
    Worksheet* activeAfter_ = nullptr;
    std::unique_ptr<SheetImage> kept_;
    std::optional<FormulaImage> formulas_;
};

} // namespace

std::unique_ptr<KindStep> MakeSheetsStep() {
    return std::make_unique<SheetsStep>();
}

} // namespace qelWorkbench::app::undo
