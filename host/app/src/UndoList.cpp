#include "UndoList.h"
#include "UndoImages.h"

#include "qel/error.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qelWorkbench::app {

using qelxl::Area;
using qelxl::Range;
using qelxl::Worksheet;
using Kind = EditScope::Kind;
using namespace undo;

namespace {

bool RowsKind(Kind k) {
    return k == Kind::InsertRows || k == Kind::DeleteRows || k == Kind::RowSizes;
}

bool ColumnsKind(Kind k) {
    return k == Kind::InsertColumns || k == Kind::DeleteColumns || k == Kind::ColumnSizes;
}

// The area an edit of that kind reaches: whole lines for line edits.
Area Reach(Kind k, const Area& a) {
    if (RowsKind(k)) return {a.row1, 1, a.row2, qelxl::kMaxColumns};
    if (ColumnsKind(k)) return {1, a.col1, qelxl::kMaxRows, a.col2};
    return a;
}

// The shift that makes (insert) or takes away (delete) the area again.
long InsertShift(Kind k) {
    return k == Kind::InsertCellsRight || k == Kind::DeleteCellsLeft ? qelxl::xlShiftToRight : qelxl::xlShiftDown;
}

long DeleteShift(Kind k) {
    return k == Kind::InsertCellsRight || k == Kind::DeleteCellsLeft ? qelxl::xlShiftToLeft : qelxl::xlShiftUp;
}

bool IsInsert(Kind k) {
    return k == Kind::InsertRows || k == Kind::InsertColumns || k == Kind::InsertCellsDown ||
           k == Kind::InsertCellsRight;
}

// Inserts cells as they were, never copies of what the engine holds as
// copied (an insert over copied whole lines pastes them).
void InsertPlain(const Range& r, long shift) {
    qelxl::Application& app = r.Parent().Parent().Parent();
    const Range copied = app.CutCopyRange();
    app.ClearClipboard();
    try {
        r.Insert(shift);
    } catch (...) {
        if (!copied.IsNothing()) copied.Copy();
        throw;
    }
    if (!copied.IsNothing()) copied.Copy();
}

bool IsDelete(Kind k) {
    return k == Kind::DeleteRows || k == Kind::DeleteColumns || k == Kind::DeleteCellsUp ||
           k == Kind::DeleteCellsLeft;
}

} // namespace

// ---------------------------------------------------------------- steps

struct UndoList::Step {
    EditScope::Kind kind = Kind::Cells;
    std::string caption;
    qelxl::Workbook* book = nullptr;
    Worksheet* sheet = nullptr;
    Area area{};               // the first of `areas`: the lines or cells a structural edit reaches
    std::vector<Area> areas{}; // the cells an entry reaches
    long cells = 0;            // what the step holds, against the limit
    bool tooLarge = false;
    // Cells: the areas before and after; deletes: what was deleted.
    std::vector<CellsImage> before, after;
    std::optional<LinesImage> linesBefore, linesAfter;
    std::optional<FormulaImage> formulas;
    // Sheets: the order and names before and after, the sheet kept whole,
    // the active sheet on either side.
    std::vector<std::pair<Worksheet*, std::string>> sheetsBefore, sheetsAfter;
    std::unique_ptr<SheetImage> kept;
    // Shape text: the shape's name, its text before and after.
    std::string object;
    std::optional<TextImage> textBefore, textAfter;
    std::vector<StepPtr> parts; // edits made within this one, in order
    Worksheet* activeBefore = nullptr;
    Worksheet* activeAfter = nullptr;

    void TakeAfter(UndoList& list);
    qelxl::Range Place(UndoList& list) const {
        if (kind == Kind::Sheets || kind == Kind::RowSizes || kind == Kind::ColumnSizes || kind == Kind::ShapeText)
            return {};
        return Range(list.Live(sheet), areas);
    }
    void Back(UndoList& list);
    void Again(UndoList& list);

private:
    void SheetsBack(UndoList& list);
    void SheetsAgain(UndoList& list);
    void PutFormulas(UndoList& list);
    void Changed(UndoList& list, Worksheet& ws, const Area& a) const;
    void Changed(UndoList& list, Worksheet& ws) const { Changed(list, ws, areas); }
    void Changed(UndoList& list, Worksheet& ws, const std::vector<Area>& where) const;
};

namespace {

std::vector<std::pair<Worksheet*, std::string>> SheetList(qelxl::Workbook& book) {
    std::vector<std::pair<Worksheet*, std::string>> list;
    for (long i = 1; i <= book.Worksheets().Count(); ++i) {
        Worksheet& ws = book.Worksheets().Item(i);
        list.emplace_back(&ws, ws.GetName());
    }
    return list;
}

bool Holds(const std::vector<std::pair<Worksheet*, std::string>>& list, Worksheet* ws) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == ws; });
}

