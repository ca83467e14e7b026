// Pictures of the engine's windows for a person to look at (the build's
// screenshot test runs this under Xvfb): the status form after twelve
// generations of a scripted run, the progress window at 25 %, the error form
// with a raised error and the About box. Writes opt-<form>.png into the folder
// given; exit code 1 when a picture could not be taken.
#include "fake_host.h"
#include "qelopt3/alg_m_Util.h"
#include "qelopt3/alg_m_XLinterface.h"
#include "qelopt3/forms/QtWindows.h"
#include "qelopt3/forms/alg_f_About.h"
#include "qelopt3/forms/alg_f_Error.h"
#include "qelopt3/forms/alg_f_MonteCarloStatus.h"
#include "qelopt3/forms/alg_f_Status.h"

#include "qel/trail.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>

#include <cmath>
#include <cstdio>

namespace {

using namespace qelopt3;

void Settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

bool Save(QWidget* w, const QString& file) {
    Settle();
    QImage shot;
    if (QScreen* screen = w->screen()) shot = screen->grabWindow(w->winId()).toImage();
    if (shot.isNull() || shot.width() < 10) shot = w->grab().toImage();
    const bool ok = !shot.isNull() && shot.save(file);
    std::printf("%s: %s\n", qPrintable(file), ok ? "saved" : "FAILED");
    return ok;
}

qel::Error ARaisedError() {
    qel::Trail run("qelopt3.c_MonteCarlo.RunMC", qel::TrailForm::BlankBeforeIn);
    try {
        run.Step(13);
        qel::Trail recalc("qelopt3.alg_m_XLinterface.RecalcWithMacros");
        try {
            recalc.Step(2);
            qel::Raise(1004, "Application", "The macro 'Model.xls!BeforeRecalc' cannot be found.");
        } catch (...) {
            recalc.PassOn();
        }
    } catch (...) {
        return run.Caught();
    }
    return qel::Error(0, "", "");
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qelopt3_forms_screenshots <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    bool ok = true;
    {
        forms::QtWindows windows;
        auto xl = std::make_shared<qelopt3::testing::FakeBook>();
        Library().xl = xl;

        // Twelve generations of a run whose levels fall.
        auto& status = *static_cast<forms::alg_f_Status*>(&windows.alg_f_Status());
        status.Initialize();
        for (long g = 0; g <= 12; ++g) {
            Array1<double> p(4);
            p(1) = g < 3 ? 2.5 - 0.8 * static_cast<double>(g) : 0;
            p(2) = 6.0 * std::exp(-0.25 * static_cast<double>(g));
            p(3) = 3.0 + 1.5 * std::cos(static_cast<double>(g));
            p(4) = 1.2 - 0.05 * static_cast<double>(g);
            status.UpdateStatusGraph(p, g, g < 9 ? 0 : g - 8);
        }
        alg_m_XLinterface::StatusMsg(*xl, "", "Evaluating generation 13", "(member 17 of 40)");
        status.move(20, 20);
        ok = Save(&status, dir.filePath("opt-status.png")) && ok;

        auto& progress = *static_cast<forms::alg_f_MonteCarloStatus*>(&windows.alg_f_MonteCarloStatus());
        progress.Initialize();
        progress.UpdateMe("Running trial 2500 of 10000", 2500, 10000);
        progress.Refresh();
        progress.move(500, 20);
        ok = Save(&progress, dir.filePath("opt-progress.png")) && ok;

        ShowErrorForm(ARaisedError());
        windows.Error()->move(20, 500);
        ok = Save(windows.Error(), dir.filePath("opt-error.png")) && ok;

        std::string patch = "a";
        windows.alg_f_About().Initialize("1", true, patch);
        windows.About()->move(500, 300);
        ok = Save(windows.About(), dir.filePath("opt-about.png")) && ok;
        Library().xl.reset();
    }
    return ok ? 0 : 1;
}
