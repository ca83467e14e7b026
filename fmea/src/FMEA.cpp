// The public class: its life, the type check of the commands that work on an
// FMEA worksheet and the dispatch of each command.
#include "qelFMEA/FMEA.h"

#include "qelFMEA/Dialogs.h"
#include "qelFMEA/State.h"
#include "qelFMEA/m_Interface.h"

#include "internal.h"

#include "common/EntryTrap.h"
#include "common/MethodBlocks.h"
#include "common/MExceptionHandler.h"

#include "qel/msgbox.h"
#include "qel/trail.h"

#include <functional>

namespace qelFMEA {

namespace {

int g_liveObjects = 0;

// A command without a precondition.
void Plain(std::string_view method, const std::function<void()>& work) {
    qelcommon::Trapped(HandOver, "FMEA." + std::string(method), work);
}

// A command for FMEA worksheets: the type is read afresh at every call; on
// any other sheet, or none, nothing happens and nothing is shown.
void OnFMEASheet(std::string_view method, const std::function<void(qelxl::Worksheet&)>& work) {
    qelcommon::Trapped(HandOver, "FMEA." + std::string(method), [&] {
        qelxl::Worksheet* ws = State().ExcelWorksheet;
        if (m_Interface::GetWorksheetType(ws) != m_Interface::qelFMEAWS) return;
        work(*ws);
    });
}

// A command that reads the FMEA rows by their count: it runs only while the
// rows agree with it, else the user is told why.
void OnFMEARows(std::string_view method, const std::function<void(qelxl::Worksheet&)>& work) {
    OnFMEASheet(method, [&](qelxl::Worksheet& ws) {
        if (!qelcommon::BlocksAgree(ws)) return;
        work(ws);
        // What the command did to the rows is its own: their name follows it.
        if (!ws.Deleted()) qel::ResumeNext([&] { qelcommon::NameBlocks(ws); });
    });
}

void Open(const std::function<void()>& dialog) {
    if (dialog) dialog();
}

} // namespace

FMEA::FMEA() {
    ++g_liveObjects;
    Plain("Class_Initialize", [] {
        qelcommon::MExceptionHandler::InstallExceptionFilter(qelcommon::MExceptionHandler::Naming::Library);
        m_Interface::SetupErrorHandling();
        Reporter().OwnerWindow(State().ExcelHwnd);
        State().HelpFile = Identity().Folder + "/Tavrin.chm";
    });
}

FMEA::~FMEA() {
    // Each object holds the filter once; Tavrin and the other libraries may
    // hold it too.
    qel::ResumeNext([] { qelcommon::MExceptionHandler::RemoveExceptionFilter(); });
    // The references are shared: only the last object takes them away.
    if (--g_liveObjects > 0) return;
    State().ExcelInstance = nullptr;
    State().ExcelWorksheet = nullptr;
}

int FMEA::LiveObjects() {
    return g_liveObjects;
}

void FMEA::SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hWnd) {
    State().ExcelInstance = obj;
    State().ExcelHwnd = hWnd;
    Reporter().OwnerWindow(hWnd);
}

void FMEA::SetExcelWorksheet(qelxl::Worksheet* obj) {
    State().ExcelWorksheet = obj;
}

void FMEA::Calendar() {
    Plain("Calendar", [] { Open(Dialogs().frm_Calendar); });
}

void FMEA::Import() {
    OnFMEARows("Import", [](qelxl::Worksheet&) {
        qelxl::Workbooks& books = detail::App().Workbooks();
        long n = 0;
        for (long i = 1; i <= books.Count(); ++i)
            if (m_Interface::GetTavrinWorksheetCount(books.Item(i)) > 0) ++n;
        if (n > 0)
            Open(Dialogs().frm_Import);
        else
            qel::MsgBox("Could not find any QEL Tavrin worksheets in any open workbooks.",
                        qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
    });
}

void FMEA::NewWorksheet() {
    Plain("NewWorksheet", [] {
        detail::App(); // no application: the failure is this command's
        std::string name = m_Interface::GetUniqueWorksheetName("FMEA");
        m_Interface::CreateTavrinWorksheet(m_Interface::qelFMEAWS, name, false, false);
    });
}

void FMEA::InsertRow() {
    OnFMEARows("InsertRow", [](qelxl::Worksheet& ws) { m_Interface::InsertWhat(ws, false); });
}

void FMEA::DeleteRow() {
    OnFMEARows("DeleteRow", [](qelxl::Worksheet& ws) { m_Interface::DeleteFMEARow(ws); });
}

void FMEA::Splash() {}

void FMEA::About() {}

void FMEA::AddRPNColor() {
    OnFMEARows("AddRPNColor", [](qelxl::Worksheet& ws) { m_Interface::AddRPNColors(ws); });
}

void FMEA::RemoveRPNColor() {
    OnFMEARows("RemoveRPNColor", [](qelxl::Worksheet& ws) {
        m_Interface::RemoveRPNColors(ws, 1);
        m_Interface::RemoveRPNColors(ws, 2);
    });
}

void FMEA::Options() {
    OnFMEASheet("Options", [](qelxl::Worksheet&) { Open(Dialogs().frm_Options2); });
}

void FMEA::Definitions() {
    OnFMEASheet("Definitions", [](qelxl::Worksheet&) { Open(Dialogs().frm_Definitions); });
}

void FMEA::GroupFMEA() {
    OnFMEARows("GroupFMEA", [](qelxl::Worksheet& ws) { m_Interface::GroupFMEAonWorksheet(ws); });
}

void FMEA::UnGroupFMEA() {
    OnFMEARows("UnGroupFMEA", [](qelxl::Worksheet& ws) { m_Interface::UnGroupFMEAonWorksheet(ws); });
}

void FMEA::Sort() {
    OnFMEARows("Sort", [](qelxl::Worksheet&) { Open(Dialogs().frm_Sort); });
}

std::string FMEA::Version() {
    // Its report bears the bare name, straight to the reporter.
    auto ReporterHandOver = [](std::string_view procedure) noexcept { Reporter().HandOver(procedure); };
    return qelcommon::Trapped(ReporterHandOver, "Version", std::string(), [] { return VersionText(); });
}

} // namespace qelFMEA
