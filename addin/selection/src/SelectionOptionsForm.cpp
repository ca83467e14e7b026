/*
 * Lays out and runs a tabbed options dialog with an auto-numbering choice, a number format choice
 * and OK, Close and Apply buttons. Build creates the widgets and connects their signals, so it has
 * to run before any method that touches a control; Form_Initialize then adds the tabs and sizes
 * the pages, and Form_Load fills the controls through Read. Edits enable but_Apply, whose state
 * thus tells whether something waits to be stored; but_Apply_Click stores it through Write and
 * disables the button again. The names_ member supplies object names, some captions and the button
 * arrangement.
 */
#include "qelTavrin3/SelectionOptionsForm.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/trail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_Selection::NumberFormatChoice;

// Only keeps the names; the widgets do not exist until Build has run.
SelectionOptionsForm::SelectionOptionsForm(QWidget* parent, const Names& names)
    : QDialog(parent), names_(names) {}

SelectionOptionsForm::~SelectionOptionsForm() = default;

// Joins form and handler into the label given to Trapped: a form named "F" and "Form_Load" give
// "F.Form_Load".
std::string SelectionOptionsForm::Procedure(const char* handler) const {
    return std::string(names_.form) + "." + handler;
}

void SelectionOptionsForm::Build() {
    setObjectName(names_.form);
    setWindowTitle("Options");
    qelTabControl1 = Named(new qel::gui::qelTabControl(this), "qelTabControl1");
    pb_General = Named(new qel::gui::PictureBox(qelTabControl1), "pb_General");
    pb_Criteria = Named(new qel::gui::PictureBox(qelTabControl1), "pb_Criteria");
    pb_Scoring = Named(new qel::gui::PictureBox(qelTabControl1), names_.scoringPage);

    qelFrame_AutoNumbering =
        Named(new qel::gui::qelFrameControl(" Auto-Numbering ", pb_General), "qelFrame_AutoNumbering");
    // Created without a parent: adding them to the frame's layout makes the frame their owner.
    // Sharing that parent also makes the two exclude each other, independently of the number
    // format buttons in the other frame.
    ob_AutoNumberYes = Named(new QRadioButton(names_.yes), "ob_AutoNumberYes");
    ob_AutoNumberNo = Named(new QRadioButton(names_.no), "ob_AutoNumberNo");
    auto* numbering = new QHBoxLayout(qelFrame_AutoNumbering);
    numbering->addWidget(ob_AutoNumberYes);
    numbering->addWidget(ob_AutoNumberNo);
    numbering->addStretch(1);
    auto* general = new QVBoxLayout(pb_General);
    general->addWidget(qelFrame_AutoNumbering);
    general->addStretch(1);

    qelFrame_NumberFormat =
        Named(new qel::gui::qelFrameControl(" Number Format ", pb_Scoring), "qelFrame_NumberFormat");
    ob_General = Named(new QRadioButton("General"), "ob_General");
    ob_Decimal = Named(new QRadioButton("Decimal"), "ob_Decimal");
    ob_Scientific = Named(new QRadioButton("Scientific"), "ob_Scientific");
    lb_DecimalPlaces = Named(new QLabel("Decimal Places"), "Label1");
    dd_Places = Named(new QComboBox, names_.places);
    // Only the seven entries: typed text would leave no number of places.
    dd_Places->setEditable(false);
    // Entry k sits at index k, and Places and SetPlaces use the index as the number itself: index
    // 3 means three places. Reordering the entries would break that.
    for (int k = 0; k <= 6; ++k)
        dd_Places->addItem(QString::number(k));
    auto* format = new QGridLayout(qelFrame_NumberFormat);
    format->addWidget(ob_General, 0, 0);
    format->addWidget(ob_Decimal, 1, 0);
    format->addWidget(ob_Scientific, 2, 0);
    format->addWidget(lb_DecimalPlaces, 1, 1);
    format->addWidget(dd_Places, 1, 2);
    format->setColumnStretch(3, 1);

    but_OK = Named(new QPushButton("OK"), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Close"), "but_Cancel");
    but_Apply = Named(new QPushButton("Apply"), "but_Apply");
    QBoxLayout* buttons = nullptr;
    // Stacked buttons form a column to the right of the tabs, otherwise a row below them. The
    // order differs too: Apply comes first in the column but last in the row.
    auto* outer = names_.buttonsStacked ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                        : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    outer->addWidget(qelTabControl1, 1);
    if (names_.buttonsStacked) {
        buttons = new QVBoxLayout;
        for (QPushButton* b : {but_Apply, but_OK, but_Cancel})
            buttons->addWidget(b);
        buttons->addStretch(1);
    } else {
        buttons = new QHBoxLayout;
        buttons->addStretch(1);
        for (QPushButton* b : {but_OK, but_Cancel, but_Apply})
            buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    for (QRadioButton* b : {ob_AutoNumberYes, ob_AutoNumberNo})
        Watch(b);
    // These do not go through Watch, because choosing a format must also enable or disable
    // dd_Places; FormatClicked does both. Choosing one button also toggles the previous one off,
    // and the test on the new state skips that second signal.
    for (QRadioButton* b : {ob_General, ob_Decimal, ob_Scientific}) {
        WatchFocus(b);
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on) FormatClicked(b);
        });
    }
    WatchFocus(dd_Places);
    // Connected after the entries are in, because the first addItem moves the index from -1 to 0
    // and would already run this handler.
    connect(dd_Places, &QComboBox::currentIndexChanged, this, [this] {
        but_Apply->setEnabled(true);
        MarkFrames(dd_Places);
    });
    for (QPushButton* b : {but_OK, but_Cancel, but_Apply})
        WatchFocus(b);
    connect(but_Apply, &QPushButton::clicked, this, &SelectionOptionsForm::but_Apply_Click);
    connect(but_OK, &QPushButton::clicked, this, &SelectionOptionsForm::but_OK_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &SelectionOptionsForm::but_Cancel_Click);
    // Connected before Form_Initialize adds the tabs, so that its selection of General can reach
    // the handler.
    connect(qelTabControl1, &qel::gui::qelTabControl::TabSelected, this,
            &SelectionOptionsForm::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qel::gui::qelTabControl::Ready, this,
            &SelectionOptionsForm::qelTabControl1_Ready);
}

