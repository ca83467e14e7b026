#include "RecoveryDialog.h"
#include "qelWorkbench/app/CommandRun.h"

#include "qel/gui/keyboard.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qelWorkbench::app {

frm_Recovery::frm_Recovery(std::vector<Row> rows, QWidget* parent) : QDialog(parent), rows_(std::move(rows)) {
    setObjectName("frm_Recovery");
    setWindowTitle("Workbook Recovery");
    auto* layout = new QVBoxLayout(this);
    lb_Prompt = new QLabel("Qel Workbench ended without closing these workbooks. Their last recovery copies "
                           "can be opened now; each opens unsaved under its own name.",
                           this);
    lb_Prompt->setObjectName("lb_Prompt");
    lb_Prompt->setWordWrap(true);
    layout->addWidget(lb_Prompt);

    lst_Workbooks = new QTreeWidget(this);
    lst_Workbooks->setObjectName("lst_Workbooks");
    lst_Workbooks->setRootIsDecorated(false);
    lst_Workbooks->setHeaderLabels({"Workbook", "Copy saved", "Status", "Folder"});
    for (const Row& r : rows_) {
        auto* item = new QTreeWidgetItem(lst_Workbooks, {r.name, r.time, r.damaged ? "Damaged: kept, not opened"
                                                                                   : "Recovered",
                                                         r.folder.isEmpty() ? "(never saved)" : r.folder});
        if (r.damaged) {
            // Nothing to tick: a damaged copy cannot be opened.
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
            item->setToolTip(2, "The copy is kept in " + r.copy);
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
        }
    }
    for (int c = 0; c < 4; ++c)
        lst_Workbooks->resizeColumnToContents(c);
    lst_Workbooks->setMinimumWidth(560);
    layout->addWidget(lst_Workbooks, 1);
    connect(lst_Workbooks, &QTreeWidget::itemChanged, this,
            [this] { Trapped(Entry::Quiet, [this] { Refresh(); }); });

    auto* buttons = new QDialogButtonBox(this);
    but_Open = buttons->addButton("&Open", QDialogButtonBox::AcceptRole);
    but_Open->setObjectName("but_Open");
    but_Discard = buttons->addButton("&Discard", QDialogButtonBox::DestructiveRole);
    but_Discard->setObjectName("but_Discard");
    but_Later = buttons->addButton("&Later", QDialogButtonBox::RejectRole);
    but_Later->setObjectName("but_Later");
    but_Open->setDefault(true);
    layout->addWidget(buttons);
    connect(but_Open, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Open_Click(); }); });
    connect(but_Discard, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Discard_Click(); }); });
    connect(but_Later, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Later_Click(); }); });
    // Before the filter below, which must see the early keys first.
    qel::gui::DialogKeys(*this);
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    Refresh();
}

bool frm_Recovery::eventFilter(QObject* watched, QEvent* event) {
    // Half a second is more than a typist's next key, less than reading the list.
    constexpr qint64 kKeysAfterMs = 500;
    if (watched == this && event->type() == QEvent::WindowActivate && !active_.isValid()) active_.start();
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (key && (!active_.isValid() || active_.elapsed() < kKeysAfterMs)) return true;
    return QDialog::eventFilter(watched, event);
}

void frm_Recovery::Refresh() {
    but_Open->setEnabled(!Ticked().empty());
}

std::vector<int> frm_Recovery::Ticked() const {
    std::vector<int> out;
    for (int i = 0; i < lst_Workbooks->topLevelItemCount(); ++i)
        if (!rows_[static_cast<size_t>(i)].damaged && lst_Workbooks->topLevelItem(i)->checkState(0) == Qt::Checked)
            out.push_back(i);
    return out;
}

void frm_Recovery::SetTicked(int row, bool on) {
    if (QTreeWidgetItem* item = lst_Workbooks->topLevelItem(row)) item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void frm_Recovery::but_Open_Click() {
    choice_ = Choice::Open;
    accept();
}

void frm_Recovery::but_Discard_Click() {
    choice_ = Choice::Discard;
    accept();
}

void frm_Recovery::but_Later_Click() {
    choice_ = Choice::Later;
    reject();
}

} // namespace qelWorkbench::app
