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
#include "graph/deps.h"
#include "graph/graph.h"
#include "names/names.h"
#include "recalc/recalc.h"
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

// The stages' state up to the evaluator is EvalEnv's (eval.h), calculation's
// RecalcState's (recalc.h), the edits' Edits' (edits.h); the engine holds them,
// carries out the writes that concern several stages and hands those to the edits.
struct Engine final : RecalcState, EditWrites {
    explicit Engine(Workbook& b) : RecalcState(b), edits(*this, *this) {}

    Edits edits;
    uint64_t cellWrites = 0; // cells whose contents a setter wrote or cleared
    // What holds formulas outside the cells (Workbook::AddEditFollower).
    std::vector<EditFollower*> followers;

    // Cells (engine.cpp).
    Variant GetValue(Worksheet& ws, long r, long c);
    // Without `notify` the caller reports the change itself (ChangedArea).
    void SetConstant(Worksheet& ws, long r, long c, const Variant& v, bool notify = true);
    void WriteConstant(Worksheet& ws, long r, long c, const Variant& v) override { SetConstant(ws, r, c, v); }
    void SetFormula(Worksheet& ws, long r, long c, std::string_view text);
    void SetArrayFormula(Worksheet& ws, const Area& a, std::string_view text);
    void SetCode(Worksheet& ws, long r, long c, CodePtr code, long orow, long ocol, long arows,
                 long acols) override;
    std::string GetFormula(Worksheet& ws, long r, long c);
    void ClearCell(Worksheet& ws, long r, long c);
    void RemoveFormula(int fid) override;
    void Changed(int sheet, long r, long c);
    void ChangedArea(int sheet, const Area& a);

    // Names (the table in names/; defining and deleting, which concern the
    // formulas that use names, in engine.cpp).
    int DefineName(std::string_view name, int scope, std::string_view refersTo) override;
    // Defines or replaces a name's compiled formula without telling the
    // formulas that use names (DefineName does).
    int PutName(std::string_view name, int scope, CodePtr code) override;
    void DeleteName(int id);
    std::string NameText(int id) const { return names.Text(id, pctx); }
    // Runs `change` (to names) with the formulas that use names taken out of
    // the graph before and put back, to be calculated again, after.
    void ChangeNames(const std::function<void()>& change) override;

    // Structure (edits/).
    void ApplyStructuralEdit(Worksheet& ws, const StructuralEdit& e) { edits.Apply(ws.Store(), e); }
    // Copies `from` with the top-left at (row, col), `down` times one under the
    // other and `right` times side by side.
    void CopyCells(Worksheet& src, const Area& from, Worksheet& dst, long row, long col, long down = 1,
                   long right = 1) {
        edits.CopyCells(src.Store(), from, dst.Store(), row, col, down, right);
    }
    void SheetDeleted(Worksheet& ws) { edits.SheetDeleted(ws.Store()); }
};

} // namespace qelxl::detail
