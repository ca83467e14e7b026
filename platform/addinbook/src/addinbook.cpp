/*
 * Collects template builders, sheet macros and settings writers in a registry, then builds the
 * add-in workbook from them in one pass. The constructor runs the settings parts first, then the
 * templates, and registers the macros last. It keeps the names of the application macros it
 * registers, so that the destructor can remove exactly those before closing the book.
 */
#include "qel/addinbook.h"

#include "qel/error.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/sheetobjects.h"

#include <algorithm>
#include <cctype>

namespace qel::addinbook {

namespace {

// The length check comes first because this form of std::equal reads as many characters from b as
// a has. The casts are needed since tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

void TemplateRegistry::Add(std::string name, TemplateBuilder build) {
    for (Template& t : templates_)
        if (SameName(t.name, name)) {
            // The replacement keeps the earlier one's position, so the sheet order does not
            // change, but brings its own spelling of the name.
            t = {std::move(name), std::move(build)};
            return;
        }
    templates_.push_back({std::move(name), std::move(build)});
}

void TemplateRegistry::AddSettings(TemplateBuilder build) {
    settings_.push_back(std::move(build));
}

void TemplateRegistry::AddSheetMacro(std::string module, std::string name, qelxl::SheetMacro macro) {
    macros_.push_back({std::move(module), std::move(name), std::move(macro)});
}

bool TemplateRegistry::Has(std::string_view name) const {
    return std::any_of(templates_.begin(), templates_.end(), [&](const Template& t) { return SameName(t.name, name); });
}

const std::vector<std::string>& MenuKinds() {
    static const std::vector<std::string> kinds = {"QFD",  "WhatImportance", "AHP",      "QEL",
                                                   "CriterionImportance", "Pugh", "TOPSIS", "TRIZ",
                                                   "Affinity", "FMEA", "All"};
    return kinds;
}

std::string MenuMacroName(std::string_view kind) {
    return std::string(kAddinName) + "!m_interface.Set" + std::string(kind) + "MenuandToolBar";
}

AddinWorkbook::AddinWorkbook(qelxl::Application& app, const TemplateRegistry& templates, std::string version)
    : app_(&app) {
    // The active workbook is asked for only when one is counted; with none there is nothing to
    // reactivate at the end.
    qelxl::Workbook* previous = app.GetWorkbooks().Count() > 0 ? &app.ActiveWorkbook() : nullptr;
    long sheets = app.SheetsInNewWorkbook();
    // One sheet only, which becomes "Settings"; the user's own setting is put back right after the
    // add.
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.GetWorkbooks().Add();
    app.SetSheetsInNewWorkbook(sheets);
    book_ = &book;
    book.SetName(kAddinName);
    qelxl::Worksheet& settings = book.Worksheets().Item(1);
    settings.SetName(kSettingsSheet);
    for (const TemplateBuilder& part : templates.SettingsParts())
        part(settings);
    for (const TemplateRegistry::Template& t : templates.Templates()) {
        // Each sheet goes after the current last one, which keeps registration order.
        qelxl::Worksheet& ws = book.Worksheets().Add(nullptr, &book.Worksheets().Item(book.Worksheets().Count()));
        ws.SetName(t.name);
        t.build(ws);
    }
    book.SetIsAddin(true);
    // Set after the last write, since the building itself changes the book.
    book.SetSaved(true);
    if (previous) previous->Activate();

    for (const TemplateRegistry::SheetMacro& m : templates.SheetMacros())
        app.RegisterSheetMacro(m.module, m.name, m.macro);
    for (const std::string& kind : MenuKinds()) {
        std::string name = MenuMacroName(kind);
        // The macro holds a pointer to this object, so it must be unregistered before the object
        // goes away; copying is deleted for the same reason.
        app.RegisterMacro(name, [this, kind](const std::vector<qel::Variant>&) {
            menuRuns_.push_back(kind);
            return qel::Variant();
        });
        macroNames_.push_back(std::move(name));
    }
    std::string versionMacro = std::string(kAddinName) + "!Tavrin_Version";
    app.RegisterMacro(versionMacro, [version](const std::vector<qel::Variant>&) { return qel::Variant(version); });
    macroNames_.push_back(std::move(versionMacro));
}

AddinWorkbook::~AddinWorkbook() {
    for (const std::string& name : macroNames_)
        app_->UnregisterMacro(name);
    // The book may have been closed already through the application.
    if (!book_->Closed()) book_->Close(false);
}

} // namespace qel::addinbook
