/*
 * The options dialog of an importance worksheet, with a General and a Scoring page. The
 * constructor builds the controls, adds the tabs and loads the sheet's settings through
 * ReadImportanceOptions. Apply takes the opposite way: model() collects the controls,
 * CheckCustomScale vets the scale, and ApplyImportanceOptions writes to the sheet. The Apply
 * button is enabled while there are changes to store, and remembered_ holds the forced consistency
 * last read or stored, which decides whether switching it on needs a question.
 */
#include "qelTavrin3/frm_CriterionImportanceOptions.h"

#include "qelTavrin3/ImportanceOptions.h"
#include "qelTavrin3/State.h"

#include "importance_internal.h"
#include "qfd_gui.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace qelTavrin3 {

using m_QFD::gui::Named;

// Build comes first because the other two use its controls. Form_Load comes last and leaves the
// Apply button disabled.
frm_CriterionImportanceOptions::frm_CriterionImportanceOptions(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Initialize();
    Form_Load();
}

frm_CriterionImportanceOptions::~frm_CriterionImportanceOptions() = default;

// Creates the controls page by page, then connects them. Controls made without a parent pass to
// the widget whose layout takes them in. The signals are connected before any setting is loaded,
// so loading triggers them too.
void frm_CriterionImportanceOptions::Build() {
    setObjectName("frm_CriterionImportanceOptions");
    setWindowTitle("Options");
    qelTabControl1 = Named(new qel::gui::qelTabControl(this), "qelTabControl1");
    pb_General = Named(new qel::gui::PictureBox(qelTabControl1), "pb_General");
    pb_Scoring = Named(new qel::gui::PictureBox(qelTabControl1), "pb_Scoring");

    // General.
    qelFrame_Logic = Named(new qel::gui::qelFrameControl(" AHP Logic ", pb_General), "qelFrame_Logic");
    cb_ForcedConsistency = Named(new QCheckBox("Force Consistency"), "cb_ForcedConsistency");
    (new QVBoxLayout(qelFrame_Logic))->addWidget(cb_ForcedConsistency);
    qelFrame_General = Named(new qel::gui::qelFrameControl(" View ", pb_General), "qelFrame_General");
    // Despite its name this box stands for the matrixElements option, the visibility of the matrix
    // columns.
    cb_HorizontalWhats = Named(new QCheckBox("Matrix elements"), "cb_HorizontalWhats");
    (new QVBoxLayout(qelFrame_General))->addWidget(cb_HorizontalWhats);
    auto* general = new QVBoxLayout(pb_General);
    general->addWidget(qelFrame_Logic);
    general->addWidget(qelFrame_General);
    general->addStretch(1);

    // Scoring.
    qelFrame_Score = Named(new qel::gui::qelFrameControl(" View ", pb_Scoring), "qelFrame_Score");
    cb_RowTotal = Named(new QCheckBox("Row Total"), "cb_RowTotal");
    cb_RelativeImportance = Named(new QCheckBox("Relative Importance"), "cb_RelativeImportance");
    cb_ScaledImportance = Named(new QCheckBox("Scaled Importance"), "cb_ScaledImportance");
    lblDecimalPlaces = Named(new QLabel("Decimal Places:"), "lblDecimalPlaces");
    dd_DecPlaces = Named(new QComboBox, "dd_DecPlaces");
    dd_DecPlaces->setEditable(false);
    auto* score = new QGridLayout(qelFrame_Score);
    score->addWidget(cb_RowTotal, 0, 0, 1, 2);
    score->addWidget(cb_RelativeImportance, 1, 0, 1, 2);
    score->addWidget(cb_ScaledImportance, 2, 0, 1, 2);
    score->addWidget(lblDecimalPlaces, 3, 0);
    score->addWidget(dd_DecPlaces, 3, 1, Qt::AlignLeft);
    score->setColumnStretch(1, 1);
    qelFrame_Scale = Named(new qel::gui::qelFrameControl(" Scale ", pb_Scoring), "qelFrame_Scale");
    ob_QELScale = Named(new QRadioButton("QEL [10;5;1]"), "ob_QELScale");
    ob_Saaty = Named(new QRadioButton("Saaty [9;8;7;6;5;4;3;2;1]"), "ob_Saaty");
    ob_Custom = Named(new QRadioButton("Custom:"), "ob_Custom");
    tb_CustomScale = Named(new QLineEdit, "tb_CustomScale");
    // The text is set by code alone: on load, by setModel and after Apply.
    tb_CustomScale->setReadOnly(true);
    QPalette palette = tb_CustomScale->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    tb_CustomScale->setPalette(palette);
    but_CustomEditor = Named(new QPushButton("Editor"), "but_CustomEditor");
    but_CustomEditor->setEnabled(false);
    // No option may be selected (a stored scale the check refuses): the
    // buttons exclude each other by hand.
    for (QRadioButton* b : {ob_QELScale, ob_Saaty, ob_Custom})
        b->setAutoExclusive(false);
    auto* scale = new QGridLayout(qelFrame_Scale);
    scale->addWidget(ob_QELScale, 0, 0, 1, 3);
    scale->addWidget(ob_Saaty, 1, 0, 1, 3);
    scale->addWidget(ob_Custom, 2, 0);
    scale->addWidget(tb_CustomScale, 2, 1);
    scale->addWidget(but_CustomEditor, 2, 2);
    // Hidden but still in use: Form_Load checks ob_Custom for a stored custom scale and model()
    // reads it back, so Apply keeps that scale although neither visible button is selected.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ob_Custom, tb_CustomScale, but_CustomEditor})
        hidden->hide();
    auto* scoring = new QVBoxLayout(pb_Scoring);
    scoring->addWidget(qelFrame_Score);
    scoring->addWidget(qelFrame_Scale);
    scoring->addStretch(1);

    // Has to run before the connections below, whose handlers use but_Apply.
    const m_QFD::gui::OptionButtons buttons = m_QFD::gui::LayOutOptions(*this, qelTabControl1, 300, 300);
    but_Apply = buttons.apply;
    but_OK = buttons.ok;
    but_Cancel = buttons.cancel;
    auto changed = [this] { but_Apply->setEnabled(true); };
    for (QCheckBox* b :
         {cb_RowTotal, cb_RelativeImportance, cb_ScaledImportance, cb_HorizontalWhats, cb_ForcedConsistency})
        connect(b, &QCheckBox::toggled, this, changed);
    // Also fires while Form_Load clears and refills the list.
    connect(dd_DecPlaces, &QComboBox::currentIndexChanged, this, changed);
    for (QRadioButton* b : {ob_QELScale, ob_Saaty, ob_Custom})
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            // Unchecking the other buttons below calls this handler again for each that was on;
            // those calls end here, so there is no endless round.
            if (!on) return;
            for (QRadioButton* other : {ob_QELScale, ob_Saaty, ob_Custom})
                if (other != b) other->setChecked(false);
            but_Apply->setEnabled(true);
            but_CustomEditor->setEnabled(b == ob_Custom);
        });

    // Set up last, because findChildren finds only controls that already exist. Those that can't
    // take the focus, such as labels, are skipped.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) { MarkFrame(w); });
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focus->Watch(w);
}

