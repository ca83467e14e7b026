// The QFD house of quality: the structure of a QFD worksheet (What rows, How
// columns and the roof, the How-versus-How block, the rating validation) and
// its four charts. Every procedure works on the worksheet it is given, laid
// out as its Layout says (the settings and the edit bracket act on that
// worksheet while it runs), hands its own errors over and returns normally.
// The procedures without a worksheet are the entries the service table and
// the other libraries call: each reads the current worksheet
// (State().ExcelWorksheet) and its layout once and passes them on. The
// procedures that open the edit bracket close it on every path: an error
// leaves the worksheet protected for the user interface only, with automatic
// calculation, screen updating and events on.
#pragma once

#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Services.h"

#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_QFD {

// ---- What rows (at most 200 through InsertWhat)
// Inserts as many Whats as the selection's first area spans, before the
// selected What, or after the last What when the selection starts just below
// it (or on the only What, which they then precede).
void InsertWhat(qelxl::Worksheet& ws, Layout l);
// Appends n Whats; with openBracket the procedure brackets and finishes the
// sheet itself, else its caller does. n below 1 adds none.
void AddWhat(qelxl::Worksheet& ws, Layout l, long n, bool& openBracket);
// Deletes the selected Whats; the last one is cleared instead.
void DeleteWhat(qelxl::Worksheet& ws, Layout l);

// ---- How columns and the roof (at most 200 through InsertHow)
void InsertHow(qelxl::Worksheet& ws, Layout l);
// On What importance (4) and AHP (11) worksheets the new columns stay exact
// copies of column 10. n below 1 changes nothing.
void AddHow(qelxl::Worksheet& ws, Layout l, long n, bool& openBracket);
void DeleteHow(qelxl::Worksheet& ws, Layout l);

// ---- How-versus-How block
// Lays the block out again for the counts of `l`, keeping the marks entered
// below the diagonal. Runs while the worksheet is unprotected.
void FormatHowvsHowMatrix(qelxl::Worksheet& ws, const Layout& l);
// Continuous lines round and inside `range`, then the text ("@") or the
// general number format. Never fails.
void MatrixBorders(const qelxl::Range& range, bool textFormat);

// ---- Rating validation: mode 0 whole numbers from in-cell lists (existing
// ratings rounded), mode 1 decimals within a range shown with `decimalPlaces`
// places; any other mode changes nothing. Runs while the worksheet is
// unprotected.
void SetQFDImportanceNumberFormat(qelxl::Worksheet& ws, const Layout& l, long mode, long decimalPlaces);

// ---- Charts; each adds chart objects inside its caller's bracket.
void AddQFDCompletenessParetoChart(qelxl::Worksheet& ws, const Layout& l);
void AddQFDImportanceParetoChart(qelxl::Worksheet& ws, const Layout& l);
void AddImportanceTrendChart(qelxl::Worksheet& ws, const Layout& l);
void AddTargetTrendChart(qelxl::Worksheet& ws, const Layout& l);
// The charts the settings of a QFD worksheet ask for, in their order
// (technical importance Pareto, completeness Pareto, importance trend, target
// trend), inside a bracket of its own at 100 % zoom. Another kind of
// worksheet is left alone.
void AddQFDChartsToWorksheet(qelxl::Worksheet& ws);

// ---- The same on the current worksheet.
void InsertWhat();
void AddWhat(long n, bool& openBracket);
void DeleteWhat();
void InsertHow();
void AddHow(long n, bool& openBracket);
void DeleteHow();
void FormatHowvsHowMatrix();
void SetQFDImportanceNumberFormat(long mode, long decimalPlaces);
void AddQFDChartsToWorksheet();

// Fills the house of quality's entries of the service table; where the table
// has no chart redraw yet, the QFD part of it.
void RegisterServices(ServiceTable& table);

} // namespace qelTavrin3::m_QFD
