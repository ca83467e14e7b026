/*
 * Decides what an insert or delete of rows, columns or cells does on a worksheet whose type is in
 * a fixed table. The table gives each kind its menu, its block of rows and its block of columns,
 * where it has them. A request looks up the kind, picks the block for its direction and reads that
 * block's current line count from the sheet. If the selection reaches the block, the result is a
 * command name; otherwise it is a refusal text built from the same table entry. Nothing here edits
 * the sheet or keeps state between calls.
 */
#include "MethodLines.h"

#include "common/WorksheetSettings.h"
#include "qelFMEA/m_Interface.h"
#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/SelectionLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/WorksheetType.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace qelWorkbench::app {

namespace {

using enum qelTavrin3::WorksheetType;

// The block of lines a kind's own commands insert and delete: `first` to
// `first` + n - 1, n read from `count`; an insert may also stand on the line
// after the last (it appends).
struct Block {
    const char* one; // "a What row"
    const char* all; // "the What rows"
    long first;
    // Name of the sheet setting that holds n. It is read again on each request, so the block's end
    // follows the sheet's current size.
    const char* count;
    const char* insert; // catalogue entries
    const char* remove;
};

// One kind of method worksheet and its blocks. A direction without a block
// refuses with `fixed`, or with `follow` and the message of the rows.
struct Kind {
    long type;
    const char* name; // "QFD worksheet", as "this ..." reads
    const char* menu;
    std::optional<Block> rows, columns;
    // Put before the row advice when columns are asked for but only rows have a block. Refusal()
    // tries it before `fixed`.
    const char* follow = nullptr;
    // With this and `follow` both null, the refusal falls back to the general kDrawn sentence.
    const char* fixed = nullptr;
};

constexpr const char* kRows = "qelNumberofRows";
constexpr const char* kColumns = "qelNumberofColumns";

const Block kWhats{"a What row", "the What rows", qelTavrin3::m_QFD::Layout::kFirstWhatRow, kRows,
                   "Tavrin.InsertRow", "Tavrin.DeleteRow"};
const Block kHows{"a How column", "the How columns", qelTavrin3::m_QFD::Layout::kFirstHowColumn, kColumns,
                  "Tavrin.InsertColumn", "Tavrin.DeleteColumn"};
const Block kCriteria{"a Criterion row", "the Criterion rows", qelTavrin3::m_Selection::Matrix::kFirstCriterionRow,
                      kRows, "Tavrin.InsertRow", "Tavrin.DeleteRow"};
const Block kOptions{"an Option column", "the Option columns", qelTavrin3::m_Selection::Matrix::kFirstOptionColumn,
                     kColumns, "Tavrin.InsertColumn", "Tavrin.DeleteColumn"};
const Block kItems{"an item row", "the item rows", qelTavrin3::m_Importance::Layout::kFirstItemRow, kRows,
                   "Tavrin.InsertRow", "Tavrin.DeleteRow"};
const Block kFMEARows{"an FMEA row", "the FMEA rows", qelFMEA::m_Interface::kFirstFMEARow, kRows, "FMEA.InsertRow",
                      "FMEA.DeleteRow"};

constexpr const char* kItemColumns = "Each item of this importance worksheet has its row and its matrix column. ";
constexpr const char* kDrawn = " is drawn by its commands: its rows and columns cannot be inserted or deleted.";

// The first entry with a matching type wins. Several types may share a name and blocks, as the
// three importance worksheets do, but each needs its own entry to be found.
const Kind kKinds[] = {
    {qelQFD, "QFD worksheet", "Tavrin", kWhats, kHows},
    {qelPugh, "Pugh matrix", "Tavrin", kCriteria, kOptions},
    {qelTOPSIS, "TOPSIS matrix", "Tavrin", kCriteria, kOptions},
    {qelQELMatrix, "Qel scoring matrix", "Tavrin", kCriteria, kOptions},
    {qelWhatImportance, "importance worksheet", "Tavrin", kItems, std::nullopt, kItemColumns},
    {qelCriterionImportance, "importance worksheet", "Tavrin", kItems, std::nullopt, kItemColumns},
    {qelAHP, "importance worksheet", "Tavrin", kItems, std::nullopt, kItemColumns},
    {qelFMEAWS, "FMEA worksheet", "FMEA", kFMEARows, std::nullopt, nullptr,
     "The columns of this FMEA worksheet are its layout: FMEA > Options shows and hides them."},
    {qelTRIZSession, "TRIZ session", "TRIZ", std::nullopt, std::nullopt, nullptr,
     "This TRIZ session is written by the TRIZ window: its rows and columns cannot be inserted or deleted."},
    {qelAffin, "affinity diagram", "Affinity", std::nullopt, std::nullopt, nullptr, nullptr},
    {qelMorph, "morphological chart", "Affinity", std::nullopt, std::nullopt, nullptr, nullptr},
    {qelMorphReport, "morphological report", "Affinity", std::nullopt, std::nullopt, nullptr, nullptr},
};

// How the person reaches the kind's command for `block`.
std::string Advice(const Kind& k, const Block& b, bool rows, bool inserting) {
    // For example, deleting with kFMEARows gives "To delete rows on this FMEA worksheet, select
    // cells of the FMEA rows and choose FMEA > Delete Rows."
    const std::string lines = rows ? "rows" : "columns";
    const std::string menu = std::string(k.menu) + " > " + (inserting ? "Insert " : "Delete ") +
                             (rows ? "Rows" : "Columns");
    if (!inserting)
        return "To delete " + lines + " on this " + k.name + ", select cells of " + b.all + " and choose " + menu + ".";
    // Names the line after the last as well, matching the range RouteOnMethodSheet() accepts for
    // an insert.
    return "To insert " + lines + " on this " + k.name + ", select cells of " + b.one + ", or of the " +
           (rows ? "row below the last" : "column right of the last") + ", and choose " + menu + ".";
}

std::string Refusal(const Kind& k, bool rows, bool inserting) {
    const std::optional<Block>& block = rows ? k.rows : k.columns;
    if (block) return Advice(k, *block, rows, inserting);
    // Passes true for rows although columns were asked for: the advice must describe the row
    // command, the only one this kind has.
    if (k.follow && k.rows) return k.follow + Advice(k, *k.rows, true, inserting);
    if (k.fixed) return k.fixed;
    return "This " + std::string(k.name) + kDrawn;
}

const Kind* KindOf(qelxl::Worksheet& ws) {
    const long type = qelTavrin3::m_Interface::GetWorksheetTypeWS(&ws);
    const Kind* kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) { return k.type == type; });
    // The pointer leads into the static table, so callers may keep it; null means the type is not
    // listed.
    return kind == std::end(kKinds) ? nullptr : kind;
}

} // namespace

