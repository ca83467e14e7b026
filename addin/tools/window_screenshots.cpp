// Pictures of the framework's own windows, taken on a real display (the test
// runs it under Xvfb):
//   qelTavrin3_window_screenshots <folder>
// writes toolbar.png (the three bars, Affinity hidden), about.png (every
// component answering but the formula parser) and splash.png.
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/frm_About.h"
#include "qelTavrin3/frm_Splash.h"
#include "qelTavrin3/frm_Toolbar.h"

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

using namespace qelTavrin3;

bool Save(QWidget& w, const QString& file) {
    w.show();
    w.raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = w.grab().save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    qel::msgbox::Script boxes; // nothing may wait for a person

    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    app.Workbooks().Add();
    qel::addinbook::TemplateRegistry registry;
    RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, VersionText());
    Tavrin tavrin;
    tavrin.SetExcelInstance(&app, 0);
    app.CommandBars().Add("Tavrin").Visible = true;
    app.CommandBars().Add("Affinity").Visible = false;
    app.CommandBars().Add("FMEA").Visible = true;
    Services().AffinityVersion = [] { return std::string("3.10.92"); };
    Services().TRIZVersion = [] { return std::string("3.10.8"); };
    Services().FMEAVersion = [] { return std::string("3.10.59"); };

    bool ok = true;
    {
        frm_Toolbar toolbar;
        ok = Save(toolbar, folder.filePath("toolbar.png")) && ok;
    }
    {
        frm_About about;
        ok = Save(about, folder.filePath("about.png")) && ok;
    }
    {
        frm_Splash splash; // its second of ticks outlasts the picture
        ok = Save(splash, folder.filePath("splash.png")) && ok;
    }
    return ok ? 0 : 1;
}
