/*
 * Shows and changes the display options of a QFD worksheet on three tab pages. The constructor
 * works in a fixed order: Build creates the controls, Form_Initialize adds the tabs and takes
 * captions from the sheet, and Form_Load fills the lists and sets the values. setModel and model()
 * carry the options between the controls and a plain Model, which but_Apply_Click writes to the
 * sheet inside an edit bracket. The check boxes for whats and hows are held in two arrays whose
 * order must match the arrays in Model.
 */
#include "qelTavrin3/frm_QFDOptions.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"

#include "qfd_gui.h"
#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/keyboard.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/index.h"
#include "qel/sheet/annotations.h"
#include "qel/sheet/rangeformat.h"
#include "qel/sheet/shapes.h"
#include "qel/trail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace qelTavrin3 {

using m_QFD::Layout;
using m_QFD::detail::Cells;
using m_QFD::detail::Sheet;

namespace {

// The counts as the worksheet holds them, unchecked: the dialog shows what it
// finds.
Layout OptionsCounts() {
    // Only the two counts are filled in; everything else in the Layout keeps its default, so this
    // object suits the reading of options but not the applying, which uses ReadLayout.
    Layout l;
    l.H = m_Interface::GetNumberofColumns();
    l.W = m_Interface::GetNumberofRows();
    return l;
}

enum class Icon { None, Bars, Markers };

// A check box with the icon that decorates it.
QWidget* IconRow(QCheckBox* box, Icon icon) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // The label keeps its 16 by 16 pixels even with Icon::None, so the captions of all rows start
    // at the same place.
    auto* picture = new QLabel;
    picture->setFixedSize(16, 16);
    if (icon == Icon::Bars) picture->setPixmap(m_QFD::gui::BarChartIcon());
    if (icon == Icon::Markers) picture->setPixmap(m_QFD::gui::MarkerIcon());
    layout->addWidget(picture);
    layout->addWidget(box, 1);
    return row;
}

} // namespace

