// One edit the undo list keeps, of one kind: each kind (cells, line sizes,
// lines inserted, lines deleted, sheets, a shape's text, cells moved) is a
// class of its own in its own file behind this interface. The list calls, in
// order:
//   1. TakeBefore, before the edit runs: the state the edit will change;
//   2. TakeAfter, once the edit went in: the state it left, where redoing
//      needs more than making the edit again;
//   3. Back and Again, any number of times, alternately: the state put back
//      through the engine's own operations, so dependants recalculate and
//      SheetChange is raised as for any other change;
//   4. Place after each Back or Again: the cells put back, for the window to
//      select;
//   5. Holds, at any time: whether what the step would write over is still
//      what it left, for a kind whose changes the list's counters of cell
//      writes and structural edits do not see.
// A step knows nothing of the edits made within its own (the list groups
// those) nor of the window.
#pragma once

#include "qelWorkbench/app/EditScope.h"

#include "qel/sheet/editjournal.h"
#include "qel/sheet/sheet.h"

#include <memory>
#include <optional>
#include <vector>

namespace qelWorkbench::app {
class UndoList;
}

namespace qelWorkbench::app::undo {

struct FormulaImage;

class KindStep {
public:
    KindStep() = default;
    virtual ~KindStep() = default;
    KindStep(const KindStep&) = delete;
    KindStep& operator=(const KindStep&) = delete;

    // Raises qel::Error when the engine cannot read what the edit will change.
    virtual void TakeBefore(const EditScope& scope, UndoList& list) = 0;
    virtual void TakeAfter(UndoList& list) = 0;
    // Raise qel::Error when the engine refuses; the list is cleared then.
    virtual void Back(UndoList& list) = 0;
    virtual void Again(UndoList& list) = 0;
    // Nothing for kinds that put back no cells.
    virtual qelxl::Range Place(UndoList& list) const;
    // `undone`: the step was taken back (it waits to be made again). True
    // for the kinds the list's counters follow.
    virtual bool Holds(const UndoList& list, bool undone) const;

    // The cells the step holds, against the list's limit: those it changes
    // (cells written in place count once, not before and after).
    long Cells() const { return cells_; }
    // Nothing was kept: the edit cannot be taken back.
    bool TooLarge() const { return tooLarge_; }

protected:
    // For kinds that make structural edits: what the edit changed outside the
    // cells (references, areas, anchors, merged areas) is kept from
    // StartJournal until StopJournal; Restore writes it back once the lines or
    // sheets are back. Again keeps it afresh while it makes the edit again.
    void StartJournal(qelxl::Workbook& book);
    void StopJournal() { keeping_.reset(); }
    void RestoreJournal(UndoList& list) const;

    long cells_ = 0;
    bool tooLarge_ = false;

private:
    qelxl::EditJournal journal_;
    std::optional<qelxl::JournalScope> keeping_;
};

// The step for an edit of that kind, yet to take anything.
std::unique_ptr<KindStep> MakeStep(EditScope::Kind kind);

// One maker per kind, each in the kind's own file.
std::unique_ptr<KindStep> MakeCellsStep();
std::unique_ptr<KindStep> MakeSizesStep();
std::unique_ptr<KindStep> MakeInsertStep();
std::unique_ptr<KindStep> MakeDeleteStep();
std::unique_ptr<KindStep> MakeSheetsStep();
std::unique_ptr<KindStep> MakeShapeTextStep();
std::unique_ptr<KindStep> MakeMoveStep();

// What several kinds share.

// The areas an edit of `scope` reaches: whole lines for line edits.
std::vector<qelxl::Area> Reach(const EditScope& scope);
// Raises SheetChange for `where`; the saved state follows the writes by itself.
void Changed(UndoList& list, qelxl::Worksheet& ws, const std::vector<qelxl::Area>& where);
// Writes back the formulas and names a delete turned into #REF!, where they
// differ now.
void PutFormulas(const FormulaImage& formulas, UndoList& list);
// The shift that makes (insert) or takes away (delete) the cells of an edit
// of that kind again.
long InsertShift(EditScope::Kind kind);
long DeleteShift(EditScope::Kind kind);
// Inserts cells as they were, never copies of what the engine holds as copied.
void InsertPlain(const qelxl::Range& r, long shift);

} // namespace qelWorkbench::app::undo
