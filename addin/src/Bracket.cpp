#include "qelTavrin3/Bracket.h"

#include "qelTavrin3/Settings.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"

#include "qel/sheet/chart.h"
#include "qel/trail.h"

namespace qelTavrin3::m_Interface {

using detail::App;
using detail::Call;
using detail::Sheet;

namespace {

// The worksheet of the open bracket when its blocks agreed with their counts
// as it opened: what the bracket's edit does to them is then Tavrin's own, and
// their names follow it as it closes. A worksheet another program changed
// keeps its names, so that the change stays found.
qelxl::Worksheet* agreed = nullptr;

} // namespace

void PrepareWorksheet() {
    qelcommon::Trapped(HandOver, "m_Interface.PrepareWorksheet", [&] {
        long rows = GetNumberofRows();
        qelxl::Worksheet& ws = Sheet();
        agreed = qelcommon::BlockDisagreement(ws).empty() ? &ws : nullptr;
        ws.Unprotect(WorksheetPassword());
        qelxl::Application& app = App();
        app.SetCalculation(qelxl::xlCalculationManual);
        app.SetScreenUpdating(false);
        app.SetEnableEvents(false);
        State().ParetoChartShown = GetPareto();
        // The Qel matrix's chart row is the selection matrices' to judge, by
        // the chart on it: before the charts go.
        if (GetWorksheetType() == qelQELMatrix) Call(Services().QelChartRow, rows);
        qel::ResumeNext([&] { ws.ChartObjects().Delete(); });
    });
}

void FinishWorksheet() {
    qelcommon::Trapped(HandOver, "m_Interface.FinishWorksheet", [&] {
        if (agreed == &Sheet()) qelcommon::NameBlocks(Sheet());
        if (State().ParetoChartShown) Call(Services().AddParetoCharttoWorksheet);
        Sheet().Protect(WorksheetPassword(), true, true, true, true);
        qelxl::Application& app = App();
        app.SetScreenUpdating(true);
        app.SetCalculation(qelxl::xlCalculationAutomatic);
        app.SetEnableEvents(true);
    });
}

bool UnprotectWorksheet(qelxl::Worksheet* sheet) {
    try {
        if (!sheet) return false;
        sheet->Unprotect(WorksheetPassword());
        return true;
    } catch (...) {
        return false;
    }
}

EditBracket::EditBracket() : sheet_(State().ExcelWorksheet) {
    PrepareWorksheet();
}

EditBracket::~EditBracket() {
    if (!open_) return;
    // Each step on its own: one that fails must not keep the others from
    // giving the user back a working spreadsheet.
    qel::ResumeNext([&] {
        if (sheet_ && !sheet_->Deleted()) sheet_->Protect(WorksheetPassword(), true, true, true, true);
    });
    if (qelxl::Application* app = State().ExcelInstance) {
        app->SetScreenUpdating(true);
        qel::ResumeNext([&] { app->SetCalculation(qelxl::xlCalculationAutomatic); });
        app->SetEnableEvents(true);
    }
}

void EditBracket::finish() {
    open_ = false;
    FinishWorksheet();
}

UnprotectedSheet::UnprotectedSheet(qelxl::Worksheet& sheet) : sheet_(sheet) {
    sheet_.Unprotect(WorksheetPassword());
}

UnprotectedSheet::~UnprotectedSheet() {
    if (open_) qel::ResumeNext([&] { sheet_.Protect(WorksheetPassword(), true, true, true, true); });
}

void UnprotectedSheet::finish() {
    open_ = false;
    sheet_.Protect(WorksheetPassword(), true, true, true, true);
}

} // namespace qelTavrin3::m_Interface
