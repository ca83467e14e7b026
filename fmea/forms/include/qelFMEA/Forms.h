// The dialogs of the FMEA library on Qt: each is shown modally over the
// spreadsheet's main window (State().ExcelHwnd, the native id of the host's
// window) and unloads itself when it closes.
#pragma once

#include <QDialog>
#include <QWidget>

namespace qelFMEA {

// Puts the dialogs of this library into the library's dialog table.
void RegisterDialogs();

// The host's main window, nullptr when ExcelHwnd names none.
QWidget* HostWindow();
// Shows `dialog` modally, owned by and centred on the host window; returns
// when it has closed.
int ShowModal(QDialog& dialog);

} // namespace qelFMEA
