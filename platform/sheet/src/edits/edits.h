// Structural edits: inserting and deleting rows and columns (one transformer
// per direction, line_edit.h), copying cells and sheets, moving cells
// (move_cells.cpp), deleting a sheet. Every edit that creates formula records
// takes them from the workbook's one allocator (FormulaTable).
//
// The stages below are handed in (RecalcState: the stores, the formula records,
// the names, the graph and the calculation's queues). What lies above them is
// reached through two narrow interfaces: the cell and name writes that concern
// every stage at once (EditWrites, the façade's) and the sheets' objects and
// the workbook (EditModel, the object model's). Sheets are passed as opaque
// handles (SheetStore::sheet) to hand back to those.
#pragma once

#include "formula/code.h"
#include "recalc/recalc.h"

#include "qel/sheet/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelxl::detail {

// The span a1..a2 of lines (a single line when `single`) after lines from
// `first` on moved by `count` (negative: -count lines deleted); false when it
// was deleted or pushed beyond `maxLine`.
bool ShiftSpan(long& a1, long& a2, bool single, long first, long count, long maxLine);
// A reference after `e`; Bad when what it names was deleted.
AbsRef AdjustRef(const AbsRef& in, const StructuralEdit& e);
// A defined name's reference after `e`: its relative coordinates are
// distances from the cells that use it, which the edit leaves as they are;
// only its absolute ones on the edit's axis move.
AbsRef AdjustNameRef(const AbsRef& in, const StructuralEdit& e);
// A reference once the sheet `sheet` went (`order`: the sheets' ids in tab
// order, that sheet still among them): #REF! when it read that sheet alone; a
// span whose end it was ends at the next sheet inward, or reads that one
// sheet when it is the other end.
AbsRef CutRef(const AbsRef& in, int sheet, const std::vector<int>& order);
// Where a cell goes through `e`; false when it is deleted.
bool MovePoint(long& r, long& c, const StructuralEdit& e);
// The blocks of `block`'s size with the top-left at (row, col), `down` times
// one under the other and `right` times side by side.
std::vector<Area> Repeats(const Area& block, long row, long col, long down, long right);

// Writes that tie the store, the records, the graph and the calculation
// together.
class EditWrites {
public:
    virtual void RemoveFormula(int fid) = 0;
    // Writes a constant and reports the cell changed.
    virtual void WriteConstant(Worksheet& ws, long r, long c, const Variant& v) = 0;
    virtual void SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows,
                         long acols) = 0;
    virtual int PutName(std::string_view name, int scope, CodePtr code) = 0;
    virtual int DefineName(std::string_view name, int scope, std::string_view refersTo) = 0;
    virtual void ChangeNames(const std::function<void()>& change) = 0;

protected:
    ~EditWrites() = default;
};

// What follows an edit outside the cells: the sheets' formats and drawing
// objects and the holders of formulas outside the cells.
class EditModel {
public:
    virtual ~EditModel() = default;
    // An edit that would cut a merged area apart.
    virtual bool SplitsMerge(Worksheet& ws, const StructuralEdit& e) = 0;
    // Why `e` may not be made on `ws` (it would cut apart what stands on its
    // cells, a table's header, a pivot table); empty when it may.
    virtual std::string Refusal(Worksheet&, const StructuralEdit&) { return {}; }
    // Points from the top (left) of the sheet to the start of `line`.
    virtual double LineStart(Worksheet& ws, bool rows, long line) = 0;
    // Drawing objects below (right of) `start` move by `delta` points, as the
    // lines from `first` that `count` inserts (deletes) move them.
    virtual void FollowLines(Worksheet& ws, bool rows, double start, double delta, long first, long count) = 0;
    // Every sheet's objects and the workbook's edit followers follow `e`.
    virtual void FollowEdit(const StructuralEdit& e) = 0;
    virtual void FollowSheetDeleted(Worksheet& ws) = 0;
    // Formats, merged areas, notes, validation and hyperlinks of `from` go with
    // cells copied onto each block of `to`.
    virtual void CopyObjects(Worksheet& src, const Area& from, Worksheet& dst,
                             const std::vector<Area>& to) = 0;
    // The same for moved cells: the cells they leave keep none.
    virtual void MoveObjects(Worksheet& src, const Area& from, Worksheet& dst, long row, long col) = 0;
    // A sheet's name copied to name `to` keeps what the object model keeps of it.
    virtual void NameCopied(const NameRec& from, int to) = 0;
};

// The edits stage: its own state and the edits, over the stages handed in.
class Edits {
public:
    Edits(RecalcState& core, EditWrites& writes) : core_(core), writes_(writes) {}
    Edits(const Edits&) = delete;
    Edits& operator=(const Edits&) = delete;

    // The object model, attached once the workbook stands.
    void Attach(std::unique_ptr<EditModel> model) { model_ = std::move(model); }

