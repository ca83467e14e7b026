/*
 * Builds the Pugh matrix options dialog on top of SelectionOptionsForm, adding a Criteria page and
 * a Scoring page to what the base class supplies. Settings travel as one Model: Read takes them
 * from the sheet and puts them into the controls through setModel, and Write collects them with
 * model and applies them to the sheet. The constructor must create every box and frame before it
 * runs the form's initialising and loading steps.
 */
#include "qelTavrin3/frm_PughOptions.h"

#include "qfd_gui.h"
#include "selection_internal.h"

#include "qel/gui/frame_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using m_Selection::detail::Sheet;

namespace {

// A small bar in a count's chart colour beside its box.
QLabel* Swatch(const char* name, QColor colour) {
    // The pixmap starts transparent so that the margin around the bar shows the dialog's own
    // background.
    QPixmap bar(16, 16);
    bar.fill(Qt::transparent);
    QPainter p(&bar);
    p.fillRect(QRect(3, 2, 10, 12), colour);
    // With a one-pixel pen drawRect covers one pixel more than the given width and height, so 9 by
    // 11 outlines exactly the 10 by 12 area filled above.
    p.setPen(QColor(64, 64, 64));
    p.drawRect(QRect(3, 2, 9, 11));
    // Painting must be finished before the pixmap is copied into the label.
    p.end();
    auto* label = Named(new QLabel, name);
    label->setPixmap(bar);
    label->setFixedSize(16, 16);
    return label;
}

} // namespace

frm_PughOptions::frm_PughOptions(QWidget* parent)
    : SelectionOptionsForm(parent,
                           {"frm_PughOptions", "pb_Scoring", "dd_DecimalPlaces", false, "On", "Off"}) {
    Build();
    qelFrame_CriteriaVisbility =
        Named(new qel::gui::qelFrameControl(" View ", pb_Criteria), "qelFrame_CriteriaVisbility");
    cb_Importance = Named(new QCheckBox("Importance"), "cb_Importance");
    (new QVBoxLayout(qelFrame_CriteriaVisbility))->addWidget(cb_Importance);
    auto* criteria = new QVBoxLayout(pb_Criteria);
    criteria->addWidget(qelFrame_CriteriaVisbility);
    criteria->addStretch(1);

    qelFrame_ScoreVisibility =
        Named(new qel::gui::qelFrameControl(" View ", pb_Scoring), "qelFrame_ScoreVisibility");
    cb_Better = Named(new QCheckBox("Sum of Better"), "cb_Better");
    cb_Same = Named(new QCheckBox("Sum of Same"), "cb_Same");
    cb_Worse = Named(new QCheckBox("Sum of Worse"), "cb_Worse");
    auto* view = new QGridLayout(qelFrame_ScoreVisibility);
    // The colours of the result chart's series.
    const QColor colours[] = {QColor(51, 153, 102), QColor(0, 0, 255), QColor(255, 0, 0)};
    // The three arrays run in parallel: index 0 pairs the green swatch with Sum of Better, 1 the
    // blue with Same, 2 the red with Worse. A reordering has to be made in all of them.
    const char* images[] = {"Image13", "Image14", "Image16"};
    QCheckBox* boxes[] = {cb_Better, cb_Same, cb_Worse};
    for (int k = 0; k < 3; ++k) {
        view->addWidget(Swatch(images[k], colours[k]), k, 0);
        view->addWidget(boxes[k], k, 1);
    }
    view->setColumnStretch(1, 1);
    auto* scoring = new QVBoxLayout(pb_Scoring);
    scoring->addWidget(qelFrame_ScoreVisibility);
    scoring->addWidget(qelFrame_NumberFormat);
    scoring->addStretch(1);

    for (QCheckBox* b : {cb_Importance, cb_Better, cb_Same, cb_Worse})
        Watch(b);
    // MarkFrames goes through this list to clear the marks, so a new frame has to be added here as
    // well.
    frames_ = {qelFrame_AutoNumbering, qelFrame_CriteriaVisbility, qelFrame_ScoreVisibility,
               qelFrame_NumberFormat};
    // These two calls come last because loading the settings needs the boxes created above.
    Form_Initialize();
    Form_Load();
}

frm_PughOptions::~frm_PughOptions() = default;

frm_PughOptions::Model frm_PughOptions::model() const {
    Model m;
    m.autoNumber = AutoNumber();
    m.importance = cb_Importance->isChecked();
    m.better = cb_Better->isChecked();
    m.same = cb_Same->isChecked();
    m.worse = cb_Worse->isChecked();
    m.decPlaces = Places();
    m.format = Choice();
    return m;
}

void frm_PughOptions::setModel(const Model& m) {
    SetAutoNumber(m.autoNumber);
    cb_Importance->setChecked(m.importance);
    cb_Better->setChecked(m.better);
    cb_Same->setChecked(m.same);
    cb_Worse->setChecked(m.worse);
    SetPlaces(m.decPlaces);
    Choose(m.format);
    // Apply is enabled at the end whether or not a value changed. Read comes through here too, so
    // a caller that wants Apply off after loading has to disable it afterwards.
    but_Apply->setEnabled(true);
}

void frm_PughOptions::Read() {
    setModel(m_Selection::ReadPughOptions(Sheet()));
}

void frm_PughOptions::Write() {
    m_Selection::ApplyPughOptions(Sheet(), model());
}

// The tab names are matched exactly, and an unknown one gives an empty list.
std::vector<qel::gui::qelFrameControl*> frm_PughOptions::TabFrames(const QString& tab) const {
    if (tab == "General") return {qelFrame_AutoNumbering};
    if (tab == "Criteria") return {qelFrame_CriteriaVisbility};
    if (tab == "Scoring") return {qelFrame_ScoreVisibility, qelFrame_NumberFormat};
    return {};
}

void frm_PughOptions::MarkFrames(QWidget* focused) {
    qel::gui::qelFrameControl* frame = nullptr;
    if (focused == ob_AutoNumberYes || focused == ob_AutoNumberNo) frame = qelFrame_AutoNumbering;
    if (focused == cb_Importance) frame = qelFrame_CriteriaVisbility;
    if (focused == cb_Better || focused == cb_Same || focused == cb_Worse) frame = qelFrame_ScoreVisibility;
    if (focused == ob_General || focused == ob_Decimal || focused == ob_Scientific || focused == dd_Places)
        frame = qelFrame_NumberFormat;
    // A control inside a frame marks that frame, and one of the three buttons clears them all. Any
    // other widget leaves the marks alone.
    if (frame) {
        frame->Focus(true);
    } else if (focused == but_OK || focused == but_Cancel || focused == but_Apply) {
        for (qel::gui::qelFrameControl* f : frames_)
            f->Focus(false);
    }
}

} // namespace qelTavrin3