// A check box counts as edited in both directions, unlike a radio button, where only the one
// switched on matters.
void SelectionOptionsForm::Watch(QCheckBox* box) {
    WatchFocus(box);
    connect(box, &QCheckBox::toggled, this, [this] { but_Apply->setEnabled(true); });
}

void SelectionOptionsForm::Watch(QRadioButton* button) {
    WatchFocus(button);
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
        if (on) but_Apply->setEnabled(true);
    });
}

// Passes the widget reported by the focus watcher to MarkFrames, so the frames follow the focus.
void SelectionOptionsForm::WatchFocus(QWidget* control) {
    auto* watch = new m_QFD::gui::FocusWatch(control, [this](QWidget* w) { MarkFrames(w); });
    watch->Watch(control);
}

void SelectionOptionsForm::FormatClicked(QRadioButton* button) {
    but_Apply->setEnabled(true);
    // The places apply to Decimal and Scientific only. The disabled box keeps its entry, so Places
    // still returns the last number under General.
    dd_Places->setEnabled(button != ob_General);
    MarkFrames(button);
}

// Returns None while no format button is checked, so a caller has to expect a fourth answer.
NumberFormatChoice SelectionOptionsForm::Choice() const {
    if (ob_General->isChecked()) return NumberFormatChoice::General;
    if (ob_Decimal->isChecked()) return NumberFormatChoice::Decimal;
    if (ob_Scientific->isChecked()) return NumberFormatChoice::Scientific;
    return NumberFormatChoice::None;
}

void SelectionOptionsForm::Choose(NumberFormatChoice choice) {
    QRadioButton* button = choice == NumberFormatChoice::General      ? ob_General
                           : choice == NumberFormatChoice::Decimal    ? ob_Decimal
                           : choice == NumberFormatChoice::Scientific ? ob_Scientific
                                                                      : nullptr;
    // A choice without a button, such as None, leaves the present selection as it is.
    if (!button) return;
    button->setChecked(true);
    // Checking a button that is already checked emits no toggled signal, so the call is made here
    // as well to bring dd_Places into line. After a real change it runs twice, with the same
    // result.
    FormatClicked(button);
}

