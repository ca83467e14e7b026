// The import dialog at size: a house of quality of 200 Whats and 200 Hows
// made by the QFD library, its grouped list (40,200 grid rows) filled, one
// relationship filter toggled, Select All, then 1,000 ticked items imported
// into a 5,000-row FMEA sheet. Prints the seconds of each step (offscreen).
#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/Template.h"
#include "qelFMEA/frm_Import.h"
#include "qelFMEA/m_Interface.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/addinbook.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/toolbar.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"

#include <QApplication>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Runs the step once and returns its elapsed wall time; the steady clock keeps a change of system
// time out of the figure. Only what the call does before returning is counted.
double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    qel::msgbox::Script boxes;
    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.Workbooks().Add();
    qel::addinbook::TemplateRegistry registry;
    qelFMEA::RegisterTemplates(registry);
    qelTavrin3::RegisterTemplates(registry);
    qelTavrin3::m_QFD::RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, "3.10.395");
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    qelFMEA::FMEA fmea;
    fmea.SetExcelInstance(&app, 0);
    fmea.SetExcelWorksheet(&book.Worksheets().Item(1L));
    fmea.NewWorksheet();
    qelxl::Worksheet& ws = *qelFMEA::State().ExcelWorksheet;
    qelxl::UserActions user(app);
    user.ActivateSheet(ws);
    // Rows 13 to 5011 are 4,999 rows; with the one row the new sheet starts with, the insertion
    // brings it to 5,000.
    user.Select(ws.Range(ws.Cells(13, 3), ws.Cells(13 + 4998, 3)));
    fmea.InsertRow();

    constexpr long kSize = 200;
    qelTavrin3::Tavrin tavrin;
    tavrin.SetExcelInstance(&app, 0);
    tavrin.SetExcelWorksheet(&ws);
    tavrin.CreateWorksheet(qelTavrin3::qelQFD, "House", false, false, "", "", "", kSize, kSize);
    // Read again after CreateWorksheet, because the state now points to the new house and no
    // longer to the FMEA sheet.
    qelxl::Worksheet& house = *qelTavrin3::State().ExcelWorksheet;
    const char* marks[] = {"H", "M", "L"};
    for (long i = 1; i <= kSize; ++i) {
        user.Type(house.Cells(8 + i, 4), "What " + std::to_string(i));
        user.Type(house.Cells(8, 9 + i), "How " + std::to_string(i));
        // Each What gets one H, one M and one L. The offsets 0, 67 and 134 differ modulo 200, so
        // the three marks never share a cell, and the columns stay within 10 to 209, under the How
        // headings. For i = 200 they fall in columns 10, 77 and 144.
        for (long k = 0; k < 3; ++k)
            user.Type(house.Cells(8 + i, 9 + 1 + (i + k * 67) % kSize), marks[k]);
    }
    user.ActivateSheet(ws);

    qelFMEA::frm_Import dialog;
    for (int i = 1; i <= dialog.dd_WorksheetNames->Count(); ++i)
        if (dialog.dd_WorksheetNames->Item(i).Text == "House") {
            dialog.dd_WorksheetNames->SelectedItem(i);
            dialog.dd_WorksheetNames_Click();
        }
    // Timed after the sheet is chosen; the row count is read before the filter can change the
    // list.
    const double fill = Seconds([&] { dialog.tb_ItemsIndent->Click(2); });
    const int rows = dialog.sGrid1->Rows();
    // The filter stays toggled for all the steps below.
    const double filter = Seconds([&] { dialog.tb_Relationship->Click(1); });
    const double all = Seconds([&] { dialog.but_All->click(); });
    // Clears the ticks of Select All, untimed, so that the import takes only those set below.
    dialog.but_None->click();
    int ticked = 0;
    // Icon 2 is an unticked box and 3 a ticked one; rows with another icon are passed over. The
    // loop ends at 1,000 ticks or at the last row, so the count printed is the number really
    // ticked.
    for (int r = 1; r <= rows && ticked < 1000; ++r)
        if (dialog.sGrid1->CellIcon(r, "Check") == 2) {
            dialog.sGrid1->CellIcon(r, "Check", 3);
            ++ticked;
        }
    const double import = Seconds([&] { dialog.but_Import->click(); });
    std::printf("grouped list of %d grid rows filled   %8.3f s\n", rows, fill);
    std::printf("relationship filter H toggled        %8.3f s\n", filter);
    std::printf("Select All                           %8.3f s\n", all);
    std::printf("%d items imported into 5,000 rows  %8.3f s (rows now %ld)\n", ticked, import,
                qelFMEA::m_Interface::GetNumberofRows(ws));
    return 0;
}
