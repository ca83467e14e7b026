/*
 * Builds the about box and shows it in one of two ways: as a dialog that stays until it is
 * dismissed, or as a splash that goes by itself after a pause. The owner passes an unload callback
 * to the constructor, and both ways end by calling it; the one from QtWindows hides the form,
 * forgets it and has it deleted when events next run. Clicks on the logo band and the web link
 * arrive through an event filter and go by way of OpenLink to the current desktop object.
 */
#include "qelopt3/forms/alg_f_About.h"

#include "keyboard.h"
#include "layout.h"
#include "qelopt3/desktop.h"

#include "common/gui/frm_About2.h"
#include "qel/gui/keyboard.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

namespace qelopt3::forms {

const char* alg_f_About::SiteAddress() {
    return qelcommon::kSupportWebLink;
}

alg_f_About::alg_f_About(std::function<void()> unload, QWidget* parent)
    : QWidget(parent, Qt::Window), unload_(std::move(unload)) {
    setObjectName("alg_f_About");
    setWindowTitle("About Ombrel");
    setFont(SansSerif());
    setFixedSize(px(6285), px(5310));

    Picture2 = place(new QLabel(this), 0, 0, 6285, 1950);
    Picture2->setAlignment(Qt::AlignCenter);
    // A QLabel does not paint its own background by default, so without this the band's palette
    // colour would not show.
    Picture2->setAutoFillBackground(true);
    QPalette band = Picture2->palette();
    band.setColor(QPalette::Window, QColor(40, 60, 100));
    Picture2->setPalette(band);
    Picture2->setPixmap(qelcommon::frm_About2::PlaceholderLogo().scaled(96, 96));
    Picture2->setCursor(Qt::PointingHandCursor);
    lblComponentVersions = place(new QLabel("Component Versions:", this), 120, 3300, 2000, 240);
    lblVersion = place(new QLabel(this), 120, 3540, 2895, 1035);
    lblVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK = place(new QPushButton("OK", this), 4800, 3600, 1335, 375);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    Label8 = place(new QLabel("Technical Support:", this), 3240, 4080, 1800, 240);
    Label4 = place(new QLabel(qelcommon::kSupportMailText, this), 3240, 4320, 2900, 240);
    Label5 =
        place(new QLabel("Ombrel is part of Qel Tools by Corvane, LLC, protected by copyright law.", this),
              120, 4800, 6015, 240);
    Label3 = place(new QLabel(qelcommon::kSupportWebText, this), 2280, 5040, 2400, 240);
    QFont link = SansSerif();
    link.setUnderline(true);
    Label3->setFont(link);
    QPalette blue = Label3->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label3->setPalette(blue);
    Label3->setCursor(Qt::PointingHandCursor);

    // QLabel has no clicked signal, so the form watches both labels and acts on the mouse release
    // in eventFilter.
    Picture2->installEventFilter(this);
    Label3->installEventFilter(this);
    QObject::connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Enter presses OK, and Esc closes the about box as OK does.
    qel::gui::DialogKeys(*this);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cmdOK,
                     &QPushButton::click);
}

void alg_f_About::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(QColor(192, 192, 192), 2)); // Line1
    p.drawLine(px(120), px(4740), px(6120), px(4740));
}

bool alg_f_About::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Picture2) Picture2_Click();
        if (watched == Label3) Label3_Click();
    }
    return QWidget::eventFilter(watched, event);
}

void alg_f_About::Initialize(const std::string& release, bool asAbout, std::string& patch) {
    lblVersion->setText(Q(AboutVersionText(release, patch)));
    cmdOK->setVisible(asAbout);
    if (asAbout) {
        // ShowWithoutTakingTheKeyboard sets this attribute; it must be off before show() for the
        // box to come up active.
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        show();
        return;
    }
    // Keys typed meanwhile are the window's.
    ShowWithoutTakingTheKeyboard(*this);
    PauseSeconds(2);
    // The form is unloaded before Initialize returns, so a caller must not go on using its
    // reference; QtWindows::alg_f_About makes a new form when next asked.
    unload_();
}

void alg_f_About::cmdOK_Click() {
    unload_();
}

void alg_f_About::OpenLink(const std::string& url) {
    // Only a web address goes to the desktop, never a file or a program.
    const QUrl u(Q(url));
    // Text without a scheme gives an empty string here and is dropped without a message, as a
    // file: or mailto: address is.
    const QString scheme = u.scheme().toLower();
    if (u.isValid() && (scheme == "http" || scheme == "https")) CurrentDesktop().OpenLink(url);
}

void alg_f_About::Picture2_Click() {
    OpenLink(SiteAddress());
}

void alg_f_About::Label3_Click() {
    OpenLink(SiteAddress());
}

} // namespace qelopt3::forms
