#include "qelFMEA/Forms.h"

#include "qelFMEA/Dialogs.h"
#include "qelFMEA/State.h"
#include "qelFMEA/frm_Calendar.h"
#include "qelFMEA/frm_Definitions.h"
#include "qelFMEA/frm_Import.h"
#include "qelFMEA/frm_Options2.h"
#include "qelFMEA/frm_Sort.h"

#include "qel/gui/keyboard.h"

namespace qelFMEA {

namespace {

// One modal showing of a dialog of type D; the dialog goes when it closes.
template <class D> std::function<void()> Opener() {
    return [] {
        D dialog(HostWindow());
        ShowModal(dialog);
    };
}

} // namespace

void RegisterDialogs() {
    DialogOpeners& d = Dialogs();
    d.frm_Calendar = Opener<frm_Calendar>();
    d.frm_Definitions = Opener<frm_Definitions>();
    d.frm_Import = Opener<frm_Import>();
    d.frm_Options2 = Opener<frm_Options2>();
    d.frm_Sort = Opener<frm_Sort>();
    // The spreadsheet's window takes the keys back where it last had them (its sheet).
    d.FocusWindow = [](qel::WindowHandle handle) {
        QWidget* w = handle ? QWidget::find(static_cast<WId>(handle)) : nullptr;
        if (!w) return;
        QWidget* window = w->window();
        window->activateWindow();
        if (QWidget* last = window->focusWidget())
            last->setFocus(Qt::OtherFocusReason);
        else
            window->setFocus(Qt::OtherFocusReason);
    };
}

QWidget* HostWindow() {
    const WId id = static_cast<WId>(State().ExcelHwnd);
    return id ? QWidget::find(id) : nullptr;
}

int ShowModal(QDialog& dialog) {
    qel::gui::DialogKeys(dialog);
    if (QWidget* host = HostWindow(); host && dialog.parentWidget() != host)
        dialog.setParent(host, dialog.windowFlags() | Qt::Dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    return dialog.exec();
}

} // namespace qelFMEA
