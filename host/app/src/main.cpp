// The host program.
//   qelWorkbench [file.xlsx ...]     opens the files (or a new workbook "Book1")
//   --no-splash                      starts without the splash window
//   --scenario FILE [--work DIR]     runs a script of user actions without a
//                                    person (paths in it relative to DIR, the
//                                    current folder by default); the exit code
//                                    is 0 when it passed, 1 when a step failed
//                                    and 2 when a line was not understood
#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/Scenario.h"

#include "qel/gui/msgbox_presenter.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <iostream>

int main(int argc, char* argv[]) {
    std::vector<std::string> files;
    std::string scenario, work;
    bool splash = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--no-splash") {
            splash = false;
        } else if ((a == "--scenario" || a == "--work") && i + 1 < argc) {
            (a == "--scenario" ? scenario : work) = argv[++i];
        } else if (a.rfind("--", 0) == 0) {
            std::cerr << "qelWorkbench: unknown option " << a << "\n";
            return 2;
        } else {
            files.push_back(a);
        }
    }
    // A scenario runs without a person: offscreen unless a display is asked for.
    if (!scenario.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication qt(argc, argv);
    QApplication::setApplicationName("Qel Workbench");
    qel::gui::InstallQtMsgBoxPresenter();

    qelxl::Application app;
    // Workbook.Save of the libraries writes .xlsx files too.
    qel::xlsx::installWorkbookWriter(app);
    // The first workbook exists before the add-in, as the spreadsheet starts with it.
    qelxl::Workbook& first = app.Workbooks().Add();
    qelWorkbench::app::MainWindow window(
        app,
        [splash](qelxl::Application& a, qel::WindowHandle hwnd) {
            return qelWorkbench::app::StartWorkbenchAddin(a, hwnd, splash);
        },
        qelWorkbench::app::StandardFiles());
    bool opened = false;
    for (const std::string& f : files)
        opened = window.OpenPath(f) || opened;
    // An untouched first workbook gives way to the files opened.
    if (opened && first.Saved() && !first.Closed()) first.Close(false);
    window.GetAddin().SheetShown();
    window.Sync();
    window.show();

    if (scenario.empty()) {
        // Offered over the shown window, once the event loop runs.
        QTimer::singleShot(0, &window, [&window] { window.OfferRecovery(); });
        return qt.exec();
    }
    // Screenshots of scenarios show as much as a 1280 x 900 screen holds.
    window.resize(1280, 860);
    int rc = 1;
    QTimer::singleShot(0, [&] {
        std::filesystem::path dir = work.empty() ? std::filesystem::current_path() : std::filesystem::path(work);
        rc = qelWorkbench::app::RunScenarioFile(window, scenario, dir);
        qt.exit(rc);
    });
    qt.exec();
    return rc;
}