void frm_CriterionImportanceOptions::MarkFrame(QWidget* focused) {
    // The frame of the focused control is marked, the other frame of its page cleared.
    struct Mark {
        std::initializer_list<QWidget*> controls;
        qel::gui::qelFrameControl* on;
        std::initializer_list<qel::gui::qelFrameControl*> off;
    };
    // The first row listing the focused control decides. A control in no row, such as the OK
    // button, leaves the marks as they are; Apply marks no frame and only clears two.
    const Mark marks[] = {
        {{cb_RowTotal, cb_RelativeImportance, cb_ScaledImportance, dd_DecPlaces},
         qelFrame_Score,
         {qelFrame_Scale}},
        {{ob_QELScale, ob_Saaty, ob_Custom}, qelFrame_Scale, {qelFrame_Score}},
        {{cb_ForcedConsistency}, qelFrame_Logic, {qelFrame_General}},
        {{cb_HorizontalWhats}, qelFrame_General, {qelFrame_Logic}},
        {{but_Apply}, nullptr, {qelFrame_General, qelFrame_Score}},
    };
    for (const Mark& m : marks)
        for (QWidget* c : m.controls)
            if (c == focused) {
                if (m.on) m.on->Focus(true);
                for (qel::gui::qelFrameControl* f : m.off)
                    f->Focus(false);
                return;
            }
}

