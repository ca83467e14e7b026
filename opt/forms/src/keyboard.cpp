#include "keyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace qelopt3::forms {

QPointer<QWidget> TakeKeyboard(QWidget& form, QPushButton& cancel, QPointer<QWidget> before) {
    QWidget* active = QApplication::activeWindow();
    if (active && active != &form) before = active;
    // Enter on the focused Cancel presses it, as Space does.
    cancel.setAutoDefault(true);
    if (!form.isVisible()) form.show();
    form.raise();
    form.activateWindow();
    cancel.setFocus(Qt::ActiveWindowFocusReason);
    return before;
}

void GiveKeyboardBack(const QWidget& form, QPointer<QWidget>& before) {
    QWidget* active = QApplication::activeWindow();
    // A window the user went to meanwhile keeps the keyboard.
    if (before && before->isVisible() && (active == &form || !active)) before->activateWindow();
    before.clear();
}

bool CancelOnEscape(QKeyEvent& event, QPushButton& cancel) {
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier) return false;
    cancel.click();
    event.accept();
    return true;
}

void ShowWithoutTakingTheKeyboard(QWidget& form) {
    QWidget* active = QApplication::activeWindow();
    // A window manager honours the attribute; where the platform activates
    // every window it shows, the window that had the keyboard gets it back.
    form.setAttribute(Qt::WA_ShowWithoutActivating);
    form.show();
    if (active && active != &form) active->activateWindow();
}

} // namespace qelopt3::forms
