// The engine of one workbook: the stages wired together. Each stage has its
// folder under src/ and may include only its own and lower stages' headers,
// in this order (scripts/check-deps fails on an include that reaches up):
//
//   values     values as the worksheet converts and formats them
//   store      cells, texts, line maps and line attributes of a sheet
//   formula    lexer, parser, compiler, writing back as text, formula records;
//              it knows functions only through formula/calls.h
//   functions  the registry of worksheet functions, which fills formula/calls.h
//   names      the table of defined names, which the evaluator and the graph
//              look names up in (below them for that reason)
//   graph      who reads which cell, the reference index, circles
//   eval       the evaluator and the worksheet functions' bodies (above the
//              graph, whose range nodes keep the totals of large ranges)
//   recalc     what to calculate and in which order, the change log
//   edits      structural edits, copies of cells and sheets
//
// Below the object model the stages include only the public headers of
// values (qel/sheet/types.h, datetime.h, numfmt.h). This façade holds each
// stage's state and wires them; what concerns several stages at once (a cell
// written, a name defined) is here. The object model (model/) and the sheet's
// formats and drawing objects (objects/) sit on top.
#pragma once

#include "edits/edits.h"
#include "eval/eval.h"
#include "formula/code.h"
#include "formula/records.h"
#include "functions/functions.h"
#include "graph/graph.h"
#include "names/names.h"
#include "store/store.h"
#include "values/values.h"

#include "qel/sheet/sheet.h"

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qelxl::detail {

// The stages' state up to the evaluator is EvalEnv's (eval.h); the engine
// adds the rest.
struct Engine : EvalEnv {
    explicit Engine(Workbook& b) : EvalEnv(b) {}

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
    uint32_t editMarks = 0; // FormulaRec::mark values handed out to structural edits
    Workbook::RecalcCounters counters;
    uint64_t cellWrites = 0;      // cells whose contents a setter wrote or cleared
    uint64_t structuralEdits = 0; // rows and columns inserted or deleted, counted edit by edit
    std::unordered_map<int, uint64_t> sheetEdits; // the same, by the id of the sheet edited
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
        bool full = false;      // past the limit: nothing more is listed, every cell counts
        uint64_t structural = 0; // structuralEdits when the log was last taken
    } changeLog;
    int calculationHolds = 0; // CalculationHold: reads calculate nothing

    bool AutoCalc() const;

    // Cells (engine.cpp).
    Variant GetValue(Worksheet& ws, long r, long c);
    Variant CachedValue(Worksheet& ws, long r, long c) const;
    // Without `notify` the caller reports the change itself (ChangedArea).
    void SetConstant(Worksheet& ws, long r, long c, const Variant& v, bool notify = true);
    void SetFormula(Worksheet& ws, long r, long c, std::string_view text);
    void SetArrayFormula(Worksheet& ws, const Area& a, std::string_view text);
    void SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows, long acols);
    std::string GetFormula(Worksheet& ws, long r, long c);
    void ClearCell(Worksheet& ws, long r, long c);
    void RemoveFormula(int fid);
    void Changed(int sheet, long r, long c);
    void ChangedArea(int sheet, const Area& a);

    // Calculation (recalc/recalc.cpp).
    void MarkAllDirty();
    // The formula is to be calculated again, and so is what depends on it.
    void MarkDirty(int fid);
    // Rows first..last of the sheet were hidden or shown: the formulas that
    // leave out hidden rows and read some of them are to be dirty.
    void RowsShown(int sheet, long first, long last);
    // Makes them dirty, for the rows hidden or shown so far.
    void SettleRowsShown();
    void Recalc(Worksheet* only = nullptr);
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
    void NoteCell(Worksheet& ws, long r, long c);
    void NoteFormula(const FormulaRec& r);
    void NoteResult(const FormulaRec& r, VT type, double num, const std::string& text);
    // Appends the cells whose values differ from those before and empties the log.
    void TakeChanges(CellChanges& out);
    // Calculates a formula; pulled, it stops short of a result when it meets
    // dirty precedents (false, with them in `blockers`).
    bool Evaluate(int fid, bool pull);
    void RunOne(int fid);

    // Names (the table in names/; defining and deleting, which concern the
    // formulas that use names, in engine.cpp).
    int DefineName(std::string_view name, int scope, std::string_view refersTo);
    // Defines or replaces a name's compiled formula without telling the
    // formulas that use names (DefineName does).
    int PutName(std::string_view name, int scope, CodePtr code);
    void DeleteName(int id);
    std::string NameText(int id) const { return names.Text(id, pctx); }
    // Runs `change` (to names) with the formulas that use names taken out of
    // the graph before and put back, to be calculated again, after.
    void ChangeNames(const std::function<void()>& change);

    // Structure (edits/).
    // The sheets' objects and the workbook's edit followers follow `e`.
    void FollowEdit(const StructuralEdit& e);
    // Copies `from` with the top-left at (row, col), `down` times one under the
    // other and `right` times side by side; the source is read once.
    void CopyCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col, long down = 1,
                   long right = 1);
    struct CopiedCell {
        long r, c;
        Cell cell;
        std::string text;
        CodePtr code;
        std::shared_ptr<const TextRuns> runs; // a text's fonts
        // An array formula whose whole block is copied: its top-left cell and
        // size (arows 0 otherwise; a cut block pastes as plain formulas).
        long orow = 0, ocol = 0, arows = 0, acols = 0;
    };
    // One paste of copied cells, moved by (dr, dc), over `from` moved alike.
    void PasteCells(Worksheet& dst, const std::vector<CopiedCell>& items, long dr, long dc, const Area& from);
    void SheetDeleted(Worksheet& ws);
};

} // namespace qelxl::detail

#include "graph/deps.h"