frm_QFDOptions::frm_QFDOptions(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_QFDOptions::~frm_QFDOptions() = default;

void frm_QFDOptions::Build() {
    setObjectName("frm_QFDOptions");
    setWindowTitle("Options");
    qelTabControl1 = m_QFD::gui::Named(new qel::gui::qelTabControl(this), "qelTabControl1");
    pb_General = m_QFD::gui::Named(new qel::gui::PictureBox(qelTabControl1), "pb_General");
    pb_Whats = m_QFD::gui::Named(new qel::gui::PictureBox(qelTabControl1), "pb_Whats");
    pb_Hows = m_QFD::gui::Named(new qel::gui::PictureBox(qelTabControl1), "pb_Hows");

    // General.
    qelFrame_AutoNumbering = m_QFD::gui::Named(new qel::gui::qelFrameControl(" Auto-Numbering ", pb_General), "qelFrame_AutoNumbering");
    // Radio buttons with the same parent exclude each other. On and Off share this frame, Integer
    // and Decimal share another, so the two pairs do not interfere.
    ob_AutoNumberYes = m_QFD::gui::Named(new QRadioButton("On"), "ob_AutoNumberYes");
    ob_AutoNumberNo = m_QFD::gui::Named(new QRadioButton("Off"), "ob_AutoNumberNo");
    auto* numbering = new QHBoxLayout(qelFrame_AutoNumbering);
    numbering->addWidget(ob_AutoNumberYes);
    numbering->addWidget(ob_AutoNumberNo);
    numbering->addStretch(1);
    qelFrame_GeneralView = m_QFD::gui::Named(new qel::gui::qelFrameControl(" View ", pb_General), "qelFrame_GeneralView");
    cb_HowvsHowMatrix = m_QFD::gui::Named(new QCheckBox("How vs. How Matrix"), "cb_HowvsHowMatrix");
    (new QVBoxLayout(qelFrame_GeneralView))->addWidget(cb_HowvsHowMatrix);
    auto* general = new QVBoxLayout(pb_General);
    general->addWidget(qelFrame_AutoNumbering);
    general->addWidget(qelFrame_GeneralView);
    general->addStretch(1);

    // Whats.
    qelFrame_WhatView = m_QFD::gui::Named(new qel::gui::qelFrameControl(" View ", pb_Whats), "qelFrame_WhatView");
    // One line of a table of check boxes. box points to the dialog's member pointer, so the loop
    // that creates the box can also store it there.
    struct Box {
        QCheckBox** box;
        const char* name;
        const char* caption;
        Icon icon;
    };
    // The position in this table becomes the index in whatBoxes_, in Model::whats and in the
    // captions from WhatCaptions. Adding, removing or moving a line shifts all of them:
    // "Improvement Ratio", for example, is index 4. The captions here hold only until
    // Form_Initialize replaces them.
    const Box whats[] = {
        {&cb_Importance, "cb_Importance", "Importance", Icon::Markers},
        {&cb_Completeness, "cb_Completeness", "Completeness", Icon::Bars},
        {&cb_CurrentImportance, "cb_CurrentImportance", "Current Internal Importance", Icon::Bars},
        {&cb_PlannedImportance, "cb_PlannedImportance", "Planned Internal Importance", Icon::Bars},
        {&cb_ImprovementRatio, "cb_ImprovementRatio", "Improvement Ratio", Icon::Bars},
        {&cb_AbsoluteAdjustedCompleteness, "cb_AbsoluteAdjustedCompleteness", "Absolute Adjusted Completeness", Icon::Bars},
        {&cb_RelativeAdjustedCompletenesss, "cb_RelativeAdjustedCompletenesss", "Relative Adjusted Completeness",
         Icon::Bars},
        {&cb_Competitor1Importance, "cb_Competitor1Importance", "Importance to Competitor 1", Icon::Markers},
        {&cb_Competitor2Importance, "cb_Competitor2Importance", "Importance to Competitor 2", Icon::Markers},
        {&cb_Competitor3Importance, "cb_Competitor3Importance", "Importance to Competitor 3", Icon::Markers},
    };
    auto* whatView = new QVBoxLayout(qelFrame_WhatView);
    whatView->setSpacing(1);
    for (size_t i = 0; i < std::size(whats); ++i) {
        const Box& b = qel::At(whats, i);
        *b.box = m_QFD::gui::Named(new QCheckBox(b.caption), b.name);
        qel::At(whatBoxes_, i) = *b.box;
        whatView->addWidget(IconRow(*b.box, b.icon));
    }
    lb_Columns3 = m_QFD::gui::Named(new QListWidget, "lb_Columns3");
    // In this mode a click switches one entry and leaves the rest alone, so the selection serves
    // as the set of user columns to show.
    lb_Columns3->setSelectionMode(QAbstractItemView::MultiSelection);
    lb_Columns3->setFixedHeight(76);
    whatView->addWidget(lb_Columns3);
    qelFrame_ImportanceNumber =
        m_QFD::gui::Named(new qel::gui::qelFrameControl(" Importance Number Format ", pb_Whats), "qelFrame_ImportanceNumber");
    ob_Integer = m_QFD::gui::Named(new QRadioButton("Integer"), "ob_Integer");
    ob_Decimal = m_QFD::gui::Named(new QRadioButton("Decimal"), "ob_Decimal");
    lb_DecimalPlaces = m_QFD::gui::Named(new QLabel("Decimal Places:"), "lb_DecimalPlaces");
    dd_DecPlaces = m_QFD::gui::Named(new QComboBox, "dd_DecPlaces");
    // Only the seven entries: typed text would leave no valid number of places.
    dd_DecPlaces->setEditable(false);
    auto* number = new QGridLayout(qelFrame_ImportanceNumber);
    number->addWidget(ob_Integer, 0, 0);
    number->addWidget(ob_Decimal, 1, 0);
    number->addWidget(lb_DecimalPlaces, 1, 1);
    number->addWidget(dd_DecPlaces, 1, 2);
    number->setColumnStretch(3, 1);
    auto* whatsPage = new QVBoxLayout(pb_Whats);
    whatsPage->addWidget(qelFrame_WhatView);
    whatsPage->addWidget(qelFrame_ImportanceNumber);

    // Hows.
    qelFrame_HowFormatting = m_QFD::gui::Named(new qel::gui::qelFrameControl(" Formatting ", pb_Hows), "qelFrame_HowFormatting");
    cb_HowTextHorizontal = m_QFD::gui::Named(new QCheckBox("Orient description text horizontally"), "cb_HowTextHorizontal");
    (new QVBoxLayout(qelFrame_HowFormatting))->addWidget(cb_HowTextHorizontal);
    qelFrame_HowView = m_QFD::gui::Named(new qel::gui::qelFrameControl(" View ", pb_Hows), "qelFrame_HowView");
    // As with the whats, the position is the index in howBoxes_ and Model::hows; "Target" is index
    // 4. These captions are not replaced later.
    const Box hows[] = {
        {&cb_AbsoluteTechnicalWeight, "cb_AbsoluteTechnicalWeight", "Absolute Technical Weight", Icon::None},
        {&cb_RelativeTechnicalWeight, "cb_RelativeTechnicalWeight", "Relative Technical Weight", Icon::None},
        {&cb_TechnicalImportance, "cb_TechnicalImportance", "Technical Importance", Icon::Bars},
        {&cb_USL, "cb_USL", "USL", Icon::Markers},
        {&cb_Target, "cb_Target", "Target", Icon::Markers},
        {&cb_LSL, "cb_LSL", "LSL", Icon::Markers},
        {&cb_Units, "cb_Units", "Units", Icon::None},
        {&cb_Direction, "cb_Direction", "Direction", Icon::None},
        {&cb_Competitor1Benchmark, "cb_Competitor1Benchmark", "Competitor Benchmark 1", Icon::Markers},
        {&cb_Competitor2Benchmark, "cb_Competitor2Benchmark", "Competitor Benchmark 2", Icon::Markers},
        {&cb_Competitor3Benchmark, "cb_Competitor3Benchmark", "Competitor Benchmark 3", Icon::Markers},
    };
    auto* howView = new QVBoxLayout(qelFrame_HowView);
    howView->setSpacing(1);
    for (size_t i = 0; i < std::size(hows); ++i) {
        const Box& b = qel::At(hows, i);
        *b.box = m_QFD::gui::Named(new QCheckBox(b.caption), b.name);
        qel::At(howBoxes_, i) = *b.box;
        howView->addWidget(IconRow(*b.box, b.icon));
    }
    auto* howsPage = new QVBoxLayout(pb_Hows);
    howsPage->addWidget(qelFrame_HowFormatting);
    howsPage->addWidget(qelFrame_HowView);
    howsPage->addStretch(1);

    const m_QFD::gui::OptionButtons buttons = m_QFD::gui::LayOutOptions(*this, qelTabControl1, 330, 470);
    but_Apply = buttons.apply;
    but_OK = buttons.ok;
    but_Cancel = buttons.cancel;
    // Every change of a choice enables Apply, changes made while loading too.
    auto changed = [this] { but_Apply->setEnabled(true); };
    // The search is recursive and covers the boxes that exist now, so it has to follow the
    // creation of all pages. A check box added after this point would not enable Apply.
    for (QCheckBox* b : findChildren<QCheckBox*>())
        connect(b, &QCheckBox::toggled, this, changed);
    for (QRadioButton* b : {ob_AutoNumberYes, ob_AutoNumberNo, ob_Integer, ob_Decimal})
        connect(b, &QRadioButton::toggled, this, changed);
    // Switching the format makes both radio buttons emit toggled, one with true and one with
    // false. Each handler acts only on true, so the button being switched on decides about the
    // list.
    connect(ob_Decimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dd_DecPlaces->setEnabled(true);
    });
    connect(ob_Integer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) dd_DecPlaces->setEnabled(false);
    });
    connect(lb_Columns3, &QListWidget::itemSelectionChanged, this, changed);
    connect(dd_DecPlaces, &QComboBox::currentIndexChanged, this, changed);

    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) { MarkFrame(w); });
    // Runs last so that it finds the controls of all pages. Widgets that cannot take focus, such
    // as plain labels, need no watching.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focus->Watch(w);
}

