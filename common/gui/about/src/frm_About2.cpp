/*
 * Builds the about dialog in code, fills its labels and opens its links. A left-button release on
 * a link label or the logo reaches the event filter, which calls the matching click method. From
 * there UrlClick reads the widget's "tag" property and OpenLink checks its scheme before calling
 * the opener in g_opener, which is shared by every box in the process. The constructor ends with
 * Form_Load, so a new box is already filled when it is first shown.
 */
#include "common/gui/frm_About2.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "qel/gui/frame_control.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qelcommon {
namespace {

void openWithDesktop(const QString& link) {
    QDesktopServices::openUrl(QUrl(link));
}

// Never null: SetUrlOpener puts the desktop opener back in place of a null pointer, so OpenLink
// can call it without a test.
frm_About2::UrlOpener g_opener = &openWithDesktop;

// Only the two kinds of link the box carries are opened; a tag of any other
// form (a file, a program) is never handed to the desktop.
bool isWebOrMail(const QUrl& url) {
    // A bare path such as "/usr/bin/xterm" parses with an empty scheme and is refused like "file"
    // or "javascript".
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "mailto");
}

// Sizes such as 8.25 are fractional, hence setPointSizeF; setPointSize takes whole points only.
QFont tahoma(double points, bool bold = false) {
    QFont f("Tahoma");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A QLabel has no click signal, so this label only looks like a link. Its clicks come from the
// event filter the constructor installs, and its target travels in the "tag" property, which
// UrlClick reads under the same name.
QLabel* link(const QString& text, const char* tag) {
    auto* l = new QLabel(text);
    QFont f = tahoma(8.25);
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    l->setProperty("tag", QString::fromLatin1(tag));
    return l;
}

QFrame* separator() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// Returns the opener it replaces so that a caller can put it back afterwards, as the test fixture
// does.
frm_About2::UrlOpener frm_About2::SetUrlOpener(UrlOpener opener) {
    UrlOpener before = g_opener;
    g_opener = opener ? opener : &openWithDesktop;
    return before;
}

// The parsed URL serves the check only; the opener receives the string as it was given.
void frm_About2::OpenLink(const QString& link) {
    if (const QUrl url(link); isWebOrMail(url)) g_opener(link);
}

// Each arg call fills the lowest-numbered marker still left, so the order of the calls is the
// order of the numbers: 3, 12 and 7 give "version 3.12.7".
QString frm_About2::VersionText(int major, int minor, int revision) {
    return QString("version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

QPixmap frm_About2::PlaceholderLogo() {
    QPixmap logo(64, 64);
    // A new pixmap's content is undefined, so it is cleared before the painter starts; the corners
    // outside the rounded square stay transparent.
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(QColor(200, 205, 215));
    p.drawRoundedRect(QRectF(3, 3, 58, 58), 10, 10);
    p.setPen(QPen(QColor(70, 90, 130), 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(16, 16, 32, 32));
    p.drawLine(QPointF(40, 40), QPointF(52, 52));
    return logo;
}

frm_About2::frm_About2(AboutProgram program, QWidget* parent)
    : QDialog(parent), program_(std::move(program)) {
    setObjectName("frm_About2");
    setWindowTitle("About " + program_.Name);
    setFont(tahoma(8.25));

    Label2 = new QLabel(program_.Name);
    Label2->setFont(tahoma(14.25, true));
    // Only a first text; Form_Load replaces it with the full version.
    lb_Version = new QLabel("version");
    lb_Version->setFont(tahoma(9.75));

    Picture2 = new QLabel;
    Picture2->setPixmap(PlaceholderLogo());
    // With an empty tag the logo takes the same click path as the links and stops in UrlClick.
    Picture2->setProperty("tag", QString());

    qelFrameControl1 = new qel::gui::qelFrameControl(" Licensed To ");
    Label6 = new QLabel("User Name:");
    lb_UserName = new QLabel;
    Label7 = new QLabel("Company Name:");
    lb_CompanyName = new QLabel;
    auto* grid = new QGridLayout(qelFrameControl1);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(lb_UserName, 0, 1);
    grid->addWidget(Label7, 1, 0);
    grid->addWidget(lb_CompanyName, 1, 1);
    grid->setColumnStretch(1, 1);

    Label5 = new QLabel("Qel Tools is made by Corvane, LLC. This program is protected by copyright law; "
                        "use it as your licence agreement allows.");
    Label5->setWordWrap(true);
    Label8 = new QLabel("Technical Support:");
    Label8->setFont(tahoma(8.25, true));
    Label3 = link(kSupportWebText, kSupportWebLink);
    Label4 = link(kSupportMailText, kSupportMailLink);
    but_OK = new QPushButton("OK");
    but_OK->setDefault(true);

    auto* head = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->addWidget(Label2);
    names->addWidget(lb_Version);
    names->addStretch(1);
    head->addWidget(Picture2, 0, Qt::AlignTop);
    head->addSpacing(12);
    head->addLayout(names, 1);

    auto* support = new QGridLayout;
    support->addWidget(Label8, 0, 0, 1, 2);
    support->addWidget(Label3, 1, 1);
    support->addWidget(Label4, 2, 1);
    support->setColumnMinimumWidth(0, 16);
    support->setColumnStretch(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(but_OK);

    // The widgets above were made without a parent. Adding them to layouts that end up in this one
    // makes the dialog their direct or indirect parent, and so their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(qelFrameControl1);
    layout->addWidget(separator()); // Line1
    layout->addWidget(Label5);
    layout->addLayout(support);
    layout->addWidget(separator()); // Line9
    layout->addLayout(bottom);
    setMinimumWidth(380);

    for (QLabel* clickable : {Label3, Label4, Picture2})
        clickable->installEventFilter(this);
    connect(but_OK, &QPushButton::clicked, this, &frm_About2::but_OK_Click);

    // Must stay after the labels are created, because it writes to them.
    Form_Load();
}

// Gives the name an error is reported under, such as "Proofwell.frm_About2.UrlClick".
QString frm_About2::procedure(const char* name) const {
    return program_.Name + ".frm_About2." + name;
}

void frm_About2::Form_Load() {
    // An error raised while fetching either name leaves the rest of the body undone, including the
    // version text.
    qelcommon::Trapped(m_Interface::HandOver, procedure("Form_Load").toStdString(), [&] {
        lb_UserName->setText(QString::fromStdString(UserName()));
        lb_CompanyName->setText(QString::fromStdString(CompanyName()));
        lb_UserName->setVisible(true);
        lb_CompanyName->setVisible(true);
        lb_Version->setText(VersionText(program_.Major, program_.Minor, program_.Revision));
    });
}

void frm_About2::but_OK_Click() {
    qelcommon::Trapped(m_Interface::HandOver, procedure("but_OK_Click").toStdString(), [&] { accept(); });
}

// A null control is ignored. A widget without the property yields an empty string and is treated
// like one with an empty tag.
void frm_About2::UrlClick(QWidget* ctl) {
    qelcommon::Trapped(m_Interface::HandOver, procedure("UrlClick").toStdString(), [&] {
        if (!ctl) return;
        const QString tag = ctl->property("tag").toString();
        if (tag.isEmpty()) return;
        // The outcome is not examined: a link nobody can open gives no message.
        OpenLink(tag);
    });
}

void frm_About2::Label3_Click() {
    qelcommon::Trapped(m_Interface::HandOver, procedure("Label3_Click").toStdString(),
                       [&] { UrlClick(Label3); });
}

// Needs no trap of its own, since the whole body of UrlClick already runs inside one.
void frm_About2::Label4_Click() {
    UrlClick(Label4);
}

void frm_About2::Picture2_Click() {
    qelcommon::Trapped(m_Interface::HandOver, procedure("Picture2_Click").toStdString(),
                       [&] { UrlClick(Picture2); });
}

// The type is tested before the cast, as only a mouse event may be read as QMouseEvent. The event
// is then passed to the base class rather than swallowed, so the labels still get their normal
// handling.
bool frm_About2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label3)
            Label3_Click();
        else if (watched == Label4)
            Label4_Click();
        else if (watched == Picture2)
            Picture2_Click();
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qelcommon
