// Plumbing the importance sources share.
#pragma once

#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/WorksheetType.h"

#include "internal.h"

#include "qel/sheet/sheet.h"

#include <functional>
#include <string>
#include <string_view>

namespace qelTavrin3::m_Importance::detail {

using qelTavrin3::detail::App;
using qelTavrin3::detail::Sheet;

// The cells (r1, c1) to (r2, c2).
inline qelxl::Range Cells(qelxl::Worksheet& ws, long r1, long c1, long r2, long c2) {
    return ws.Range(ws.Cells(r1, c1), ws.Cells(r2, c2));
}

// The layout of the current worksheet; raises 9 when its item count is
// missing or below 1, so that nothing is changed on such a sheet.
Layout ReadLayout();

// "Whats", "Criteria" or "Items" by kind; empty for other kinds.
std::string MatrixCaption(WorksheetType kind);

// The caption bands merged again with their thin frame: over the matrix
// columns (row 6) and beside the item rows (column 2). Only the band from
// line `fresh` on is framed: lines appended as copies of the band's first
// one, after a band framed before, need nothing more to show the whole frame.
void MergeMatrixBand(qelxl::Worksheet& ws, const Layout& l, long fresh = Layout::kFirstMatrixColumn);
void MergeItemBand(qelxl::Worksheet& ws, const Layout& l, long fresh = Layout::kFirstItemRow);
void UnmergeMatrixBand(qelxl::Worksheet& ws, long columns);
void UnmergeItemBand(qelxl::Worksheet& ws, long rows);
// The numbers 1 to n in column 3 when automatic numbering is on, from row
// `from` on (the rows above numbered already).
void Renumber(qelxl::Worksheet& ws, const Layout& l, long from = Layout::kFirstItemRow);

// Where tests make a procedure fail as a spreadsheet call would; does nothing
// unless a test has set the hook.
void FaultPoint(std::string_view step);
using FaultHook = std::function<void(std::string_view step)>;
void SetFaultHook(FaultHook hook);

} // namespace qelTavrin3::m_Importance::detail
