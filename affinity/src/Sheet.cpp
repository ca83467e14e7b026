// The worksheet the diagram lives on: its kind, its stamp, the protection of
// the sheet and its item shapes, and the change event that tells the add-in
// workbook the diagram changed.
#include "qelAffinity3/m_Interface.h"

#include "engine.h"

#include "common/EntryTrap.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"
#include "common/WorksheetVersion.h"

#include "qel/error.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <cctype>
#include <cmath>

namespace qelAffinity3 {

namespace detail {

double Val(std::string_view text) {
    return qelcommon::m_Update::Val(text);
}

int CInt(std::string_view text) {
    std::optional<double> value = qel::ParseNumber(text);
    if (!value) qel::RaiseRuntime(qel::vb::TypeMismatch);
    return qel::CheckedInt(*value);
}

int NumberAfterUnderscore(std::string_view name) {
    std::size_t at = name.find('_');
    return CInt(at == std::string_view::npos ? name : name.substr(at + 1));
}

std::string GroupName(long n) {
    return "G_" + std::to_string(n);
}

std::string FrameName(long n) {
    return "F_" + std::to_string(n);
}

std::string FrameNameOf(const std::string& titleID) {
    const std::size_t at = titleID.find('_');
    return "F_" + (at == std::string::npos ? titleID : titleID.substr(at + 1));
}

std::string GroupedIdeaName(long n, long m) {
    return GroupName(n) + "#" + std::to_string(m);
}

std::string IdeaName(long row, long col) {
    return "I_" + std::to_string(row) + "_" + std::to_string(col);
}

qelxl::Worksheet& CurrentSheet() {
    qelxl::Worksheet* ws = State().ExcelWorksheet;
    if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *ws;
}

std::vector<qelxl::Shape*> Snapshot(qelxl::Worksheet& ws) {
    return ws.Shapes().InZOrder();
}

qelxl::Shape* Exactly(qelxl::Worksheet& ws, std::string_view name) {
    qelxl::Shape* s = ws.Shapes().Find(name);
    return s && s->Name() == name ? s : nullptr;
}

double ColumnC(qelxl::Worksheet& ws) {
    return ws.Columns(3).Left();
}

void Unprotect(qelxl::Worksheet& ws) {
    ws.Unprotect(qelcommon::ReadWorksheetSecurity().WorksheetPassword);
}

void Protect(qelxl::Worksheet& ws) {
    ws.Protect(qelcommon::ReadWorksheetSecurity().WorksheetPassword, true, true, true, false);
}

Unprotected::~Unprotected() {
    // On the way out of a failed procedure too: a sheet left open would let
    // the user move the items.
    qel::ResumeNext([&] { Protect(ws_); });
}

ScreenOff::ScreenOff(qelxl::Application* app, bool eventsOnAfter) : app_(app), events_(eventsOnAfter) {
    if (!app_) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    app_->SetScreenUpdating(false);
}

ScreenOff::~ScreenOff() {
    app_->SetScreenUpdating(true);
    if (events_) app_->SetEnableEvents(true);
}

qelxl::Shape& NewItemShape(qelxl::Worksheet& ws, bool morph, double left, double top, double width,
                           double height) {
    return morph ? ws.Shapes().AddShape(qelxl::msoShapeRoundedRectangle, Pt(left), Pt(top), Pt(width),
                                        Pt(height))
                 : ws.Shapes().AddTextbox(qelxl::msoTextOrientationHorizontal, Pt(left), Pt(top), Pt(width),
                                          Pt(height));
}

std::string ClickMacro(qelxl::Worksheet& ws) {
    return ws.CodeName() + ".RedirectButton";
}

void SetMark(qelxl::Shape& shape, bool active) {
    // Colour first, then weight, as the marks are set everywhere.
    shape.Line.ForeColor.SetRGB(active ? kRed : kBlack);
    shape.Line.Weight = active ? 5.0f : 1.0f;
}

} // namespace detail

namespace m_Interface {

namespace {

// The text of qelWorksheetType after its "=": 1004 without the name, 91 without a sheet.
std::string KindText(qelxl::Worksheet* ws) {
    if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    std::optional<std::string> text = qelcommon::m_Interface::ReadSetting(*ws, "qelWorksheetType");
    if (!text)
        qel::Raise(qel::vb::ApplicationDefined, "Names", "Application-defined or object-defined error");
    return *text;
}

bool IsKind(qelxl::Worksheet* ws, long kind, const char* procedure) {
    return qelcommon::Trapped(HandOver, procedure, false,
                              [&] { return qel::CDbl(KindText(ws)) == static_cast<double>(kind); });
}

void SetItemLocks(qelxl::Worksheet* ws, bool locked) {
    if (!ws) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    detail::Unprotected open(*ws);
    for (qelxl::Shape* s : ws->Shapes().InZOrder())
        if (detail::IsItem(s->Name())) s->Locked = locked;
}

} // namespace

bool IsAffinity(qelxl::Worksheet* ws) {
    return IsKind(ws, qelAffin, "m_Interface.IsAffinity");
}

bool IsMorph(qelxl::Worksheet* ws) {
    return IsKind(ws, qelMorph, "m_Interface.IsMorph");
}

long GetWorksheetType(qelxl::Worksheet* ws) {
    std::string text;
    // A sheet without the name (or no sheet) is of no kind, silently.
    if (!qel::Succeeds([&] { text = KindText(ws); })) return 0;
    return qelcommon::Trapped(HandOver, "m_Interface.GetWorksheetType", 0, [&]() -> long {
        const double value = qel::CDbl(text);
        for (long kind = 1; kind <= 10; ++kind)
            if (value == static_cast<double>(kind)) return kind;
        return 0;
    });
}

std::string WorksheetNametoString(const std::string& text) {
    return qelcommon::m_Interface::WorksheetNametoString(text);
}

void AddTavrinNamestoWorksheet(qelxl::Worksheet& ws, long WorksheetType) {
    qelcommon::Trapped(HandOver, "m_Interface.AddTavrinNamestoWorksheet", [&] {
        ws.Names().Add("qelTavrinVersion", qelcommon::m_Interface::TextSetting(VersionText()), false);
        ws.Names().Add("qelWorksheetType", qelcommon::m_Interface::NumberSetting(WorksheetType), false);
    });
}

void UnlockShapes(qelxl::Worksheet* ws) {
    qelcommon::Trapped(HandOver, "m_Interface.UnlockShapes", [&] { SetItemLocks(ws, false); });
}

void LockShapes(qelxl::Worksheet* ws) {
    qelcommon::Trapped(HandOver, "m_Interface.LockShapes", [&] { SetItemLocks(ws, true); });
}

void FireChangeEvent(qelxl::Worksheet& ws) {
    qelcommon::Trapped(HandOver, "m_Interface.FireChangeEvent", [&] {
        qelxl::Application& app = ws.Parent().Parent();
        qelxl::Range active = app.ActiveCell();
        ws.Range("A1").Select();
        active.Select();
        // The macro lives in the sheet's code module; a sheet without it (or in
        // another workbook than the active one) draws all the same.
        qel::ResumeNext(
            [&] { app.Run(app.ActiveWorkbook().GetName() + "!" + ws.CodeName() + ".FireChangeEvent"); });
    });
}

} // namespace m_Interface

} // namespace qelAffinity3
