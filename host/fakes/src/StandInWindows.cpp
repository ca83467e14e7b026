#include "standin_internal.h"

#include <QWidget>

namespace qelWorkbench::fakes {

QWidget* HostWidget(qel::WindowHandle handle) {
    return handle ? QWidget::find(static_cast<WId>(handle)) : nullptr;
}

void ShowAsToolWindow(QWidget& window, qel::WindowHandle host) {
    QWidget* parent = HostWidget(host);
    // A tool window stays above its main window and goes with it.
    if (parent && window.parentWidget() != parent) window.setParent(parent, Qt::Tool);
    else if (!parent) window.setWindowFlag(Qt::Tool);
    window.show();
    window.raise();
}

} // namespace qelWorkbench::fakes