long SelectionOptionsForm::Places() const {
    return dd_Places->currentIndex();
}

void SelectionOptionsForm::SetPlaces(long places) {
    // Only 0 to 6 have an entry; -1 or 7 raises the error before the box is changed.
    if (places < 0 || places > 6) qel::RaiseRuntime(qel::vb::SubscriptOutOfRange);
    dd_Places->setCurrentIndex(static_cast<int>(places));
}

void SelectionOptionsForm::SetAutoNumber(bool on) {
    (on ? ob_AutoNumberYes : ob_AutoNumberNo)->setChecked(true);
}

bool SelectionOptionsForm::AutoNumber() const {
    // No is also the answer when neither button is checked.
    return ob_AutoNumberYes->isChecked();
}

void SelectionOptionsForm::Form_Initialize() {
    qelcommon::Trapped(HandOver, Procedure("Form_Initialize"), [&] {
        for (const char* tab : {"General", "Criteria", "Scoring"})
            qelTabControl1->Add(tab, std::nullopt, tab);
        // Room for the largest page under the tabs.
        QSize page(0, 0);
        // Takes the largest width and the largest height separately: hints of 200 x 120 and 180 x
        // 150 give 200 x 150. The 16 added below leaves room for the 4 pixel margins the pages get
        // on each side.
        for (QWidget* p : {pb_General, pb_Criteria, pb_Scoring})
            page = page.expandedTo(p->sizeHint());
        qelTabControl1->setMinimumSize(page.width() + 16,
                                       page.height() + qelTabControl1->tabBar()->sizeHint().height() + 16);
        qelTabControl1->Item("General").Selected(true);
        m_QFD::gui::UseTahoma(*this);
    });
}

void SelectionOptionsForm::Form_Load() {
    qelcommon::Trapped(HandOver, Procedure("Form_Load"), [&] {
        Read();
        // Has to follow Read, since any control that Read changes may enable the button through
        // its signal.
        but_Apply->setEnabled(false);
    });
}

void SelectionOptionsForm::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, Procedure("qelTabControl1_TabSelected"), [&] {
        if (!tab) return;
        const QString text = tab->Caption();
        QWidget* page = text == "General"    ? pb_General
                        : text == "Criteria" ? pb_Criteria
                        : text == "Scoring"  ? pb_Scoring
                                             : nullptr;
        // An unknown caption leaves the visible page and its frames untouched.
        if (!page) return;
        // The pages are siblings laid over the same area, so all are resized but only the chosen
        // one is shown.
        for (QWidget* p : {pb_General, pb_Criteria, pb_Scoring}) {
            p->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
            p->setVisible(p == page);
        }
        for (qel::gui::qelFrameControl* f : TabFrames(text))
            f->Focus(false);
    });
}

void SelectionOptionsForm::qelTabControl1_Ready() {
    qel::ResumeNext([&] {
        for (QWidget* p : {pb_General, pb_Criteria, pb_Scoring})
            p->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        // Shows the page of the tab that Form_Initialize selects.
        pb_General->setVisible(true);
        pb_Criteria->setVisible(false);
        pb_Scoring->setVisible(false);
    });
}

void SelectionOptionsForm::but_Apply_Click() {
    qelcommon::Trapped(HandOver, Procedure("but_Apply_Click"), [&] {
        Write();
        // Skipped when Write throws, so the button stays enabled and the edits still count as not
        // stored.
        but_Apply->setEnabled(false);
    });
}

void SelectionOptionsForm::but_OK_Click() {
    // Calls the handler directly, so Write runs even while but_Apply is disabled.
    but_Apply_Click();
    accept();
}

void SelectionOptionsForm::but_Cancel_Click() {
    // Drops only what has not been applied; values stored by an earlier Apply remain.
    reject();
}

} // namespace qelTavrin3
