/*
 * Recalculates with the user's macros around the calculation, reports status, and tests whether
 * workbooks and sheets exist. RecalcWithMacros takes the macro names from Library(), so they must
 * be set before it is called. StatusMsg is also the point where a cancel takes effect, as a raised
 * error. The existence tests read a name and take a failure as "no".
 */
#include "qelopt3/alg_m_XLinterface.h"

#include "qelopt3/alg_m_Util.h"
#include "qelopt3/desktop.h"
#include "qelopt3/forms.h"

#include "qel/error.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

namespace qelopt3::alg_m_XLinterface {

void RecalcWithMacros(Application& app) {
    qel::Trail trail("qelopt3.alg_m_XLinterface.RecalcWithMacros");
    try {
        const LibraryValues& lib = Library();
        trail.Step(2);
        if (!lib.beforeMacro.empty()) app.Run(lib.beforeMacro, {});
        trail.Step(3);
        app.Calculate();
        trail.Step(4);
        if (!lib.afterMacro.empty()) app.Run(lib.afterMacro, {});
    } catch (...) {
        trail.PassOn();
    }
}

void StatusMsg(Application& app, const std::string& dbg, const std::string& text, const std::string& text2) {
    const bool trace = dbg == "StatusMsg";
    if (trace) qel::MsgBox("StatusMsg");
    const std::string line = text + " " + text2;
    app.SetStatusBar(line);
    StatusWindow& form = CurrentWindows().alg_f_Status();
    // DoEvents below lets a click on cancel come in; the flag is then seen by the next call, which
    // raises the error instead of writing the label.
    if (!form.userCancel()) {
        if (trace) qel::MsgBox("writing statusMsg to userform label");
        form.statusLabel(line);
        CurrentDesktop().DoEvents();
    } else {
        if (trace) qel::MsgBox("cancel clicked. raising a ERR_USER_INTERRUPT error");
        qel::RaiseRuntime(ERR_USER_INTERRUPT);
    }
}

bool WorkbookIsOpen(Application& app, const std::string& wbName) {
    return qel::Succeeds([&] { (void)app.Workbooks(wbName)->Name(); });
}

bool NoActiveWorkbook(Application& app) {
    return !qel::Succeeds([&] { (void)app.ActiveWorkbook()->Name(); });
}

bool SheetExists(Application& app, const std::string& sheetName, std::string& wbName) {
    if (wbName.empty()) {
        // An empty wbName means the active workbook. One is added if there is none, and its name
        // goes back to the caller through the reference.
        if (NoActiveWorkbook(app)) app.AddWorkbook();
        wbName = app.ActiveWorkbook()->Name();
    }
    return qel::Succeeds([&] { (void)app.Workbooks(wbName)->Sheet(sheetName)->Name(); });
}

} // namespace qelopt3::alg_m_XLinterface
