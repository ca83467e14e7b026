// The selection matrices' entries of the library's service table.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/ResultCharts.h"
#include "qelTavrin3/frm_Expand.h"
#include "qelTavrin3/frm_NextPugh.h"
#include "qelTavrin3/frm_PughOptions.h"
#include "qelTavrin3/frm_QELCheck.h"
#include "qelTavrin3/frm_QELOptions.h"
#include "qelTavrin3/frm_TOPSISOptions.h"
#include "qelTavrin3/m_Selection.h"

#include "selection_internal.h"

namespace qelTavrin3::m_Selection {

using qelTavrin3::ShowForm;

// Fills the table with lambdas rather than function names, because many of these functions are
// overloaded and the lambda's call picks the variant without a worksheet.
void RegisterServices(ServiceTable& table) {
    table.InsertOption = [] { InsertOption(); };
    table.InsertCriterion = [] { InsertCriterion(); };
    // The user is asked first, and a sole remaining Option is emptied instead of removed.
    table.DeleteOption = [] { DeleteOption(); };
    table.DeleteCriterion = [] { DeleteCriterion(); };
    // With prepare false, Append opens no bracket and leaves merging the heading and renumbering
    // to the caller. Three Options fill columns 10 to 12, so two more go to 13 and 14; a count
    // below 1 adds nothing.
    table.AddOption = [](long n, bool& prepare) { AddOption(n, prepare); };
    table.AddCriterion = [](long n, bool& prepare) { AddCriterion(n, prepare); };
    table.CalculateQELScores = [] { CalculateQELScores(); };
    table.CalculateTOPSISScores = [] { CalculateTOPSISScores(); };
    table.RecalculateQELScores = [] {
        detail::OnCurrent("m_Selection.CalculateQELScores",
                          [](qelxl::Worksheet& ws) { CalculateQELScores(ws); });
    };
    // Uses the worksheet overload without its second argument, whereas CalculateTOPSISScores()
    // passes true for it. When that argument is false and automatic calculation is on, the checks
    // run without messages.
    table.RecalculateTOPSISScores = [] {
        detail::OnCurrent("m_Selection.CalculateTOPSISScores",
                          [](qelxl::Worksheet& ws) { CalculateTOPSISScores(ws); });
    };
    table.Pugh_CheckforCompleteness = [](qelxl::Worksheet& ws) { return Pugh_CheckforCompleteness(ws); };
    // With quiet set, a failed check is told only by the result, without a message.
    table.CheckTOPSIS1 = [](bool quiet) { return CheckTOPSIS1(quiet); };
    table.CheckTOPSIS2 = [](bool quiet) { return CheckTOPSIS2(quiet); };
    // The chart entries serve every method worksheet, QFD included.
    table.AddParetoCharttoWorksheet = [] { m_Interface::AddParetoCharttoWorksheet(); };
    table.DeleteParetoChart = [] { m_Interface::DeleteParetoChart(); };
    // The lambda inside holds rows by reference, so it must run before this entry returns.
    table.QelChartRow = [](long rows) {
        detail::OnCurrent("m_Interface.QelChartRow",
                          [&](qelxl::Worksheet& ws) { m_Interface::QelChartRow(ws, rows); });
    };
    table.frm_Expand = [] { ShowForm<frm_Expand>("frm_Expand.Show"); };
    table.frm_PughOptions = [] { ShowForm<frm_PughOptions>("frm_PughOptions.Show"); };
    table.frm_TOPSISOptions = [] { ShowForm<frm_TOPSISOptions>("frm_TOPSISOptions.Show"); };
    table.frm_QELOptions = [] { ShowForm<frm_QELOptions>("frm_QELOptions.Show"); };
    table.frm_QELCheck = [] { ShowForm<frm_QELCheck>("frm_QELCheck.Show"); };
    table.frm_NextPugh = [] { ShowForm<frm_NextPugh>("frm_NextPugh.Show"); };
    table.UpToDateAfter = [](const Action& command) { UpToDateAfter(command); };
    table.MarkOutOfDate = [] {
        detail::OnCurrent("m_Selection.MarkOutOfDate", [](qelxl::Worksheet& ws) { MarkOutOfDate(ws); });
    };
}

} // namespace qelTavrin3::m_Selection
