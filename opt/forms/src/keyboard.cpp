#include "keyboard.h"

#include "qel/gui/keyboard.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace qelopt3::forms {

namespace {

// A progress window's keys, a child of the window: Esc presses Cancel, and
// the hiding gives the keyboard back to `before`.
class ProgressKeys : public QObject {
public:
    static constexpr const char* kName = "qelProgressKeys";
    ProgressKeys(QWidget& form, QPushButton& cancel) : QObject(&form), form_(form), cancel_(cancel) {
        setObjectName(kName);
        form.installEventFilter(this);
    }

    QPointer<QWidget> before; // the window that had the keyboard

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &form_) return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
            cancel_.click();
            return true;
        }
        if (event->type() == QEvent::Hide) {
            QWidget* active = QApplication::activeWindow();
            // A window the user went to meanwhile keeps the keyboard.
            if (before && before->isVisible() && (active == &form_ || !active)) before->activateWindow();
            before.clear();
        }
        return false;
    }

private:
    QWidget& form_;
    QPushButton& cancel_;
};

} // namespace

void TakeKeyboard(QWidget& form, QPushButton& cancel) {
    auto* keys =
        static_cast<ProgressKeys*>(form.findChild<QObject*>(ProgressKeys::kName, Qt::FindDirectChildrenOnly));
    if (!keys) keys = new ProgressKeys(form, cancel);
    QWidget* active = QApplication::activeWindow();
    if (active && active != &form) keys->before = active;
    // Enter on the focused Cancel presses it, as Space does.
    cancel.setAutoDefault(true);
    qel::gui::FrameFocus(form);
    if (!form.isVisible()) form.show();
    form.raise();
    form.activateWindow();
    cancel.setFocus(Qt::ActiveWindowFocusReason);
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
