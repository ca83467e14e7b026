#include "standin_internal.h"

#include <QWidget>

namespace qelWorkbench::fakes {

QWidget* HostWidget(qel::WindowHandle handle) {
    return handle ? QWidget::find(static_cast<WId>(handle)) : nullptr;
}

void ShowAsToolWindow(QWidget& window, qel::WindowHandle host) {
    QWidget* parent = HostWidget(host);
    // A tool window stays above its main window and goes with it; it first
    // shows at the main window's right, below its bars.
    const bool first = window.parentWidget() != parent || !window.testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (parent && window.parentWidget() != parent) window.setParent(parent, Qt::Tool);
    else if (!parent) window.setWindowFlag(Qt::Tool);
    if (first && parent) {
        window.adjustSize();
        const QRect main = parent->geometry();
        window.move(main.right() - window.width() - 40, main.top() + 140);
    }
    window.show();
    window.raise();
}

} // namespace qelWorkbench::fakes
