// The entry class: its life, the preconditions of the typed commands and the
// dispatch of each command by the worksheet's kind.
#include "qelTavrin3/Tavrin.h"

#include "qelTavrin3/NextWorksheet.h"
#include "qelTavrin3/Settings.h"

#include "internal.h"
#include "tavrin_internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"
#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "common/gui/ProgressScope.h"
#include "qel/trail.h"

namespace qelTavrin3 {

using detail::Call;

namespace {

int g_liveObjects = 0;

// A command without preconditions: its service entry, errors handed over.
void Plain(std::string_view method, const Action& entry) {
    // The prefix gives the name the error is reported under, such as "Tavrin.About". The worksheet
    // is not checked, so these commands also run without one.
    qelcommon::Trapped(HandOver, "Tavrin." + std::string(method), [&] { Call(entry); });
}

bool Among(WorksheetType t, std::initializer_list<WorksheetType> kinds) {
    for (WorksheetType k : kinds)
        if (k == t) return true;
    return false;
}

// A TOPSIS or Qel matrix: its results only its own calculation writes.
bool Calculated(WorksheetType t) {
    return Among(t, {qelTOPSIS, qelQELMatrix});
}

// Calculated results follow what the command wrote.
void KeptUpToDate(const Action& entry) {
    // The wrapper is an optional service. Without it the entry still runs, but nothing here brings
    // the results up to date afterwards.
    if (Services().UpToDateAfter)
        Services().UpToDateAfter([&] { Call(entry); });
    else
        Call(entry);
}

// A command that may change a matrix's structure.
void Structural(WorksheetType t, const Action& entry) {
    // Only TOPSIS and Qel matrices take the wrapped path; on a Pugh matrix the same entry runs
    // directly.
    if (Calculated(t))
        KeptUpToDate(entry);
    else
        Call(entry);
}

} // namespace

namespace detail {

// Gives the kind only when the version check lets the command go on and the current sheet is one
// of the add-in's method sheets. An empty result means the command ends quietly, with no error
// raised here.
std::optional<WorksheetType> Preconditions() {
    if (!Call(Services().CheckForOlderVerion, true)) return std::nullopt;
    if (!m_Interface::IsTavrinWorksheet()) return std::nullopt;
    return m_Interface::GetWorksheetType();
}

// Runs the preconditions inside the trap, so an error in them is reported under the command's name
// just like one in `serve`.
void Command(std::string_view method, const std::function<void(WorksheetType)>& serve) {
    qelcommon::Trapped(HandOver, "Tavrin." + std::string(method), [&] {
        if (std::optional<WorksheetType> type = Preconditions()) serve(*type);
    });
}

// Adds a check of the sheet's blocks to Command: preconditions first, then the check, then either
// `refused` or `serve`, and last the renaming of the blocks. Use it for commands that rely on the
// matrix layout.
void BlockCommand(std::string_view method, const std::function<void(WorksheetType)>& serve, Blocks refusal,
                  const std::function<void(WorksheetType)>& refused) {
    Command(method, [&](WorksheetType type) {
        // Taken before `serve` runs, so the renaming goes to the sheet the command began on, even
        // if State() points to another one by then.
        qelxl::Worksheet& ws = Sheet();
        // Blocks::Told asks BlocksAgree; the other choice asks BlockDisagreement for a text and
        // takes an empty one as agreement.
        const bool agree = refusal == Blocks::Told ? qelcommon::BlocksAgree(ws)
                                                   : qelcommon::BlockDisagreement(ws).empty();
        if (!agree) {
            // Calling an empty std::function would throw, and most commands pass no refusal
            // handler.
            if (refused) refused(type);
            return;
        }
        serve(type);
        // What the command did to the blocks is Tavrin's own: their names follow it.
        if (!ws.Deleted()) qel::ResumeNext([&] { qelcommon::NameBlocks(ws); });
    });
}

} // namespace detail

using detail::BlockCommand;
using detail::Command;

Tavrin::Tavrin() {
    // Counted outside the trap, so an object whose set-up fails part way is still counted.
    ++g_liveObjects;
    qelcommon::Trapped(HandOver, "Tavrin.Class_Initialize", [&] {
        qelcommon::MExceptionHandler::InstallExceptionFilter(qelcommon::MExceptionHandler::Naming::Library);
        qel::AppIdentity identity = Identity();
        qelcommon::m_Interface::SetupErrorHandling(identity);
        // The handle may not be known yet when the first object is made; SetExcelInstance passes
        // it to the reporter again.
        qelcommon::m_Interface::Reporter().OwnerWindow(State().ExcelHwnd);
        State().HelpFile = identity.Folder + "/Tavrin.chm";
    });
}

Tavrin::~Tavrin() {
    // Each object holds the filter once (other libraries may hold it too).
    qel::ResumeNext([] { qelcommon::MExceptionHandler::RemoveExceptionFilter(); });
    // The references are shared: only the last object takes them away.
    if (--g_liveObjects > 0) return;
    // Only the shared pointers are cleared; the application and the worksheet themselves are not
    // deleted.
    State().ExcelInstance = nullptr;
    State().ExcelWorksheet = nullptr;
}

int Tavrin::LiveObjects() {
    return g_liveObjects;
}

void Tavrin::About() {
    Plain("About", Services().frm_About);
}

void Tavrin::NewWorksheet() {
    Plain("NewWorksheet", Services().frm_New);
}

// Needs a method sheet but skips the block check, so formatting still works when the blocks
// disagree.
void Tavrin::FormatCell() {
    Command("FormatCell", [](WorksheetType) { Call(Services().frm_Formatting); });
}

// Must be called before any sort: opening the sort's bracket raises an error while no application
// is set. The reporter gets the window handle as well, so that its owner window matches the state.
void Tavrin::SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd) {
    State().ExcelInstance = obj;
    State().ExcelHwnd = hwnd;
    qelcommon::m_Interface::Reporter().OwnerWindow(hwnd);
}

