#include "keyboard_handover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace qel::gui {

void KeyboardHandover::Give(QWidget& to) {
    Release();
#if QT_CONFIG(xcb)
    // The offscreen platform may offer an X connection of its own, with no
    // windows of the program on it.
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) {
        // Qt's own requests go on the same connection, so the unmap that
        // follows comes after this focus change and before anyone else's.
        xcb_grab_server(c);
        held_ = c;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(to.window()->winId()),
                            XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
#endif
    // Activation is only asked of the platform here and would arrive after
    // whatever the program does next; the window that asked is active at
    // once, as the server makes it above.
    to.activateWindow();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(to.window());
    QT_WARNING_POP
}

void KeyboardHandover::Release() {
#if QT_CONFIG(xcb)
    if (!held_) return;
    xcb_ungrab_server(held_);
    xcb_flush(held_);
    held_ = nullptr;
#endif
}

} // namespace qel::gui
