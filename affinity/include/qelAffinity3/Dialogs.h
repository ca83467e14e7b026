// How the library's dialogs are shown. Each dialog is one shared instance,
// owned by the host's main window (the handle given to SetExcelInstance),
// and shown modally by the member that opens it. A test installs a hook that
// drives the dialog instead of waiting for a person.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

namespace qelAffinity3 {

// What the three dialogs share: unloading closes and discards one.
class Form : public QDialog {
public:
    using QDialog::QDialog;
    virtual void Unload() = 0;
};

// An unloaded dialog is hidden at once and destroyed later, since it may be
// unloading inside one of its own handlers: Retire hides it (ending its modal
// show) and keeps it, DiscardRetired destroys those kept.
void Retire(QDialog* dialog);
void DiscardRetired();

// The one shared instance of a dialog F, loaded (its Form_Load run) on first
// use. F makes SharedForm<F> a friend and has Form_Load.
template <class F> class SharedForm : public Form {
public:
    static F& Load() {
        if (F* loaded = Loaded()) return *loaded;
        DiscardRetired();
        auto* form = new F();
        Instance() = form;
        form->Form_Load();
        return *form;
    }
    static F* Loaded() { return Instance().data(); }
    void Unload() override {
        if (unloaded_) return;
        unloaded_ = true;
        if (Instance() == this) Instance() = nullptr;
        Retire(this);
    }

protected:
    explicit SharedForm(QWidget* parent) : Form(parent) {}
    void closeEvent(QCloseEvent* event) override {
        Form::closeEvent(event);
        Unload();
    }

private:
    static QPointer<F>& Instance() {
        static QPointer<F> instance;
        return instance;
    }
    bool unloaded_ = false;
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
