// The add-in workbook "qelTavrin.xla": the workbook the method libraries copy
// their template sheets from, built in memory when the host starts and
// registered with the application as an open add-in (found by its name, never
// active, never offered to the user).
//
// What it holds comes from the libraries:
// - template sheets: each library registers the builder of each of its template
//   sheets under the sheet's name ("template_QFD", "template_FMEA", ...) in a
//   TemplateRegistry, with the code modules those sheets carry;
// - the sheet "Settings", empty but for the parts libraries write into it (the
//   FMEA engine's rating scales);
// - the add-in's own macros: the menu-and-toolbar macro of each worksheet kind,
//   run by its full name ("qelTavrin.xla!m_interface.SetQFDMenuandToolBar"),
//   which here notes the kind it was run for, and "Tavrin_Version".
//
// The host composes the registry from every library and opens the workbook
// once; tests open one with fixture templates of their own.
#pragma once

#include "qel/sheet/sheet.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qel::addinbook {

inline constexpr std::string_view kAddinName = "qelTavrin.xla";
inline constexpr std::string_view kSettingsSheet = "Settings";

// Lays out one template sheet: cells, formats, names, shapes. The sheet has its
// name already.
using TemplateBuilder = std::function<void(qelxl::Worksheet& sheet)>;

class TemplateRegistry {
public:
    struct Template {
        std::string name;
        TemplateBuilder build;
    };
    struct SheetMacro {
        std::string module; // the key a template sheet names with SetCodeModule
        std::string name;
        qelxl::SheetMacro macro;
    };

    // Registers the builder of a template sheet; a later builder for the same
    // name (compared without regard to case) replaces the earlier one.
    void Add(std::string name, TemplateBuilder build);
    // A macro of the code module `module` that template sheets (and the copies
    // made of them) carry.
    void AddSheetMacro(std::string module, std::string name, qelxl::SheetMacro macro);
    // Writes a library's part of the sheet "Settings" (the FMEA rating
    // scales); the parts run in registration order before any template.
    void AddSettings(TemplateBuilder build);

    const std::vector<Template>& Templates() const { return templates_; }
    const std::vector<SheetMacro>& SheetMacros() const { return macros_; }
    const std::vector<TemplateBuilder>& SettingsParts() const { return settings_; }
    bool Has(std::string_view name) const;

private:
    std::vector<Template> templates_;
    std::vector<SheetMacro> macros_;
    std::vector<TemplateBuilder> settings_;
};

// The word in each menu macro's name, by kind: "QFD", "WhatImportance", "AHP",
// "QEL", "CriterionImportance", "Pugh", "TOPSIS", "TRIZ", "Affinity", "FMEA"
// and "All" (every other kind).
const std::vector<std::string>& MenuKinds();
// "qelTavrin.xla!m_interface.Set" + kind + "MenuandToolBar".
std::string MenuMacroName(std::string_view kind);

// The open add-in workbook. It must not outlive the application; closing it
// (the destructor) unregisters its macros.
class AddinWorkbook {
public:
    // Builds the workbook: "Settings" first with its registered parts, then every registered template in
    // registration order; the default 56-colour palette; the macros, with
    // "Tavrin_Version" answering `version`. The workbook that was active stays
    // active.
    AddinWorkbook(qelxl::Application& app, const TemplateRegistry& templates, std::string version);
    ~AddinWorkbook();
    AddinWorkbook(const AddinWorkbook&) = delete;
    AddinWorkbook& operator=(const AddinWorkbook&) = delete;

    qelxl::Workbook& Book() const { return *book_; }
    // The kinds the menu macros were run for, oldest first.
    const std::vector<std::string>& MenuRuns() const { return menuRuns_; }
    void ClearMenuRuns() { menuRuns_.clear(); }

private:
    qelxl::Application* app_;
    qelxl::Workbook* book_ = nullptr;
    std::vector<std::string> macroNames_;
    std::vector<std::string> menuRuns_;
};

// The title block every template carries: the text boxes TB_Title (or
// TB_Contradiction on the TRIZ session and FMEA templates), TB_Project, TB_Name
// and TB_Date in column C of rows 1 to 4, with their labels in column B. The
// boxes are unlocked, text included: they are filled in on the protected sheet.
// The first label names what the box holds: a title, a TRIZ contradiction or
// the subject of an FMEA.
enum class TitleKind { Title, Contradiction, FMEA };
void AddTitleBlock(qelxl::Worksheet& sheet, TitleKind kind = TitleKind::Title);

} // namespace qel::addinbook