// Climbs from the focused widget through its parents to the nearest frame and marks that one
// active. For cb_USL the path goes over its icon row to qelFrame_HowView. Without a frame on the
// way, or with a null pointer, active stays null and all six frames become inactive.
void frm_QFDOptions::MarkFrame(QWidget* focused) {
    qel::gui::qelFrameControl* active = nullptr;
    for (QWidget* w = focused; w && !active; w = w->parentWidget())
        active = qobject_cast<qel::gui::qelFrameControl*>(w);
    for (qel::gui::qelFrameControl* frame : {qelFrame_GeneralView, qelFrame_AutoNumbering, qelFrame_WhatView,
                                             qelFrame_ImportanceNumber, qelFrame_HowView, qelFrame_HowFormatting})
        frame->Focus(frame == active);
}

void frm_QFDOptions::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_QFDOptions.Form_Initialize", [&] {
        const Layout l = OptionsCounts();
        // Each word serves as both key and caption of its tab. qelTabControl1_TabSelected compares
        // against the same three keys, so a change here must be made there too.
        for (const char* key : {"General", "Whats", "Hows"})
            qelTabControl1->Add(key, std::nullopt, key);
        const std::array<std::string, 10> captions = m_QFD::WhatCaptions(Sheet(), l);
        for (size_t i = 0; i < captions.size(); ++i)
            qel::At(whatBoxes_, i)->setText(qel::gui::PlainCaption(QString::fromStdString(qel::At(captions, i))));
        qelTabControl1->Item("General").Selected(true);
        m_QFD::gui::UseTahoma(*this);
    });
}

