// The OK and Cancel buttons of the window's small dialogs, under the names
// the tests and the scripted runs find them by: but_OK (the default) and
// but_Cancel.
#pragma once

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace qelWorkbench::app {

struct OkCancel {
    QPushButton* ok;
    QPushButton* cancel;
};

// Adds the two buttons at the end of `layout`.
inline OkCancel AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName("but_OK");
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("but_Cancel");
    layout->addWidget(buttons);
    return {ok, cancel};
}

} // namespace qelWorkbench::app
