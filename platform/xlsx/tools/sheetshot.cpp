// sheetshot: the picture of a range of a workbook file, as the worksheet
// renderer draws it.
//
//   sheetshot book.xlsx "'QFD'!A1:AF40" qfd.png
//
// The range may name its sheet ('Quoted Name'!A1:B2 or Plain!A1:B2) or not
// (the sheet the file shows first). Warnings (objects kept without being
// understood, fonts drawn in a stand-in) go to standard error; failures too,
// with exit code 1.
#include "qel/error.h"
#include "qel/sheet/sheet.h"
#include "qel/sheetview/sheetview.h"
#include "qel/xlsx/xlsx.h"

#include <iostream>
#include <string>

namespace {

int Usage() {
    std::cerr << "usage: sheetshot BOOK.xlsx [SHEET!]RANGE OUT.png\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    try {
        qelxl::Application app;
        app.SetDisplayAlerts(false);
        qel::xlsx::OpenReport report;
        qelxl::Workbook& book = qel::xlsx::openWorkbook(app, argv[1], &report);
        for (const std::string& w : report.warnings)
            std::cerr << "sheetshot: " << w << "\n";
        std::string ref = argv[2];
        qelxl::Worksheet* sheet = &book.ActiveSheet();
        size_t bang = ref.rfind('!');
        if (bang != std::string::npos) {
            const std::string name = qelxl::UnquotedSheetName(std::string_view(ref).substr(0, bang));
            sheet = book.Worksheets().Find(name);
            if (!sheet) {
                std::cerr << "sheetshot: the workbook has no sheet \"" << name << "\"\n";
                return 1;
            }
            ref = ref.substr(bang + 1);
        }
        auto area = qelxl::ParseAddress(ref);
        if (!area) {
            std::cerr << "sheetshot: \"" << argv[2] << "\" is no range\n";
            return 1;
        }
        for (const std::string& w :
             qel::sheetview::WritePng(*sheet, *area, argv[3], qel::sheetview::ViewOptions{}))
            std::cerr << "sheetshot: " << w << "\n";
    } catch (const qel::Error& e) {
        std::cerr << "sheetshot: " << e.Description() << "\n";
        return 1;
    }
    return 0;
}
