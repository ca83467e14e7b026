/*
 * Builds the step object that matches an edit's kind and does the work the step classes have in
 * common. A step opens its journal before a structural edit and closes it after; taking the edit
 * back then replays the journal and, where formulas were kept, writes those too. Recorded sheet
 * pointers go through `UndoList::Live` before use, because a deleted sheet comes back as a
 * different object. Formulas and names are compared before they are written, so SheetChange is
 * raised just for cells that differ.
 */
#include "undo/KindStep.h"

#include "UndoImages.h"
#include "UndoList.h"

namespace qelWorkbench::app::undo {

using Kind = EditScope::Kind;
using qelxl::Area;
using qelxl::Range;
using qelxl::Worksheet;

// The one place that knows which class keeps which kind; a kind without a
// case here fails to compile (-Wswitch).
std::unique_ptr<KindStep> MakeStep(Kind kind) {
    switch (kind) {
    case Kind::Cells:
        return MakeCellsStep();
    case Kind::RowSizes:
    case Kind::ColumnSizes:
        return MakeSizesStep();
    case Kind::InsertRows:
    case Kind::InsertColumns:
    case Kind::InsertCellsDown:
    case Kind::InsertCellsRight:
        return MakeInsertStep();
    case Kind::DeleteRows:
    case Kind::DeleteColumns:
    case Kind::DeleteCellsUp:
    case Kind::DeleteCellsLeft:
        return MakeDeleteStep();
    case Kind::Sheets:
        return MakeSheetsStep();
    case Kind::ShapeText:
        return MakeShapeTextStep();
    case Kind::MoveCells:
        return MakeMoveStep();
    }
    // Not reached: every kind has its case above.
    return nullptr;
}

Range KindStep::Place(UndoList&) const {
    return {};
}

bool KindStep::Holds(const UndoList&, bool) const {
    return true;
}

void KindStep::StartJournal(qelxl::Workbook& book) {
    // The old scope ends before the journal is emptied, and only then does a new one begin. A step
    // runs this again on each redo, so the journal holds the latest run alone.
    keeping_.reset();
    journal_.Clear();
    keeping_.emplace(book, journal_);
}

void KindStep::RestoreJournal(UndoList& list) const {
    journal_.Restore([&list](const Worksheet* ws) { return &list.Live(const_cast<Worksheet*>(ws)); });
}

// One area comes out for each that goes in, in the same order, so `front()` is still the edit's
// first. Inserting rows over B3:D5 gives {3, 1, 5, kMaxColumns}; cell edits keep their own bounds.
std::vector<Area> Reach(const EditScope& scope) {
    const Kind k = scope.kind;
    const bool rows = k == Kind::InsertRows || k == Kind::DeleteRows || k == Kind::RowSizes;
    const bool columns = k == Kind::InsertColumns || k == Kind::DeleteColumns || k == Kind::ColumnSizes;
    std::vector<Area> areas;
    for (const Area& a : scope.area.AreaList()) {
        if (rows)
            areas.push_back({a.row1, 1, a.row2, qelxl::kMaxColumns});
        else if (columns)
            areas.push_back({1, a.col1, qelxl::kMaxRows, a.col2});
        else
            areas.push_back(a);
    }
    return areas;
}

void Changed(UndoList& list, Worksheet& ws, const std::vector<Area>& where) {
    list.App().FireSheetChange(ws, Range(ws, where));
}

void PutFormulas(const FormulaImage& formulas, UndoList& list) {
    for (const FormulaImage::NameEntry& n : formulas.names) {
        qelxl::Name* name = n.name;
        // The names of a deleted sheet went with it; the sheet an undo brought
        // back has names of its own (PutSheet), which take the place back.
        if (n.scope && n.scope->Deleted()) {
            // If the recorded sheet has no living successor, `name` becomes null and the entry is
            // passed over.
            Worksheet& live = list.Live(n.scope);
            name = live.Deleted() ? nullptr : live.Names().Find(n.bare);
        }
        if (name && name->RefersTo() != n.refersTo) name->SetRefersTo(n.refersTo);
    }
    for (const FormulaImage::Entry& e : formulas.entries) {
        Worksheet& ws = list.Live(e.sheet);
        // An array formula belongs to its whole block, so it is compared, written and reported as
        // one area, not cell by cell.
        if (e.array) {
            const Range block(ws, *e.array);
            if (!block.HasArray() || block.FormulaArray() != e.formula) {
                block.SetFormulaArray(e.formula);
                Changed(list, ws, {*e.array});
            }
            continue;
        }
        Range cell = ws.Cells(e.row, e.col);
        if (cell.Formula() != e.formula) {
            cell.SetFormula(e.formula);
            Changed(list, ws, {Area{e.row, e.col, e.row, e.col}});
        }
    }
}

// Serves undo of a delete as well as redo of an insert: cells deleted leftwards come back by
// pushing their neighbours right.
long InsertShift(Kind kind) {
    return kind == Kind::InsertCellsRight || kind == Kind::DeleteCellsLeft ? qelxl::xlShiftToRight
                                                                           : qelxl::xlShiftDown;
}

long DeleteShift(Kind kind) {
    return kind == Kind::InsertCellsRight || kind == Kind::DeleteCellsLeft ? qelxl::xlShiftToLeft : qelxl::xlShiftUp;
}

void InsertPlain(const Range& r, long shift) {
    // An insert over copied whole lines would paste them.
    qelxl::Application& app = r.Parent().Parent().Parent();
    // Remembered before the clipboard is cleared, and copied again on both ways out, so a refused
    // insert does not cost the user the copied range.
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

} // namespace qelWorkbench::app::undo
