// The selection matrices: Pugh concept selection against a datum, TOPSIS
// ranking by closeness to the ideal and the Qel scoring matrix, laid out as
// SelectionLayout.h says. The structure edits grow and shrink a matrix by
// Criteria (rows) and Options (columns); the calculations fill the result rows;
// the checks tell what keeps a matrix from being calculated.
//
// Every procedure works on the worksheet it is given, which is the framework's
// current worksheet while it runs, hands its own errors over and returns
// normally. A procedure that opens the edit bracket closes it on every path:
// after an error the worksheet is protected for the user interface only, with
// automatic calculation, screen updating and events on. The overloads without
// a worksheet work on the current worksheet under the names the service table
// and the other subsystems know.
#pragma once

#include "qelTavrin3/Services.h"

#include "qel/addinbook.h"
#include "qel/sheet/sheet.h"

namespace qelTavrin3::m_Selection {

// ---- Appending (no limit checked here; a count below 1 changes nothing)
// Appends `count` Options after the last one. With `openBracket` the procedure
// brackets the edit, merges the "Options" heading again and renumbers; without
// it the caller does those.
void AddOption(qelxl::Worksheet& ws, long count, bool openBracket);
// Appends `count` Criteria after the last one, each a copy of the first
// Criterion with the kind's defaults; the rows below the matrix move down and
// the kind's per-Criterion block grows with it.
void AddCriterion(qelxl::Worksheet& ws, long count, bool openBracket);
void AddOption(long N, bool& Prepare);
void AddCriterion(long N, bool& Prepare);

// ---- Inserting at the application's selection (at most 199 items)
void InsertOption(qelxl::Worksheet& ws);
void InsertCriterion(qelxl::Worksheet& ws);
void InsertOption();
void InsertCriterion();

// ---- Deleting the selected items after the user's Yes; the last one is
// emptied instead.
void DeleteOption(qelxl::Worksheet& ws);
void DeleteCriterion(qelxl::Worksheet& ws);
void DeleteOption();
void DeleteCriterion();

// ---- Qel matrix
// Checks, then scores every Criterion x Option cell into the detail block and
// totals each Option. Everything is read and converted before anything is
// written: a failed run leaves the results and qelCalculated as they were, a
// run the check refuses marks them out of date. The check refuses quietly
// under automatic calculation unless the user `asked` (Calculate, F9), who is
// shown the check dialog.
void CalculateQELScores(qelxl::Worksheet& ws, bool asked = false);
// The user's Calculate on the current worksheet.
void CalculateQELScores();
// True when the matrix passes both checks; a failure is shown (the check
// dialog) only when `autoCalculate` is false. A check that cannot finish is
// reported once and judged by what it found (names never stop the scores).
bool CheckQELMatrix(qelxl::Worksheet& ws, bool autoCalculate);
bool CheckQELMatrix(bool& autoCalculate);
// The Importance cells of a Pugh, TOPSIS or Qel matrix: mode 1 the format of
// `decimals` places, mode 0 whole numbers (values rounded half to even, format
// "0"); other modes change nothing. Runs while the worksheet is unprotected.
void SetSelectionImportanceNumberFormat(qelxl::Worksheet& ws, long mode, long decimals);
void SetSelectionImportanceNumberFormat(long& mode, long& decimals);

// ---- TOPSIS matrix
// The checks, then the closeness of every complete Option in the total row;
// incomplete Options' totals are blank. Nothing is written unless every
// closeness could be computed; a matrix the checks refuse is marked out of
// date. The checks are quiet under automatic calculation unless the user
// `asked` (Calculate, F9), who is told why the matrix cannot be calculated.
void CalculateTOPSISScores(qelxl::Worksheet& ws, bool asked = false);
// The user's Calculate on the current worksheet.
void CalculateTOPSISScores();
// At least two Options have a number in every Criterion; the refusal names
// the cells without one.
bool CheckTOPSIS1(qelxl::Worksheet& ws, bool quiet);
// The worksheet's positive and negative ideals differ in some Criterion.
bool CheckTOPSIS2(qelxl::Worksheet& ws, bool quiet);
bool CheckTOPSIS1(bool quiet);
bool CheckTOPSIS2(bool quiet);

// ---- After a structure command on the current worksheet
// Runs `command`; on a TOPSIS or Qel matrix whose entries it changed, the
// results are marked out of date (qelCalculated FALSE, the calculator shown),
// and under automatic calculation the matrix is calculated again, quietly, as
// after a typed entry (a calculation its checks refuse leaves the mark).
void UpToDateAfter(const Action& command);
// qelCalculated FALSE and the calculator shown.
void MarkOutOfDate(qelxl::Worksheet& ws);

// ---- Pugh matrix
// Empty relationship cells, the counts taken from the current worksheet.
long Pugh_CheckforCompleteness(qelxl::Worksheet& ws);

// The selection matrices' entries of the service table: structure, the
// calculations and checks, the result chart (for every method worksheet, the
// QFD charts included), the Qel chart row, the dialogs.
void RegisterServices(ServiceTable& table);
// "template_Pugh", "template_TOPSIS" and "template_QEL".
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelTavrin3::m_Selection
