/*
 * Leads from the current worksheet to the one that follows it. ShowNextWorksheetForm picks the
 * route by worksheet type: Pugh and QFD sheets are checked for gaps or problems first, TOPSIS, QEL
 * and TRIZ sheets are copied, and the others open their own form. Errors from all routes end in
 * its trap, so the routes clean up and let them pass.
 */
#include "qelTavrin3/NextWorksheet.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/Settings.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/TemplateCopy.h"

#include "qel/msgbox.h"
#include "qel/trail.h"

namespace qelTavrin3::m_Interface {

using detail::App;
using detail::Call;
using detail::Sheet;

namespace {

void NextPugh() {
    long empty = Call(Services().Pugh_CheckforCompleteness, 0L, Sheet());
    if (empty > 0 &&
        qel::MsgBox("All relationships should be defined before selecting a new Pugh Datum.  Continue?",
                    qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") == qel::vbNo)
        return;
    Call(Services().frm_NextPugh);
}

// A copy of the current worksheet, after it, under a name the user gives.
void CopyRoute(WorksheetType type) {
    // Also decides whether events are switched off during the copy, which is not done for a TRIZ
    // session.
    const bool matrix = type != qelTRIZSession;
    const char* title = matrix ? "Next Selection Matrix" : "Copy TRIZ Session";
    const char* question =
        matrix ? "Create a copy of the active Design Selection matrix?" : "Create a copy of the active TRIZ Session?";
    if (qel::MsgBox(question, qel::vbYesNo | qel::vbQuestion, title) == qel::vbNo) return;
    qelxl::Worksheet& source = Sheet();
    std::string name =
        qel::InputBox("Enter new worksheet name.", title, GetUniqueWorksheetName(source.GetName()));
    // Cancelling gives an empty name. Nothing has been switched off yet, so leaving here needs no
    // restoring.
    if (name.empty() || !IsGoodWorksheetName(name)) return;

    qelxl::Application& app = App();
    app.SetScreenUpdating(false);
    app.SetCalculation(qelxl::xlCalculationManual);
    if (matrix) app.SetEnableEvents(false);
    auto restore = [&] {
        qel::ResumeNext([&] { app.SetCalculation(qelxl::xlCalculationAutomatic); });
        app.SetScreenUpdating(true);
        if (matrix) app.SetEnableEvents(true);
    };
    qelxl::Worksheet* copy = nullptr;
    try {
        source.Copy(nullptr, &source);
        // Copying returns no sheet, but Excel makes the copy the active one.
        copy = &source.Parent().ActiveSheet();
        copy->SetName(name);
        // Set only after the rename has worked, so the current worksheet never points to a copy
        // that the catch block deletes.
        State().ExcelWorksheet = copy;
    } catch (...) {
        // No stray copy, and the spreadsheet working again, before the error shows.
        if (copy && copy != &source && !copy->Deleted())
            qel::ResumeNext([&] {
                qelcommon::m_Interface::QuietAlerts quiet(app);
                copy->Delete();
            });
        restore();
        throw;
    }
    restore();
}

void NextQFD() {
    std::unique_ptr<QFDCheckForm> check = Services().frm_QFDCheck ? Services().frm_QFDCheck() : nullptr;
    bool problems = false;
    // Looks at the three status rows and stops asking once one reports a problem. Without a check
    // form there are no problems.
    for (long row = 1; check && row <= 3; ++row)
        problems = problems || check->Status(row) == "Problem";
    if (problems && qel::MsgBox("Active QFD worksheet has problems.  Press OK to view problems or Cancel to ignore them.",
                                qel::vbOKCancel | qel::vbQuestion, "Tavrin Warning") == qel::vbOK) {
        check->Show();
        return;
    }
    // The check form is destroyed before the next form opens.
    check.reset();
    Call(Services().frm_NextQFD);
}

} // namespace

// Kinds not listed, FMEA among them, have no next worksheet and do nothing.
void ShowNextWorksheetForm() {
    qelcommon::Trapped(HandOver, "m_Interface.ShowNextWorksheetForm", [&] {
        switch (WorksheetType type = GetWorksheetType()) {
        case qelPugh: NextPugh(); break;
        case qelTOPSIS:
        case qelQELMatrix:
        case qelTRIZSession: CopyRoute(type); break;
        case qelQFD: NextQFD(); break;
        case qelWhatImportance:
        case qelCriterionImportance:
        case qelAHP: Call(Services().frm_NextImportance); break;
        case qelAffin: Call(Services().frm_AffinityFlowDown); break;
        default: break;
        }
    });
}

} // namespace qelTavrin3::m_Interface