void frm_QFDOptions::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_QFDOptions.Form_Load", [&] {
        const Model m = m_QFD::ReadOptions(Sheet(), OptionsCounts());
        dd_DecPlaces->clear();
        // Entry d stands at index d, so the index of the list is itself the number of decimal
        // places: choosing "3" gives index 3. model() and setModel rely on this.
        for (int d = 0; d <= 6; ++d)
            dd_DecPlaces->addItem(QString::number(d));
        lb_Columns3->clear();
        for (const UserColumn& c : m.userColumns) {
            auto* entry = new QListWidgetItem(QString::fromStdString(c.heading), lb_Columns3);
            // The number travels with the entry so that model() can return it with the heading.
            // The cast is needed because a plain long is ambiguous to QVariant.
            entry->setData(Qt::UserRole, static_cast<qlonglong>(c.n));
        }
        // Comes after both lists are filled, because setModel only picks among existing entries.
        setModel(m);
        // Set explicitly, since the toggled handlers run only if a radio button really changes
        // state.
        dd_DecPlaces->setEnabled(ob_Decimal->isChecked());
        but_Apply->setEnabled(false);
    });
}

void frm_QFDOptions::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_QFDOptions.qelTabControl1_TabSelected", [&] {
        const QString key = tab->Key();
        if (key != "General" && key != "Whats" && key != "Hows") return;
        // All three pages get the same rectangle, whichever is shown: the client area less 4
        // pixels on each side, so 300 by 200 leaves 292 by 192. A key that matches no page has
        // returned before this and changes nothing.
        for (QWidget* page : {pb_General, pb_Whats, pb_Hows})
            page->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        pb_General->setVisible(key == "General");
        pb_Whats->setVisible(key == "Whats");
        pb_Hows->setVisible(key == "Hows");
    });
}

// Gives the pages their first size and shows only the General page, which matches the tab selected
// in Form_Initialize.
void frm_QFDOptions::qelTabControl1_Ready() {
    qel::ResumeNext([&] {
        for (QWidget* page : {pb_General, pb_Whats, pb_Hows})
            page->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        pb_General->setVisible(true);
        pb_Whats->setVisible(false);
        pb_Hows->setVisible(false);
    });
}

