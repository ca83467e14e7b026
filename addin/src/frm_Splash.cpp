/*
 * Draws a frameless splash window, fills in its version line and takes itself down again by a
 * timer. Build creates the controls and has to run before Form_Initialize, which writes into them.
 * Each showing restarts the tick count, and the timer's ticks then lead to the hiding.
 */
#include "qelTavrin3/frm_Splash.h"

#include "qelTavrin3/State.h"

#include "qfd_gui.h"
#include "windows_gui.h"

#include "common/EntryTrap.h"
#include "common/gui/frm_About2.h"

#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace qelTavrin3 {

namespace gui = m_QFD::gui;

frm_Splash::frm_Splash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    Build();
    Form_Initialize();
}

void frm_Splash::Build() {
    setObjectName("frm_Splash");
    setWindowTitle("Tavrin");
    setFixedSize(windows::Twips(0, 0, 6210, 2310).size());
    Picture1 = gui::Named(new QLabel(this), "Picture1");
    Picture1->setGeometry(windows::Twips(120, 20, 5940, 1890));
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setPixmap(qelcommon::frm_About2::PlaceholderLogo());
    Shape1 = gui::Named(new QFrame(this), "Shape1");
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setGeometry(windows::Twips(0, 0, 6135, 2295));
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    lb_Version = gui::Named(new QLabel("version", this), "lb_Version");
    lb_Version->setGeometry(windows::Twips(3000, 1920, 2895, 255));
    lb_Version->setAlignment(Qt::AlignCenter);
    lb_Version->setStyleSheet("background: white;");
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(5);
    gui::UseTahoma(*this);
    connect(Timer1, &QTimer::timeout, this, &frm_Splash::Timer1_Timer);
}

void frm_Splash::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_Splash.Form_Initialize", [&] {
        lb_Version->setText(QString::fromStdString("Version " + VersionText()));
        // Build gives the box 6135 by 2295 twips, 409 by 153 pixels; the window is 414 by 154, so
        // the frame is stretched here to the window's real edge.
        Shape1->setGeometry(rect());
    });
}

void frm_Splash::showEvent(QShowEvent* event) {
    ticks_ = 0;
    Timer1->start();
    QDialog::showEvent(event);
}

void frm_Splash::Timer1_Timer() {
    try {
        if (TickProbe) TickProbe();
        // Counts up before comparing, so the window hides on tick kTicksShown + 1, at about 5 ms a
        // tick.
        if (++ticks_ > kTicksShown) {
            Timer1->stop();
            hide();
        }
    } catch (...) {
        // Nothing above the timer would catch it: show it, and let the start go on.
        Timer1->stop();
        // The timer is stopped by now, so no further tick can come in while the error is being
        // shown.
        HandOver("frm_Splash.Timer1_Timer");
        hide();
    }
}

} // namespace qelTavrin3
