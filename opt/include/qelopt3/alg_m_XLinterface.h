// Where the engine touches the spreadsheet application itself: one
// recalculation of the user's model between the user's before- and
// after-macros, the status message through which an optimisation shows its
// progress and notices the user's Cancel, and the workbook and sheet lookups
// of the data extraction.
#pragma once

#include "qelopt3/GAData.h"
#include "qelopt3/host.h"

#include <string>

namespace qelopt3 {
class c_Formulation;
}

namespace qelopt3::alg_m_XLinterface {

inline constexpr long ERR_USER_INTERRUPT = 18;

// Runs the library's before-macro, recalculates and runs its after-macro (an
// empty name: no macro). A missing or failing macro, or a failed
// recalculation, reaches the caller with this procedure's trail line: a model
// that did not run must never be read as one that did.
void RecalcWithMacros(Application& app);

// Writes text & " " & text2 to the status bar; then, unless the status form's
// Cancel was clicked, to the form's status line, and yields once to the
// message loop. After a Cancel it raises 18 (no source, no description of its
// own) instead, leaving the form's line as Cancel set it.
void StatusMsg(Application& app, const std::string& dbg, const std::string& text, const std::string& text2);

bool WorkbookIsOpen(Application& app, const std::string& wbName);
bool NoActiveWorkbook(Application& app);
// An empty wbName becomes the active workbook's name (a new workbook when none
// is open; errors of that step reach the caller).
bool SheetExists(Application& app, const std::string& sheetName, std::string& wbName);

// The per-generation report: moves the best member into xBest (the one
// before into xBestPrev from generation 1 on), updates the status form and
// runs OmbrelFileName & "!" & PrintGenMacro with the best member's inputs,
// responses, constraint values and deviations, goal values, levels and the
// generation number (the 16-bit 0 where a formulation has no constraints or
// no goals).
void PrintGen(GAData& d);
// The final report: OmbrelFileName & "!" & PrintFinalMacro with genX, genY,
// genP and the generation number.
void PrintFinalGen(GAData& d);

// The formulation's inputs, responses, constraints and goals as four tables
// under their header rows, one empty row between two tables.
void WriteFormulation(const c_Formulation& f, Worksheet& sheet);
// The listing on "Sheet1" of a new workbook, which is then closed (the
// spreadsheet asks whether to save it).
void PrintFormulation(GAData& d);

} // namespace qelopt3::alg_m_XLinterface
