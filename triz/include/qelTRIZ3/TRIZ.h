// The public class of qelTRIZ3 that the add-in workbook creates: it opens the
// TRIZ window beside the spreadsheet and the TRIZ options. Its objects keep
// nothing of their own; everything lives in the library state of their thread
// (State.h), shared by every TRIZ object there.
#pragma once

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>

namespace qelTRIZ3 {

class frm_TRIZ;
class frm_TRIZOptions;

class TRIZ {
public:
    // A new error handler, the library's hold on the exception filter, the
    // pop-up flags cleared, and the window shown (loaded first when it is not)
    // as a tool window of the spreadsheet's main window.
    void ShowTRIZ();
    // The session sheet to work on; its kind is not checked.
    void SetExcelWorksheet(qelxl::Worksheet* obj);
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd);
    // "3.10.8".
    std::string Version();
    // The options dialog, shown beside the spreadsheet.
    void Options();

    // The window and dialog loaded on this thread, nullptr when none.
    static frm_TRIZ* Window();
    static frm_TRIZOptions* OptionsDialog();
};

} // namespace qelTRIZ3
