#include "qelWorkbench/app/Composition.h"

#include "qelWorkbench/Fakes.h"

#include "qelFMEA/Forms.h"
#include "qelFMEA/Template.h"
#include "qelAffinity3/Templates.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/WorksheetDialogs.h"
#include "qelTavrin3/m_Importance.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_QFDTemplate.h"
#include "qelTavrin3/m_Selection.h"
#include "qelTavrin3/m_Update.h"

#include "qelTRIZ3/TemplateSheet.h"

#include "ombrel/m_Ombrel.h"

#include "qel/xlsx/xlsx.h"

#include <QWidget>

namespace qelWorkbench::app {

namespace {

// The optimiser's menu "Ombrel" (no bar): its session, with the engine's
// windows as tool windows of the main window, lives as long as the entries.
// Without the splash its first command shows no About box either.
void AddOmbrel(Catalogue& catalogue, qelxl::Application& app, qel::WindowHandle mainWindow, bool splash) {
    QWidget* owner = mainWindow ? QWidget::find(static_cast<WId>(mainWindow)) : nullptr;
    const auto session = std::make_shared<ombrel::Session>(app, owner, splash);
    for (ombrel::Command& c : ombrel::Session::Commands(session)) {
        CommandEntry e;
        e.id = e.member = c.id;
        e.caption = c.caption;
        e.menu = "Ombrel";
        // New Model Sheet makes a workbook when none is open; the about box needs none.
        e.needsWorkbook = c.id != "Ombrel.NewModelSheet" && c.id != "Ombrel.AboutOmbrel";
        e.call = [run = std::move(c.run)](CommandContext& context) { run(context.app); };
        catalogue.Add(std::move(e));
    }
}

} // namespace

std::unique_ptr<Addin> StartWorkbenchAddin(qelxl::Application& app, qel::WindowHandle mainWindow,
                                           bool splash) {
    qel::addinbook::TemplateRegistry templates;
    qelTavrin3::RegisterTemplates(templates);
    // The house of quality.
    qelTavrin3::m_QFD::RegisterTemplates(templates);
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    // The selection matrices: Pugh, TOPSIS, Qel scoring; the result charts.
    qelTavrin3::m_Selection::RegisterTemplates(templates);
    qelTavrin3::m_Selection::RegisterServices(qelTavrin3::Services());
    // Criterion importance.
    qelTavrin3::m_Importance::RegisterTemplates(templates);
    qelTavrin3::m_Importance::RegisterServices(qelTavrin3::Services());
    // Worksheets of older releases, checked before every typed command.
    qelTavrin3::m_Update::RegisterServices(qelTavrin3::Services());
    // User QFD templates: the toolbox, the catalogue and the template application;
    // the next-QFD and affinity flow-downs.
    qelTavrin3::m_QFDTemplate::RegisterServices(qelTavrin3::Services());
    // The worksheet dialogs.
    qelTavrin3::RegisterWorksheetDialogs(qelTavrin3::Services());
    // The FMEA worksheet engine.
    qelFMEA::RegisterTemplates(templates);
    qelFMEA::RegisterDialogs();
    // TRIZ.
    qelTRIZ3::RegisterTemplates(templates);
    // Affinity diagrams and morphological charts.
    qelAffinity3::RegisterTemplates(templates);
    RegisterTavrinWindows({MakeFMEA, MakeAffinity, MakeTRIZ});
    ombrel::RegisterTemplates(templates);
    AddinObjects objects;
    objects.tavrin = MakeTavrin();
    objects.fmea = MakeFMEA();
    objects.affinity = MakeAffinity();
    objects.triz = MakeTRIZ();
    Catalogue catalogue = Catalogue::Standard();
    AddOmbrel(catalogue, app, mainWindow, splash);
    return std::make_unique<Addin>(app, mainWindow, std::move(objects), std::move(templates),
                                   std::move(catalogue), AddinOptions{splash});
}

WorkbookFiles StandardFiles() {
    WorkbookFiles files;
    files.open = [](qelxl::Application& app, const std::string& path, qel::xlsx::OpenReport* report,
                    qel::Progress* progress) -> qelxl::Workbook& {
        // What a file brought that the user should know is shown by the reader.
        return qel::xlsx::openWorkbook(app, path, report, {}, progress);
    };
    files.save = [](qelxl::Workbook& book, const std::string& path, qel::Progress* progress) {
        qel::xlsx::saveWorkbook(book, path, nullptr, progress);
    };
    files.saveCopy = [](qelxl::Workbook& book, const std::string& path) { qel::xlsx::saveWorkbookCopy(book, path); };
    return files;
}

} // namespace qelWorkbench::app
