// The one public class of qelFMEA: the add-in workbook creates an object,
// hands it the spreadsheet application, its main window and the worksheet to
// work on, then calls one method per user command. The commands that work on
// an FMEA worksheet do nothing, and show nothing, on any other sheet or
// before a sheet was handed over. No method lets an error out: each is shown
// and logged, and the method returns normally.
//
// The state is the library's (State()); every FMEA object shares it. Each
// object holds the process's exception filter while it lives; the shared
// references go with the last object.
#pragma once

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>

namespace qelFMEA {

class FMEA {
public:
    FMEA();
    ~FMEA();
    FMEA(const FMEA&) = delete;
    FMEA& operator=(const FMEA&) = delete;

    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hWnd);
    void SetExcelWorksheet(qelxl::Worksheet* obj);
    void Calendar();
    // Opens the import dialog when an open workbook holds a worksheet to
    // import from, else says that there is none.
    void Import();
    // A new FMEA worksheet, first in the active workbook, which becomes the
    // worksheet the commands work on.
    void NewWorksheet();
    void InsertRow();
    void DeleteRow();
    void Splash();
    void About();
    void AddRPNColor();
    void RemoveRPNColor();
    void Options();
    void Definitions();
    void GroupFMEA();
    void UnGroupFMEA();
    void Sort();
    std::string Version();

    // Objects alive in the process.
    static int LiveObjects();
};

} // namespace qelFMEA
