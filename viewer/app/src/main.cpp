// The distribution viewer.
//   qelShapeview                          runs the viewer
//   qelShapeview --screenshots <prefix>   for the build's screenshot check only:
//       draws each scene below as a user would, saves <prefix>-<scene>.png
//       (and <prefix>-options.png, the options dialog), prints the result
//       boxes of each and quits (exit code 1 when a drawing or a picture did
//       not come out)
#include "qelShapeview/app/frm_Options.h"
#include "qelShapeview/app/frm_Shapeview.h"
#include "qelShapeview/app/m_Interface.h"

#include "qel/gui/image_combo.h"
#include "qel/gui/msgbox_presenter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QImage shoot(QWidget* window) {
    QImage shot;
    if (QScreen* screen = window->screen()) shot = screen->grabWindow(window->winId()).toImage();
    if (shot.isNull()) shot = window->grab().toImage();
    return shot;
}

// The screen where the window is, with whatever menu is open over it.
QImage shootWithMenus(QWidget* window) {
    QImage shot;
    const QRect area = window->frameGeometry();
    if (QScreen* screen = window->screen())
        shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    return shot.isNull() ? shoot(window) : shot;
}

template <class T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(name);
}

void type(QWidget* w, const char* box, const char* text) {
    child<QLineEdit>(w, box)->setText(text);
}

void tick(QWidget* w, const char* box, bool on) {
    child<QCheckBox>(w, box)->setChecked(on);
}

struct Scene {
    const char* name;
    std::function<void(QWidget*)> set;
    bool menuOpen = false; // shot with the open menu, then closed
};

// The drawing by moments of a curve with both limits ticked.
std::function<void(QWidget*)> byMoments(const char* mean, const char* sd, const char* skew, const char* kurt,
                                        const char* lsl, const char* usl) {
    return [=](QWidget* w) {
        tick(w, "cb_DrawbyMoments", true);
        for (auto [box, text] : {std::pair{"tb_Mean", mean},
                                 {"tb_StDev", sd},
                                 {"tb_Skewness", skew},
                                 {"tb_Kurtosis", kurt},
                                 {"tb_LSL", lsl},
                                 {"tb_USL", usl}})
            type(w, box, text);
        tick(w, "cb_LSL", true);
        tick(w, "cb_USL", true);
        child<QPushButton>(w, "but_Plot")->click();
    };
}

const std::vector<Scene> kScenes = {
    // A Normal (mean 10, sd 2) with both limits, chosen from the list as a user would.
    {"normal",
     [](QWidget* w) {
         auto* list = child<qel::gui::ImageCombo>(w, "dd_Distribution");
         list->SelectedItem(6);
         list->SelectedItem(1);
         type(w, "tb_Param1", "10");
         type(w, "tb_Param2", "2");
         type(w, "tb_LSL", "6.5");
         type(w, "tb_USL", "14");
         tick(w, "cb_LSL", true);
         tick(w, "cb_USL", true);
         child<QPushButton>(w, "but_Plot")->click();
     }},
    // The triangular -1, 0.5, 1: the whole triangle, both ends included.
    {"triangular",
     [](QWidget* w) {
         tick(w, "cb_LSL", false);
         tick(w, "cb_USL", false);
         child<qel::gui::ImageCombo>(w, "dd_Distribution")->SelectedItem(5);
     }},
    // By moments, fitted to the normal curve: 0.158655 on each side.
    {"moments-normal", byMoments("10", "2", "0", "3", "8", "12")},
    // By moments, a Johnson SU curve; the fractions are the drawn curve's.
    {"johnson-su", byMoments("0", "1", "1.5686", "10.41", "-1.5", "2")},
    // X-Axis unticked through the View menu, then the menu opened again: its ticks.
    {"view-menu",
     [](QWidget* w) {
         w->findChild<QAction*>("mnuXAxis")->trigger();
         static_cast<QMainWindow*>(w)->menuBar()->setActiveAction(
             w->findChild<QMenu*>("mnuView")->menuAction());
     },
     true},
};

} // namespace

int main(int argc, char* argv[]) {
    // At the file-size limit (ulimit -f) a write of the settings fails as on a
    // full disk instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QString prefix;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf("--screenshots"); i >= 0 && i + 1 < args.size())
        prefix = args[i + 1];

    qel::gui::InstallQtMsgBoxPresenter();
    qelShapeview::frm_Shapeview* w = qelShapeview::m_Interface::Main();
    if (prefix.isEmpty()) return app.exec();

    int rc = 0;
    std::size_t next = 0;
    std::function<void()> run = [&] {
        if (next == kScenes.size()) {
            // The options dialog as View, Options... shows it.
            w->mnuOptions_Click();
            QTimer::singleShot(500, [&] {
                if (w->Options()) shoot(w->Options()).save(prefix + "-options.png");
                if (rc != 0)
                    std::fprintf(stderr, "qelShapeview: a drawing or a screenshot did not come out\n");
                w->close();
            });
            return;
        }
        const Scene& scene = kScenes[next++];
        scene.set(w);
        QTimer::singleShot(800, [&, name = scene.name, menuOpen = scene.menuOpen] {
            const QImage shot = menuOpen ? shootWithMenus(w) : shoot(w);
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
            const bool drawn = !child<QPushButton>(w, "but_Plot")->isEnabled();
            if (!drawn || shot.isNull() || !shot.save(prefix + "-" + name + ".png")) rc = 1;
            std::printf("%s: %s, %s; below %s, above %s, total %s\n", name,
                        qPrintable(child<qel::gui::ImageCombo>(w, "dd_Distribution")->Text()),
                        qPrintable(w->StatusText()), qPrintable(child<QLineEdit>(w, "tb_LowerPNC")->text()),
                        qPrintable(child<QLineEdit>(w, "tb_UpperPNC")->text()),
                        qPrintable(child<QLineEdit>(w, "tb_PNC")->text()));
            run();
        });
    };
    run();
    app.exec();
    return rc;
}
