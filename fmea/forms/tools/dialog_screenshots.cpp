// Pictures of the FMEA dialogs over a small FMEA worksheet, taken on a real
// display (the test runs it under Xvfb):
//   qelFMEA_screenshots <folder>
// writes dialog-definitions.png, dialog-calendar.png, dialog-options-view.png,
// dialog-options-colour.png (the matrix after Default), dialog-sort.png and
// sheet-after-sort.png (the worksheet after an RPN sort).
#include "qelFMEA/FMEA.h"
#include "qelFMEA/State.h"
#include "qelFMEA/Template.h"
#include "qelFMEA/frm_Calendar.h"
#include "qelFMEA/frm_Definitions.h"
#include "qelFMEA/frm_Options2.h"
#include "qelFMEA/frm_Sort.h"

#include "qel/addinbook.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/sheet/datetime.h"
#include "qel/sheet/sheet.h"
#include "qel/sheet/useractions.h"
#include "qel/sheetview/sheetview.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <string>

namespace {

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    qel::msgbox::Script boxes;       // nothing may wait for a person
    qelxl::ScopedClock clock(46096); // 14 March 2026

    qelxl::Application app;
    app.SetSheetsInNewWorkbook(1);
    qelxl::Workbook& book = app.Workbooks().Add();
    qel::addinbook::TemplateRegistry registry;
    qelFMEA::RegisterTemplates(registry);
    qel::addinbook::AddinWorkbook addin(app, registry, "3.10.395");
    qelFMEA::FMEA fmea;
    fmea.SetExcelInstance(&app, 0);
    fmea.SetExcelWorksheet(&book.Worksheets().Item(1L));
    fmea.NewWorksheet();
    qelxl::Worksheet& ws = *qelFMEA::State().ExcelWorksheet;
    qelxl::UserActions user(app);
    user.ActivateSheet(ws);
    user.Select(ws.Range("C13:C16"));
    fmea.InsertRow();
    struct Line {
        const char *item, *mode, *cause, *s, *o, *d;
    };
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

    bool ok = true;
    {
        user.Select(ws.Range("K13"));
        qelFMEA::frm_Definitions definitions;
        ok = Save(definitions, folder.filePath("dialog-definitions.png")) && ok;
    }
    {
        user.Select(ws.Range("R12"));
        qelFMEA::frm_Calendar calendar;
        ok = Save(calendar, folder.filePath("dialog-calendar.png")) && ok;
    }
    {
        qelFMEA::frm_Options2 options;
        ok = Save(options, folder.filePath("dialog-options-view.png")) && ok;
        options.qelTabControl1->Item("RPNColorMode").Selected(true);
        options.ob_SxO->click();
        options.but_Default_SXO->click();
        ok = Save(options, folder.filePath("dialog-options-colour.png")) && ok;
    }
    {
        qelFMEA::frm_Sort sort;
        sort.ob_Row_Ascending[1]->setChecked(true);
        sort.dd_Rows[1]->setCurrentIndex(1);
        ok = Save(sort, folder.filePath("dialog-sort.png")) && ok;
        sort.but_Row_Sort->click();
        sort.but_Close->click();
    }
    const std::string sheet = folder.filePath("sheet-after-sort.png").toStdString();
    for (const std::string& warning : qel::sheetview::WritePng(ws, qelxl::Area{1, 1, 18, 24}, sheet))
        std::printf("sheet-after-sort.png: %s\n", warning.c_str());
    return ok && QFileInfo::exists(QString::fromStdString(sheet)) ? 0 : 1;
}
