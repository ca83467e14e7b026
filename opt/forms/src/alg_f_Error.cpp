/*
 * Shows an error's text together with the program, version and system it happened on, and lets the
 * user copy it. Initialize composes the text once, keeps it in text_ for the clipboard, fits the
 * form to it and shows the form. OK hides the form and then calls the owner's unload callback,
 * which decides when the object is deleted.
 */
#include "qelopt3/forms/alg_f_Error.h"

#include "layout.h"
#include "qelopt3/desktop.h"

#include "qel/gui/keyboard.h"
#include "qel/trail.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSysInfo>

#include <algorithm>

namespace qelopt3::forms {

RunningOn ThisProgram() {
    // Program and version keep the defaults of RunningOn when the application has set none, so an
    // empty name never replaces them.
    RunningOn where;
    if (const QString name = QCoreApplication::applicationName(); !name.isEmpty())
        where.program = name.toStdString();
    if (const QString version = QCoreApplication::applicationVersion(); !version.isEmpty())
        where.version = version.toStdString();
    where.system = (QSysInfo::prettyProductName() + ", " + QSysInfo::currentCpuArchitecture()).toStdString();
    return where;
}

alg_f_Error::alg_f_Error(std::function<void()> unload, QWidget* parent)
    : QWidget(parent, Qt::Window), unload_(std::move(unload)) {
    setObjectName("alg_f_Error");
    setWindowTitle("Ombrel Error");
    setFont(SansSerif());
    setFixedSize(px(5985), px(3090));
    Label1 = place(new QLabel(this), 120, 120, 5775, 2295);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Wider than drawn to the left, so that its caption fits the fonts here.
    CopyButton = place(new QPushButton("Copy Text to Clipboard", this), 1995, 2520, 2220, 495);
    OKButton = place(new QPushButton("OK", this), 4440, 2520, 1455, 495);
    CopyButton->setObjectName("CopyButton");
    OKButton->setObjectName("OKButton");
    setTabOrder(CopyButton, OKButton);
    CopyButton->setFocus();
    QObject::connect(CopyButton, &QPushButton::clicked, this, [this] { CopyButton_Click(); });
    QObject::connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    // The focus framed as in the suite's dialogs; Esc closes the form as OK does.
    qel::gui::FrameFocus(*this);
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, OKButton,
                     &QPushButton::click);
}

void alg_f_Error::Initialize(const std::string& caption) noexcept {
    // Showing an error must never raise one of its own.
    qel::ResumeNext([&] {
        text_ = ErrorWindowText(caption, ThisProgram());
        // Only the label's copy gets plain line feeds; text_ keeps its CR LF pairs, and those are
        // what CopyButton_Click hands over.
        QString shown = Q(text_);
        shown.replace("\r\n", "\n");
        Label1->setText(shown);
        // A long trail makes the form taller rather than being cut off.
        const int needed = Label1->heightForWidth(Label1->width());
        // If the text needs 60 pixels more than the drawn label, the label and the form grow by 60
        // and both buttons move down by 60. Each position starts from the drawn one, not the
        // current one, so a second call with a short text restores the original size.
        const int extra = std::max(0, needed - px(2295));
        Label1->resize(Label1->width(), px(2295) + extra);
        CopyButton->move(CopyButton->x(), px(2520) + extra);
        OKButton->move(OKButton->x(), px(2520) + extra);
        setFixedSize(px(5985), px(3090) + extra);
    });
    // A step of its own, so that the form is still shown when composing or fitting the text failed
    // above.
    qel::ResumeNext([&] { show(); });
}

void alg_f_Error::CopyButton_Click() {
    CurrentDesktop().SetClipboardText(text_);
}

void alg_f_Error::OKButton_Click() {
    hide();
    unload_();
}

} // namespace qelopt3::forms
