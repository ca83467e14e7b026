/*
 * Offers 0 to 6 decimal places in a dialog and passes the choice on in two stages. Picking an
 * entry writes it to the settings at once, while Apply copies it to the running program and has
 * the planner recalculate. Close undoes neither stage, so a choice that was not applied can still
 * take effect at the next start.
 */
#include "qelProofwell/app/frm_Options.h"

#include "qelProofwell/app/frm_DemonstationTest.h"
#include "qelProofwell/app/m_Interface.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelProofwell {

frm_Options::frm_Options(frm_DemonstationTest* planner, QWidget* parent)
    : QDialog(parent), planner_(planner) {
    setObjectName("frm_Options");
    setWindowTitle("Options");
    Label10 = new QLabel("Decimal Places to Display:");
    dd_Decimal = new QComboBox;
    // Items run from 0 upward without gaps, so an item's index is also its decimal count; both
    // handlers rely on this.
    for (int i = 0; i <= 6; ++i)
        dd_Decimal->addItem(QString::number(i));
    but_Apply = new QPushButton("Apply");
    but_Cancel = new QPushButton("Close");

    auto* row = new QHBoxLayout;
    row->addWidget(Label10);
    row->addWidget(dd_Decimal);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(but_Apply);
    buttons->addWidget(but_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    // Connected after filling the list, because adding the first item to an empty combo box moves
    // its index from -1 to 0, which would store 0.
    connect(dd_Decimal, &QComboBox::currentIndexChanged, this, &frm_Options::dd_Decimal_Click);
    connect(but_Apply, &QPushButton::clicked, this, &frm_Options::but_Apply_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_Options::but_Cancel_Click);
    // Selecting "2" here stores it; the opener's selection of the count in use comes after.
    dd_Decimal->setCurrentIndex(2);
}

void frm_Options::dd_Decimal_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_Options.dd_Decimal_Click", [&] {
        but_Apply->setEnabled(true);
        m_Interface::WriteSetting("AppDecPlaces", static_cast<double>(dd_Decimal->currentIndex()));
    });
}

void frm_Options::but_Apply_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_Options.but_Apply_Click", [&] {
        m_Interface::AppDecPlaces = static_cast<std::int16_t>(dd_Decimal->currentIndex());
        // Runs after the assignment so that the recalculation sees the new count; without a
        // planner, only the shared value changes.
        if (planner_) planner_->but_Calculate_Click();
        but_Apply->setEnabled(false);
    });
}

void frm_Options::but_Cancel_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_Options.but_Cancel_Click",
                       [&] { reject(); });
}

} // namespace qelProofwell
