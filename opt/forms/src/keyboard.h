// The keyboard of the engine's windows. A progress window takes it while it
// is up, so that Esc, and Space or Enter on its Cancel, stop the run as a
// click on Cancel does, and gives it back to the window that had it when it
// goes. A splash never takes it.
#pragma once

class QPushButton;
class QWidget;

namespace qelopt3::forms {

// Shows the progress window `form` in front and active, the focus on
// `cancel`. From then on Esc on the form presses `cancel`, and as the form
// hides the keyboard goes back to the window that had it (kept when the form
// had it already).
void TakeKeyboard(QWidget& form, QPushButton& cancel);

// Shows `form` and leaves the keyboard with the window that has it.
void ShowWithoutTakingTheKeyboard(QWidget& form);

} // namespace qelopt3::forms
