/*
 * Offers a list of names and hands back the one picked as an optional string. OK and a double
 * click store the current row's text before accepting, Cancel empties the choice before rejecting,
 * so an empty choice means that no sheet is to be shown.
 */
#include "UnhideDialog.h"

#include "LastResort.h"
#include "OkCancel.h"

#include "qelWorkbench/app/CommandRun.h"

#include "qel/gui/keyboard.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelWorkbench::app {

UnhideDialog::UnhideDialog(const std::vector<std::string>& sheets, QWidget* parent) : QDialog(parent) {
    setObjectName("frm_Unhide");
    setWindowTitle("Unhide");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("&Unhide sheet:", this);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName("lst_Sheets");
    for (const std::string& name : sheets)
        list_->addItem(QString::fromStdString(name));
    // An empty `sheets` leaves the list without a current row.
    list_->setCurrentRow(0);
    label->setBuddy(list_);
    layout->addWidget(list_);
    const OkCancel buttons = AddOkCancel(this, layout);
    connect(buttons.ok, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_OK_Click(); }); });
    connect(buttons.cancel, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Cancel_Click(); }); });
    // The first click of the pair has already made the row current, so the OK handler reads the
    // right one.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this] { Trapped(Entry::Command, [this] { but_OK_Click(); }); });
    qel::gui::DialogKeys(*this);
}

void UnhideDialog::but_OK_Click() {
    // Without a current row the dialog is still accepted, with choice_ left empty.
    if (const QListWidgetItem* item = list_->currentItem()) choice_ = item->text().toStdString();
    accept();
}

void UnhideDialog::but_Cancel_Click() {
    choice_.reset();
    reject();
}

std::optional<std::string> AskSheetToUnhide(QWidget* parent, const std::vector<std::string>& sheets) {
    return AskOnTheRoom<UnhideDialog>(sheets, parent);
}

} // namespace qelWorkbench::app
