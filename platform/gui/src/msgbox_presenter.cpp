#include "qel/gui/msgbox_presenter.h"

#include "qel/gui/keyboard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMargins>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace qel::gui {

namespace {

QMessageBox::StandardButton standardOf(int answer) {
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

const char* captionOf(int answer) {
    switch (answer) {
    case vbOK:
        return "OK";
    case vbCancel:
        return "Cancel";
    case vbAbort:
        return "&Abort";
    case vbRetry:
        return "&Retry";
    case vbIgnore:
        return "&Ignore";
    case vbYes:
        return "&Yes";
    case vbNo:
        return "&No";
    default:
        return "";
    }
}

QString titleOf(const msgbox::Request& box) {
    if (!box.title.empty()) return QString::fromStdString(box.title);
    return QApplication::applicationName();
}

// The width a window needs for its title bar not to cut the title ("E…"):
// bars draw the title larger and bold, and keep room for the icon and three
// buttons.
int TitleBarWidth(const QWidget& window) {
    QFont titleFont = window.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    constexpr int kTitleBarRest = 160;
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + kTitleBarRest;
}

} // namespace

std::unique_ptr<QMessageBox> QtMsgBoxPresenter::Build(const msgbox::Request& request, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(titleOf(request));
    box->setText(QString::fromStdString(request.prompt));
    switch (msgbox::Icon(request.buttons)) {
    case vbCritical:
        box->setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box->setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    const std::vector<int> answers = msgbox::Answers(request.buttons);
    const int def = msgbox::DefaultAnswer(request.buttons);
    for (int a : answers) {
        QPushButton* b = box->addButton(standardOf(a));
        b->setText(QString::fromLatin1(captionOf(a)));
        if (a == def) box->setDefaultButton(b);
    }
    // Escape answers Cancel where there is one, OK on a lone OK, and nothing
    // on the boxes without either (Yes/No, Abort/Retry/Ignore).
    if (QAbstractButton* esc = box->button(QMessageBox::Cancel))
        box->setEscapeButton(esc);
    else if (answers.size() == 1)
        box->setEscapeButton(box->button(QMessageBox::Ok));
    else
        box->setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    // A short message would make the box narrower than its title: a strut
    // across the box's grid keeps it as wide as the title bar needs. (The box
    // fixes its own size on every show, so a minimum width would not hold.)
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(TitleBarWidth(*box) - m.left() - m.right(), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // The focus framed and the keys as in the suite's other dialogs.
    DialogKeys(*box);
    return box;
}

int QtMsgBoxPresenter::AnswerOf(const QMessageBox& box, const QAbstractButton* button) {
    for (int a : {vbOK, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes, vbNo})
        if (button && box.button(standardOf(a)) == button) return a;
    return 0;
}

int QtMsgBoxPresenter::ShowMessage(const msgbox::Request& request) {
    auto box = Build(request, QApplication::activeWindow());
    box->exec();
    const int answer = AnswerOf(*box, box->clickedButton());
    // Closing the window without a button counts as the escape answer, or the default.
    return answer != 0 ? answer : msgbox::DefaultAnswer(request.buttons);
}

std::unique_ptr<QInputDialog> QtMsgBoxPresenter::BuildInput(const msgbox::Request& request, QWidget* parent) {
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(titleOf(request));
    dialog->setLabelText(QString::fromStdString(request.prompt));
    dialog->setTextValue(QString::fromStdString(request.defaultText));
    // The dialog is narrow; a title bar elides its title to fit.
    const int title = TitleBarWidth(*dialog);
    // The dialog's layout sets its minimum size on every show, so the width
    // goes to the text field inside it; asking for the hint lays it out.
    dialog->minimumSizeHint();
    if (auto* field = dialog->findChild<QLineEdit*>(); field && dialog->layout()) {
        const QMargins m = dialog->layout()->contentsMargins();
        field->setMinimumWidth(std::max(field->minimumSizeHint().width(), title - m.left() - m.right()));
    }
    DialogKeys(*dialog);
    return dialog;
}

std::optional<std::string> QtMsgBoxPresenter::ShowInput(const msgbox::Request& request) {
    auto dialog = BuildInput(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->textValue().toStdString();
}

msgbox::Presenter* InstallQtMsgBoxPresenter() {
    static QtMsgBoxPresenter presenter;
    return msgbox::SetPresenter(&presenter);
}

} // namespace qel::gui