// Deleting a sheet as a step does: without the question, which was asked
// when the user deleted it.
void DropSheet(qelxl::Application& app, Worksheet& ws) {
    const bool alerts = app.DisplayAlerts();
    app.SetDisplayAlerts(false);
    try {
        ws.Delete();
    } catch (...) {
        app.SetDisplayAlerts(alerts);
        throw;
    }
    app.SetDisplayAlerts(alerts);
}

// A new sheet at position `index` (1-based) of `book`.
Worksheet& AddAt(qelxl::Workbook& book, long index) {
    const long count = book.Worksheets().Count();
    if (index <= count) return book.Worksheets().Add(&book.Worksheets().Item(index));
    return book.Worksheets().Add(nullptr, &book.Worksheets().Item(count));
}

} // namespace

void UndoList::Step::Changed(UndoList& list, Worksheet& ws, const Area& a) const {
    Changed(list, ws, std::vector<Area>{a});
}

void UndoList::Step::Changed(UndoList& list, Worksheet& ws, const std::vector<Area>& where) const {
    ws.Parent().MarkChanged();
    list.App().FireSheetChange(ws, Range(ws, where));
}

void UndoList::Step::TakeAfter(UndoList& list) {
    if (kind == Kind::Cells) {
        for (const Area& a : areas)
            after.push_back(TakeCells(list.Live(sheet), a, list.CellLimit()));
    } else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes) {
        const bool rows = kind == Kind::RowSizes;
        linesAfter = TakeLines(list.Live(sheet), rows, rows ? area.row1 : area.col1, rows ? area.row2 : area.col2);
    } else if (IsInsert(kind)) {
        // What went in (copied lines, the formats of the line before) comes back on redo.
        after.push_back(TakeCells(list.Live(sheet), area, list.CellLimit()));
    } else if (kind == Kind::ShapeText) {
        textAfter = TakeText(list.Live(sheet), object);
    } else if (kind == Kind::Sheets) {
        sheetsAfter = SheetList(*book);
        activeAfter = &book->ActiveSheet();
        // A sheet kept whole that was not deleted is not needed.
        if (kept && Holds(sheetsAfter, kept->sheet)) {
            kept.reset();
            formulas.reset();
        }
    }
}

void UndoList::Step::PutFormulas(UndoList& list) {
    if (!formulas) return;
    // The names of a deleted sheet went with it; the sheet brought back has its
    // own again (PutSheet).
    for (const auto& [name, refersTo] : formulas->names)
        if ((!name->Scope() || !name->Scope()->Deleted()) && name->RefersTo() != refersTo)
            name->SetRefersTo(refersTo);
    for (const FormulaImage::Entry& e : formulas->entries) {
        Worksheet& ws = list.Live(e.sheet);
        if (e.array) {
            const Range block(ws, *e.array);
            if (!block.HasArray() || block.FormulaArray() != e.formula) {
                block.SetFormulaArray(e.formula);
                Changed(list, ws, *e.array);
            }
            continue;
        }
        Range cell = ws.Cells(e.row, e.col);
        if (cell.Formula() != e.formula) {
            cell.SetFormula(e.formula);
            Changed(list, ws, Area{e.row, e.col, e.row, e.col});
        }
    }
}

void UndoList::Step::Back(UndoList& list) {
    // The parts were made after this edit began: they go back first.
    for (auto it = parts.rbegin(); it != parts.rend(); ++it)
        (*it)->Back(list);
    if (kind == Kind::Sheets) return SheetsBack(list);
    if (kind == Kind::ShapeText) return PutText(*textBefore, list.Live(sheet), object);
    Worksheet& ws = list.Live(sheet);
    if (kind == Kind::Cells) {
        for (const CellsImage& img : before)
            PutCells(img, ws);
    } else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes) {
        PutLines(*linesBefore, ws);
    } else if (IsInsert(kind)) {
        Range(ws, area).Delete(DeleteShift(kind));
    } else if (IsDelete(kind)) {
        InsertPlain(Range(ws, area), InsertShift(kind));
        if (linesBefore) PutLines(*linesBefore, ws);
        PutCells(before.front(), ws);
        PutFormulas(list);
    }
    Changed(list, ws);
}