void frm_CriterionImportanceOptions::Form_Initialize() {
    qelcommon::Trapped(HandOver, "frm_CriterionImportanceOptions.Form_Initialize", [&] {
        // The tabs are found again by these texts, in Item below and in
        // qelTabControl1_TabSelected, so they must change together.
        qelTabControl1->Add("General", std::nullopt, "General");
        qelTabControl1->Add("Scoring", std::nullopt, "Scoring");
        qelTabControl1->Item("General").Selected(true);
        // Runs after Build, when the controls it is to reach exist.
        m_QFD::gui::UseTahoma(*this);
    });
}

// Shows the sheet's present settings. Should reading fail, the rest of the block is skipped and
// the controls keep what they had.
void frm_CriterionImportanceOptions::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_CriterionImportanceOptions.Form_Load", [&] {
        const ImportanceOptions o = ReadImportanceOptions();
        cb_RowTotal->setChecked(o.rowTotal);
        cb_RelativeImportance->setChecked(o.relativeImportance);
        cb_ScaledImportance->setChecked(o.scaledImportance);
        cb_HorizontalWhats->setChecked(o.matrixElements);
        // Cleared by hand since the buttons are not auto-exclusive; with Scale::None all three
        // then stay off.
        for (QRadioButton* b : {ob_QELScale, ob_Saaty, ob_Custom})
            b->setChecked(false);
        if (o.scale == ImportanceOptions::Scale::QEL) ob_QELScale->setChecked(true);
        if (o.scale == ImportanceOptions::Scale::Saaty) ob_Saaty->setChecked(true);
        if (o.scale == ImportanceOptions::Scale::Custom) ob_Custom->setChecked(true);
        tb_CustomScale->setText(QString::fromStdString(o.customScale));
        cb_ForcedConsistency->setChecked(o.forcedConsistency);
        // The value on the sheet, not the box's: but_Apply_Click compares the two to see whether
        // the user is switching it on.
        remembered_ = o.forcedConsistency;
        dd_DecPlaces->clear();
        // Items run from 0 upwards, so an item's index is its number of places.
        // ReadImportanceOptions keeps decPlaces within 0 to 6, so the index set below exists.
        for (int d = 0; d <= 6; ++d)
            dd_DecPlaces->addItem(QString::number(d));
        dd_DecPlaces->setCurrentIndex(o.decPlaces);
        // The calls above fired the change handlers, which enabled Apply though the user changed
        // nothing.
        but_Apply->setEnabled(false);
    });
}

// Fits both pages into the tab control's client area, 4 pixels in from each edge, and shows the
// one whose key was selected. Other keys change nothing.
void frm_CriterionImportanceOptions::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    qelcommon::Trapped(HandOver, "frm_CriterionImportanceOptions.qelTabControl1_TabSelected", [&] {
        const QString key = tab->Key();
        if (key != "General" && key != "Scoring") return;
        for (QWidget* page : {pb_General, pb_Scoring})
            page->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        pb_General->setVisible(key == "General");
        pb_Scoring->setVisible(key == "Scoring");
        (key == "General" ? qelFrame_General : qelFrame_Score)->Focus(false);
    });
}

// Sets the first view to the General page, matching the tab Form_Initialize selects. It runs under
// ResumeNext, so that a failure in the layout does not stop the dialog.
void frm_CriterionImportanceOptions::qelTabControl1_Ready() {
    qel::ResumeNext([&] {
        for (QWidget* page : {pb_General, pb_Scoring})
            page->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        pb_General->setVisible(true);
        pb_Scoring->setVisible(false);
        qelFrame_General->Focus(false);
    });
}

