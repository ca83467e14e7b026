// What the QFD dialogs share: their small pictures, the dialog font and the
// frame that marks where the focus is.
#pragma once

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <map>

namespace qel::gui {
class qelFrameControl;
}

namespace qelTavrin3::m_QFD::gui {

// 16 x 16 pictures of our own.
QPixmap BarChartIcon();   // four blue bars
QPixmap MarkerIcon();     // red crosses under blue and green markers
QPixmap EmptyBoxIcon();   // check states of the check dialog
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

} // namespace qelTavrin3::m_QFD::gui
