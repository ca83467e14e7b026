/*
 * Builds the QEL matrix options dialog on SelectionOptionsForm, with check boxes for the criteria
 * columns and score rows and a switch for automatic calculation. One Model carries all settings:
 * Read loads it from the sheet into the controls, and Write collects it and applies it to the
 * sheet. The column boxes are tied to the Model by index alone, so their order matters throughout.
 */
#include "qelTavrin3/frm_QELOptions.h"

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

frm_QELOptions::frm_QELOptions(QWidget* parent)
    : SelectionOptionsForm(parent, {"frm_QELOptions", "pb_Score", "dd_DecimalPlaces", true, "On", "Off"}) {
    // Comes before the rest because the pages and the number format frame used below belong to the
    // base form.
    Build();
    qelFrame_Criteria = Named(new qel::gui::qelFrameControl(" View ", pb_Criteria), "qelFrame_Criteria");
    struct Box {
        const char* name;
        const char* caption;
    };
    // The position in this table is the index into columns_ and into Model::columns, so index 0 is
    // LSL and index 7 is Maximum. Moving an entry would attach its caption to another setting. The
    // table must have at least as many entries as columns_.
    const Box boxes[] = {
        {"cb_LSL", "LSL"},         {"cb_Target", "Target"},         {"cb_USL", "USL"},
        {"cb_Units", "Units"},     {"cb_Importance", "Importance"}, {"cb_ScoreMethod", "Scoring Method"},
        {"cb_Minimum", "Minimum"}, {"cb_Maximum", "Maximum"}};
    auto* view = new QVBoxLayout(qelFrame_Criteria);
    view->setSpacing(1);
    for (size_t k = 0; k < columns_.size(); ++k) {
        columns_.at(k) = Named(new QCheckBox(boxes[k].caption), boxes[k].name);
        view->addWidget(columns_.at(k));
        Watch(columns_.at(k));
    }
    auto* criteria = new QVBoxLayout(pb_Criteria);
    criteria->addWidget(qelFrame_Criteria);
    criteria->addStretch(1);

    qelFrame_ScoreVisibility =
        Named(new qel::gui::qelFrameControl(" Vew ", pb_Scoring), "qelFrame_ScoreVisibility");
    cb_TotalScore = Named(new QCheckBox("Total Score"), "cb_TotalScore");
    cb_ScoreDetails = Named(new QCheckBox("Details"), "cb_ScoreDetails");
    auto* scores = new QVBoxLayout(qelFrame_ScoreVisibility);
    scores->addWidget(cb_TotalScore);
    scores->addWidget(cb_ScoreDetails);
    qelFrame_AutoCalculation =
        Named(new qel::gui::qelFrameControl(" Auto-Calculation ", pb_Scoring), "qelFrame_AutoCalculation");
    // Both buttons end up as children of the same frame, which makes Qt treat them as one
    // exclusive pair, separate from the radio buttons in other frames.
    ob_AutoCalculateYes = Named(new QRadioButton("On"), "ob_AutoCalculateYes");
    ob_AutoCalculateNo = Named(new QRadioButton("Off"), "ob_AutoCalculateNo");
    auto* calculate = new QHBoxLayout(qelFrame_AutoCalculation);
    calculate->addWidget(ob_AutoCalculateYes);
    calculate->addWidget(ob_AutoCalculateNo);
    calculate->addStretch(1);
    auto* scoring = new QVBoxLayout(pb_Scoring);
    scoring->addWidget(qelFrame_ScoreVisibility);
    scoring->addWidget(qelFrame_AutoCalculation);
    scoring->addWidget(qelFrame_NumberFormat);
    scoring->addStretch(1);

    for (QCheckBox* b : {cb_TotalScore, cb_ScoreDetails})
        Watch(b);
    for (QRadioButton* b : {ob_AutoCalculateYes, ob_AutoCalculateNo})
        Watch(b);
    // The list MarkFrames clears when a dialog button gets the focus. A frame left out would keep
    // its mark.
    frames_ = {qelFrame_AutoNumbering, qelFrame_Criteria, qelFrame_AutoCalculation, qelFrame_NumberFormat,
               qelFrame_ScoreVisibility};
    // Loading comes last, once every control that setModel writes to exists.
    Form_Initialize();
    Form_Load();
}