// Stores the controls' state. A refused scale or a declined question holds back only that one
// setting; the others are still written.
void frm_CriterionImportanceOptions::but_Apply_Click() {
    qelcommon::Trapped(HandOver, "frm_CriterionImportanceOptions.but_Apply_Click", [&] {
        ImportanceOptions o = model();
        ImportanceApplyChoices choices;
        // The check may work on o.customScale itself, so the box is refilled from o further down.
        if (const std::optional<std::string> refusal = CheckCustomScale(o)) {
            qel::MsgBox(*refusal, qel::vbExclamation | qel::vbOKOnly, "Tavrin Warning");
            // The sheet keeps its earlier scale.
            choices.storeScale = false;
        }
        // Switched off is stored without asking. Switched on is asked about only if remembered_ is
        // false: Yes stores true, while No leaves the choice empty, so the sheet keeps its setting
        // and the next Apply asks again if the box is still checked. Already on, nothing needs
        // storing.
        if (!o.forcedConsistency)
            choices.forcedConsistency = false;
        else if (!remembered_ && qel::MsgBox(kForcedConsistencyQuestion, qel::vbYesNo | qel::vbExclamation,
                                             "Tavrin Warning") == qel::vbYes)
            choices.forcedConsistency = true;
        // remembered_ goes by reference and is updated once the setting has been stored.
        ApplyImportanceOptions(o, choices, remembered_);
        tb_CustomScale->setText(QString::fromStdString(o.customScale));
        // Reached only if nothing above threw, so after a failure Apply stays available.
        but_Apply->setEnabled(false);
    });
}

// Applies even when the Apply button is disabled, so the sheet is written although nothing was
// changed.
void frm_CriterionImportanceOptions::but_OK_Click() {
    but_Apply_Click();
    accept();
}

// Drops only what has not been applied; earlier clicks on Apply stay on the sheet.
void frm_CriterionImportanceOptions::but_Cancel_Click() {
    reject();
}

bool frm_CriterionImportanceOptions::ApplyEnabled() const {
    return but_Apply->isEnabled();
}

// Reads the controls alone, not the sheet. With no scale button on, the scale is None, which
// ApplyImportanceOptions does not store.
frm_CriterionImportanceOptions::Model frm_CriterionImportanceOptions::model() const {
    Model m;
    m.rowTotal = cb_RowTotal->isChecked();
    m.relativeImportance = cb_RelativeImportance->isChecked();
    m.scaledImportance = cb_ScaledImportance->isChecked();
    m.matrixElements = cb_HorizontalWhats->isChecked();
    m.forcedConsistency = cb_ForcedConsistency->isChecked();
    m.scale = ob_QELScale->isChecked() ? Model::Scale::QEL
              : ob_Saaty->isChecked()  ? Model::Scale::Saaty
              : ob_Custom->isChecked() ? Model::Scale::Custom
                                       : Model::Scale::None;
    m.customScale = tb_CustomScale->text().toStdString();
    // The index is the number of places itself; an empty list would give -1.
    m.decPlaces = dd_DecPlaces->currentIndex();
    return m;
}

// Fills the controls from a model without touching the sheet or remembered_, so a later Apply
// still compares with the stored forced consistency. Checking a scale button clears the others
// through the toggled handler.
void frm_CriterionImportanceOptions::setModel(const Model& m) {
    cb_RowTotal->setChecked(m.rowTotal);
    cb_RelativeImportance->setChecked(m.relativeImportance);
    cb_ScaledImportance->setChecked(m.scaledImportance);
    cb_HorizontalWhats->setChecked(m.matrixElements);
    cb_ForcedConsistency->setChecked(m.forcedConsistency);
    if (m.scale == Model::Scale::QEL) ob_QELScale->setChecked(true);
    if (m.scale == Model::Scale::Saaty) ob_Saaty->setChecked(true);
    if (m.scale == Model::Scale::Custom) ob_Custom->setChecked(true);
    tb_CustomScale->setText(QString::fromStdString(m.customScale));
    dd_DecPlaces->setCurrentIndex(m.decPlaces);
    // Set outright, because the change signals stay silent when the model equals what is already
    // shown.
    but_Apply->setEnabled(true);
}

} // namespace qelTavrin3
