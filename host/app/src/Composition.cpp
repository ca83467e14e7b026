#include "qelWorkbench/app/Composition.h"

#include "qelWorkbench/Fakes.h"

#include "qelTavrin3/Templates.h"

#include "qel/error.h"

namespace qelWorkbench::app {

std::unique_ptr<Addin> StartWorkbenchAddin(qelxl::Application& app, qel::WindowHandle mainWindow, bool splash) {
    qel::addinbook::TemplateRegistry templates;
    qelTavrin3::RegisterTemplates(templates);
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
    files.open = [](qelxl::Application&, const std::string&) -> qelxl::Workbook& {
        qel::Raise(1004, "Workbook file", "Workbook files cannot be read in this build.");
    };
    files.save = [](qelxl::Workbook&, const std::string&) {
        qel::Raise(1004, "Workbook file", "Workbook files cannot be written in this build.");
    };
    return files;
}

} // namespace qelWorkbench::app
