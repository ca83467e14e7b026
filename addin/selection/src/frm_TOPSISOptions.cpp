/*
 * Builds the options dialog of the TOPSIS matrix and moves its settings between the controls and
 * the worksheet. The constructor lays out the controls, registers them for watching and then runs
 * the form's start-up steps. Read() takes the options from the current worksheet into the controls
 * through setModel(), and Write() collects them with model() and applies them, so a new option has
 * to be added to both. TabFrames() and MarkFrames() tie tabs and focused controls to their frames.
 */
#include "qelTavrin3/frm_TOPSISOptions.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "qel/gui/frame_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_Selection::detail::Sheet;

frm_TOPSISOptions::frm_TOPSISOptions(QWidget* parent)
    : SelectionOptionsForm(parent, {"frm_TOPSISOptions", "pb_Score", "dd_NumberFormat", false, "Yes", "No"}) {
    Build();
    qelFrame_Criteria = Named(new qel::gui::qelFrameControl(" View ", pb_Criteria), "qelFrame_Criteria");
    cb_Units = Named(new QCheckBox("Units"), "cb_Units");
    cb_Importance = Named(new QCheckBox("Importance"), "cb_Importance");
    cb_Goal = Named(new QCheckBox("Goal"), "cb_Goal");
    cb_NegIdeal = Named(new QCheckBox("Negative Ideal"), "cb_NegIdeal");
    cb_PosIdeal = Named(new QCheckBox("Positive Ideal"), "cb_PosIdeal");
    // The boxes are made without a parent; adding them to a layout installed on the frame hands
    // them to that frame, which then deletes them.
    auto* view = new QVBoxLayout(qelFrame_Criteria);
    for (QCheckBox* b : {cb_Units, cb_Importance, cb_Goal, cb_NegIdeal, cb_PosIdeal})
        view->addWidget(b);
    auto* criteria = new QVBoxLayout(pb_Criteria);
    criteria->addWidget(qelFrame_Criteria);
    criteria->addStretch(1);

    qelFrame_AutoCalculate =
        Named(new qel::gui::qelFrameControl(" Auto-Calculate ", pb_Scoring), "qelFrame_AutoCalculate");
    ob_AutoCalculateYes = Named(new QRadioButton("Yes"), "ob_AutoCalculateYes");
    ob_AutoCalculateNo = Named(new QRadioButton("No"), "ob_AutoCalculateNo");
    // Sharing this frame as parent makes the two radio buttons exclude each other, apart from
    // those in other frames.
    auto* calculate = new QHBoxLayout(qelFrame_AutoCalculate);
    calculate->addWidget(ob_AutoCalculateYes);
    calculate->addWidget(ob_AutoCalculateNo);
    calculate->addStretch(1);
    qelFrame_ScoreView = Named(new qel::gui::qelFrameControl(" View ", pb_Scoring), "qelFrame_ScoreView");
    cb_TotalScore = Named(new QCheckBox("Score"), "cb_TotalScore");
    (new QVBoxLayout(qelFrame_ScoreView))->addWidget(cb_TotalScore);
    auto* scoring = new QVBoxLayout(pb_Scoring);
    scoring->addWidget(qelFrame_AutoCalculate);
    scoring->addWidget(qelFrame_NumberFormat);
    scoring->addWidget(qelFrame_ScoreView);
    scoring->addStretch(1);

    for (QCheckBox* b : {cb_Units, cb_Importance, cb_Goal, cb_NegIdeal, cb_PosIdeal, cb_TotalScore})
        Watch(b);
    for (QRadioButton* b : {ob_AutoCalculateYes, ob_AutoCalculateNo})
        Watch(b);
    // MarkFrames() clears only frames listed here, so one left out would never lose its mark.
    frames_ = {qelFrame_AutoNumbering, qelFrame_Criteria, qelFrame_AutoCalculate, qelFrame_ScoreView,
               qelFrame_NumberFormat};
    // Start-up comes last, once the controls that setModel() writes to and frames_ are in place.
    Form_Initialize();
    Form_Load();
}

frm_TOPSISOptions::~frm_TOPSISOptions() = default;

frm_TOPSISOptions::Model frm_TOPSISOptions::model() const {
    Model m;
    m.autoNumber = AutoNumber();
    m.units = cb_Units->isChecked();
    m.importance = cb_Importance->isChecked();
    m.goal = cb_Goal->isChecked();
    m.negIdeal = cb_NegIdeal->isChecked();
    m.posIdeal = cb_PosIdeal->isChecked();
    m.totalScore = cb_TotalScore->isChecked();
    // Only Yes is read: with No chosen, or neither button, the result is false.
    m.autoCalculate = ob_AutoCalculateYes->isChecked();
    m.decPlaces = Places();
    m.format = Choice();
    return m;
}

// Of the Auto-Calculate pair only the chosen button is checked, and Qt unchecks its partner. Apply
// ends up enabled even when no value differs from what the controls showed, and also when Read()
// is the caller.
void frm_TOPSISOptions::setModel(const Model& m) {
    SetAutoNumber(m.autoNumber);
    cb_NegIdeal->setChecked(m.negIdeal);
    cb_PosIdeal->setChecked(m.posIdeal);
    cb_Importance->setChecked(m.importance);
    cb_Units->setChecked(m.units);
    cb_Goal->setChecked(m.goal);
    cb_TotalScore->setChecked(m.totalScore);
    (m.autoCalculate ? ob_AutoCalculateYes : ob_AutoCalculateNo)->setChecked(true);
    SetPlaces(m.decPlaces);
    Choose(m.format);
    but_Apply->setEnabled(true);
}

void frm_TOPSISOptions::Read() {
    setModel(m_Selection::ReadTOPSISOptions(Sheet()));
}

void frm_TOPSISOptions::Write() {
    m_Selection::ApplyTOPSISOptions(Sheet(), model());
}

// Names must match exactly, case included; an unknown tab gives an empty list.
std::vector<qel::gui::qelFrameControl*> frm_TOPSISOptions::TabFrames(const QString& tab) const {
    if (tab == "General") return {qelFrame_AutoNumbering};
    if (tab == "Criteria") return {qelFrame_Criteria};
    if (tab == "Scoring") return {qelFrame_AutoCalculate, qelFrame_NumberFormat, qelFrame_ScoreView};
    return {};
}

// With cb_Goal focused, qelFrame_Criteria gets Focus(true) and the other four Focus(false). A null
// or unlisted widget leaves frame null, which equals no entry.
void frm_TOPSISOptions::MarkFrames(QWidget* focused) {
    qel::gui::qelFrameControl* frame = nullptr;
    if (focused == ob_AutoNumberYes || focused == ob_AutoNumberNo) frame = qelFrame_AutoNumbering;
    for (QWidget* w : {cb_Units, cb_Importance, cb_Goal, cb_NegIdeal, cb_PosIdeal})
        if (focused == w) frame = qelFrame_Criteria;
    if (focused == ob_AutoCalculateYes || focused == ob_AutoCalculateNo) frame = qelFrame_AutoCalculate;
    if (focused == cb_TotalScore) frame = qelFrame_ScoreView;
    if (focused == ob_General || focused == ob_Decimal || focused == ob_Scientific || focused == dd_Places)
        frame = qelFrame_NumberFormat;
    // One frame marked, the others cleared; a button clears them all.
    for (qel::gui::qelFrameControl* f : frames_)
        f->Focus(f == frame);
}

} // namespace qelTavrin3
