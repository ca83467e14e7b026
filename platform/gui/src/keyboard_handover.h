// Handing the keyboard from a window that is about to go to another window
// of the program, so that neither the X server nor the window manager has a
// say in between.
#pragma once

struct xcb_connection_t;
class QWidget;

namespace qel::gui {

// On X, Give sets the keyboard on `to` at the server's current time and
// holds every other program's requests (the window manager's among them)
// until Release; the caller takes the going window off the screen in
// between. A window with the keyboard that is taken off the screen makes the
// server hand it on and the window manager choose a window (the main one
// rather than a tool window); a focus request stamped with the program's
// last known time is refused where the window manager focused the going
// window again after that time; and a focus of it the window manager was
// still due to make would land between the two. Elsewhere (the offscreen
// platform) Give makes `to` the active window at once and Release does nothing.
class KeyboardHandover {
public:
    KeyboardHandover() = default;
    KeyboardHandover(const KeyboardHandover&) = delete;
    KeyboardHandover& operator=(const KeyboardHandover&) = delete;
    ~KeyboardHandover() { Release(); }

    void Give(QWidget& to);
    void Release();

private:
    xcb_connection_t* held_ = nullptr; // the connection that holds the server
};

} // namespace qel::gui
