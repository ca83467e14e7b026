// The window tests of moving around the workbook and of Find and Replace:
// the window with its Find and Replace dialog at hand.
#pragma once

#include "window_fixture.h"

#include "qelWorkbench/app/SheetLayout.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <string>
#include <vector>

namespace windowtest {

class MovingTest : public WindowTest {
protected:
    QDialog* FindDialog() { return window->findChild<QDialog*>("frm_Find"); }
    template <class T> T* Control(const char* name) {
        QDialog* d = FindDialog();
        return d ? d->findChild<T*>(name) : nullptr;
    }
    // Opens the dialog with its shortcut and fills it in.
    void Ask(Qt::Key shortcut, const QString& what, const QString& with = {}) {
        Press(shortcut, Qt::ControlModifier);
        ASSERT_NE(FindDialog(), nullptr) << "no Find and Replace dialog";
        Control<QLineEdit>("txt_FindWhat")->setText(what);
        if (!with.isNull()) Control<QLineEdit>("txt_ReplaceWith")->setText(with);
    }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }
    // "pump 1", "pump 2", … in `count` cells of column A from `row` down.
    void Pumps(long row, long count) {
        qelxl::Grid texts(static_cast<size_t>(count), std::vector<qel::Variant>(1));
        for (long r = 0; r < count; ++r)
            texts[static_cast<size_t>(r)][0] = "pump " + std::to_string(r + 1);
        Active().Range("A" + std::to_string(row) + ":A" + std::to_string(row + count - 1)).SetValues(texts);
    }
    std::string ActiveAddress() { return app.ActiveCell().Address(false, false); }
    // The cell shows whole in the sheet area.
    bool Shown(long row, long col) {
        const qelWorkbench::app::SheetLayout layout = Area().Layout();
        return layout.RowSpan(row).has_value() && layout.ColumnSpan(col).has_value();
    }
};

} // namespace windowtest