    // Carries out a row or column insert or delete on its worksheet through the
    // transformer for its direction.
    void Apply(SheetStore& st, const StructuralEdit& e);
    // What an insert or delete rewrote, as its record keeps it: the formulas
    // (by their cells after the edit) and the names, as they read before it.
    struct Rewritten {
        std::vector<RecalcState::CodeWas> codes;
        std::vector<RecalcState::NameWas> names;
    };
    // Takes back the insert or delete `made`: the opposite edit of the lines
    // alone, which writes back what `rewritten` holds instead of rewriting
    // references itself, refuses nothing and moves nothing outside the cells
    // (what those held goes back through their own records).
    void TakeBack(SheetStore& st, const StructuralEdit& made, const Rewritten& rewritten);
    // The transformers (the edit says rows or columns, whole or in a band). Their
    // cost follows the cells moved and the formulas, names and objects whose
    // references the edit changes, not the size of the sheet or the workbook.
    // With `given`, the references are those it holds (TakeBack).
    void InsertLines(SheetStore& st, const StructuralEdit& e, const Rewritten* given = nullptr);
    void DeleteLines(SheetStore& st, const StructuralEdit& e, const Rewritten* given = nullptr);
    // Counts the edit; the sheets' objects and the edit followers follow it.
    void Follow(int sheet, const StructuralEdit& e);

    struct CopiedCell {
        long r, c;
        Cell cell;
        std::string text;
        CodePtr code;
        std::shared_ptr<const TextRuns> runs; // a text's fonts
        // An array formula whose whole block is copied: its top-left cell and
        // size (arows 0 otherwise; a cut block pastes as plain formulas).
        long orow = 0, ocol = 0, arows = 0, acols = 0;
        // A formula the engine cannot read takes its value along.
        bool held = false;
        VT heldType = VT::Empty;
        double heldNum = 0;
        std::string heldText{};
    };
    // Copies `from` onto each block of `to` (blocks of its size); the source
    // is read once, before any block is written, so blocks that overlap it
    // all take what it held.
    void CopyCells(SheetStore& ss, const Area& from, SheetStore& ds, const std::vector<Area>& to);
    // The same with the top-left at (row, col), `down` times one under the
    // other and `right` times side by side.
    void CopyCells(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col, long down = 1,
                   long right = 1);
    // The cells of `from` that hold something, read once for pasting; those
    // stored, which end at the sheet's last used column (StoredPart).
    std::vector<CopiedCell> ReadCells(SheetStore& ss, const Area& from);
    static Area StoredPart(const SheetStore& ss, const Area& from);
    // One paste of copied cells, moved by (dr, dc), over `from` moved alike.
    void PasteCells(SheetStore& ds, const std::vector<CopiedCell>& items, long dr, long dc, const Area& from);

    // Moves the cells of `from` on `ss` (contents, formulas, formats and all
    // cells carry) to the block with its top-left at (row, col) on `ds`, in
    // place of what that block held. Array blocks that `from` or the block
    // cut apart are the caller's to refuse. Every reference to a moved cell,
    // or to an area wholly inside `from`, in a formula of any sheet, a name
    // or a moved formula, reads the new place; the others stay, so a moved
    // formula keeps reading the cells it read, and one reading the cells the
    // block lands on reads what lands there. The cost follows the cells moved
    // and their readers, which the graph lists, not the workbook's size.
    void MoveCells(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col);
    // The formulas outside both blocks (by id) and the names (by id) whose
    // references that move would change, before it is made.
    struct MoveReach {
        std::vector<int> formulas, names;
    };
    MoveReach MoveReaders(SheetStore& ss, const Area& from, SheetStore& ds, long row, long col);

    // Copies the cells, formulas, sheet-level names, row and column attributes of
    // `ss` (of `source`'s workbook, which may be this one) into the empty sheet
    // `ds` of this workbook, visiting only what `ss` holds. References to `ss`
    // become references to `ds`; in another workbook, references to the source
    // workbook's other sheets become #REF! (the engine keeps no links between
    // workbooks).
    void CopySheet(const Edits& source, SheetStore& ss, SheetStore& ds);
    // A sheet deleted: its formulas and names go, references to it elsewhere
    // become #REF!.
    void SheetDeleted(SheetStore& st);

    RecalcState& Core() { return core_; }
    EditWrites& Writes() { return writes_; }
    EditModel& Model() { return *model_; }

    uint32_t marks = 0; // FormulaRec::mark values handed out to structural edits
    // Rows and columns inserted or deleted and cells moved away, by the id of
    // the sheet edited (RecalcState::structuralEdits counts the lines' edits).
    std::unordered_map<int, uint64_t> sheetEdits;
    // One more edit counted for `sheet` (an undo gives the count back).
    void CountEdit(int sheet);

private:
    RecalcState& core_;
    EditWrites& writes_;
    std::unique_ptr<EditModel> model_;
};

} // namespace qelxl::detail
