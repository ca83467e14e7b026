// Calculation: cells written, what is dirty, the order it is calculated in,
// circles, and the change log of the cells whose values a step changed.
#pragma once

#include "eval/eval.h"
#include "formula/records.h"

#include "qel/sheet/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qel {
class Progress;
}

namespace qelxl::detail {

// The state of the stages up to calculation; the engine extends it.
struct RecalcState : EvalEnv {
    explicit RecalcState(Workbook& b) : EvalEnv(b) {}

    // Work to do.
    std::vector<uint64_t> pending; // changed cells whose dependents are not yet dirty
    std::vector<std::pair<int, Area>> pendingAreas;
    // Rows hidden or shown (sheet id, rows as Area rows) whose SUBTOTALs are
    // not yet dirty: settled once before a calculation or a structural edit,
    // not once a row, as a file or a macro hides rows one at a time.
    std::vector<std::pair<int, Area>> rowsShown;
    std::vector<int> dirty; // formulas marked dirty (may hold clean ones)
    // A structural edit moved what volatile formulas may read. Every
    // recalculation calculates them (and what reads them), so the edit only
    // asks for one instead of marking each of them.
    bool volatilesDue = false;
    std::vector<std::pair<int, std::pair<long, long>>> circles;
    bool calculating = false;
    std::unique_ptr<Ctx> evalCtx;
    std::vector<int> blockers; // the dirty precedents the last pulled evaluation met
    std::vector<int> workStack;
    std::vector<int> circularRecs;
    RecalcCounters counters;
    uint64_t calculationsRun = 0; // as counters.passes, but never reset
    // The application's calculation mode, which the object model owns and
    // points this at when it makes the workbook.
    const long* calculationMode = nullptr;
    uint64_t structuralEdits = 0; // rows and columns inserted or deleted, counted edit by edit
    // The cells whose values may have changed since the last step took them:
    // each with its value before its first change, so that a value written
    // and put back (a validation's trial entry) counts as no change. A cell
    // may be listed more than once; its first entry holds the value before.
    struct ChangeLog {
        struct Entry {
            int sheet;
            int32_t prow, pcol;
            Variant before;
        };
        std::vector<Entry> entries;
        bool full = false;       // past the limit: nothing more is listed, every cell counts
        uint64_t structural = 0; // structuralEdits when the log was last taken
    } changeLog;
    int calculationHolds = 0; // CalculationHold: reads calculate nothing
    // How far the calculation under way got, for its reports: the formulas
    // it has to calculate and has calculated, whether it said what it does
    // yet, and whether the person asked it to stop.
    struct Told {
        size_t due = 0, done = 0;
        bool staged = false, stop = false;
    } told;

    uint64_t cellWrites = 0; // cells whose contents a setter wrote or cleared
    uint64_t nameWrites = 0; // names defined, redefined, deleted, shown or hidden

    bool AutoCalc() const { return *calculationMode != xlCalculationManual; }
    // A cell's value as last calculated.
    Variant CachedValue(const SheetStore& st, long r, long c) const;

    // Cells (recalc/cells.cpp).
    Variant GetValue(SheetStore& st, long r, long c);
    // Without `notify` the caller reports the change itself (ChangedArea).
    void SetConstant(SheetStore& st, long r, long c, const Variant& v, bool notify = true);
    void SetFormula(SheetStore& st, long r, long c, std::string_view text);
    void SetArrayFormula(SheetStore& st, const Area& a, std::string_view text);
    void SetCode(SheetStore& st, long r, long c, CodePtr code, long orow, long ocol, long arows, long acols);
    // The cell about to be written, kept for the open record, noted for the
    // change list and emptied of its formula or value: where every write of
    // a cell's contents starts, an undo's too.
    Cell& Emptied(SheetStore& st, long r, long c);
    // The same for a cell its writer noted and kept itself (an undo writing
    // back a block of them).
    void Vacate(SheetStore& st, Cell& cell);
    // The formula record of a cell emptied for it (SetCode without its
    // checks): entered in the graph, to be calculated. Returns its id.
    int PlaceCode(SheetStore& st, Cell& cell, long r, long c, CodePtr code, long orow, long ocol, long arows,
                  long acols);
    std::string GetFormula(SheetStore& st, long r, long c);
    void ClearCell(SheetStore& st, long r, long c);
    void RemoveFormula(int fid);
    void Changed(int sheet, long r, long c);
    void ChangedArea(int sheet, const Area& a);

