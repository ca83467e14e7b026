// Growing a method worksheet by rows and columns in one step, without a
// window: what the Expand dialog shows for the current counts and the numbers
// to add, and the appending itself through each kind's own routines.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/sheet/sheet.h"

#include <string>

namespace qelTavrin3::m_Selection {

struct ExpandModel {
    WorksheetType kind = qelNone;
    long n = 0, m = 0;          // the matrix's rows and columns now
    long rows = 0, columns = 0; // to add

    // Items against items (What and criterion importance, AHP): rows only.
    bool Square() const;
    bool ColumnsShown() const { return !Square(); }
    // "Criteria:", "Whats:", "Items:"; the columns' label, or empty to keep "Columns:".
    std::string RowsLabel() const;
    std::string ColumnsLabel() const;
    long MaxRows() const { return 200 - n; }
    long MaxColumns() const { return 200 - m; }
    // The size after adding, "5 x 3", and the judgements it asks for ("15");
    // `square` as the kind counts them.
    std::string SizeText(bool square) const;
    std::string EvaluationsText(bool square) const;
    // The dialog's help context by kind; 0 for a kind that has none.
    long HelpContext() const;
};

// The kind and counts of `ws`, nothing to add.
ExpandModel ReadExpand(qelxl::Worksheet& ws);

// Appends `rows`, then `columns` (not on What or criterion importance
// worksheets), each through its kind's routine with a bracket of its own.
void ApplyExpand(qelxl::Worksheet& ws, long rows, long columns);

} // namespace qelTavrin3::m_Selection
