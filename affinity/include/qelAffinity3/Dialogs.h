// How the library's dialogs are shown. Each dialog is one shared instance,
// owned by the host's main window (the handle given to SetExcelInstance),
// and shown modally by the member that opens it. A test installs a hook that
// drives the dialog instead of waiting for a person.
#pragma once

#include <QDialog>

#include <functional>

namespace qelAffinity3 {

// What the three dialogs share: unloading closes and discards one.
class Form : public QDialog {
public:
    using QDialog::QDialog;
    virtual void Unload() = 0;
};

// Called in place of the modal wait; the dialog is set up and not yet shown.
using ShowHook = std::function<void(QDialog& dialog)>;
// Installs the hook (an empty one restores the modal wait); returns the one before.
ShowHook SetShowHook(ShowHook hook);

// Shows the dialog modally over the host window and returns when it has closed
// (or when the hook returns); a dialog still loaded then is unloaded.
void ShowModal(Form& dialog);

// The host's main window, nullptr when the handle names none.
QWidget* HostWindow();

// Discards every dialog that is loaded (the last object's release; tests).
void UnloadDialogs();

} // namespace qelAffinity3