    // What the open edit record (store/record.h) keeps of cells, formulas and
    // names (recalc/kept.cpp). KeepCell comes before anything of a cell is
    // written (its value, formula, flags, text runs): its whole state, once
    // until lines move. KeepCode before a formula's references are rewritten
    // where it stands (a move of cells, a deleted sheet), KeepName before a
    // name's definition changes or the name comes or goes.
    // With `leaving`, the cell's text and its formula's text result are
    // emptied next (Emptied): they move into the record instead of a copy.
    void KeepCell(SheetStore& st, long r, long c, bool leaving = false);
    void KeepCode(int fid);
    void KeepName(int id);
    // Formulas (by the cell they stand in) and names as a record kept them.
    struct CodeWas {
        SheetStore* st;
        long row, col;
        CodePtr code;
    };
    struct NameWas {
        int id;
        CodePtr code;
        std::string text;
        bool alive;
        std::shared_ptr<const TableShape> table = nullptr; // a table's columns
    };
    NameWas NameNow(int id) const;
    void KeepName(const NameWas& was);
    // Writes them back, taking the formulas and the formulas that use names
    // out of the graph and back in; what they held goes into the open record.
    void PutFormulas(const std::vector<CodeWas>& codes, const std::vector<NameWas>& names);

    // Names (the table in names/; defining and deleting, which concern the
    // formulas that use names, in recalc/name_writes.cpp).
    int DefineName(std::string_view name, int scope, std::string_view refersTo);
    // Defines or replaces a name's compiled formula without telling the
    // formulas that use names (DefineName does).
    int PutName(std::string_view name, int scope, CodePtr code);
    void DeleteName(int id);
    std::string NameText(int id) const { return names.Text(id, pctx); }
    // Runs `change` (to names) with the formulas that use names taken out of
    // the graph before and put back, to be calculated again, after.
    void ChangeNames(const std::function<void()>& change);
    // Makes a new name's object (the object model's type), given its id.
    std::function<std::shared_ptr<Name>(int id)> nameObject;

    // The tab order changed: `fill` writes it into pctx.order, whose room
    // the caller made before it changed anything. The formulas reading spans of
    // sheets leave the graph under the old order and enter it under the new
    // one, to be calculated again (recalc/recalc.cpp).
    void ReorderSheets(const std::function<void(std::vector<int>& order)>& fill);

    // Calculation (recalc/recalc.cpp).
    void MarkAllDirty();
    // The formula is to be calculated again, and so is what depends on it.
    void MarkDirty(int fid);
    // Rows first..last of the sheet were hidden or shown: the formulas that
    // leave out hidden rows and read some of them are to be dirty.
    void RowsShown(int sheet, long first, long last);
    // Makes them dirty, for the rows hidden or shown so far.
    void SettleRowsShown();
    // Only the formulas of the sheet whose store is `only`, when given.
    void Recalc(const SheetStore* only = nullptr);
    void EnsureCalculated() {
        if (AutoCalc() && !calculating && calculationHolds == 0 &&
            (!pending.empty() || !pendingAreas.empty() || !dirty.empty() || !rowsShown.empty() ||
             volatilesDue))
            Recalc();
    }
    // The change log (recalc/changes.cpp). NoteCell and NoteFormula come
    // before a cell or a formula's result changes; NoteResult after a result
    // was stored, given the one before, and lists the cell only when they
    // differ.
    void NoteCell(const SheetStore& st, long r, long c);
    // `cells` cells are noted next, one after another: a log they would take
    // past its limit counts every cell at once, before they are noted.
    void NoteCells(size_t cells);
    // Every cell counts as changed this step.
    void NoteEverything();
    void NoteFormula(const FormulaRec& r);
    void NoteResult(const FormulaRec& r, VT type, double num, const std::string& text);
    // Appends the cells whose values differ from those before, by sheet id
    // (the engine puts the sheets in tab order), and empties the log.
    void TakeChanges(CellChanges& out);
    // Calculates a formula; pulled, it stops short of a result when it meets
    // dirty precedents (false, with them in `blockers`).
    bool Evaluate(int fid, bool pull);
    void RunOne(int fid);
};

} // namespace qelxl::detail