frm_QELOptions::~frm_QELOptions() = default;

frm_QELOptions::Model frm_QELOptions::model() const {
    Model m;
    m.autoNumber = AutoNumber();
    // Only the Yes button is read, since the pair is exclusive and No is its opposite.
    m.autoCalculate = ob_AutoCalculateYes->isChecked();
    for (size_t k = 0; k < columns_.size(); ++k)
        m.columns.at(k) = columns_.at(k)->isChecked();
    m.totalScore = cb_TotalScore->isChecked();
    m.scoreDetails = cb_ScoreDetails->isChecked();
    m.decPlaces = Places();
    m.format = Choice();
    return m;
}

// Checking one button of the calculation pair unchecks the other, so only the wanted one is set.
// The method ends by enabling Apply, also when it is called from Read.
void frm_QELOptions::setModel(const Model& m) {
    SetAutoNumber(m.autoNumber);
    (m.autoCalculate ? ob_AutoCalculateYes : ob_AutoCalculateNo)->setChecked(true);
    for (size_t k = 0; k < columns_.size(); ++k)
        columns_.at(k)->setChecked(m.columns.at(k));
    cb_TotalScore->setChecked(m.totalScore);
    cb_ScoreDetails->setChecked(m.scoreDetails);
    SetPlaces(m.decPlaces);
    Choose(m.format);
    but_Apply->setEnabled(true);
}

void frm_QELOptions::Read() {
    setModel(m_Selection::ReadQELOptions(Sheet()));
}

void frm_QELOptions::Write() {
    m_Selection::ApplyQELOptions(Sheet(), model());
}

// Gives the frames on the named tab. The names are compared exactly, and an unknown one yields an
// empty list.
std::vector<qel::gui::qelFrameControl*> frm_QELOptions::TabFrames(const QString& tab) const {
    if (tab == "General") return {qelFrame_AutoNumbering};
    if (tab == "Criteria") return {qelFrame_Criteria};
    if (tab == "Scoring") return {qelFrame_AutoCalculation, qelFrame_NumberFormat, qelFrame_ScoreVisibility};
    return {};
}

// The dialog buttons belong to no frame, so they clear every mark and end the method early.
void frm_QELOptions::MarkFrames(QWidget* focused) {
    if (focused == but_OK || focused == but_Cancel || focused == but_Apply) {
        for (qel::gui::qelFrameControl* f : frames_)
            f->Focus(false);
        return;
    }
    if (focused == ob_AutoNumberYes || focused == ob_AutoNumberNo) qelFrame_AutoNumbering->Focus(true);
    for (QCheckBox* b : columns_)
        if (focused == b) qelFrame_Criteria->Focus(true);
    // Several frames share the Scoring page, so marking this one also clears its two neighbours.
    // The calculation pair below does the same from its side.
    if (focused == cb_TotalScore || focused == cb_ScoreDetails) {
        qelFrame_ScoreVisibility->Focus(true);
        qelFrame_NumberFormat->Focus(false);
        qelFrame_AutoCalculation->Focus(false);
    }
    if (focused == ob_AutoCalculateYes || focused == ob_AutoCalculateNo) {
        qelFrame_AutoCalculation->Focus(true);
        qelFrame_ScoreVisibility->Focus(false);
        qelFrame_NumberFormat->Focus(false);
    }
    if (focused == ob_General || focused == ob_Decimal || focused == ob_Scientific || focused == dd_Places)
        qelFrame_NumberFormat->Focus(true);
}

} // namespace qelTavrin3
