// The window tests of the system clipboard: the clipboard as another program
// sees it, and the window with a workbook to copy from and paste into.
#pragma once

#include "undo_fixture.h"

#include "qel_test_paths.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>

namespace windowtest {

inline QClipboard& Clipboard() {
    return *QGuiApplication::clipboard();
}

inline std::string Offered(const char* format) {
    const QMimeData* data = Clipboard().mimeData();
    return data ? data->data(format).toStdString() : std::string();
}

class ClipboardTest : public UndoTest {
protected:
    // What another program leaves: only text/html.
    static void OfferHtml(const QString& html) {
        auto* data = new QMimeData;
        data->setHtml(html);
        Clipboard().setMimeData(data);
    }
    // data/lo_filtered_list.py made the list, filtered to the pumps in
    // LibreOffice: rows 3, 5 and 7 hidden by the filter.
    void OpenFilteredList() {
        Start();
        const std::string path = std::string(QEL_TEST_DATA_DIR) + "/host/app/tests/data/filtered-list.xlsx";
        dialogs->Choose({QString::fromStdString(path)});
        ASSERT_TRUE(window->Open());
        Activate();
    }
};

} // namespace windowtest
