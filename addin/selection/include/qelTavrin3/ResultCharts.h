// The result chart of a selection matrix: a column chart drawn on one row
// below the matrix with its bars under the Options (a Pugh matrix's Better,
// Same and Worse counts, a TOPSIS matrix's closeness, a Qel matrix's total
// scores), without axes, legend or frame. The edit bracket draws it again after
// every edit while the worksheet's qelPareto says it is shown.
//
// A Qel matrix's chart row exists only while its chart stands on it: the
// chart inserts it after the detail block, its removal deletes it, and the
// bracket's opening takes it away again (QelChartRow), so the user's rows
// below the matrix are never taken. qelPareto only says that the chart is
// wanted: it stays TRUE while the total row is hidden and there is nothing
// to draw, and after an edit that failed with the chart gone.
#pragma once

#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_Interface {

// The charts of any method worksheet: the QFD charts its settings ask for on a
// QFD worksheet, nothing on the importance, TRIZ and affinity kinds, the
// result chart on the others. Runs inside the closing of the edit bracket.
void AddParetoCharttoWorksheet(qelxl::Worksheet& ws);
void AddParetoCharttoWorksheet();
// Draws the result chart (every chart object of the worksheet goes first) and
// sets qelPareto, also on kinds that get no chart.
void AddParetoChart(qelxl::Worksheet& ws);
void AddParetoChart();
// Removes the result chart and hides (Qel: deletes) its row; on a QFD
// worksheet it shows the QFD chart chooser instead.
void DeleteParetoChart(qelxl::Worksheet& ws);
void DeleteParetoChart();
// Thin continuous lines round `range` and between its columns; never fails.
void AddBorders(const qelxl::Range& range);

// The rule the bracket applies to a Qel matrix of `rows` Criteria as it
// opens, before the charts go: the row the chart stands on goes with it.
// qelPareto is left as it is, so the redraw draws the chart again.
void QelChartRow(qelxl::Worksheet& ws, long rows);

} // namespace qelTavrin3::m_Interface