void frm_QFDOptions::but_Apply_Click() {
    // Declared outside the trapped body, so an open bracket is destroyed only after Trapped has
    // returned. It is opened after ReadLayout, so a failure there occurs before any editing
    // starts.
    std::optional<m_Interface::EditBracket> bracket;
    qelcommon::Trapped(HandOver, "frm_QFDOptions.but_Apply_Click", [&] {
        qelxl::Worksheet& ws = Sheet();
        const Layout l = m_QFD::ReadLayout(ws);
        bracket.emplace();
        m_QFD::ApplyOptions(ws, l, model());
        // Finishing comes before disabling Apply; an exception on the way skips the latter and the
        // choices can be applied again.
        bracket->finish();
        but_Apply->setEnabled(false);
    });
}

void frm_QFDOptions::but_OK_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDOptions.but_OK_Click", [&] {
        but_Apply_Click();
        accept();
    });
}

void frm_QFDOptions::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDOptions.but_Cancel_Click", [&] { reject(); });
}

frm_QFDOptions::Model frm_QFDOptions::model() const {
    Model m;
    m.autoNumber = ob_AutoNumberYes->isChecked();
    m.howvsHowMatrix = cb_HowvsHowMatrix->isChecked();
    for (size_t i = 0; i < whatBoxes_.size(); ++i)
        qel::At(m.whats, i) = qel::At(whatBoxes_, i)->isChecked();
    for (size_t i = 0; i < howBoxes_.size(); ++i)
        qel::At(m.hows, i) = qel::At(howBoxes_, i)->isChecked();
    m.decimal = ob_Decimal->isChecked();
    // Read even when Integer is chosen and the list is disabled, so the number of places is kept
    // alongside the format.
    m.decPlaces = dd_DecPlaces->currentIndex();
    m.howTextHorizontal = cb_HowTextHorizontal->isChecked();
    // Returns every user column in list order, with the selection as its shown flag, not just the
    // selected ones.
    for (int e = 0; e < lb_Columns3->count(); ++e) {
        const QListWidgetItem* entry = lb_Columns3->item(e);
        m.userColumns.push_back({entry->text().toStdString(),
                                 static_cast<long>(entry->data(Qt::UserRole).toLongLong()),
                                 entry->isSelected()});
    }
    return m;
}

// Of each radio pair the wanted button is checked and the other follows by itself; Qt does not let
// the checked button of an exclusive group simply be unchecked.
void frm_QFDOptions::setModel(const Model& m) {
    (m.autoNumber ? ob_AutoNumberYes : ob_AutoNumberNo)->setChecked(true);
    cb_HowvsHowMatrix->setChecked(m.howvsHowMatrix);
    for (size_t i = 0; i < whatBoxes_.size(); ++i)
        qel::At(whatBoxes_, i)->setChecked(qel::At(m.whats, i));
    for (size_t i = 0; i < howBoxes_.size(); ++i)
        qel::At(howBoxes_, i)->setChecked(qel::At(m.hows, i));
    (m.decimal ? ob_Decimal : ob_Integer)->setChecked(true);
    dd_DecPlaces->setCurrentIndex(m.decPlaces);
    cb_HowTextHorizontal->setChecked(m.howTextHorizontal);
    // Entries are matched by position, not by heading, and none are added or removed. The loop
    // stops at the shorter side: with three entries and two columns in the model, the third entry
    // keeps its selection.
    for (int e = 0; e < lb_Columns3->count() && static_cast<size_t>(e) < m.userColumns.size(); ++e)
        lb_Columns3->item(e)->setSelected(qel::At(m.userColumns, e).shown);
    // Enables Apply even if no control changed and no signal fired. Form_Load, which wants it
    // disabled, therefore has to do so after this call.
    but_Apply->setEnabled(true);
}

} // namespace qelTavrin3
