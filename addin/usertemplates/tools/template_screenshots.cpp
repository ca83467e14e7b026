// Pictures of the QFD toolbox and the template manager over a small catalogue
// (three templates, the second inactive, a fourth whose file is missing),
// taken on a real display (the test runs it under Xvfb, with XDG_DATA_HOME
// pointing into the build tree):
//   qelTavrin3_template_screenshots <folder>
// writes toolbox.png and template-manager.png (the first row selected).
#include "qelTavrin3/frm_TemplateManager.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/msgbox.h"
#include "qel/xml.h"

#include "window_picture.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <filesystem>

namespace {

using namespace qelTavrin3;
namespace fs = std::filesystem;

bool WriteTemplate(const fs::path& file, const std::string& name, const std::string& description) {
    m_QFDTemplate::InitializeQFDTemplate();
    auto& t = *m_QFDTemplate::CurrentQFDTemplate();
    t.Name(name);
    t.Description(description);
    qelXML3::XMLDocument doc;
    doc.WriteObject(t, m_QFDTemplate::kTemplateSection);
    bool ok = false;
    doc.Save(file.string(), ok);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    qel::msgbox::Script boxes; // nothing may wait for a person

    const fs::path templates = fs::path(m_QFDTemplate::CatalogueFolder()) / "templates";
    fs::create_directories(templates);
    const struct {
        const char* file;
        const char* name;
        const char* description;
        bool available;
    } entries[] = {
        {"wallet.xml", "Card wallet", "Whats rated by weight and cost; a cost column sums the budget.", true},
        {"pump.xml", "Garden pump", "Competitor columns hidden; flow and noise as formula columns.", false},
        {"kettle.xml", "Kettle", "Importance on a decimal scale with two places.", true},
        {"lost.xml", "Lost template", "", true},
    };
    bool ok = true;
    qelTavrinObjects3::cTavrinTemplates catalogue;
    for (const auto& e : entries) {
        if (std::string(e.file) != "lost.xml")
            ok = WriteTemplate(templates / e.file, e.name, e.description) && ok;
        auto entry = std::make_shared<qelTavrinObjects3::cTavrinTemplate>();
        entry->Available(e.available);
        entry->TemplateType(qelTavrinObjects3::qelQFD);
        entry->Name(e.name);
        entry->FileName(e.file);
        entry->FileLocation(templates.string() + "/");
        entry->Description(e.description);
        catalogue.Add(entry, "");
    }
    ok = m_QFDTemplate::SaveCatalogue(catalogue) && ok;

    {
        frm_QFDToolbox toolbox;
        toolbox.setAttribute(Qt::WA_DeleteOnClose, false);
        ok = tools::SaveWindowPicture(toolbox, folder.filePath("toolbox.png")) && ok;
    }
    {
        frm_TemplateManager manager;
        manager.setAttribute(Qt::WA_DeleteOnClose, false);
        if (auto* grid = manager.findChild<qel::gui::vbalGrid*>("sgrid_TemplateList")) grid->SelectedRow(1);
        ok = tools::SaveWindowPicture(manager, folder.filePath("template-manager.png")) && ok;
    }
    m_QFDTemplate::ReleaseTemplateObjects();
    return ok ? 0 : 1;
}