bool IsMethodSheet(qelxl::Worksheet& ws) {
    return KindOf(ws) != nullptr;
}

std::optional<MethodRoute> RouteOnMethodSheet(qelxl::Worksheet& ws, const qelxl::Area& selected, LineEdit edit,
                                              bool inserting) {
    const Kind* kind = KindOf(ws);
    if (!kind) return std::nullopt;
    // A shift down counts as rows and a shift right as columns, so its refusal advises on the
    // matching whole-line command.
    const bool rows = edit == LineEdit::Rows || edit == LineEdit::CellsDown;
    // Comes before the block test, so shifting cells is refused even when the selection lies
    // inside a block.
    if (edit == LineEdit::CellsDown || edit == LineEdit::CellsRight)
        return MethodRoute{{}, "Cells of this " + std::string(kind->name) + " cannot be shifted. " +
                                   Refusal(*kind, rows, inserting)};
    const std::optional<Block>& block = rows ? kind->rows : kind->columns;
    if (block) {
        // A missing count reads as 0, which the n >= 1 test below turns into a refusal.
        const long n = qelcommon::m_Interface::ReadNumberSetting(ws, block->count).value_or(0);
        const long last = block->first + n - 1;
        const long from = rows ? selected.row1 : selected.col1, to = rows ? selected.row2 : selected.col2;
        // An insert stands on a line of the block or on the one after it; a
        // delete reaches at least one line of it.
        const bool reaches = inserting ? from >= block->first && from <= last + 1 : from <= last && to >= block->first;
        // Without n >= 1 an empty block would still accept an insert at `first`, because last + 1
        // equals `first` when n is 0.
        if (n >= 1 && reaches) return MethodRoute{inserting ? block->insert : block->remove, {}};
    }
    // Reached both when the direction has no block and when the selection misses it; in the second
    // case the text says which cells to select.
    return MethodRoute{{}, Refusal(*kind, rows, inserting)};
}

} // namespace qelWorkbench::app
