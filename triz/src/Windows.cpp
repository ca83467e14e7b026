/*
 * Attaches the library's windows to the host's main window and draws the connecting lines.
 * ShowModeless finds the host through State, makes the window a tool window of it, places it on
 * its first showing and gives the keyboard to one of its controls.
 */
#include "Windows.h"

#include "qelTRIZ3/State.h"

#include "qel/error.h"
#include "qel/gui/keyboard.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace qelTRIZ3 {

QWidget* HostWindow() {
    const WId id = static_cast<WId>(State().ExcelHwnd);
    return id ? QWidget::find(id) : nullptr;
}

void ShowModeless(QWidget& window) {
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &window)
        qel::Raise(401, "qelTRIZ3", "Can't show non-modal form when modal form is displayed");
    QWidget* host = HostWindow();
    // Worked out before setParent changes the parent, so a window already shown under this host
    // stays where the user moved it.
    const bool first = !window.testAttribute(Qt::WA_WState_ExplicitShowHide) || window.parentWidget() != host;
    if (host && window.parentWidget() != host)
        window.setParent(host, Qt::Tool);
    else if (!host)
        window.setWindowFlag(Qt::Tool);
    if (first && host) {
        window.adjustSize();
        // In a host spanning 0 to 1919 a window 800 wide starts at 1079; in one ending at 599 the
        // sum is -241, and the host's left edge wins.
        const QRect main = host->geometry();
        window.move(std::max(main.left(), main.right() - window.width() - 40), main.top() + 120);
    }
    qel::gui::DialogKeys(window);
    window.show();
    window.raise();
    // The window takes the keys at once, rather than leaving them to the sheet.
    window.activateWindow();
    if (!window.focusWidget())
        for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&window)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
}

LineControl::LineControl(QWidget* parent, QColor color) : QWidget(parent), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineControl::SetLine(QPoint from, QPoint to) {
    from_ = from;
    to_ = to;
    // The box is in the parent's coordinates, and paintEvent subtracts its corner. Normalizing
    // lets a line be given from either end.
    const QRect box = QRect(from, to).normalized();
    setGeometry(box.adjusted(0, 0, 1, 1));
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(color_, 1));
    p.drawLine(from_ - geometry().topLeft(), to_ - geometry().topLeft());
}

} // namespace qelTRIZ3
