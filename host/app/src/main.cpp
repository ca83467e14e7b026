// The host program.
//   qelWorkbench [file.xlsx ...]     opens the files (or a new workbook "Book1")
//   --no-splash                      starts without the splash window
//   --scenario FILE [--work DIR]     runs a script of user actions without a
//                                    person (paths in it relative to DIR, the
//                                    current folder by default); the exit code
//                                    is 0 when it passed, 1 when a step failed
//                                    and 2 when a line was not understood
#include "LastResort.h"

#include "qelWorkbench/app/Composition.h"
#include "qelWorkbench/app/MainWindow.h"
#include "qelWorkbench/app/Scenario.h"

#include "qel/gui/application.h"
#include "qel/gui/msgbox_presenter.h"
#include "qel/xlsx/xlsx.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>

namespace {

int g_endPipe[2] = {-1, -1};

// Only what a handler may do: the signal's number into the pipe.
void OnEndSignal(int signo) {
    const int saved = errno;
    const auto n = static_cast<unsigned char>(signo);
    [[maybe_unused]] const ssize_t written = ::write(g_endPipe[1], &n, 1);
    errno = saved;
}

// SIGTERM and SIGHUP (a logout, a closed terminal) reach the event loop
// through a pipe: the window writes its recovery copies, then the signal ends
// the program as it would have. A signal the program was started to ignore
// stays ignored.
void CatchEndSignals(qelWorkbench::app::MainWindow& window) {
    if (::pipe2(g_endPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_endPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        unsigned char n = 0;
        if (::read(g_endPipe[0], &n, 1) != 1) return;
        window.KeepCopiesForTheEnd();
        std::signal(n, SIG_DFL);
        ::raise(n);
        std::_Exit(128 + n);
    });
    for (int signo : {SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signo, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction act {};
        act.sa_handler = OnEndSignal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        ::sigaction(signo, &act, nullptr);
    }
}

} // namespace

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

    // At the file-size limit (ulimit -f) a write fails as on a full disk,
    // and the save says so, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    qel::gui::Application qt(argc, argv);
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
    // Before the files open: a question about one of them waits as any other.
    CatchEndSignals(window);
    // A program that must end at once keeps copies of its changed workbooks first.
    std::set_terminate([] {
        qelWorkbench::app::SetProgramEnd(&std::abort);
        qelWorkbench::app::EndKeepingCopies();
    });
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