// The state keeps a bare pointer, so the caller must replace it or pass null before the worksheet
// goes away. With null the settings getters give their fallbacks and the typed commands do
// nothing.
void Tavrin::SetExcelWorksheet(qelxl::Worksheet* obj) {
    State().ExcelWorksheet = obj;
}

// A column is an option on the three option matrices and a How on a QFD sheet. Importance and AHP
// sheets do nothing here; their items are added through InsertRow.
void Tavrin::InsertColumn() {
    BlockCommand("InsertColumn", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix})) Structural(t, Services().InsertOption);
        if (t == qelQFD) Call(Services().InsertHow);
    });
}

// One row command covers three layouts. Only the criterion path goes through Structural, since
// TOPSIS and Qel results depend on the criteria.
void Tavrin::InsertRow() {
    BlockCommand("InsertRow", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix})) Structural(t, Services().InsertCriterion);
        if (t == qelQFD) Call(Services().InsertWhat);
        if (Among(t, {qelWhatImportance, qelCriterionImportance, qelAHP})) Call(Services().InsertImportanceRow);
    });
}

void Tavrin::CellComment() {
    // A link's shown value may be a matrix entry.
    Plain("CellComment", [] { KeptUpToDate(Services().frm_CommentHyperlink); });
}

void Tavrin::DeleteColumn() {
    BlockCommand("DeleteColumn", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix})) Structural(t, Services().DeleteOption);
        if (t == qelQFD) Call(Services().DeleteHow);
    });
}

void Tavrin::DeleteRow() {
    BlockCommand("DeleteRow", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix})) Structural(t, Services().DeleteCriterion);
        if (t == qelQFD) Call(Services().DeleteWhat);
        if (Among(t, {qelWhatImportance, qelCriterionImportance, qelAHP})) Call(Services().DeleteImportanceRow);
    });
}

