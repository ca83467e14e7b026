// The settings of the current worksheet, kept in its hidden worksheet-level
// names (common/WorksheetSettings.h has the format), and the recognition of
// its kind. Getters never fail: a missing or unreadable name gives the
// fallback noted. Setters marked silent do nothing when the name is missing;
// the others report the error (shown and logged) and return.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "common/WorksheetSettings.h"

#include "qel/sheet/sheet.h"

#include <string>
#include <string_view>

namespace qelTavrin3::m_Interface {

using qelcommon::m_Interface::WorksheetNametoString;

// The names a new worksheet of `type` receives, with their defaults, in the
// order they are created; a name the template brought is replaced.
void AddTavrinNamestoWorksheet(WorksheetType type);
// The same names on `sheet` (the template sheets carry them too); errors go
// to the caller.
void AddTavrinNames(qelxl::Worksheet& sheet, WorksheetType type);

long GetNumberofRows();    // -1
long GetNumberofColumns(); // -1
void SetNumberofRows(long n);    // silent
void SetNumberofColumns(long n); // silent
bool GetAutoNumber();            // true
void SetAutoNumber(bool b);      // silent
bool GetPareto();                // true
void SetPareto(bool b);          // silent
bool GetWhatTrend();             // true
void SetWhatTrend(bool b);       // silent
bool GetHowTrend();              // true
void SetHowTrend(bool b);        // silent
bool GetHowPareto();             // true
void SetHowPareto(bool b);       // silent
bool GetAutoCalculate();         // true
void SetAutoCalculate(bool b);   // silent
bool GetWhatPareto();            // true
void SetWhatPareto(bool b);      // silent
long GetWhatParetoIndex();       // 0
void SetWhatParetoIndex(long n); // silent
long GetDecPlaces();             // 2
void SetDecPlaces(long n);       // silent
std::string GetImportanceScale();            // empty
void SetImportanceScale(std::string_view s); // silent
bool GetForcedConsistency();                 // false
// Adds the name, hidden, inside a full edit bracket of its own when it is missing.
void SetForcedConsistency(bool b);
void SetActiveRow(long n);
void SetActiveColumn(long n);
// Writes qelCalculated; true also hides the picture qelCalculator (false does
// not show it again).
void SetCalculated(bool b);
// The stamp of this release ("3.10.395") into qelTavrinVersion.
void SetCurrentWorksheetVersion();

// The kind of the current worksheet: 1 to 8, 11 or 20, else qelNone (also for
// 9, 10, a missing name or one that is no number).
WorksheetType GetWorksheetType();
// The kind of `sheet`: 1 to 11 or 20, else qelNone.
WorksheetType GetWorksheetTypeWS(qelxl::Worksheet* sheet);
// The current worksheet is set and of a method kind (1 to 8, 11, 20).
bool IsTavrinWorksheet();
bool IsTavrinWorksheetWS(qelxl::Worksheet* sheet);

// The look of a freshly entered matrix cell: fill colour index 2, Arial 9,
// black, not underlined, regular, not struck through.
void SetDefaultFonts(const qelxl::Range& range);

} // namespace qelTavrin3::m_Interface
