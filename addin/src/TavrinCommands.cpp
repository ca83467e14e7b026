// The entry class's commands that do more than dispatch: the spell check, the
// check command, worksheet creation and the two protection methods.
#include "qelTavrin3/Creation.h"
#include "qelTavrin3/ImportanceLayout.h"
#include "qelTavrin3/QFDLayout.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/Tavrin.h"

#include "internal.h"
#include "tavrin_internal.h"

#include "common/EntryTrap.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"
#include "qel/sheet/spelling.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <optional>
#include <string>

namespace qelTavrin3 {

using detail::App;
using detail::Call;
using detail::BlockCommand;
using detail::Command;
using detail::Sheet;

namespace {

void Tell(const char* text) {
    qel::MsgBox(text, qel::vbOKOnly | qel::vbInformation, "Tavrin Warning");
}

// The cells the spell check covers: the row texts in column 4 and the column
// headings in row 8 of a matrix, everything a TRIZ session or an FMEA sheet
// uses, nothing of an affinity diagram.
std::optional<qelxl::Range> SpellingCells(qelxl::Worksheet& ws, WorksheetType type, long w, long h) {
    auto rowTexts = [&] { return ws.Range(ws.Cells(9, 4), ws.Cells(w + 8, 4)); };
    auto headings = [&](long first) { return ws.Range(ws.Cells(8, first), ws.Cells(8, h + 9)); };
    switch (type) {
    case qelQFD:
    case qelTOPSIS:
    case qelQELMatrix: return App().Union({rowTexts(), headings(10)});
    case qelPugh: return App().Union({rowTexts(), headings(9)});
    case qelWhatImportance:
    case qelCriterionImportance:
    case qelAHP: return rowTexts();
    case qelTRIZSession:
    case qelFMEAWS: return ws.UsedRange();
    default: return std::nullopt;
    }
}

void CheckQFD() {
    qelxl::Worksheet& ws = Sheet();
    const m_QFD::Layout l{m_Interface::GetNumberofRows(), m_Interface::GetNumberofColumns()};
    if (ws.Rows(l.HowsHeadingRow()).Hidden()) {
        // The How-versus-How rows were folded away (the options hide them, from
        // their heading to the last How's row); the check, which lists the
        // pairs there, shows them again.
        ws.Unprotect(WorksheetPassword());
        ws.Range(ws.Cells(l.HowsHeadingRow(), 1), ws.Cells(l.LastBlockRow(), 1)).EntireRow().SetHidden(false);
        ws.Protect(WorksheetPassword(), true, true, true, true);
    }
    if (std::unique_ptr<QFDCheckForm> form = Services().frm_QFDCheck ? Services().frm_QFDCheck() : nullptr)
        form->Show();
}

void CheckPugh() {
    if (!Services().Pugh_CheckforCompleteness) return;
    if (Services().Pugh_CheckforCompleteness(Sheet()) > 0)
        Tell("Problem: All relationships need to be defined in a Pugh matrix.");
    else
        Tell("No problems found.");
}

void CheckTOPSIS() {
    if (!Call(Services().CheckTOPSIS1, false, false)) return;
    if (!Call(Services().CheckTOPSIS2, false, false)) return;
    Tell("No problems found.");
}

// The first judgement below the diagonal that the check could not read as a
// number, itself or as its mirror above (a cleared one leaves both without).
std::optional<std::string> UnreadJudgement(qelxl::Worksheet& ws, long n) {
    const m_Importance::Layout l{n};
    for (long i = 2; i <= n; ++i)
        for (long j = 1; j < i; ++j) {
            qelxl::Range below = ws.Cells(l.ItemRow(i), l.MatrixColumn(j));
            if (!qel::IsNumeric(below.Value()) ||
                !qel::IsNumeric(ws.Cells(l.ItemRow(j), l.MatrixColumn(i)).Value()))
                return below.Address(false, false);
        }
    return std::nullopt;
}

void CheckAHP() {
    if (m_Interface::GetForcedConsistency()) {
        Tell("No errors in the active Importance worksheet.");
        return;
    }
    const long n = m_Interface::GetNumberofRows();
    if (n == 1) return;
    if (const std::optional<std::string> cell = UnreadJudgement(Sheet(), n))
        Tell(("Problem: " + *cell + " holds no judgement.  Choose one from the in-cell dropdown.").c_str());
    else
        Call(Services().frm_ImportanceCheckQuick);
}

} // namespace

void Tavrin::CheckSpelling() {
    Command("CheckSpelling", [](WorksheetType type) {
        long w = m_Interface::GetNumberofRows();
        long h = m_Interface::GetNumberofColumns();
        qelxl::Worksheet& ws = Sheet();
        // Corrections must be written; the sheet stays open for them afterwards.
        if (type != qelFMEAWS) ws.Unprotect(WorksheetPassword());
        std::optional<qelxl::Range> cells = SpellingCells(ws, type, w, h);
        // What the spelling checker meets (no cells, no dictionary) ends the command quietly.
        if (cells) qel::ResumeNext([&] { cells->CheckSpelling(); });
    });
}

void Tavrin::Check() {
    // A worksheet whose blocks disagree with their counts: that is the finding.
    BlockCommand("Check", [](WorksheetType type) {
        switch (type) {
        case qelQFD: CheckQFD(); break;
        case qelPugh: CheckPugh(); break;
        case qelTOPSIS: CheckTOPSIS(); break;
        case qelQELMatrix: Call(Services().frm_QELCheck); break;
        case qelAHP: CheckAHP(); break;
        default: break;
        }
    });
}

void Tavrin::CreateWorksheet(WorksheetType qelType, const std::string& WorksheetName, bool NewWorkbook,
                             bool Overwrite, const std::string& ProjectTitle, const std::string& ProjectName,
                             const std::string& ProjectOwner, long numRows, long numColumns) {
    qelcommon::Trapped(HandOver, "Tavrin.CreateWorksheet", [&] {
        if (m_Interface::CreateTavrinWorksheet(qelType, WorksheetName, NewWorkbook, Overwrite) ==
            m_Interface::Creation::NotCreated)
            return;
        qelxl::Shapes& shapes = Sheet().Shapes();
        shapes.TextBoxes("TB_Title").TextFrame.SetText(ProjectTitle);
        shapes.TextBoxes("TB_Project").TextFrame.SetText(ProjectName);
        shapes.TextBoxes("TB_Name").TextFrame.SetText(ProjectOwner);
        m_Interface::AddRowToWorksheet(numRows);
        m_Interface::AddColumnToWorksheet(numColumns);
    });
}

void Tavrin::UnprotectTavrinWorksheet(qelxl::Worksheet*& ws, const std::string& TCR, std::string& Status) {
    std::string name;
    try {
        if (TCR == AccessCode()) {
            if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
            name = ws->GetName();
            ws->Unprotect(WorksheetPassword());
            Status = name + " is unprotected.";
        } else {
            Status = "Invalid subroutine password.";
        }
    } catch (...) {
        Status = "Error. " + name + " is still protected.";
    }
    ws = nullptr;
}

void Tavrin::ProtectTavrinWorksheet(qelxl::Worksheet*& ws, std::string& Status) {
    std::string name;
    try {
        if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
        name = ws->GetName();
        ws->Protect(WorksheetPassword(), true, true, true, true);
        Status = name + " is protected.";
    } catch (...) {
        Status = "Error. " + name + " is still unprotected.";
    }
    ws = nullptr;
}

} // namespace qelTavrin3
