#include "qel/gui/msgbox_presenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace qel;
using qel::gui::QtMsgBoxPresenter;

namespace {
msgbox::Request box(int buttons, const char* title = "Tavrin Warning") {
    msgbox::Request r;
    r.prompt = "Delete the selected rows?";
    r.buttons = buttons;
    r.title = title;
    return r;
}

// Runs `act` on the first modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        act(w);
    });
}
} // namespace

TEST(QtMsgBoxPresenter, ButtonsIconDefaultAndEscape) {
    struct Row {
        int style;
        std::vector<int> answers;
        int def;
        int escape; // 0: none
        QMessageBox::Icon icon;
    } rows[] = {
        {vbOKOnly, {vbOK}, vbOK, vbOK, QMessageBox::NoIcon},
        {vbYesNo | vbQuestion | vbDefaultButton2, {vbYes, vbNo}, vbNo, 0, QMessageBox::Question},
        {vbYesNoCancel | vbExclamation, {vbYes, vbNo, vbCancel}, vbYes, vbCancel, QMessageBox::Warning},
        {vbAbortRetryIgnore | vbCritical | vbDefaultButton3,
         {vbAbort, vbRetry, vbIgnore},
         vbIgnore,
         0,
         QMessageBox::Critical},
        {vbOKCancel | vbInformation, {vbOK, vbCancel}, vbOK, vbCancel, QMessageBox::Information},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.style);
        auto mb = QtMsgBoxPresenter::Build(box(r.style));
        EXPECT_EQ(mb->windowTitle(), "Tavrin Warning");
        EXPECT_EQ(mb->text(), "Delete the selected rows?");
        EXPECT_EQ(mb->icon(), r.icon);
        std::vector<int> answers;
        for (QAbstractButton* b : mb->buttons())
            answers.push_back(QtMsgBoxPresenter::AnswerOf(*mb, b));
        std::sort(answers.begin(), answers.end());
        std::vector<int> expected = r.answers;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(answers, expected);
        EXPECT_EQ(QtMsgBoxPresenter::AnswerOf(*mb, mb->defaultButton()), r.def);
        EXPECT_EQ(QtMsgBoxPresenter::AnswerOf(*mb, mb->escapeButton()), r.escape);
    }
}

TEST(QtMsgBoxPresenter, ShowsTheBoxAndReturnsTheButtonPressed) {
    QtMsgBoxPresenter presenter;
    whenModal([](QWidget* w) {
        auto* mb = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(mb, nullptr);
        mb->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(presenter.ShowMessage(box(vbYesNo)), vbNo);
}

TEST(QtMsgBoxPresenter, ServiceGoesThroughTheInstalledPresenter) {
    msgbox::Presenter* before = gui::InstallQtMsgBoxPresenter();
    whenModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->defaultButton()->click(); });
    EXPECT_EQ(MsgBox("Saved.", vbOKCancel | vbDefaultButton2, "Tavrin"), vbCancel);
    msgbox::SetPresenter(before);
}

TEST(QtMsgBoxPresenter, InputBoxReturnsTextOrNothing) {
    QtMsgBoxPresenter presenter;
    msgbox::Request r;
    r.kind = msgbox::Kind::Input;
    r.prompt = "Name:";
    r.title = "Tavrin";
    r.defaultText = "Sheet1";
    whenModal([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->textValue(), "Sheet1");
        d->setTextValue("Plan");
        d->accept();
    });
    EXPECT_EQ(presenter.ShowInput(r), std::optional<std::string>("Plan"));
    whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(presenter.ShowInput(r), std::nullopt);
}

namespace {
// The width a title bar needs for a window's title: the title in a bold,
// larger title font with room to spare for the bar's icon and buttons.
int TitleBarNeeds(const QWidget& window) {
    QFont bold = window.font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 150;
}
} // namespace

// The same for a message box whose message is shorter than its title ("E…"
// for "Exception" over "Type mismatch").
TEST(QtMsgBoxPresenter, MessageBoxIsWideEnoughForItsTitle) {
    for (const char* title : {"Exception", "Ombrel Model Sheet Name and Location"}) {
        msgbox::Request r = box(vbOKOnly | vbCritical, title);
        r.prompt = "Type mismatch";
        auto mb = QtMsgBoxPresenter::Build(r);
        mb->show();
        EXPECT_EQ(mb->windowTitle(), title);
        EXPECT_GE(mb->width(), TitleBarNeeds(*mb)) << title;
    }
}

// A title bar cuts a title longer than its window ("Renam…Sheet"): the input
// box is as wide as its title in a bold, larger title font with room to spare.
TEST(QtMsgBoxPresenter, InputBoxIsWideEnoughForItsTitle) {
    for (const char* title : {"Rename Sheet", "Ombrel Model Sheet Name and Location"}) {
        msgbox::Request r;
        r.kind = msgbox::Kind::Input;
        r.prompt = "Sheet name:";
        r.title = title;
        auto dialog = QtMsgBoxPresenter::BuildInput(r);
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), title);
        EXPECT_GE(dialog->width(), TitleBarNeeds(*dialog)) << title;
        EXPECT_EQ(dialog->textValue(), "");
    }
}

// The button Tab reaches carries the suite's focus frame, as in every other
// dialog: the style's own mark on a button is too faint to see.
TEST(QtMsgBoxPresenter, TheFocusedButtonIsFramed) {
    msgbox::Request input;
    input.kind = msgbox::Kind::Input;
    input.prompt = "Sheet name:";
    input.title = "Rename Sheet";
    std::unique_ptr<QDialog> boxes[] = {QtMsgBoxPresenter::Build(box(vbYesNo | vbQuestion)),
                                        QtMsgBoxPresenter::BuildInput(input)};
    for (const std::unique_ptr<QDialog>& dialog : boxes) {
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QPushButton* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        const QWidget* mark = button->findChild<QWidget*>("qelFocusMark", Qt::FindDirectChildrenOnly);
        EXPECT_TRUE(mark && mark->isVisible()) << dialog->windowTitle().toStdString();
    }
}
