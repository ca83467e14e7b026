// Formulas kept as written (a file's that the engine cannot read: structured
// references, links to other files) follow edits by what their texts name:
// a renamed sheet is named anew; a deleted sheet's references, and the
// structured references to columns of tables that deleted lines took, read
// #REF!, and the formula shows #REF!. Lines moved leave the rest of a text as
// it is (FormulaAt tells a writer that it may have moved). The compiled
// formulas naming such columns are written anew with #REF! in their place,
// as the held ones are, and rows inserted in a table take its calculated
// columns compiled where they compile.
#include "model/model.h"

#include "formula/mentions.h"

#include "qel/error.h"
#include "qel/sheet/fileaccess.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qelxl {

using namespace detail;

namespace {

// Each held formula of the workbook (an array's once, by its block) but the
// sheet `skip`'s; with `named`, the compiled formulas with structured
// references too, by their texts.
template <class F> void ForEachHeld(Workbook& book, const Worksheet* skip, F f, bool named = false) {
    Engine& e = book.GetEngine();
    for (size_t fid = 0; fid < e.f.size(); ++fid) {
        const FormulaRec& rec = e.f[fid];
        if (!rec.alive || !rec.code || rec.store->deleted || rec.store->sheet == skip) continue;
        const Code& code = *rec.code;
        const bool compiled = !code.held;
        if (compiled && (!named || code.tableRefs.empty())) continue;
        const Place at = Where(rec);
        if (rec.arows && (at.row != at.orow || at.col != at.ocol)) continue; // its first cell speaks for it
        HeldFormula h{rec.store->sheet,
                      Area{at.orow, at.ocol, at.orow + std::max(rec.arows, 1) - 1, at.ocol + std::max(rec.acols, 1) - 1},
                      rec.arows > 0,
                      compiled ? Unparse(code, at.orow, at.ocol, e.pctx) : "=" + code.heldText,
                      {},
                      HeldOrigin{code.heldSheet, code.heldRow, code.heldCol, code.heldEdits},
                      compiled};
        f(std::move(h));
    }
}

// The held formula as it was, written back at `block` of `ws`.
void PutHeld(Worksheet& ws, const Area& block, bool array, const std::string& text, const Grid& values,
             const HeldOrigin* origin) {
    if (array)
        LoadHeldArrayFormula(ws, block, text, values, origin);
    else
        LoadHeldFormula(ws, block.row1, block.col1, text, values[0][0], origin);
}

// `text` with each structured reference to what `cuts` take as #REF!;
// nothing when it names none of it. A reference without a table's name reads
// the table the text stands in, which `inside` tells for each cut.
std::optional<std::string> BrokenText(const std::string& text, const std::vector<TableCut>& cuts,
                                      const std::function<bool(const TableCut&)>& inside) {
    std::string now;
    size_t at = 0;
    for (const TableMention& m : ReadMentions(text).tables) {
        bool breaks = false;
        for (const TableCut& c : cuts) {
            if (m.table.empty() ? !inside(c) : !EqualsNoCase(m.table, c.table)) continue;
            breaks = breaks || c.whole;
            for (const std::string& column : m.columns)
                for (const std::string& gone : c.columns)
                    breaks = breaks || EqualsNoCase(column, gone);
        }
        if (!breaks) continue;
        now += text.substr(at, m.start - at) + "#REF!";
        at = m.end;
    }
    if (at == 0) return std::nullopt;
    return now + text.substr(at);
}

} // namespace

void RewriteHeldFormulas(const std::vector<HeldFormula>& list, bool cut) {
    for (const HeldFormula& h : list) {
        Worksheet& ws = *h.sheet;
        if (h.compiled) {
            if (h.array)
                LoadArrayFormula(ws, h.block, h.now, Grid{});
            else
                LoadFormula(ws, h.block.row1, h.block.col1, h.now, Variant());
            continue;
        }
        Grid values;
        for (long r = h.block.row1; r <= h.block.row2; ++r) {
            values.emplace_back();
            for (long c = h.block.col1; c <= h.block.col2; ++c)
                values.back().push_back(HeldValue(ws, r, c));
        }
        Grid shown = values;
        if (cut)
            for (auto& row : shown)
                std::fill(row.begin(), row.end(), Variant(qel::CellError{xlErrRef}));
        PutHeld(ws, h.block, h.array, h.now, shown, &h.origin);
    }
}

void FollowHeldFormulas(Workbook& book, const FormulaEdit& e) {
    std::vector<HeldFormula> found;
    ForEachHeld(book, e.kind == FormulaEdit::SheetDeleted ? e.sheet : nullptr, [&](HeldFormula h) {
        h.now = book.AdjustFormula(h.text, *h.sheet, h.block.row1, h.block.col1, e);
        if (h.now != h.text) found.push_back(std::move(h));
    });
    RewriteHeldFormulas(found, e.kind == FormulaEdit::SheetDeleted);
}

