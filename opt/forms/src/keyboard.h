// The keyboard of the engine's windows. A progress window takes it while it
// is up, so that Esc, and Space or Enter on its Cancel, stop the run as a
// click on Cancel does, and gives it back to the window that had it when it
// goes. A splash never takes it.
#pragma once

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QPushButton;

namespace qelopt3::forms {

// Shows `form` in front and active, the focus on `cancel`; answers the window
// that had the keyboard (kept when the form had it already).
QPointer<QWidget> TakeKeyboard(QWidget& form, QPushButton& cancel, QPointer<QWidget> before);
// From the form's hiding: the keyboard goes back to `before` when the form had it.
void GiveKeyboardBack(const QWidget& form, QPointer<QWidget>& before);

// Esc on a progress window presses its Cancel; false for any other key.
bool CancelOnEscape(QKeyEvent& event, QPushButton& cancel);

// Shows `form` and leaves the keyboard with the window that has it.
void ShowWithoutTakingTheKeyboard(QWidget& form);

} // namespace qelopt3::forms
