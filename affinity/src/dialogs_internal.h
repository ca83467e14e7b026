// How the dialogs leave: an unloaded dialog is hidden at once and destroyed
// later, since it may be unloading inside one of its own handlers.
#pragma once

class QDialog;

namespace qelAffinity3 {

// Hides the dialog (ending its modal show) and keeps it for DiscardRetired.
void Retire(QDialog* dialog);
// Destroys the dialogs retired so far.
void DiscardRetired();

} // namespace qelAffinity3