namespace {

// A calculation refused leaves results that no longer follow the entries:
// they are marked out of date, whoever refused it.
void RefusedCalculation(WorksheetType t) {
    // Other kinds have no calculated results, so there is nothing to mark.
    if (Calculated(t)) Call(Services().MarkOutOfDate);
}

} // namespace

// Calls the calculation directly rather than through KeptUpToDate, since the service itself writes
// the results. Kinds other than Qel and TOPSIS pass the checks and then do nothing.
void Tavrin::Calculate() {
    BlockCommand(
        "Calculate",
        [](WorksheetType t) {
            if (t == qelQELMatrix) Call(Services().CalculateQELScores);
            if (t == qelTOPSIS) Call(Services().CalculateTOPSISScores);
        },
        detail::Blocks::Told, RefusedCalculation);
}

// Differs from Calculate in its services and in checking the blocks with Blocks::Quiet; a refusal
// still marks the results out of date.
void Tavrin::Recalculate() {
    BlockCommand(
        "Recalculate",
        [](WorksheetType t) {
            if (t == qelQELMatrix) Call(Services().RecalculateQELScores);
            if (t == qelTOPSIS) Call(Services().RecalculateTOPSISScores);
        },
        detail::Blocks::Quiet, RefusedCalculation);
}

void Tavrin::Splash() {
    Plain("Splash", Services().frm_Splash);
}

void Tavrin::Expand() {
    BlockCommand("Expand", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix, qelWhatImportance, qelQFD, qelCriterionImportance, qelAHP}))
            Structural(t, Services().frm_Expand);
        // A long operation of the dialog may have left its progress window open.
        qelcommon::ProgressClose();
    });
}

void Tavrin::AddGraphs() {
    BlockCommand("AddGraphs", [](WorksheetType t) {
        if (t == qelQFD)
            Call(Services().frm_QFDGraphs);
        else
            Call(Services().AddParetoCharttoWorksheet);
    });
}

// Skips the block check, so a chart can be removed even from a sheet whose blocks disagree.
void Tavrin::DeleteGraphs() {
    Command("DeleteGraphs", [](WorksheetType t) {
        if (!Among(t, {qelTRIZSession, qelAffin})) Call(Services().DeleteParetoChart);
    });
}

void Tavrin::NextWorksheet() {
    BlockCommand("NextWorksheet", [](WorksheetType) { m_Interface::ShowNextWorksheetForm(); });
}

// Sorting moves whole rows or columns, so calculated matrices go through the up-to-date wrapper,
// and BlockCommand names the blocks again afterwards.
void Tavrin::Sort() {
    BlockCommand("Sort", [](WorksheetType t) {
        if (Among(t, {qelPugh, qelTOPSIS, qelQELMatrix, qelWhatImportance, qelQFD, qelCriterionImportance, qelAHP}))
            Structural(t, Services().frm_MultiSort);
    });
}

void Tavrin::Options() {
    BlockCommand("Options", [](WorksheetType t) {
        ServiceTable& s = Services();
        switch (t) {
        case qelPugh: Call(s.frm_PughOptions); break;
        // Structural always takes the wrapped path for this kind and the next, so results follow
        // options changed in the dialog.
        case qelTOPSIS: Structural(t, s.frm_TOPSISOptions); break;
        case qelQELMatrix: Structural(t, s.frm_QELOptions); break;
        case qelQFD: Call(s.frm_QFDOptions); break;
        case qelCriterionImportance:
        case qelAHP: Call(s.frm_CriterionImportanceOptions); break;
        default: break; // What importance has no options dialog
        }
    });
}

std::string Tavrin::VERSION() {
    return VersionText();
}

void Tavrin::Toolbar() {
    Plain("Toolbar", Services().frm_Toolbar);
}

// On any kind but QFD the command ends without a message.
void Tavrin::Toolbox() {
    Command("Toolbox", [](WorksheetType t) {
        if (t == qelQFD) Call(Services().frm_QFDToolbox);
    });
}

} // namespace qelTavrin3
