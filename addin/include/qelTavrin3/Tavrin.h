// The one entry of qelTavrin3: the add-in workbook hands it the spreadsheet
// application, its main window and the worksheet to work on, then calls one
// method per user command. Typed commands first run the version check, then
// the method-worksheet test, then act by the worksheet's kind through the
// service table; a step that fails ends the command without a message of its
// own. No method lets an error out: each is shown and logged, and the method
// returns normally.
//
// All state is the library's (State()); every Tavrin object shares it. The
// shared references are released, and the exception filter removed, when the
// last live object goes.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include "qel/errorhandler.h"
#include "qel/sheet/sheet.h"

#include <string>

namespace qelTavrin3 {

class Tavrin {
public:
    Tavrin();
    ~Tavrin();
    Tavrin(const Tavrin&) = delete;
    Tavrin& operator=(const Tavrin&) = delete;

    void About();
    void NewWorksheet();
    void FormatCell();
    void SetExcelInstance(qelxl::Application* obj, qel::WindowHandle hwnd);
    void SetExcelWorksheet(qelxl::Worksheet* obj);
    void InsertColumn();
    void InsertRow();
    void CellComment();
    void DeleteColumn();
    void DeleteRow();
    void CheckSpelling();
    // The user's Calculate (F9): a matrix that cannot be calculated says why.
    void Calculate();
    // The calculation after an entry into a matrix: quiet while Auto-Calculate is on.
    void Recalculate();
    void Splash();
    void Expand();
    void AddGraphs();
    void DeleteGraphs();
    void NextWorksheet();
    void Sort();
    void Options();
    std::string VERSION();
    void Check();
    void CreateWorksheet(WorksheetType qelType, const std::string& WorksheetName, bool NewWorkbook, bool Overwrite,
                         const std::string& ProjectTitle, const std::string& ProjectName,
                         const std::string& ProjectOwner, long numRows, long numColumns);
    void Toolbar();
    void Toolbox();
    // Unprotects `ws` when TCR is the access code (compared exactly). Status
    // tells the outcome; `ws` is cleared in every case.
    void UnprotectTavrinWorksheet(qelxl::Worksheet*& ws, const std::string& TCR, std::string& Status);
    // Protects `ws` for the user interface only. Status tells the outcome;
    // `ws` is cleared in every case.
    void ProtectTavrinWorksheet(qelxl::Worksheet*& ws, std::string& Status);

    // Objects alive in the process.
    static int LiveObjects();
};

} // namespace qelTavrin3
