// Pictures of the FMEA dialogs over a small FMEA worksheet, taken on a real
// display (the test runs it under Xvfb):
//   qelFMEA_screenshots <folder>
// writes dialog-import.png (the grouped list of a house of quality),
// sheet-after-import.png, dialog-definitions.png, dialog-calendar.png,
// dialog-options-view.png, dialog-options-colour.png (the matrix after
// Default), dialog-sort.png and sheet-after-sort.png (after an RPN sort).
#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/Template.h"
#include "qelFMEA/frm_Calendar.h"
#include "qelFMEA/frm_Definitions.h"
#include "qelFMEA/frm_Import.h"
#include "qelFMEA/frm_Options2.h"
#include "qelFMEA/frm_Sort.h"

#include "qelTavrin3/QFDTemplateSheet.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"
#include "qelTavrin3/m_QFD.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"
#include "qel/gui/grid.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/tab_control.h"
#include "qel/gui/toolbar.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"
#include "qel/sheetview/sheetview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <string>

namespace {

// Shows the widget and runs the event loop ten times, so that pending layout and painting are done
// before the picture is grabbed. A failed write is reported on stderr and returned, and the widget
// stays open for the caller to go on using.
bool Save(QWidget& w, const QString& file) {
    w.show();
    w.raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = w.grab().save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    // Without a usable folder the program ends with code 2 before it builds a workbook. Code 1 is
    // kept for pictures that could not be written.
    const std::optional<QDir> folder = qel::addinbook::testing::PictureFolder(argc, argv);
    if (!folder) return 2;
    // The application and the book below are references into this object, and the library states
    // keep pointers to them, so it is declared before the objects that use it and destroyed after
    // them.
    qel::addinbook::testing::PictureBook pictures;
    // The clock is fixed before the worksheet is made, because a new FMEA worksheet carries
    // today's date and the pictures should not change from day to day.
    qelxl::ScopedClock clock(46096); // 14 March 2026
    qelxl::Application& app = pictures.app;
    qelxl::Workbook& book = *pictures.book;
    qel::addinbook::TemplateRegistry& registry = pictures.registry;
    // The templates are registered before the add-in workbook is built from the registry, since
    // NewWorksheet copies its sheet from that workbook.
    qelFMEA::RegisterTemplates(registry);
    qelTavrin3::RegisterTemplates(registry);
    qelTavrin3::m_QFD::RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, "3.10.395");
    qelTavrin3::m_QFD::RegisterServices(qelTavrin3::Services());
    qelFMEA::FMEA fmea;
    fmea.SetExcelInstance(&app, 0);
    fmea.SetExcelWorksheet(&book.Worksheets().Item(1L));
    fmea.NewWorksheet();
    // Read only after NewWorksheet, which replaces the sheet handed over above by the one it
    // creates.
    qelxl::Worksheet& ws = *qelFMEA::State().ExcelWorksheet;
    qelxl::UserActions user(app);
    user.ActivateSheet(ws);
    // A new worksheet has one FMEA row, row 12. The selection starts just below it and is four
    // rows high, so InsertRow appends four rows and rows 12 to 16 can take the five lines below.
    user.Select(ws.Range("C13:C16"));
    fmea.InsertRow();
    struct Line {
        const char *item, *mode, *cause, *s, *o, *d;
    };
    // The products of s, o and d are 84, 120, 180, 16 and 72, all different. Pump and Motor occur
    // twice.
    const Line lines[] = {{"Pump", "Seal leaks", "Worn seal", "7", "4", "3"},
                          {"Pump", "No flow", "Blocked inlet", "8", "3", "5"},
                          {"Motor", "Overheats", "Fan failure", "6", "5", "6"},
                          {"Valve", "Sticks", "Corrosion", "4", "2", "2"},
                          {"Motor", "Will not start", "Broken wire", "9", "2", "4"}};
    for (long i = 0; i < 5; ++i) {
        const Line& l = lines[i];
        const long r = 12 + i;
        user.Type(ws.Cells(r, 3), l.item);
        user.Type(ws.Cells(r, 5), l.mode);
        user.Type(ws.Cells(r, 9), l.cause);
        user.Type(ws.Cells(r, 7), l.s);
        user.Type(ws.Cells(r, 11), l.o);
        user.Type(ws.Cells(r, 13), l.d);
    }

