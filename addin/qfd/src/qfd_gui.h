// What the QFD dialogs share: their small pictures, the dialog font and the
// frame that marks where the focus is.
#pragma once

#include "qel/gui/tab_control.h"

#include <QDialog>
#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <map>

namespace qel::gui {
class qelFrameControl;
}

namespace qelTavrin3::m_QFD::gui {

// 16 x 16 pictures of our own.
QPixmap BarChartIcon(); // four blue bars
QPixmap MarkerIcon();   // red crosses under blue and green markers
QPixmap EmptyBoxIcon(); // check states of the check dialog
QPixmap TickBoxIcon();
QPixmap CrossBoxIcon();
QPixmap TargetTrendIcon(); // chart dialog rows
QPixmap ImportanceTrendIcon();
QPixmap ProblemIcon();

// A control with its name, as the dialogs' code and tests find it.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// Sets "Tahoma" on the dialog and every control in it (the system draws it with
// its own stand-in where Tahoma is not installed).
void UseTahoma(QWidget& dialog);

// Tahoma at 8 points, not bold: the dialogs' default control font.
QFont Tahoma8();

// Calls `got` with the widget that receives the keyboard focus, for every
// widget registered; the dialogs' GotFocus handlers.
class FocusWatch : public QObject {
public:
    explicit FocusWatch(QObject* parent, std::function<void(QWidget*)> got)
        : QObject(parent), got_(std::move(got)) {}
    void Watch(QWidget* w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QWidget*)> got_;
};

// The frame of an options dialog: its tab control at `width` x `height` with
// the buttons Apply, OK and Close in a column at the bottom right of it; the
// dialog keeps that size.
struct OptionButtons {
    QPushButton *apply, *ok, *cancel;
};
OptionButtons LayOutOptions(QDialog& dialog, qel::gui::qelTabControl* tabs, int width, int height);

// The same, with the tab control's and buttons' signals given to the form's
// handlers of those names.
template <class Form>
OptionButtons LayOutOptions(Form& form, qel::gui::qelTabControl* tabs, int width, int height) {
    const OptionButtons b = LayOutOptions(static_cast<QDialog&>(form), tabs, width, height);
    QObject::connect(tabs, &qel::gui::qelTabControl::TabSelected, &form, &Form::qelTabControl1_TabSelected);
    QObject::connect(tabs, &qel::gui::qelTabControl::Ready, &form, &Form::qelTabControl1_Ready);
    QObject::connect(b.apply, &QPushButton::clicked, &form, &Form::but_Apply_Click);
    QObject::connect(b.ok, &QPushButton::clicked, &form, &Form::but_OK_Click);
    QObject::connect(b.cancel, &QPushButton::clicked, &form, &Form::but_Cancel_Click);
    return b;
}

} // namespace qelTavrin3::m_QFD::gui
