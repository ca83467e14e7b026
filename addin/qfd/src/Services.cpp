// The house of quality's entries of the library's service table.
#include "qelTavrin3/Forms.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/frm_QFDCheck.h"
#include "qelTavrin3/frm_QFDGraphs.h"
#include "qelTavrin3/frm_QFDOptions.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_internal.h"

#include "common/EntryTrap.h"

namespace qelTavrin3::m_QFD {

using qelTavrin3::ShowForm;

void RegisterServices(ServiceTable& table) {
    table.InsertWhat = [] { InsertWhat(); };
    table.InsertHow = [] { InsertHow(); };
    table.DeleteWhat = [] { DeleteWhat(); };
    table.DeleteHow = [] { DeleteHow(); };
    table.AddWhat = [](long n, bool& openBracket) { AddWhat(n, openBracket); };
    table.AddHow = [](long n, bool& openBracket) { AddHow(n, openBracket); };
    table.frm_QFDGraphs = [] { ShowForm<frm_QFDGraphs>("frm_QFDGraphs.Show"); };
    table.frm_QFDOptions = [] { ShowForm<frm_QFDOptions>("frm_QFDOptions.Show"); };
    table.frm_QFDCheck = []() -> std::unique_ptr<QFDCheckForm> {
        return std::make_unique<frm_QFDCheck>(HostWindow());
    };
    // The chart redraw and removal belong to the selection matrices; until
    // they are there, the QFD part of each stands in the table.
    if (!table.AddParetoCharttoWorksheet)
        table.AddParetoCharttoWorksheet = [] {
            if (m_Interface::GetWorksheetType() == qelQFD) AddQFDChartsToWorksheet();
        };
    if (!table.DeleteParetoChart)
        table.DeleteParetoChart = [] {
            qelcommon::Trapped(HandOver, "m_Interface.DeleteParetoChart", [&] {
                if (m_Interface::GetWorksheetType() != qelQFD) return;
                ShowForm<frm_QFDGraphs>("frm_QFDGraphs.Show");
                detail::Sheet().Protect(WorksheetPassword(), true, true, true, true);
            });
        };
}

} // namespace qelTavrin3::m_QFD
