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
//   recalc     cells written (which ties the store, the records, the graph and
//              the calculation together), what to calculate and in which
//              order, the change log
//   edits      structural edits, copies and moves of cells, copies of sheets
//
// Below the object model the stages include only the public headers of
// values (qel/sheet/types.h, datetime.h, numfmt.h). This façade holds each
// stage's state and wires them: it hands the edits the writes they make and
// defines names, whose objects belong to the object model. The object model (model/) and the sheet's
// formats and drawing objects (objects/) sit on top.
#pragma once

#include "edits/edits.h"
#include "recalc/recalc.h"

#include "qel/sheet/sheet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace qelxl::detail {

// The stages' state up to the evaluator is EvalEnv's (eval.h), calculation's
// RecalcState's (recalc.h), the edits' Edits' (edits.h); the engine holds them,
// carries out the writes that concern several stages and hands those to the edits.
struct Engine final : RecalcState, EditWrites {
    explicit Engine(Workbook& b);

    Edits edits;
    // What holds formulas outside the cells (Workbook::AddEditFollower).
    std::vector<EditFollower*> followers;
    // Writes of the workbook's own that no store counts: sheets added,
    // deleted or moved, the standard format and the date system
    // (Workbook::Revision).
    uint64_t bookWrites = 0;
    // The last circle CircularCell found, for the sheet it looked on first:
    // good while the graph's generation stands (the status bar asks often).
    struct CircleMemo {
        uint64_t generation = 0;
        uint64_t entries = 0; // DepGraph::entries when it was found
        int first = -1;
        std::optional<CircleCell> cell;
    } circleMemo;

    // The cell writes the edits make (recalc/cells.cpp).
    void WriteConstant(Worksheet& ws, long r, long c, const Variant& v) override {
        RecalcState::SetConstant(ws.Store(), r, c, v);
    }
    void SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows,
                 long acols) override {
        RecalcState::SetCode(ws.Store(), r, c, std::move(code), orow, ocol, arows, acols);
    }

    // The object model's cell reads and writes, by sheet (recalc/cells.cpp).
    using RecalcState::CachedValue;
    using RecalcState::ClearCell;
    using RecalcState::GetFormula;
    using RecalcState::GetValue;
    using RecalcState::NoteCell;
    using RecalcState::Recalc;
    using RecalcState::SetArrayFormula;
    using RecalcState::SetConstant;
    using RecalcState::SetCode;
    using RecalcState::SetFormula;
    Variant CachedValue(Worksheet& ws, long r, long c) const { return CachedValue(ws.Store(), r, c); }
    Variant GetValue(Worksheet& ws, long r, long c) { return GetValue(ws.Store(), r, c); }
    void SetConstant(Worksheet& ws, long r, long c, const Variant& v, bool notify = true) {
        SetConstant(ws.Store(), r, c, v, notify);
    }
    void SetFormula(Worksheet& ws, long r, long c, std::string_view text) { SetFormula(ws.Store(), r, c, text); }
    void SetArrayFormula(Worksheet& ws, const Area& a, std::string_view text) {
        SetArrayFormula(ws.Store(), a, text);
    }
    std::string GetFormula(Worksheet& ws, long r, long c) { return GetFormula(ws.Store(), r, c); }
    void ClearCell(Worksheet& ws, long r, long c) { ClearCell(ws.Store(), r, c); }
    void NoteCell(Worksheet& ws, long r, long c) { NoteCell(ws.Store(), r, c); }
    void Recalc(Worksheet* only) { RecalcState::Recalc(only ? &only->Store() : nullptr); }
    // The change log's cells, the sheets in tab order.
    void TakeChanges(CellChanges& out);
    void RemoveFormula(int fid) override { RecalcState::RemoveFormula(fid); }

    // The name writes the edits make (recalc/name_writes.cpp).
    int DefineName(std::string_view name, int scope, std::string_view refersTo) override {
        return RecalcState::DefineName(name, scope, refersTo);
    }
    int PutName(std::string_view name, int scope, CodePtr code) override {
        return RecalcState::PutName(name, scope, std::move(code));
    }
    void ChangeNames(const std::function<void()>& change) override { RecalcState::ChangeNames(change); }

    // Structure (edits/).
    void ApplyStructuralEdit(Worksheet& ws, const StructuralEdit& e) { edits.Apply(ws.Store(), e); }
    // Copies `from` with the top-left at (row, col), `down` times one under the
    // other and `right` times side by side.
    void CopyCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col, long down = 1,
                   long right = 1) {
        edits.CopyCells(src.Store(), from, dst.Store(), row, col, down, right);
    }
    // Copies `from` onto each block of `to`, reading it once.
    void CopyCells(Worksheet& src, const Area& from, Worksheet& dst, const std::vector<Area>& to) {
        edits.CopyCells(src.Store(), from, dst.Store(), to);
    }
    // Moves `from` to the block with its top-left at (row, col) of `dst`
    // (Edits::MoveCells), and what that move would rewrite before it is made.
    void MoveCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col) {
        edits.MoveCells(src.Store(), from, dst.Store(), row, col);
    }
    Edits::MoveReach MoveReaders(Worksheet& src, const Area& from, Worksheet& dst, long row, long col) {
        return edits.MoveReaders(src.Store(), from, dst.Store(), row, col);
    }
    void SheetDeleted(Worksheet& ws) { edits.SheetDeleted(ws.Store()); }
};

} // namespace qelxl::detail