std::vector<TableCut> TableCutsBy(Worksheet& ws, const StructuralEdit& e) {
    std::vector<TableCut> cuts;
    for (const auto& anchor : ws.Objects().Anchors)
        if (std::optional<TableCut> cut = TableCutBy(anchor, e)) cuts.push_back(std::move(*cut));
    return cuts;
}

std::vector<HeldFormula> FormulasBrokenBy(Workbook& book, const Worksheet& edited, const std::vector<TableCut>& cuts,
                                          const StructuralEdit* coming) {
    std::vector<HeldFormula> broken;
    if (cuts.empty()) return broken;
    ForEachHeld(book, nullptr, [&](HeldFormula h) {
        // One the coming edit deletes goes with its cells.
        if (long r = h.block.row1, c = h.block.col1; coming && h.sheet == &edited && !MovePoint(r, c, *coming)) return;
        std::optional<std::string> now = BrokenText(h.text, cuts, [&](const TableCut& c) {
            const Area& a = c.anchor->area;
            return h.sheet == &edited && h.block.row1 >= a.row1 && h.block.row1 <= a.row2 &&
                   h.block.col1 >= a.col1 && h.block.col1 <= a.col2;
        });
        if (!now) return;
        h.now = std::move(*now);
        broken.push_back(std::move(h));
    }, true);
    return broken;
}

void BreakCalculatedColumns(Workbook& book, const std::vector<TableCut>& cuts) {
    Worksheets& sheets = book.Worksheets();
    for (long i = 1; i <= sheets.Count(); ++i)
        for (const std::shared_ptr<AnchorArea>& anchor : sheets.Item(i).Objects().Anchors) {
            if (!anchor->table || anchor->cut) continue;
            for (std::string& formula : anchor->calculated)
                if (std::optional<std::string> now = BrokenText(
                        formula, cuts, [&](const TableCut& c) { return c.anchor.get() == anchor.get(); }))
                    formula = std::move(*now);
        }
}

void FillCalculatedColumns(Worksheet& ws, const StructuralEdit& e) {
    if (e.kind != StructuralEdit::Rows || e.count <= 0) return;
    const long last = e.first + e.count - 1;
    for (const std::shared_ptr<AnchorArea>& anchor : ws.Objects().Anchors) {
        if (!anchor->table || anchor->cut) continue;
        // Where it stands after the edit: rows inserted inside its data widened it.
        const Area& a = anchor->area;
        const bool band = e.bandLast <= 0 || (e.bandFirst <= a.col1 && e.bandLast >= a.col2);
        if (!band || e.first < a.row1 + anchor->headerRows || last > a.row2) continue;
        for (size_t i = 0; i < anchor->columns.size(); ++i) {
            const long was = anchor->columns[i];
            if (was < 0 || static_cast<size_t>(was) >= anchor->calculated.size()) continue;
            const std::string& formula = anchor->calculated[static_cast<size_t>(was)];
            if (formula.empty()) continue;
            for (long r = e.first; r <= last; ++r)
                try {
                    LoadFormula(ws, r, a.col1 + static_cast<long>(i), "=" + formula, Variant());
                } catch (const qel::Error&) {
                    LoadHeldFormula(ws, r, a.col1 + static_cast<long>(i), "=" + formula, Variant());
                }
        }
    }
}

std::string BrokenFormulasQuestion(const std::vector<HeldFormula>& broken, const std::vector<TableCut>& cuts) {
    std::string cells;
    for (size_t i = 0; i < broken.size() && i < 8; ++i)
        cells += (i ? ", " : "") + QuotedSheetName(broken[i].sheet->GetName()) + "!" +
                 Range(*broken[i].sheet, broken[i].block).Address(false, false);
    if (broken.size() > 8) cells += " and " + std::to_string(broken.size() - 8) + " more";
    std::string gone;
    for (const TableCut& c : cuts) {
        if (!gone.empty()) gone += "; ";
        if (c.whole) {
            gone += "the table \"" + c.table + "\"";
            continue;
        }
        gone += c.columns.size() == 1 ? "the column " : "the columns ";
        for (size_t i = 0; i < c.columns.size(); ++i)
            gone += std::string(i == 0 ? "" : i + 1 == c.columns.size() ? " and " : ", ") + "\"" + c.columns[i] + "\"";
        gone += " of the table \"" + c.table + "\"";
    }
    return "The formulas in " + cells + " name what this deletion takes away (" + gone +
           "): they would show #REF!.\n\nDelete anyway?";
}

} // namespace qelxl
