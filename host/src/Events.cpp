// The add-in's handlers of the application's events.
#include "qelWorkbench/Addin.h"

#include "qelTavrin3/Settings.h"

#include "common/EntryTrap.h"
#include "common/WorksheetSecurity.h"
#include "common/WorksheetSettings.h"

#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <regex>

namespace qelWorkbench {

namespace {

// The matrix kinds whose protection a file cannot keep whole: their sheets are
// protected for the user interface only, so that the libraries' own code may
// write them.
bool ReprotectedKind(long kind) {
    using enum qelTavrin3::WorksheetType;
    return (kind >= qelPugh && kind <= qelTRIZSession) || kind == qelAHP;
}

bool Meets(const qelxl::Range& target, long firstRow, long lastRow) {
    if (lastRow < firstRow) return false;
    return std::any_of(target.AreaList().begin(), target.AreaList().end(),
                       [&](const qelxl::Area& a) { return a.row1 <= lastRow && a.row2 >= firstRow; });
}

// The items of an affinity diagram or a morphological chart, by name.
const std::regex kGroupTitle("G_([0-9]+)");
const std::regex kGroupedIdea("G_([0-9]+)#([0-9]+)");
const std::regex kUngroupedIdea("I_([0-9]+)_([0-9]+)");

std::vector<PopupEntry> ItemList(long kind, const std::string& name) {
    const std::string modify = "Modify\u2026";
    std::smatch m;
    if (name == "Heading")
        return {{modify, "Affinity.ProblemStatement", [](AffinityObject& a) { a.ProblemStatement(); }}};
    if (std::regex_match(name, kGroupedIdea) || std::regex_match(name, kUngroupedIdea))
        return {
            {modify, "Affinity.ModifyIdea(" + name + ")", [name](AffinityObject& a) { a.ModifyIdea(name); }},
            {"Activate/Deactivate", "Affinity.ActiveIdea(" + name + ")",
             [name](AffinityObject& a) { a.ActiveIdea(name); }}};
    if (std::regex_match(name, m, kGroupTitle)) {
        // Segments of a morphological chart are changed like its solutions.
        if (kind == qelTavrin3::qelMorph)
            return {{modify, "Affinity.ModifyIdea(" + name + ")",
                     [name](AffinityObject& a) { a.ModifyIdea(name); }},
                    {"Activate", "Affinity.ActiveIdea(" + name + ")",
                     [name](AffinityObject& a) { a.ActiveIdea(name); }}};
        std::string number = m[1].str();
        if (number.size() > 4) return {}; // no such group: a diagram holds at most 90
        long n = std::stol(number);
        auto group = static_cast<short>(n);
        return {{modify, "Affinity.ModifyGroup(" + name + ")",
                 [name](AffinityObject& a) { a.ModifyGroup(name); }},
                {"Move Active Ideas Here", "Affinity.MoveIdeasToGroup(" + number + ")",
                 [n](AffinityObject& a) { a.MoveIdeasToGroup(n); }},
                {"Expand", "Affinity.ExpandGroup(" + number + ")",
                 [group](AffinityObject& a) { a.ExpandGroup(group); }},
                {"Collapse", "Affinity.CollapseGroup(" + number + ")",
                 [group](AffinityObject& a) { a.CollapseGroup(group); }}};
    }
    return {};
}

} // namespace

void Addin::WorkbookOpen(qelxl::Workbook& book) {
    qelcommon::Trapped(HandOver, "ThisWorkbook.Workbook_Open", [&] {
        const std::string password = qelcommon::ReadWorksheetSecurity().WorksheetPassword;
        // The flag is nothing a file keeps: the reader takes the workbook as
        // saved after this handler.
        for (long i = 1; i <= book.Worksheets().Count(); ++i) {
            qelxl::Worksheet& ws = book.Worksheets().Item(i);
            if (!ws.ProtectContents() || ws.ProtectionMode()) continue;
            if (!ReprotectedKind(qelTavrin3::m_Interface::GetWorksheetTypeWS(&ws))) continue;
            qelcommon::Trapped(HandOver, "ThisWorkbook.Workbook_Open", [&] {
                ws.Unprotect(password);
                ws.Protect(password, true, true, true, true);
            });
        }
    });
}

void Addin::SheetActivate(qelxl::Worksheet& sheet) {
    qelcommon::Trapped(HandOver, "ThisWorkbook.App_SheetActivate", [&] {
        SetLibrariesWorksheet(&sheet);
        RunMenuMacro(sheet);
    });
}

void Addin::SheetChange(qelxl::Worksheet& sheet, const qelxl::Range& target) {
    qelcommon::Trapped(HandOver, "ThisWorkbook.App_SheetChange", [&] {
        long kind = qelTavrin3::m_Interface::GetWorksheetTypeWS(&sheet);
        if (kind != qelTavrin3::qelTOPSIS && kind != qelTavrin3::qelQELMatrix) return;
        long rows = qelcommon::m_Interface::ReadNumberSetting(sheet, "qelNumberofRows").value_or(-1);
        if (!Meets(target, 9, rows + 8)) return;
        // A missing switch counts as on, as the calculation itself reads it.
        if (qelcommon::m_Interface::ReadBooleanSetting(sheet, "qelAutoCalculate").value_or(true)) {
            // The calculation's bracket switches events off: its writes raise no change.
            objects_.tavrin->SetExcelWorksheet(&sheet);
            objects_.tavrin->Recalculate();
            if (onRepaint) onRepaint();
            return;
        }
        qelcommon::m_Interface::AddSetting(sheet, "qelCalculated",
                                           qelcommon::m_Interface::BooleanSetting(false));
        if (qelxl::Shape* calculator = sheet.Shapes().Find("qelCalculator")) calculator->Visible = true;
        if (onRepaint) onRepaint();
    });
}

void Addin::SheetBeforeRightClick(qelxl::Worksheet& sheet, const qelxl::Range&, bool& cancel) {
    qelcommon::Trapped(HandOver, "ThisWorkbook.App_SheetBeforeRightClick", [&] {
        popup_.clear();
        long kind = qelTavrin3::m_Interface::GetWorksheetTypeWS(&sheet);
        if (kind != qelTavrin3::qelAffin && kind != qelTavrin3::qelMorph) return;
        if (&sheet != &app_->ActiveSheet()) return;
        const qelxl::Shape* shape = app_->SelectedShape();
        if (!shape) return;
        popup_ = ItemList(kind, shape->Name());
        if (!popup_.empty()) cancel = true;
    });
}

// ---------------------------------------------------------------- the sheet module "AffinitySheet"

void Addin::RegisterSheetModule(qel::addinbook::TemplateRegistry& templates) {
    templates.AddSheetMacro(std::string(kAffinitySheetModule), "RedirectButton",
                            [this](qelxl::Worksheet& self, const std::vector<qel::Variant>&) {
                                RedirectButton(self);
                                return qel::Variant();
                            });
    templates.AddSheetMacro(std::string(kAffinitySheetModule), "FireChangeEvent",
                            [this](qelxl::Worksheet& self, const std::vector<qel::Variant>&) {
                                FireChangeEvent(self);
                                return qel::Variant();
                            });
}

void Addin::RedirectButton(qelxl::Worksheet& self) {
    static const std::regex frame("F_([0-9]+)");
    short group = 0;
    bool expand = false;
    // The frame under the click says which way its group goes next.
    const bool onAFrame = qelcommon::Trapped(HandOver, "AffinitySheet.RedirectButton", false, [&] {
        qel::Variant caller = app_->Caller();
        if (!caller.IsString()) return false;
        const std::string name = caller.AsString();
        std::smatch m;
        if (!std::regex_match(name, m, frame)) return false;
        const qelxl::Shape* shape = self.Shapes().Find(name);
        if (!shape) return false;
        const std::string& text = shape->TextFrame.Text;
        if (text != "Expand" && text != "Collapse") return false;
        const std::string digits = m[1].str();
        if (digits.size() > 4) return false; // no such group: a diagram holds at most 90
        group = static_cast<short>(std::stoi(digits));
        expand = text == "Expand";
        return true;
    });
    if (!onAFrame) return;
    Guarded("AffinitySheet.RedirectButton", [&] {
        SetLibrariesWorksheet(&self);
        if (expand)
            objects_.affinity->ExpandGroup(group);
        else
            objects_.affinity->CollapseGroup(group);
    });
}

void Addin::FireChangeEvent(qelxl::Worksheet&) {
    // What the diagram's commands wrote counts by itself: the window only shows it.
    qelcommon::Trapped(HandOver, "AffinitySheet.FireChangeEvent", [&] {
        if (onRepaint) onRepaint();
    });
}

} // namespace qelWorkbench
