// A workbook made for a scenario to open: a new workbook of one sheet beside
// the add-in workbook with the templates of the method worksheets (and any a
// test adds), the QFD and selection services registered, settings in a test
// home of its own and message boxes scripted. Save writes it into
// workbench/ of the build tree, where the scenarios open their files.
#pragma once

#include "support/test_home.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_Selection.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/xlsx/xlsx.h"

#include "qel_test_paths.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace hosttest {

class ScenarioBook {
public:
    using MoreTemplates = std::function<void(qel::addinbook::TemplateRegistry&)>;

    explicit ScenarioBook(const MoreTemplates& more = {}) {
        app.SetSheetsInNewWorkbook(1);
        book_ = &app.GetWorkbooks().Add();
        qelTavrin3::RegisterTemplates(registry_);
        qelTavrin3::m_QFD::RegisterTemplates(registry_);
        qelTavrin3::m_Selection::RegisterTemplates(registry_);
        if (more) more(registry_);
        addin_.emplace(app, registry_, qelTavrin3::VersionText());
        qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
        qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    }
    ScenarioBook(const ScenarioBook&) = delete;
    ScenarioBook& operator=(const ScenarioBook&) = delete;

    qelxl::Workbook& Book() const { return *book_; }
    // The new workbook's one sheet, there to be deleted once the others are made.
    qelxl::Worksheet& First() const { return book_->Worksheets().Item(1L); }

    // workbench/`file` of the build tree, written.
    std::filesystem::path Save(const std::string& file) {
        const std::filesystem::path folder = std::filesystem::path(QEL_BUILD_DIR) / "workbench";
        std::filesystem::create_directories(folder);
        qel::xlsx::saveWorkbook(*book_, (folder / file).string());
        return folder / file;
    }

private:
    TestHome home_;
    qel::msgbox::Script boxes_;

public:
    qelxl::Application app;

private:
    qelxl::Workbook* book_ = nullptr;
    qel::addinbook::TemplateRegistry registry_;
    std::optional<qel::addinbook::AddinWorkbook> addin_;
};

} // namespace hosttest
