/*
 * Builds the dialog's widgets once, in the constructor, and shows or hides those for replacing as
 * the tab changes. The search and replace buttons go through Click to a handler, which reads the
 * widgets afresh with Options() and calls the window's matching callback if one is set. The cells
 * of the last Find All stay in hits_ in the same order as the rows of found_, and a row's index is
 * the only way back from a list item to its cell. The two must therefore be filled and emptied
 * together.
 */
#include "FindDialog.h"

#include "QtStrings.h"

#include "qel/gui/keyboard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qelWorkbench::app {

namespace {

QPushButton* Button(QWidget* owner, const char* caption, const char* name) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise: one that gets the focus
    // would take Enter away from Find Next.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("frm_Find");
    setWindowTitle("Find and Replace");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("tab_Mode");
    tabs_->addTab("Fin&d");
    tabs_->addTab("Re&place");
    tabs_->setDrawBase(false);
    layout->addWidget(tabs_);

    auto* grid = new QGridLayout;
    auto* whatLabel = new QLabel("Fi&nd what:", this);
    what_ = new QLineEdit(this);
    what_->setObjectName("txt_FindWhat");
    whatLabel->setBuddy(what_);
    grid->addWidget(whatLabel, 0, 0);
    grid->addWidget(what_, 0, 1, 1, 3);
    withLabel_ = new QLabel("R&eplace with:", this);
    with_ = new QLineEdit(this);
    with_->setObjectName("txt_ReplaceWith");
    withLabel_->setBuddy(with_);
    grid->addWidget(withLabel_, 1, 0);
    grid->addWidget(with_, 1, 1, 1, 3);
    auto* withinLabel = new QLabel("Wit&hin:", this);
    within_ = new QComboBox(this);
    within_->setObjectName("cbo_Within");
    within_->addItems({"Sheet", "Workbook"});
    withinLabel->setBuddy(within_);
    grid->addWidget(withinLabel, 2, 0);
    grid->addWidget(within_, 2, 1);
    auto* lookInLabel = new QLabel("&Look in:", this);
    lookIn_ = new QComboBox(this);
    lookIn_->setObjectName("cbo_LookIn");
    lookIn_->addItems({"Formulas", "Values"});
    lookInLabel->setBuddy(lookIn_);
    grid->addWidget(lookInLabel, 3, 0);
    grid->addWidget(lookIn_, 3, 1);
    matchCase_ = new QCheckBox("Match &case", this);
    matchCase_->setObjectName("chk_MatchCase");
    wholeCell_ = new QCheckBox("Match entire cell c&ontents", this);
    wholeCell_->setObjectName("chk_MatchEntire");
    grid->addWidget(matchCase_, 2, 2, 1, 2);
    grid->addWidget(wholeCell_, 3, 2, 1, 2);
    // Spare width goes to the last column, so the two lists keep their size while the text fields,
    // which span columns 1 to 3, grow with the dialog.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    replaceAllButton_ = Button(this, "Replace &All", "but_ReplaceAll");
    replaceButton_ = Button(this, "&Replace", "but_Replace");
    auto* findAllButton = Button(this, "F&ind All", "but_FindAll");
    findNextButton_ = Button(this, "&Find Next", "but_FindNext");
    auto* close = Button(this, "Close", "but_Close");
    buttons->addWidget(replaceAllButton_);
    buttons->addWidget(replaceButton_);
    buttons->addStretch(1);
    buttons->addWidget(findAllButton);
    buttons->addWidget(findNextButton_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Enter in the text finds the next cell.
    findNextButton_->setDefault(true);

    found_ = new QTreeWidget(this);
    found_->setObjectName("lst_Found");
    found_->setHeaderLabels({"Sheet", "Cell", "Text"});
    found_->setRootIsDecorated(false);
    found_->header()->setStretchLastSection(true);
    // Hidden until a Find All has something to list.
    found_->hide();
    layout->addWidget(found_, 1);
    status_ = new QLabel(this);
    status_->setObjectName("lbl_Status");
    layout->addWidget(status_);

    // Connected only now because adding the first tab already emits currentChanged, and
    // ModeChanged uses widgets that did not exist then.
    connect(tabs_, &QTabBar::currentChanged, this,
            [this] { Trapped(Entry::Quiet, [this] { ModeChanged(); }); });
    connect(findNextButton_, &QPushButton::clicked, this, [this] { Click(&FindDialog::but_FindNext_Click); });
    connect(findAllButton, &QPushButton::clicked, this, [this] { Click(&FindDialog::but_FindAll_Click); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { Click(&FindDialog::but_Replace_Click); });
    connect(replaceAllButton_, &QPushButton::clicked, this, [this] { Click(&FindDialog::but_ReplaceAll_Click); });
    connect(close, &QPushButton::clicked, this, &FindDialog::but_Close_Click);
    // The third row has index 2 and shows hits_[2]; with no current row the index is -1 and
    // nothing is shown. The hit is copied so that the callback's reference stays valid even if
    // hits_ is refilled while it runs.
    connect(found_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        const int at = item ? found_->indexOfTopLevelItem(item) : -1;
        if (at >= 0 && static_cast<size_t>(at) < hits_.size() && onShowHit) {
            const CellHit hit = hits_[static_cast<size_t>(at)];
            Trapped(Entry::Command, [&] { onShowHit(hit); });
        }
    });
    // Tab 0 is current already and emits nothing more, so the first state is set by hand.
    ModeChanged();
    qel::gui::DialogKeys(*this);
}

// Reads the choices by position, so the order in which the constructor adds the entries matters:
// tab 1 is Replace, "Look in" 0 is Formulas and "Within" 1 is Workbook.
SearchOptions FindDialog::Options() const {
    SearchOptions o;
    o.what = what_->text().toStdString();
    // Replacing works on what the cells hold, as typing would.
    o.formulas = tabs_->currentIndex() == 1 || lookIn_->currentIndex() == 0;
    o.matchCase = matchCase_->isChecked();
    o.wholeCell = wholeCell_->isChecked();
    o.workbook = within_->currentIndex() == 1;
    return o;
}

std::string FindDialog::ReplaceWith() const {
    return with_->text().toStdString();
}

void FindDialog::ShowTab(bool replacing) {
    tabs_->setCurrentIndex(replacing ? 1 : 0);
    // setCurrentIndex emits currentChanged only for a different tab; this call covers the case
    // where the tab was chosen already.
    ModeChanged();
    what_->setFocus();
    what_->selectAll();
}

void FindDialog::ModeChanged() {
    const bool replacing = tabs_->currentIndex() == 1;
    withLabel_->setVisible(replacing);
    with_->setVisible(replacing);
    replaceButton_->setVisible(replacing);
    replaceAllButton_->setVisible(replacing);
    // Replacing is tied to formulas, so the list shows that and is locked. Going back to Find
    // unlocks it but leaves it on Formulas.
    if (replacing) lookIn_->setCurrentIndex(0);
    lookIn_->setEnabled(!replacing);
}

// Keeps a handler's failure from travelling through Qt's signal code, which cannot unwind. The
// handlers are public, and a direct call to one runs without this trap.
void FindDialog::Click(void (FindDialog::*handler)()) {
    Trapped(Entry::Command, [&] { (this->*handler)(); });
}

void FindDialog::but_FindNext_Click() {
    status_->clear();
    if (onFindNext) onFindNext(Options());
}

void FindDialog::but_FindAll_Click() {
    // Nothing sought: nothing happens, not even "0 cells found".
    if (!onFindAll || what_->text().isEmpty()) return;
    {
        // Silences currentItemChanged while the rows and hits_ are out of step. The block ends
        // before the first row is made current below, since that signal is what shows the first
        // cell.
        const QSignalBlocker block(found_);
        found_->clear();
        hits_ = onFindAll(Options());
        const SearchOptions o = Options();
        for (const CellHit& h : hits_) {
            auto* item = new QTreeWidgetItem(found_);
            item->setText(0, Q(h.sheet->GetName()));
            // Without the dollar signs: row 3, column 2 reads B3.
            item->setText(1, Q(h.sheet->Cells(h.row, h.col).Address(false, false)));
            // Given the same choice of formulas or values as the search had.
            item->setText(2, Q(SearchText(*h.sheet, h.row, h.col, o.formulas)));
        }
    }
    found_->setVisible(!hits_.empty());
    status_->setText(hits_.size() == 1 ? QString("1 cell found")
                                       : QString("%1 cells found").arg(hits_.size()));
    // The first cell found becomes the active one, as the list shows it chosen.
    if (!hits_.empty()) found_->setCurrentItem(found_->topLevelItem(0));
}

void FindDialog::but_Replace_Click() {
    status_->clear();
    if (onReplace) onReplace(Options(), ReplaceWith());
}

void FindDialog::but_ReplaceAll_Click() {
    status_->clear();
    // The rows and hits describe the cells before the replacement, so both go before the window
    // changes anything.
    found_->clear();
    hits_.clear();
    found_->hide();
    if (onReplaceAll) onReplaceAll(Options(), ReplaceWith());
}

void FindDialog::but_Close_Click() {
    // Closing only hides a dialog without WA_DeleteOnClose, which is not set here, so the texts
    // and choices are still there when it is shown again.
    close();
}

} // namespace qelWorkbench::app
