/*
 * Asks which way cells shift, or whether whole rows or columns go in or out, with wording chosen
 * by inserting. AskShift hands its arguments to the dialog; the constructor checks the preset, OK
 * copies the checked button into choice_, and Cancel empties it.
 */
#include "ShiftDialog.h"

#include "LastResort.h"
#include "OkCancel.h"

#include "qelWorkbench/app/CommandRun.h"

#include "qel/gui/keyboard.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelWorkbench::app {

ShiftDialog::ShiftDialog(bool inserting, Shift preset, QWidget* parent) : QDialog(parent) {
    setObjectName(inserting ? "frm_InsertCells" : "frm_DeleteCells");
    setWindowTitle(inserting ? "Insert" : "Delete");
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(inserting ? "Insert" : "Delete", this);
    auto* options = new QVBoxLayout(group);
    struct Option {
        const char* caption;
        const char* name;
    };
    // The order must match the enumerators of Shift, because the index is cast to and from that
    // type. A preset of EntireRow is 2, so it checks opt_[2], "Entire row", and OK turns index 2
    // back into EntireRow.
    const Option list[] = {
        inserting ? Option{"Shift cells r&ight", "opt_ShiftRight"}
                  : Option{"Shift cells &left", "opt_ShiftLeft"},
        inserting ? Option{"Shift cells &down", "opt_ShiftDown"} : Option{"Shift cells &up", "opt_ShiftUp"},
        {"Entire &row", "opt_EntireRow"},
        {"Entire &column", "opt_EntireColumn"},
    };
    for (int i = 0; i < 4; ++i) {
        opt_[i] = new QRadioButton(list[i].caption, group);
        opt_[i]->setObjectName(list[i].name);
        options->addWidget(opt_[i]);
    }
    opt_[static_cast<int>(preset)]->setChecked(true);
    opt_[static_cast<int>(preset)]->setFocus(); // Space where the focus opens keeps the preset
    layout->addWidget(group);
    const OkCancel buttons = AddOkCancel(this, layout);
    connect(buttons.ok, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_OK_Click(); }); });
    connect(buttons.cancel, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Cancel_Click(); }); });
    qel::gui::DialogKeys(*this);
}

void ShiftDialog::but_OK_Click() {
    // Radio buttons under one parent exclude each other, so at most one index is stored.
    for (int i = 0; i < 4; ++i)
        if (opt_[i]->isChecked()) choice_ = static_cast<Shift>(i);
    accept();
}

void ShiftDialog::but_Cancel_Click() {
    // Only OK fills choice_, so a dialog closed without either button also answers with nothing.
    choice_.reset();
    reject();
}

std::optional<Shift> AskShift(QWidget* parent, bool inserting, Shift preset) {
    return AskOnTheRoom<ShiftDialog>(inserting, preset, parent);
}

} // namespace qelWorkbench::app