void UndoList::Step::Again(UndoList& list) {
    for (const StepPtr& part : parts)
        part->Again(list);
    if (kind == Kind::Sheets) return SheetsAgain(list);
    if (kind == Kind::ShapeText) return PutText(*textAfter, list.Live(sheet), object);
    Worksheet& ws = list.Live(sheet);
    if (kind == Kind::Cells)
        for (const CellsImage& img : after)
            PutCells(img, ws);
    else if (kind == Kind::RowSizes || kind == Kind::ColumnSizes)
        PutLines(*linesAfter, ws);
    else if (IsInsert(kind)) {
        InsertPlain(Range(ws, area), InsertShift(kind));
        PutCells(after.front(), ws);
    } else if (IsDelete(kind))
        Range(ws, area).Delete(DeleteShift(kind));
    Changed(list, ws);
}

void UndoList::Step::SheetsBack(UndoList& list) {
    // Sheets the edit added go, sheets it deleted come back where they stood,
    // names go back.
    for (const auto& [ws, name] : sheetsAfter)
        if (!Holds(sheetsBefore, ws)) DropSheet(list.App(), list.Live(ws));
    for (size_t i = 0; i < sheetsBefore.size(); ++i) {
        Worksheet* ws = sheetsBefore[i].first;
        if (Holds(sheetsAfter, ws)) continue;
        Worksheet& made = AddAt(*book, static_cast<long>(i) + 1);
        if (kept && kept->sheet == ws)
            PutSheet(*kept, made);
        else
            made.SetName(sheetsBefore[i].second);
        list.Renew(ws, made);
    }
    for (const auto& [ws, name] : sheetsBefore) {
        Worksheet& live = list.Live(ws);
        if (live.GetName() != name) live.SetName(name);
    }
    PutFormulas(list);
    book->MarkChanged();
    if (activeBefore) list.Live(activeBefore).Activate();
}

void UndoList::Step::SheetsAgain(UndoList& list) {
    for (const auto& [ws, name] : sheetsAfter) {
        if (!Holds(sheetsBefore, ws)) continue;
        Worksheet& live = list.Live(ws);
        if (live.GetName() != name) live.SetName(name);
    }
    for (const auto& [ws, name] : sheetsBefore)
        if (!Holds(sheetsAfter, ws)) DropSheet(list.App(), list.Live(ws));
    for (size_t i = 0; i < sheetsAfter.size(); ++i) {
        Worksheet* ws = sheetsAfter[i].first;
        if (Holds(sheetsBefore, ws)) continue;
        Worksheet& made = AddAt(*book, static_cast<long>(i) + 1);
        made.SetName(sheetsAfter[i].second);
        list.Renew(ws, made);
    }
    book->MarkChanged();
    if (activeAfter) list.Live(activeAfter).Activate();
}

// ---------------------------------------------------------------- the list

UndoList::UndoList(qelxl::Application& app, long cellLimit) : app_(&app), cellLimit_(cellLimit) {
    Follow();
    mark_ = Take();
}

UndoList::~UndoList() {
    for (long i = 1; i <= app_->Workbooks().Count(); ++i)
        app_->Workbooks().Item(i).RemoveEditFollower(&follower_);
}

void UndoList::Follow() {
    // Removed first: a workbook is followed once, and one opened where a
    // closed one stood is followed too.
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        book.RemoveEditFollower(&follower_);
        book.AddEditFollower(&follower_);
    }
}

void UndoList::StepDeleter::operator()(Step* step) const {
    delete step;
}

UndoList::Marks UndoList::Take() const {
    Marks marks;
    marks.structural = follower_.edits;
    for (long i = 1; i <= app_->Workbooks().Count(); ++i) {
        qelxl::Workbook& book = app_->Workbooks().Item(i);
        const qelxl::Workbook::WriteCounters w = book.Writes();
        SheetNames sheets;
        for (long j = 1; j <= book.Worksheets().Count(); ++j) {
            Worksheet& ws = book.Worksheets().Item(j);
            sheets.emplace_back(&ws, ws.GetName());
        }
        marks.books.emplace_back(&book, w.cells, w.formats, std::move(sheets));
    }
    return marks;
}

Worksheet& UndoList::Live(Worksheet* recorded) const {
    for (auto it = renewed_.find(recorded); it != renewed_.end(); it = renewed_.find(recorded))
        recorded = it->second;
    return *recorded;
}

