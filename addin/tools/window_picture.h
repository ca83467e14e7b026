// How the add-in's picture tools photograph a window: shown, raised and
// painted before it is grabbed; and the spreadsheet with the add-in workbook
// and Tavrin that the method libraries' tools draw their dialogs over.
#pragma once

#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/Tavrin.h"
#include "qelTavrin3/Templates.h"

#include "qel/addinbook.h"
#include "qel/addinbook/testing/picture_tool.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <initializer_list>

namespace qelTavrin3::tools {

inline bool SaveWindowPicture(QWidget& w, const QString& file) {
    w.show();
    w.raise();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const bool ok = w.grab().save(file);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    return ok;
}

// A method library as the add-in registers it: its templates, then its services.
struct Library {
    void (*templates)(qel::addinbook::TemplateRegistry&);
    void (*services)(ServiceTable&);
};

// The picture book's spreadsheet with the add-in workbook made from the
// framework's templates and the libraries', their services registered, and
// Tavrin on the first sheet.
struct PictureSession {
    explicit PictureSession(std::initializer_list<Library> libraries)
        : addin(pictures.app, Registered(pictures.registry, libraries), VersionText()) {
        for (const Library& l : libraries)
            l.services(Services());
        tavrin.SetExcelInstance(&pictures.app, 0);
        tavrin.SetExcelWorksheet(&pictures.book->Worksheets().Item(1L));
    }
    qel::addinbook::testing::PictureBook pictures;
    qel::addinbook::AddinWorkbook addin;
    Tavrin tavrin;

private:
    static qel::addinbook::TemplateRegistry& Registered(qel::addinbook::TemplateRegistry& registry,
                                                        std::initializer_list<Library> libraries) {
        RegisterTemplates(registry);
        for (const Library& l : libraries)
            l.templates(registry);
        return registry;
    }
};

} // namespace qelTavrin3::tools
