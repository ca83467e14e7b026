// Structural edits: inserting and deleting rows and columns (one transformer
// per direction, line_edit.h), copying cells and sheets, deleting a sheet. Every edit that creates
// formula records takes them from the workbook's one allocator (FormulaTable).
#pragma once

#include "formula/code.h"

namespace qelxl::detail {

struct Engine;

// The span a1..a2 of lines (a single line when `single`) after lines from
// `first` on moved by `count` (negative: -count lines deleted); false when it
// was deleted or pushed beyond `maxLine`.
bool ShiftSpan(long& a1, long& a2, bool single, long first, long count, long maxLine);
// A reference after `e`; Bad when what it names was deleted.
AbsRef AdjustRef(const AbsRef& in, const StructuralEdit& e);
// Where a cell goes through `e`; false when it is deleted.
bool MovePoint(long& r, long& c, const StructuralEdit& e);

// Carries out a row or column insert or delete on its worksheet through the
// transformer for its direction.
void ApplyStructuralEdit(Engine& engine, Worksheet& ws, const StructuralEdit& e);

// The transformers (the edit says rows or columns, whole or in a band). Their
// cost follows the cells moved and the formulas, names and objects whose
// references the edit changes, not the size of the sheet or the workbook.
void InsertLines(Engine& engine, Worksheet& ws, const StructuralEdit& e);
void DeleteLines(Engine& engine, Worksheet& ws, const StructuralEdit& e);

// Copies the cells, formulas, sheet-level names, row and column attributes of
// `src` into the empty sheet `dst` of the same or another workbook, visiting
// only what `src` holds. References to `src` become references to `dst`; in
// another workbook, references to the source workbook's other sheets become
// #REF! (the engine keeps no links between workbooks).
void CopySheet(Worksheet& src, Worksheet& dst);

} // namespace qelxl::detail
