// The results of a TOPSIS or Qel matrix after a command that changed its
// structure. Only the matrix's own calculation writes them, and the edit
// bracket keeps the spreadsheet's change events (which calculate after a
// typed entry) from firing: without this step a deleted Option would leave
// the old closeness values, a deleted Criterion a total its detail block
// contradicts.
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"
#include "common/WorksheetSettings.h"

#include "qel/errorhandler.h"
#include "qel/sheet/shapes.h"

#include <optional>

namespace qelTavrin3::m_Selection {

using namespace detail;

namespace {

bool Calculable(WorksheetType kind) {
    return kind == qelTOPSIS || kind == qelQELMatrix;
}

// Everything a calculation reads: numbers and names of the Criteria and
// Options, limits, importances, entries, and the Goal or Score Method with the
// two columns beside it. Nothing on a worksheet without its counts (the
// command reports that itself).
std::optional<qelxl::Grid> Inputs(qelxl::Worksheet* ws) {
    if (!ws || !Calculable(m_Interface::GetWorksheetTypeWS(ws))) return std::nullopt;
    using qelcommon::m_Interface::ReadNumberSetting;
    if (ReadNumberSetting(*ws, "qelNumberofRows").value_or(0) < 1 ||
        ReadNumberSetting(*ws, "qelNumberofColumns").value_or(0) < 1)
        return std::nullopt;
    const Matrix l = ReadMatrix(*ws);
    return Cells(*ws, Matrix::kOptionNumberRow, Matrix::kCriterionNumberColumn, l.LastCriterionRow(),
                 l.LastOptionColumn() + 3)
        .Values();
}

} // namespace

void MarkOutOfDate(qelxl::Worksheet& ws) {
    OnSheet current(ws);
    m_Interface::SetCalculated(false);
    qelxl::Shape* calculator = ws.Shapes().Find(kCalculator);
    if (!calculator) return;
    // A sheet made before the mark kept to its row may hold it stretched. The
    // count finds the total row only while the blocks agree; lines inserted
    // or deleted elsewhere moved the row and the mark with it.
    if (qelcommon::BlockDisagreement(ws).empty()) PlaceCalculator(ws, ReadMatrix(ws).LastCriterionRow() + 1);
    calculator->Visible = true;
}

void UpToDateAfter(const Action& command) {
    qelxl::Worksheet* ws = State().ExcelWorksheet;
    std::optional<qelxl::Grid> before;
    bool automatic = false;
    qelcommon::Trapped(HandOver, "m_Selection.UpToDateAfter", [&] {
        before = Inputs(ws);
        automatic = before && m_Interface::GetAutoCalculate();
    });
    command();
    qelcommon::Trapped(HandOver, "m_Selection.UpToDateAfter", [&] {
        // A command that ended on another worksheet (or none) leaves this one as it was.
        if (!before || State().ExcelWorksheet != ws) return;
        const std::optional<qelxl::Grid> after = Inputs(ws);
        if (!after) return;
        // A command that changed nothing the calculation reads (cancelled, or
        // failed and undone) calculates nothing, unless it turned Auto-Calculate
        // on over results that are out of date.
        if (*after != *before)
            MarkOutOfDate(*ws);
        else if (automatic || qelcommon::m_Interface::ReadBooleanSetting(*ws, "qelCalculated").value_or(false))
            return;
        if (!m_Interface::GetAutoCalculate()) return;
        if (m_Interface::GetWorksheetTypeWS(ws) == qelTOPSIS)
            CalculateTOPSISScores(*ws);
        else
            CalculateQELScores(*ws);
    });
}

} // namespace qelTavrin3::m_Selection