UndoList::StepPtr UndoList::Begin(const EditScope& scope, bool part) {
    // Steps before a change made elsewhere cannot be taken back over it.
    if (!part && Stale()) Clear();
    StepPtr step(new Step());
    step->kind = scope.kind;
    step->caption = scope.caption;
    if (scope.kind == Kind::Sheets) {
        step->book = scope.area.IsNothing() ? &app_->ActiveWorkbook() : &scope.area.Parent().Parent();
        step->sheetsBefore = SheetList(*step->book);
        step->activeBefore = &step->book->ActiveSheet();
        if (!scope.area.IsNothing()) {
            Worksheet& ws = scope.area.Parent();
            const long cells = CellCount(UsedArea(ws));
            // The formulas that read the sheet turn into #REF! when it goes.
            step->formulas = TakeFormulas(*step->book, cellLimit_ - cells);
            step->cells = cells + (step->formulas ? static_cast<long>(step->formulas->entries.size()) : 0);
            step->tooLarge = !step->formulas;
            if (!step->tooLarge) step->kept = TakeSheet(ws);
        }
        return step;
    }
    Worksheet& ws = scope.area.Parent();
    step->sheet = &ws;
    step->book = &ws.Parent();
    if (scope.kind == Kind::ShapeText) {
        step->object = scope.object;
        step->textBefore = TakeText(ws, scope.object);
        return step;
    }
    for (const Area& given : scope.area.AreaList())
        step->areas.push_back(Reach(scope.kind, given));
    step->area = step->areas.front();
    const Area& a = step->area;
    if (scope.kind == Kind::RowSizes || scope.kind == Kind::ColumnSizes) {
        const bool rows = scope.kind == Kind::RowSizes;
        step->cells = 2 * (rows ? a.Rows() : a.Columns());
        step->tooLarge = step->cells > cellLimit_;
        if (!step->tooLarge) step->linesBefore = TakeLines(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2);
        return step;
    }
    if (IsInsert(scope.kind)) return step;
    if (scope.kind == Kind::Cells) {
        for (const Area& given : step->areas) {
            step->before.push_back(TakeCells(ws, given, cellLimit_));
            step->cells += step->before.back().Cells();
        }
    } else {
        step->before.push_back(TakeCells(ws, a, cellLimit_));
        step->cells = step->before.back().Cells();
    }
    if (IsDelete(scope.kind)) {
        if (scope.kind == Kind::DeleteRows || scope.kind == Kind::DeleteColumns) {
            const bool rows = scope.kind == Kind::DeleteRows;
            step->linesBefore = TakeLines(ws, rows, rows ? a.row1 : a.col1, rows ? a.row2 : a.col2);
        }
        step->formulas = TakeFormulas(*step->book, cellLimit_ - step->cells);
        if (!step->formulas) step->tooLarge = true;
        else step->cells += static_cast<long>(step->formulas->entries.size());
    }
    step->tooLarge = step->tooLarge || step->cells > cellLimit_;
    if (step->tooLarge) step->before.clear();
    return step;
}

UndoList::Kept UndoList::Keep(StepPtr step) {
    if (step->tooLarge) {
        Clear();
        return Kept::TooLarge;
    }
    step->TakeAfter(*this);
    for (const CellsImage& img : step->after)
        step->cells += img.Cells();
    if (step->cells > cellLimit_) {
        Clear();
        return Kept::TooLarge;
    }
    undo_.push_back(std::move(step));
    while (undo_.size() > kMaxSteps)
        undo_.pop_front();
    redo_.clear();
    mark_ = Take();
    return Kept::Yes;
}

void UndoList::Join(Step& whole, StepPtr part) {
    part->TakeAfter(*this);
    for (const CellsImage& img : part->after)
        part->cells += img.Cells();
    whole.cells += part->cells;
    whole.tooLarge = whole.tooLarge || part->tooLarge;
    whole.parts.push_back(std::move(part));
}

std::string UndoList::UndoCaption() const {
    return undo_.empty() ? std::string() : undo_.back()->caption;
}

std::string UndoList::RedoCaption() const {
    return redo_.empty() ? std::string() : redo_.back()->caption;
}

bool UndoList::Undo() {
    if (Stale()) Clear();
    if (undo_.empty()) return false;
    StepPtr step = std::move(undo_.back());
    undo_.pop_back();
    place_ = Range();
    try {
        step->Back(*this);
        place_ = step->Place(*this);
    } catch (...) {
        // Half put back: neither list describes the workbook any more.
        Clear();
        throw;
    }
    redo_.push_back(std::move(step));
    mark_ = Take();
    return true;
}

bool UndoList::Redo() {
    if (Stale()) Clear();
    if (redo_.empty()) return false;
    StepPtr step = std::move(redo_.back());
    redo_.pop_back();
    place_ = Range();
    try {
        step->Again(*this);
        place_ = step->Place(*this);
    } catch (...) {
        Clear();
        throw;
    }
    undo_.push_back(std::move(step));
    mark_ = Take();
    return true;
}

void UndoList::Clear() {
    Follow();
    place_ = Range();
    undo_.clear();
    redo_.clear();
    renewed_.clear();
}

} // namespace qelWorkbench::app
