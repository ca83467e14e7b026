/*
 * Works out how a worksheet grows when rows and columns are appended, and carries it out.
 * ReadExpand takes the kind and present size from the worksheet into an ExpandModel, whose methods
 * add the requested rows and columns to give the labels and texts a dialog shows. ApplyExpand
 * takes the two numbers directly, not the model, and passes them to the append procedures.
 */
#include "qelTavrin3/Expand.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"

#include "selection_internal.h"

namespace qelTavrin3::m_Selection {

using namespace detail;

bool ExpandModel::Square() const {
    return kind == qelWhatImportance || kind == qelCriterionImportance || kind == qelAHP;
}

std::string ExpandModel::RowsLabel() const {
    switch (kind) {
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
    case qelCriterionImportance:
        return "Criteria:";
    case qelQFD:
    case qelWhatImportance:
        return "Whats:";
    case qelAHP:
        return "Items:";
    default:
        return "Rows:";
    }
}

std::string ExpandModel::ColumnsLabel() const {
    switch (kind) {
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
        return "Options:";
    case qelQFD:
        return "Hows:";
    default:
        return "Columns:";
    }
}

// The caller's `square` decides, not Square(). With n = 5 and rows = 2, a square gives "7 x 7";
// otherwise m = 4 and columns = 1 give "7 x 5".
std::string ExpandModel::SizeText(bool square) const {
    const long r = n + rows;
    return std::to_string(r) + " x " + std::to_string(square ? r : m + columns);
}

// A square counts each pair of different items once, leaving out the diagonal and the mirrored
// half: 7 items give (49 - 7) / 2 = 21. Otherwise every cell counts, so 7 rows by 5 columns give
// 35.
std::string ExpandModel::EvaluationsText(bool square) const {
    const double r = static_cast<double>(n + rows);
    if (square) return qel::NumberToString((r * r - r) * 0.5);
    return std::to_string((n + rows) * (m + columns));
}

long ExpandModel::HelpContext() const {
    switch (kind) {
    case qelPugh:
    case qelTOPSIS:
    case qelQELMatrix:
        return 176;
    case qelQFD:
        return 175;
    case qelWhatImportance:
        return 177;
    case qelCriterionImportance:
    case qelAHP:
        return 174;
    default:
        return 0;
    }
}

ExpandModel ReadExpand(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    ExpandModel model;
    model.kind = m_Interface::GetWorksheetType();
    model.n = m_Interface::GetNumberofRows();
    model.m = m_Interface::GetNumberofColumns();
    return model;
}

void ApplyExpand(qelxl::Worksheet& ws, long rows, long columns) {
    OnSheet current(ws);
    const WorksheetType kind = m_Interface::GetWorksheetType();
    // Each append brackets itself; the dialog opens none.
    if (rows > 0) m_Interface::AddRowToWorksheet(rows);
    // The two importance kinds get no separate column step, even if `columns` is above 0.
    if (kind != qelWhatImportance && kind != qelCriterionImportance && columns > 0)
        m_Interface::AddColumnToWorksheet(columns);
    App().SetScreenUpdating(true);
}

} // namespace qelTavrin3::m_Selection
