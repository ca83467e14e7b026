// How the library's dialogs meet the spreadsheet's main window: modal dialogs
// get it as their parent before they show, the modeless QFD toolbox as soon as
// it shows. The main window is State().ExcelHwnd, the native id of the host's
// window.
#pragma once

#include "qelTavrin3/State.h"

#include "common/EntryTrap.h"
#include "qel/reserve.h"
#include "qel/scope_exit.h"

#include <QDialog>
#include <QWidget>

#include <optional>

namespace qelTavrin3 {

// The host's main window, nullptr when ExcelHwnd names none.
QWidget* HostWindow();

// Shows `dialog` modally over the host window; returns when it has closed
// itself, with its result code.
int ShowModal(QDialog& dialog);
// Shows `window` without waiting and parents it to the host window.
void ShowModeless(QWidget& window);

// A service entry's dialog: creates `Form` (which loads itself) over the host
// window and shows it modally; a failure is handed over as `procedure`.
template <class Form> void ShowForm(const char* procedure) {
    qelcommon::Trapped(HandOver, procedure, [] {
        std::optional<Form> form;
        // Qt's widgets are built without unwinding: a control whose making
        // ran out of memory would stay half made among the form's children,
        // and the form's end would delete it; and a widget's end that finds
        // no memory ends the program. The form is built and ended on the
        // memory kept back.
        const qel::ScopeExit ending([&form] {
            const qel::Reserve::Use onTheRoom;
            form.reset();
        });
        {
            const qel::Reserve::Use building;
            form.emplace(HostWindow());
        }
        ShowModal(*form);
    });
}

namespace m_Interface {
// True when `form` is the application's active modal window, or when no other
// form the library has shown is open and enabled.
bool IsFormModal(const QWidget* form);
} // namespace m_Interface

} // namespace qelTavrin3
