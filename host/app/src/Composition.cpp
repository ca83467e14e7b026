#include "qelWorkbench/app/Composition.h"

#include "qelWorkbench/Fakes.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/xlsx/xlsx.h"

namespace qelWorkbench::app {

std::unique_ptr<Addin> StartWorkbenchAddin(qelxl::Application& app, qel::WindowHandle mainWindow, bool splash) {
    qel::addinbook::TemplateRegistry templates;
    qelTavrin3::RegisterTemplates(templates);
    // The house of quality.
    qelTavrin3::m_QFD::RegisterTemplates(templates);
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    // Criterion importance.
    qelTavrin3::m_Importance::RegisterTemplates(templates);
    qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    // Libraries not landed yet: their templates, objects and service entries.
    fakes::RegisterStandInTemplates(templates);
    fakes::InstallStandInServices();
    AddinObjects objects;
    objects.tavrin = MakeTavrin();
    objects.fmea = fakes::MakeStandInFMEA();
    objects.affinity = fakes::MakeStandInAffinity();
    objects.triz = fakes::MakeStandInTRIZ();
    return std::make_unique<Addin>(app, mainWindow, std::move(objects), std::move(templates), Catalogue::Standard(),
                                   AddinOptions{splash});
}

WorkbookFiles StandardFiles() {
    WorkbookFiles files;
    files.open = [](qelxl::Application& app, const std::string& path) -> qelxl::Workbook& {
        // What a file brought that the user should know is shown by the reader.
        return qel::xlsx::openWorkbook(app, path);
    };
    files.save = [](qelxl::Workbook& book, const std::string& path) { qel::xlsx::saveWorkbook(book, path); };
    return files;
}

} // namespace qelWorkbench::app
