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

#include "window_picture.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/window.h"

#include <QApplication>
#include <QDir>

#include <optional>

int main(int argc, char** argv) {
    using namespace qelTavrin3;
    using tools::SaveWindowPicture;
    QApplication qt(argc, argv);
    const std::optional<QDir> named = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!named) return 2;
    const QDir& folder = *named;
    qel::addinbook::testing::PictureBook pictures;
    qelxl::Application& app = pictures.app;
    RegisterTemplates(pictures.registry);
    qel::addinbook::AddinWorkbook addin(app, pictures.registry, VersionText());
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
        ok = SaveWindowPicture(toolbar, folder.filePath("toolbar.png")) && ok;
    }
    {
        frm_About about;
        ok = SaveWindowPicture(about, folder.filePath("about.png")) && ok;
    }
    {
        frm_Splash splash; // its second of ticks outlasts the picture
        ok = SaveWindowPicture(splash, folder.filePath("splash.png")) && ok;
    }
    return ok ? 0 : 1;
}
