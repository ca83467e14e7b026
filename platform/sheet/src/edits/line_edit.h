// What every row and column insert or delete shares. A transformer
// (insert_lines.cpp, delete_lines.cpp) runs these steps around its own
// change of the store:
//   1. refusals: a merged area or an array block cut apart, data pushed off
//      the sheet; nothing has changed when one raises;
//   2. Collect: the formulas and names the edit concerns, with their
//      references as they will read afterwards. For whole lines these are
//      the formulas on the lines near the edit whose relative references it
//      cuts (with the rest of an array block one of them belongs to), found
//      by their lines in the sheet's reference index (graph/graph.h), the
//      other formulas the index holds that the edit reaches, and those on
//      deleted lines; the rest keep
//      their compiled form, since their references move exactly as far as
//      they do;
//   3. Unhook: those leave the graph while the old layout holds, and the
//      formulas on deleted lines go;
//   4. the transformer changes the store: the line map for whole lines, the
//      cells of a band of lines moved one by one;
//   5. Rehook: new references, back into the graph; what reads changed inputs
//      (areas grown, shrunk or deleted), the position readers, the volatile
//      formulas and what depends on them are to be calculated again;
//   6. Follow: drawing objects, formats, notes, validation, hyperlinks and
//      charts, and the workbook's edit followers.
// While an edit is recorded (store/record.h), the cells, formulas and line
// attributes the edit drops are kept before step 3, and after step 5 the edit
// itself, with the references it rewrote. Its undo (Edits::TakeBack) is the
// opposite edit given those references: it refuses nothing, rewrites none
// itself and skips step 6, whose writes went into the record on their own.
#pragma once

#include "edits/edits.h"

#include "qel/reserve.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace qelxl::detail {

class LineEdit {
public:
    LineEdit(Edits& edits, SheetStore& st, const StructuralEdit& e, const Edits::Rewritten* given);

    // The steps in order, `change` (step 4) in the middle. Until Collect
    // has run nothing has changed; from Unhook on the edit runs to its end,
    // on the memory kept back should memory run out (qel/reserve.h).
    template <class F> void Run(F&& change) {
        if (!given_) RefuseSplits();
        Collect();
        const qel::Reserve::Use whole;
        Unhook();
        change();
        Moved();
        Rehook();
        if (!given_) Follow();
    }

    void RefuseSplits() const;
    // For an insert: lines pushed past the sheet's last line must hold no
    // values; attributes there are dropped.
    void RefusePushOff();
    void Collect();
    void Unhook();
    // Step 4 for a band of lines, cell by cell (lines along the edit's axis,
    // `cross` on the other): a cell moves to line `to`, or goes. The band's
    // lines that hold cells are BandFirst()..BandLast() across and up to
    // UsedLines() along.
    void MoveCell(long line, long cross, long to);
    void DropCell(long line, long cross);
    // What step 4 changed is kept: places kept before it name other cells.
    void Moved();
    long BandFirst() const { return e_.bandFirst; }
    long BandLast() const { return std::min(e_.bandLast, st_.Used(!rows_)); }
    long UsedLines() const { return st_.Used(rows_); }
    void Rehook();
    void Follow();

    bool Whole() const { return whole_; }
    bool Rows() const { return rows_; }
    long First() const { return first_; }
    long Last() const { return last_; }
    long Count() const { return e_.count; }

private:
    struct Change {
        int fid;
        CodePtr code;
        bool inputs; // what it reads changed (an area grew, shrank or went)
    };
    Cell* CellAt(long line, long cross);
    // The cells of the deleted lines (or of those pushed off) go into the
    // record before anything of theirs goes.
    void KeepDropped(long first, long last);
    // Adds the formula to the candidates unless it is there; false when not added.
    bool Consider(int fid);
    // Every cell of the array block `r` belongs to.
    void ConsiderBlock(const FormulaRec& r);
    // `given`: the code an undo writes back, if any.
    void Examine(int fid, const CodePtr* given);
    bool ReadsMovedBand(int fid) const;
    // A whole-line edit leaves the formula's relative references as they are.
    bool RelativeLinesStay(const FormulaRec& r) const;
    void AdjustAreas();

    Edits& edits_;
    RecalcState& core_;
    SheetStore& st_;
    Worksheet& ws_; // for the object model
    const StructuralEdit& e_;
    const int sheet_;
    const bool rows_;
    const int axis_;
    const bool whole_;
    const long first_;
    const long last_; // the last deleted line; first - 1 for an insert
    const bool pushesOff_; // an insert that pushes used lines past the sheet's end
    const Edits::Rewritten* given_; // an undo's: the references to write
    // An undo's codes: of the first candidates, one each in their order, and
    // of cells of array blocks by formula.
    std::vector<CodePtr> givens_;
    std::unordered_map<int, CodePtr> givenBlocks_;
    MappedCodes mapped_;
    uint32_t seen_ = 0;
    std::vector<int> candidates_;
    std::vector<int> dying_;
    std::vector<Change> changes_;
    struct NameChange {
        int id;
        CodePtr code;
        std::shared_ptr<const TableShape> table;
    };
    std::vector<NameChange> names_;
    std::vector<int> nameUsers_;
    // Names reading some line relatively along the edit's axis (upper case).
    std::vector<std::string> relativeNames_;
    std::vector<int> positionReaders_;
    double lineStart_ = 0, lineSpan_ = 0; // points before the first line, and of the deleted lines
};

} // namespace qelxl::detail
