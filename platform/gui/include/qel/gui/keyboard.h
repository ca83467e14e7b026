// Keys the suite's windows answer alike, so that every window and dialog
// works from the keyboard alone.
#pragma once

#include <QString>

class QAction;
class QEvent;
class QMainWindow;
class QWidget;

namespace qel::gui {

// A program's main window: F10 opens the menu bar's first menu, Ctrl+Q
// triggers `exit`, and Alt with a letter types nothing (AltLettersTypeNothing).
void MenuKeys(QMainWindow& window, QAction& exit);

// In `window`, Alt with a letter, digit or sign that no access key uses types
// nothing into the control with the focus, as in the desktop's own programs
// (a key one uses goes to its control or menu).
void AltLettersTypeNothing(QWidget& window);

// A dialog as it is about to show: Tab leaves every list and grid (arrows
// move inside), Tab in a text box moves on instead of typing a tab, Tab in an
// open drop-down list takes its row, closes it and moves on, and each caption
// label that stands before a control of its own gets an access key not used
// elsewhere in the dialog (nor by a main window's menus, nor, for a tool
// window, by its main window's, which stay live over it), Alt with which
// moves the focus to that control. Captions set afterwards keep their control but
// lose the key; running it again gives keys to labels that have none. Where
// the dialog has a default button, Enter presses it, also in a window that is
// no QDialog, and Enter on another button presses that button; in such a
// window Esc presses its Close or Cancel button, and no other. Alt with a
// letter no access key uses types nothing. The control with the focus is
// framed in the highlight colour, but for text boxes, which show their own,
// and the window takes the keyboard each time it shows (TakeKeyboardOnShow).
void DialogKeys(QWidget& dialog);

// Only the frame of DialogKeys and the keyboard on showing
// (TakeKeyboardOnShow), for a window that answers its keys itself.
void FrameFocus(QWidget& window);

// The window takes the keyboard each time it shows, but for one shown with
// Qt::WA_ShowWithoutActivating, and as it hides gives it back to the window
// that had it (which a window manager may pass over for the main window),
// where it still has the keyboard: not after a window shown since took it,
// nor when the person went elsewhere (to any window of any program). Where
// the keyboard goes after that is left alone.
void TakeKeyboardOnShow(QWidget& window);

// Clicks the window's default button where it is shown and enabled, as Enter
// does; false where there is none.
bool PressDefaultButton(QWidget& window);

// A person's own text (a list entry, a sheet's or a file's name) as the
// caption of a menu entry, a tab or a button: each "&" shows as itself and
// none makes an access key.
QString PlainCaption(QString text);

// An open list's Tab: 1 for Tab, -1 for Shift+Tab, 0 for any other event
// (Tab with Ctrl or Alt among them). The list takes its row and moves on.
int ListTab(const QEvent& event);

} // namespace qel::gui
