// The distribution viewer.
//   qelShapeview                          runs the viewer
//   qelShapeview --screenshots <prefix>   for the build's screenshot check only:
//       draws a Normal with both limits and a Johnson SU fit by moments, saves
//       <prefix>-normal.png and <prefix>-johnson-su.png (and <prefix>-options.png,
//       the options dialog) and quits (exit code 1
//       when a drawing or a picture did not come out)
#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"

#include "qel/gui/image_combo.h"
#include "qel/gui/msgbox_presenter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

QImage shoot(QWidget* window) {
    QImage shot;
    if (QScreen* screen = window->screen()) shot = screen->grabWindow(window->winId()).toImage();
    if (shot.isNull()) shot = window->grab().toImage();
    return shot;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QString prefix;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--screenshots"); i >= 0 && i + 1 < args.size())
        prefix = args[i + 1];

    qel::gui::InstallQtMsgBoxPresenter();
    qelShapeview::frm_Shapeview* w = qelShapeview::m_Interface::Main();
    if (prefix.isEmpty()) return app.exec();

    int rc = 0;
    // A Normal (mean 10, sd 2) with both limits, chosen from the list as a user would.
    w->dd_Distribution->SelectedItem(6);
    w->dd_Distribution->SelectedItem(1);
    w->tb_Param1->setText("10");
    w->tb_Param2->setText("2");
    w->tb_LSL->setText("6.5");
    w->tb_USL->setText("14");
    w->cb_LSL->setChecked(true);
    w->cb_USL->setChecked(true);
    w->but_Plot_Click();
    QTimer::singleShot(800, [&] {
        const QImage normal = shoot(w);
        const bool drawn = !w->tb_PNC->text().isEmpty();
        if (!drawn || normal.isNull() || !normal.save(prefix + "-normal.png")) rc = 1;
        std::printf("normal: total PNC %s\n", qPrintable(w->tb_PNC->text()));
        // A Johnson SU fit by moments: skewness 1, kurtosis 8.
        w->cb_DrawbyMoments->setChecked(true);
        w->tb_Mean->setText("10");
        w->tb_StDev->setText("2");
        w->tb_Skewness->setText("1");
        w->tb_Kurtosis->setText("8");
        w->but_Plot_Click();
        w->cb_LockSkewness->setChecked(true);
        w->cb_LockSkewness->setChecked(false);
        QTimer::singleShot(800, [&] {
            const QImage johnson = shoot(w);
            const bool su = w->dd_Distribution->Text() == "Johnson SU";
            if (!su || johnson.isNull() || !johnson.save(prefix + "-johnson-su.png")) rc = 1;
            std::printf("moments: %s, %s, total PNC %s\n", qPrintable(w->dd_Distribution->Text()),
                        qPrintable(w->StatusText()), qPrintable(w->tb_PNC->text()));
            // The options dialog as View, Options... shows it.
            w->mnuOptions_Click();
            QTimer::singleShot(500, [&] {
                if (w->Options()) shoot(w->Options()).save(prefix + "-options.png");
                if (rc != 0)
                    std::fprintf(stderr, "qelShapeview: a drawing or a screenshot did not come out\n");
                w->close();
            });
        });
    });
    app.exec();
    return rc;
}
