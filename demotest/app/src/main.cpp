// The planner program.
//   qelProofwell                      runs the planner
//   qelProofwell --screenshot <file>  for the build's screenshot check only: types a
//                                     Weibull example, presses Calculate, saves a
//                                     picture of the window and quits (exit code 1
//                                     when no result or no picture came out)
#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"

#include "qel/gui/image_combo.h"
#include "qel/gui/msgbox_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

void typeExample(qelProofwell::frm_DemonstationTest& w) {
    qelProofwell::m_Interface::AppDecPlaces = 2;
    w.cb_DontKnow->setChecked(false);
    w.dd_Distribution->SelectedItem(1);
    w.ob_Reliability->setChecked(true);
    w.ob_TestTime->setChecked(true);
    w.tb_Reliability->setText("90");
    w.tb_DemoTimeMTBF->setText("1000");
    w.tb_Confidence->setText("90");
    w.tb_DistAssump->setText("2");
    w.tb_Calculate1->setText("22");
    w.tb_Calculate2->setText("0");
    w.but_Calculate_Click();
}

} // namespace

int main(int argc, char* argv[]) {
    // At the file-size limit (ulimit -f) a write of the settings fails as on a
    // full disk instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QString screenshot;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--screenshot"); i >= 0 && i + 1 < args.size())
        screenshot = args[i + 1];

    qel::gui::InstallQtMsgBoxPresenter();
    qelProofwell::frm_DemonstationTest* window = qelProofwell::m_Interface::Main();
    if (screenshot.isEmpty()) return app.exec();

    int rc = 1;
    typeExample(*window);
    QTimer::singleShot(1000, [&] {
        QImage shot;
        if (QScreen* screen = window->screen()) shot = screen->grabWindow(window->winId()).toImage();
        if (shot.isNull()) shot = window->grab().toImage();
        const bool result = !window->tb_Result->text().isEmpty();
        if (result && !shot.isNull() && shot.save(screenshot)) {
            std::printf("planner screenshot: %s (result %s)\n", qPrintable(screenshot),
                        qPrintable(window->tb_Result->text()));
            rc = 0;
        } else {
            std::fprintf(stderr, "qelProofwell: no result or no screenshot\n");
        }
        window->close();
    });
    app.exec();
    return rc;
}
