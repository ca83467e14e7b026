// The add-in's start and end, the hand-over of the active sheet, the menu
// macros and the running of commands.
#include "qelWorkbench/Addin.h"

#include "qelTavrin3/Settings.h"
#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "common/WorksheetVersion.h"

#include "qel/error.h"
#include "qel/sheet/window.h"
#include "qel/variant.h"

#include <utility>

namespace qelWorkbench {

namespace {

struct MenuKindWord {
    qelTavrin3::WorksheetType kind;
    const char* word;
};

// The kinds that have a menu macro of their own; every other kind runs "All".
constexpr MenuKindWord kMenuWords[] = {
    {qelTavrin3::qelQFD, "QFD"},
    {qelTavrin3::qelWhatImportance, "WhatImportance"},
    {qelTavrin3::qelAHP, "AHP"},
    {qelTavrin3::qelQELMatrix, "QEL"},
    {qelTavrin3::qelCriterionImportance, "CriterionImportance"},
    {qelTavrin3::qelPugh, "Pugh"},
    {qelTavrin3::qelTOPSIS, "TOPSIS"},
    {qelTavrin3::qelTRIZSession, "TRIZ"},
    {qelTavrin3::qelAffin, "Affinity"},
    {qelTavrin3::qelFMEAWS, "FMEA"},
};

// A worksheet of release 2.x names its kind only by the word in A3: it gets
// the menus of that kind, so that a command reaches the version check, which
// offers the upgrade.
long OldWorksheetKind(qelxl::Worksheet& sheet) {
    try {
        if (qelcommon::m_Update::GetVersion(sheet).Major != "2") return qelTavrin3::qelNone;
        const qel::Variant word = sheet.Range("A3").Value();
        if (word == qel::Variant("QFD")) return qelTavrin3::qelQFD;
        if (word == qel::Variant("Pugh")) return qelTavrin3::qelPugh;
        return qelTavrin3::qelQELMatrix;
    } catch (const qel::Error&) {
        return qelTavrin3::qelNone;
    }
}

// The kind whose menus a sheet gets.
long KindOf(qelxl::Worksheet& sheet) {
    const long kind = qelTavrin3::m_Interface::GetWorksheetTypeWS(&sheet);
    return kind == qelTavrin3::qelNone ? OldWorksheetKind(sheet) : kind;
}

} // namespace

std::string MenuWord(long kind) {
    for (const MenuKindWord& m : kMenuWords)
        if (m.kind == kind) return m.word;
    return "All";
}

Addin::Addin(qelxl::Application& app, qel::WindowHandle mainWindow, AddinObjects objects,
             qel::addinbook::TemplateRegistry templates, Catalogue catalogue, AddinOptions options)
    : app_(&app), objects_(std::move(objects)), catalogue_(std::move(catalogue)) {
    RegisterSheetModule(templates);
    addin_ = std::make_unique<qel::addinbook::AddinWorkbook>(app, templates, qelTavrin3::VersionText());
    RegisterMenuMacros();

    qelxl::CommandBars& bars = app.CommandBars();
    for (std::string_view name : {kTavrinBar, kAffinityBar, kFMEABar})
        if (!bars.Find(name)) bars.Add(name).Visible = name == kTavrinBar;

    objects_.tavrin->SetExcelInstance(&app, mainWindow);
    objects_.fmea->SetExcelInstance(&app, mainWindow);
    objects_.affinity->SetExcelInstance(&app, mainWindow);
    objects_.triz->SetExcelInstance(&app, mainWindow);
    app.AddEventHandler(this);
    if (options.splash) objects_.tavrin->Splash();
}

Addin::~Addin() {
    app_->RemoveEventHandler(this);
    objects_.triz.reset();
    objects_.affinity.reset();
    objects_.fmea.reset();
    objects_.tavrin.reset();
    addin_.reset();
}

bool Addin::Enabled(const CommandEntry& entry) const {
    if (entry.needsWorkbook && app_->Workbooks().Count() == 0) return false;
    return entry.EnabledOn(menuKind_);
}

bool Addin::BarVisible(std::string_view bar) const {
    const qelxl::CommandBar* b = app_->CommandBars().Find(bar);
    return b && b->Visible;
}

// ---------------------------------------------------------------- the active sheet

qelxl::Worksheet* Addin::ActiveSheetOrNull() const {
    if (app_->Workbooks().Count() == 0) return nullptr;
    try {
        return &app_->ActiveSheet();
    } catch (const qel::Error&) {
        return nullptr;
    }
}

void Addin::HandOver(std::string_view procedure) noexcept {
    qelcommon::m_Interface::Reporter().HandOver("qelTavrin.xla.", procedure);
}

void Addin::SetLibrariesWorksheet(qelxl::Worksheet* sheet) {
    objects_.tavrin->SetExcelWorksheet(sheet);
    objects_.fmea->SetExcelWorksheet(sheet);
    if (sheet) objects_.affinity->SetWorksheet(sheet);
    // An open TRIZ window keeps its session sheet while the user works elsewhere.
    if (sheet && qelTavrin3::m_Interface::GetWorksheetTypeWS(sheet) == qelTavrin3::qelTRIZSession)
        objects_.triz->SetExcelWorksheet(sheet);
}

void Addin::SheetShown() {
    qelcommon::Trapped(HandOver, "ThisWorkbook.SheetShown", [&] {
        qelxl::Worksheet* sheet = ActiveSheetOrNull();
        SetLibrariesWorksheet(sheet);
        if (sheet)
            RunMenuMacro(*sheet);
        else
            SetMenus(kNoKind);
    });
}

void Addin::FollowActiveSheet() {
    if (busy_) return;
    qelcommon::Trapped(HandOver, "ThisWorkbook.FollowActiveSheet", [&] {
        qelxl::Worksheet* sheet = ActiveSheetOrNull();
        SetMenus(sheet ? MenuKindOf(*sheet) : kNoKind, false);
    });
}

// ---------------------------------------------------------------- menu macros

void Addin::RegisterMenuMacros() {
    for (const MenuKindWord& m : kMenuWords) {
        long kind = m.kind;
        std::string word = m.word;
        app_->RegisterMacro(qel::addinbook::MenuMacroName(word),
                            [this, kind, word](const std::vector<qel::Variant>&) {
                                qelcommon::Trapped(HandOver, "m_interface.Set" + word + "MenuandToolBar",
                                                   [&] { SetMenus(kind); });
                                return qel::Variant();
                            });
    }
    // Morphological charts and reports have no macro of their own: this one
    // looks at the sheet itself.
    app_->RegisterMacro(qel::addinbook::MenuMacroName("All"), [this](const std::vector<qel::Variant>&) {
        qelcommon::Trapped(HandOver, "m_interface.SetAllMenuandToolBar", [&] {
            qelxl::Worksheet* sheet = ActiveSheetOrNull();
            bool morph = sheet && qelTavrin3::m_Interface::GetWorksheetTypeWS(sheet) == qelTavrin3::qelMorph;
            SetMenus(morph ? long{qelTavrin3::qelMorph} : kNoKind);
        });
        return qel::Variant();
    });
}

long Addin::MenuKindOf(qelxl::Worksheet& sheet) const {
    long kind = KindOf(sheet);
    // Kinds without a macro of their own get the menus of "All".
    if (MenuWord(kind) == "All") return kind == qelTavrin3::qelMorph ? kind : kNoKind;
    return kind;
}

void Addin::SetMenus(long kind, bool showBars) {
    menuKind_ = kind;
    // The macros only show bars: hiding one is the user's choice in the chooser.
    if (showBars && kind == qelTavrin3::qelFMEAWS) app_->CommandBars().Item(kFMEABar).Visible = true;
    if (showBars && (kind == qelTavrin3::qelAffin || kind == qelTavrin3::qelMorph))
        app_->CommandBars().Item(kAffinityBar).Visible = true;
    if (onMenusChanged) onMenusChanged();
}

void Addin::RunMenuMacro(qelxl::Worksheet& sheet) {
    app_->Run(qel::addinbook::MenuMacroName(MenuWord(KindOf(sheet))));
}

// ---------------------------------------------------------------- commands

bool Addin::Guarded(std::string_view procedure, const std::function<void()>& body) {
    if (busy_) return false;
    busy_ = true;
    qelxl::Worksheet* before = ActiveSheetOrNull();
    qelcommon::Trapped(HandOver, procedure, body);
    // The entries follow the sheet active now. A sheet the command moved to
    // gets its menu macro, as an activation would; on the same sheet the bars
    // stay as they are, so that one the user just hid stays hidden.
    qelcommon::Trapped(HandOver, "ThisWorkbook.AfterCommand", [&] {
        qelxl::Worksheet* after = ActiveSheetOrNull();
        if (!after)
            SetMenus(kNoKind);
        else if (after != before)
            RunMenuMacro(*after);
        else
            SetMenus(MenuKindOf(*after), false);
    });
    busy_ = false;
    return true;
}

bool Addin::Run(std::string_view id) {
    const CommandEntry* entry = catalogue_.Find(id);
    if (!entry || busy_) return false;
    // The libraries' commands work on a worksheet; without a workbook there is none.
    if (entry->needsWorkbook && app_->Workbooks().Count() == 0) return false;
    return Guarded("m_interface." + entry->id, [&] {
        SetLibrariesWorksheet(ActiveSheetOrNull());
        CommandContext context{*app_, objects_};
        entry->call(context);
    });
}

bool Addin::RunPopup(const PopupEntry& entry) {
    return Guarded("m_interface.PopupMenu", [&] {
        SetLibrariesWorksheet(ActiveSheetOrNull());
        entry.action(*objects_.affinity);
    });
}

std::vector<PopupEntry> Addin::TakePopup() {
    return std::exchange(popup_, {});
}

} // namespace qelWorkbench
