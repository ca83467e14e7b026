// Answers to the pop-up menus and small dialogs the window opens while a
// test's click or key is handled: each is set up before the click and runs
// once the menu or dialog is up.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace windowtest {

// The entries of the next pop-up menu that opens ("-" for a separator, "~"
// before a disabled entry); with `choose`, that entry is chosen, else the
// menu closes.
inline void ReadNextMenu(QStringList* offered, const QString& choose = {}) {
    QTimer::singleShot(0, [offered, choose] {
        QMenu* menu = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (offered) offered->push_back(a->isSeparator() ? "-" : (a->isEnabled() ? "" : "~") + a->text());
            if (!choose.isEmpty() && a->text() == choose) chosen = a;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
}

// Answers the next insert or delete dialog with an option.
inline void AnswerShift(const char* dialog, const char* option, bool* shown) {
    QTimer::singleShot(0, [dialog, option, shown] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != dialog) return;
        *shown = true;
        form->findChild<QAbstractButton*>(option)->click();
        form->findChild<QAbstractButton*>("but_OK")->click();
    });
}

// Answers the insert or delete dialog with an option whenever it opens while
// this lives: after a menu's entry, which opens it once the menu has closed.
class ShiftAnswer {
public:
    ShiftAnswer(const char* dialog, const char* option) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, dialog, option] {
            QWidget* form = QApplication::activeModalWidget();
            if (!form || form->objectName() != dialog) return;
            shown_ = true;
            form->findChild<QAbstractButton*>(option)->click();
            form->findChild<QAbstractButton*>("but_OK")->click();
        });
        timer_.start();
    }
    bool Shown() const { return shown_; }

private:
    QTimer timer_;
    bool shown_ = false;
};

} // namespace windowtest
