// The start every picture-taking tool of a library shares: the folder named on
// its command line, no message box left waiting for a person, and a
// spreadsheet with one workbook of one sheet for the add-in workbook to serve.
#pragma once

#include "qel/addinbook.h"
#include "qel/msgbox.h"
#include "qel/sheet/sheet.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <optional>

namespace qel::addinbook::testing {

// The folder named on the command line, made if missing; none (after a usage
// line on standard error) when the line names none.
inline std::optional<QDir> PictureFolder(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return std::nullopt;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    return folder;
}

// The spreadsheet of a picture-taking tool; the library registers its
// templates before the add-in workbook is made from the registry.
struct PictureBook {
    PictureBook() {
        app.SetSheetsInNewWorkbook(1);
        book = &app.Workbooks().Add();
    }
    qel::msgbox::Script boxes; // nothing may wait for a person
    qelxl::Application app;
    qelxl::Workbook* book = nullptr;
    TemplateRegistry registry;
};

} // namespace qel::addinbook::testing
