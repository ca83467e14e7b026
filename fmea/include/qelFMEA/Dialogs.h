// The dialogs of the FMEA library are opened through this table, which the
// dialogs' own library fills when it is loaded (tests put recording entries
// in). Each entry loads its dialog, shows it modally over the spreadsheet's
// main window and returns when the user has closed it; an empty entry opens
// nothing. The dialogs trap their own errors; whatever an entry lets out is
// reported by the FMEA method that called it.
#pragma once

#include "qel/errorhandler.h"

#include <functional>

namespace qelFMEA {

struct DialogOpeners {
    std::function<void()> frm_Calendar;    // FMEA.Calendar
    std::function<void()> frm_Import;      // FMEA.Import, when an import source is open
    std::function<void()> frm_Options2;    // FMEA.Options
    std::function<void()> frm_Definitions; // FMEA.Definitions
    std::function<void()> frm_Sort;        // FMEA.Sort
    // Gives the keyboard focus to a window (m_Interface.SetFocustoExcel).
    std::function<void(qel::WindowHandle)> FocusWindow;
};

DialogOpeners& Dialogs();

} // namespace qelFMEA
