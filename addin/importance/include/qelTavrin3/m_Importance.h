// Importance worksheets (the AHP worksheet and the two older kinds laid out
// alike): n items compared pair by pair, item i in row 8 + i and matrix column
// 9 + i (ImportanceLayout.h). Every procedure works on the current worksheet
// (State().ExcelWorksheet), hands its own errors over and returns normally;
// those that open the edit bracket close it on every path, leaving the
// worksheet protected.
#pragma once

#include "qelTavrin3/ImportanceMaths.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/WorksheetType.h"

#include "qel/addinbook.h"

#include <string>
#include <string_view>

namespace qelTavrin3::m_Importance {

inline constexpr long kMaxItems = 200;

// Lays the whole comparison matrix out again: the in-cell list of the scale's
// judgements on the input cells, the reciprocal formulas above the diagonal,
// the derived formulas of forced consistency, the black diagonal, item
// numbers, the default judgement 1 in empty input cells and the column
// headings. Runs inside its caller's open bracket; never closes it.
void FormatWhatImportanceMatrix();

// How often the formatting pass ran and how long it took, since the last
// reset: the pass lays out all n² cells after every edit, so the cost of an
// edit is best read without it.
struct PassCounters {
    long passes = 0;
    double seconds = 0;
};
PassCounters FormattingPasses();
void ResetFormattingPasses();

// The in-cell list and its message of a scale with the list separator `sep`:
// every value, then "0 1/" and every value but the last, back to the first.
struct ScaleLists {
    std::string list;    // joined by `sep`
    std::string message; // joined by " ,"
};
ScaleLists BuildScaleLists(std::string_view scale, std::string_view sep);

// Items: inserted at the selection (before the selected items, or appended
// when the selection starts just below the last item), deleted by the
// selection's rows (the last one is emptied instead), at most 200.
void InsertImportanceRow();
void DeleteImportanceRow();
// Appends `count` items' rows (columns); with `standalone` the procedure
// brackets itself, else its caller does.
void AddImportanceRow(long count, bool& standalone);
void AddImportanceColumn(long count, bool& standalone);

// Fills the importance entries of the service table.
void RegisterServices(ServiceTable& table);

// "template_AHP", "template_WhatImportance", "template_CriterionImportance".
void BuildImportanceTemplate(qelxl::Worksheet& sheet, WorksheetType kind);
void RegisterTemplates(qel::addinbook::TemplateRegistry& registry);

} // namespace qelTavrin3::m_Importance
