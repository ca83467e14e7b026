// The QFD house of quality: the structure of a QFD worksheet (What rows, How
// columns and the roof, the How-versus-How block, the rating validation) and
// its four charts. Every procedure works on the current worksheet
// (State().ExcelWorksheet) laid out as QFDLayout.h says, hands its own errors
// over and returns normally. The procedures that open the edit bracket close it
// on every path: an error leaves the worksheet protected for the user interface
// only, with automatic calculation, screen updating and events on.
#pragma once

#include "qelTavrin3/Services.h"

#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_QFD {

// ---- What rows (at most 200 through InsertWhat)
// Inserts as many Whats as the selection's first area spans, before the
// selected What, or after the last What when the selection starts just below
// it (or on the only What, which they then precede).
void InsertWhat();
// Appends n Whats; with openBracket the procedure brackets and finishes the
// sheet itself, else its caller does. n below 1 adds none.
void AddWhat(long n, bool& openBracket);
// Deletes the selected Whats; the last one is cleared instead.
void DeleteWhat();

// ---- How columns and the roof (at most 200 through InsertHow)
void InsertHow();
// On What importance (4) and AHP (11) worksheets the new columns stay exact
// copies of column 10. n below 1 changes nothing.
void AddHow(long n, bool& openBracket);
void DeleteHow();

// ---- How-versus-How block
// Lays the block out again for the current counts, keeping the marks entered
// below the diagonal. Runs while the worksheet is unprotected.
void FormatHowvsHowMatrix();
// Continuous lines round and inside `range`, then the text ("@") or the
// general number format. Never fails.
void MatrixBorders(const qelxl::Range& range, bool textFormat);

// ---- Rating validation: mode 0 whole numbers from in-cell lists (existing
// ratings rounded), mode 1 decimals within a range shown with `decimalPlaces`
// places; any other mode changes nothing. Runs while the worksheet is
// unprotected.
void SetQFDImportanceNumberFormat(long mode, long decimalPlaces);

// ---- Charts; each adds chart objects inside its caller's bracket.
void AddQFDCompletenessParetoChart();
void AddQFDImportanceParetoChart();
void AddImportanceTrendChart();
void AddTargetTrendChart();
// The charts the settings of a QFD worksheet ask for, in their order
// (technical importance Pareto, completeness Pareto, importance trend, target
// trend), inside a bracket of its own at 100 % zoom.
void AddQFDChartsToWorksheet();

// Fills the house of quality's entries of the service table; where the table
// has no chart redraw yet, the QFD part of it.
void RegisterServices(ServiceTable& table);

} // namespace qelTavrin3::m_QFD