    // A house of quality to import from.
    qelTavrin3::Tavrin tavrin;
    tavrin.SetExcelInstance(&app, 0);
    tavrin.SetExcelWorksheet(&ws);
    // The final 3 and 2 match the three whats and two hows typed below. The arrays and these
    // arguments have to change together.
    tavrin.CreateWorksheet(qelTavrin3::qelQFD, "Pump House", false, false, "", "", "", 3, 2);
    qelxl::Worksheet& house = *qelTavrin3::State().ExcelWorksheet;
    const char* whats[] = {"Quiet running", "No leaks", "Easy service"};
    const char* hows[] = {"Noise level", "Seal life"};
    // One row per what and one column per how. Empty marks are skipped, so those cells are never
    // typed into.
    const char* marks[3][2] = {{"H", ""}, {"", "H"}, {"M", "L"}};
    for (long i = 0; i < 3; ++i) {
        user.Type(house.Cells(9 + i, 4), whats[i]);
        for (long k = 0; k < 2; ++k)
            if (*marks[i][k]) user.Type(house.Cells(9 + i, 10 + k), marks[i][k]);
    }
    for (long k = 0; k < 2; ++k)
        user.Type(house.Cells(8, 10 + k), hows[k]);
    // The selections and dialogs that follow work on the FMEA sheet, so it is made active again
    // after the typing in the house.
    user.ActivateSheet(ws);

    // Each Save stands to the left of && ok, so it runs even after an earlier failure. One bad
    // picture makes the exit code 1 without stopping the rest.
    bool ok = true;
    {
        qelFMEA::frm_Import import;
        // The house is found by its text, with items counted from 1. The click handler is called
        // explicitly so that the grid is filled for this sheet before its rows are read below.
        for (int i = 1; i <= import.dd_WorksheetNames->Count(); ++i)
            if (import.dd_WorksheetNames->Item(i).Text == "Pump House") {
                import.dd_WorksheetNames->SelectedItem(i);
                import.dd_WorksheetNames_Click();
            }
        import.tb_ItemsIndent->Click(2);
        import.cb_Append->setChecked(true);
        // The marks are set before both the picture and the Import click, so the picture shows the
        // same choice that is then imported.
        for (int r = 1; r <= import.sGrid1->Rows(); ++r)
            if (import.sGrid1->CellIcon(r, "Description") == 6) import.sGrid1->CellIcon(r, "Check", 3);
        ok = Save(import, folder->filePath("dialog-import.png")) && ok;
        import.but_Import->click();
    }
    const std::string imported = folder->filePath("sheet-after-import.png").toStdString();
    // The area ends at column 24, which is X, the last column of the FMEA template. Warnings are
    // only printed and do not change the exit code.
    for (const std::string& warning : qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 20, 24}, imported))
        std::printf("sheet-after-import.png: %s\n", warning.c_str());
    {
        // The cell is selected before the dialog is built, so the dialog opens with it as the
        // current selection. Column K holds the occurrence ratings.
        user.Select(ws.Range("K13"));
        qelFMEA::frm_Definitions definitions;
        ok = Save(definitions, folder->filePath("dialog-definitions.png")) && ok;
    }
    {
        user.Select(ws.Range("R12"));
        qelFMEA::frm_Calendar calendar;
        ok = Save(calendar, folder->filePath("dialog-calendar.png")) && ok;
    }
    {
        qelFMEA::frm_Options2 options;
        ok = Save(options, folder->filePath("dialog-options-view.png")) && ok;
        // The same dialog serves both pictures. The tab is switched and the matrix mode chosen
        // before Default is clicked, so the second picture shows that tab with the default matrix.
        options.qelTabControl1->Item("RPNColorMode").Selected(true);
        options.ob_SxO->click();
        options.but_Default_SXO->click();
        ok = Save(options, folder->filePath("dialog-options-colour.png")) && ok;
    }
    {
        qelFMEA::frm_Sort sort;
        // The dialog opens on RPN descending, and this adds Item ascending as the second key. The
        // picture comes before the sort, so it shows the keys that are then applied. The five
        // typed rows come out as 180, 120, 84, 72 and 16.
        sort.ob_Row_Ascending[1]->setChecked(true);
        sort.dd_Rows[1]->setCurrentIndex(1);
        ok = Save(sort, folder->filePath("dialog-sort.png")) && ok;
        sort.but_Row_Sort->click();
        sort.but_Close->click();
    }
    const std::string sheet = folder->filePath("sheet-after-sort.png").toStdString();
    for (const std::string& warning : qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 20, 24}, sheet))
        std::printf("sheet-after-sort.png: %s\n", warning.c_str());
    // Success needs every dialog picture saved and the last sheet picture present on disk.
    return ok && QFileInfo::exists(QString::fromStdString(sheet)) ? 0 : 1;
}
