/*
 * Lets the user choose which QFD graphs the worksheet shows. Form_Load reads the present state
 * from the sheet and setModel puts it into the check boxes and the drop-down list; each change the
 * user makes enables Apply. but_Apply_Click collects the choices again through model() and has the
 * graphs drawn inside an edit bracket, with the window zoom at 100 percent for the duration. OK
 * runs that same handler and then closes, while Close leaves the sheet as it is.
 */
#include "qelTavrin3/frm_QFDGraphs.h"

#include "qelTavrin3/Bracket.h"
#include "qelTavrin3/Settings.h"
#include "qelTavrin3/m_QFD.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "qfd_internal.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/index.h"
#include "qel/msgbox.h"
#include "qel/sheet/shapes.h"
#include "qel/sheet/window.h"
#include "qel/trail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <optional>

namespace qelTavrin3 {

using m_QFD::Layout;
using m_QFD::detail::App;
using m_QFD::detail::Sheet;

namespace {

// Places a control given in twips (15 to the pixel).
QRect Twips(int left, int top, int width, int height) {
    // Integer division drops any remainder, so use multiples of 15: the dialog's 5520 by 2415
    // twips become 368 by 161 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

frm_QFDGraphs::frm_QFDGraphs(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

frm_QFDGraphs::~frm_QFDGraphs() = default;

void frm_QFDGraphs::Build() {
    setObjectName("frm_QFDGraphs");
    setWindowTitle("QFD Graphs");
    setFixedSize(Twips(0, 0, 5520, 2415).size());
    qelFrameControl1 = m_QFD::gui::Named(new qel::gui::qelFrameControl(" Select Graph(s) to Display ", this),
                                         "qelFrameControl1");
    qelFrameControl1->setGeometry(Twips(120, 120, 3855, 2175));
    auto* frame = qelFrameControl1;
    cb_ImportancePareto =
        m_QFD::gui::Named(new QCheckBox("&Technical Importance Pareto", frame), "cb_ImportancePareto");
    cb_ImportancePareto->setGeometry(Twips(480, 360, 3135, 375));
    cb_CompletenessPareto = m_QFD::gui::Named(new QCheckBox(frame), "cb_CompletenessPareto");
    cb_CompletenessPareto->setGeometry(Twips(480, 780, 255, 375));
    dd_Completeness = m_QFD::gui::Named(new QComboBox(frame), "dd_Completeness");
    dd_Completeness->setGeometry(Twips(720, 795, 2895, 315));
    cb_TargetTrend = m_QFD::gui::Named(new QCheckBox("Tar&get Trend", frame), "cb_TargetTrend");
    cb_TargetTrend->setGeometry(Twips(480, 1200, 1455, 375));
    but_Problem = m_QFD::gui::Named(new QToolButton(frame), "but_Problem");
    but_Problem->setGeometry(Twips(1920, 1200, 615, 315));
    but_Problem->setIcon(m_QFD::gui::ProblemIcon());
    cb_ImportanceTrend =
        m_QFD::gui::Named(new QCheckBox("&What Importance Trend", frame), "cb_ImportanceTrend");
    cb_ImportanceTrend->setGeometry(Twips(480, 1620, 3135, 375));
    const QPixmap pictures[] = {m_QFD::gui::BarChartIcon(), m_QFD::gui::BarChartIcon(),
                                m_QFD::gui::TargetTrendIcon(), m_QFD::gui::ImportanceTrendIcon()};
    // Pointers to the member pointers, so that the loop below can fill all four. The four arrays
    // run in parallel, and each picture sits 60 twips (4 pixels) below the top of its check box.
    QLabel** images[] = {&Image1, &Image2, &Image3, &Image4};
    const char* names[] = {"Image1", "Image2", "Image3", "Image4"};
    const int tops[] = {420, 840, 1260, 1680};
    for (size_t i = 0; i < 4; ++i) {
        QLabel* image = m_QFD::gui::Named(new QLabel(frame), qel::At(names, i));
        image->setGeometry(Twips(120, qel::At(tops, i), 240, 240));
        image->setPixmap(qel::At(pictures, i));
        *qel::At(images, i) = image;
    }
    but_Apply = m_QFD::gui::Named(new QPushButton("&Apply", this), "but_Apply");
    but_Apply->setGeometry(Twips(4080, 960, 1335, 375));
    but_OK = m_QFD::gui::Named(new QPushButton("OK", this), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    but_OK->setGeometry(Twips(4080, 1440, 1335, 375));
    but_Cancel = m_QFD::gui::Named(new QPushButton("&Close", this), "but_Cancel");
    but_Cancel->setGeometry(Twips(4080, 1920, 1335, 375));
    // Qt makes push buttons in a dialog auto-default, which lets a focused button take over as the
    // default. Turning that off keeps OK in that role.
    for (QPushButton* b : {but_Apply, but_OK, but_Cancel})
        b->setAutoDefault(false);
    setTabOrder(cb_ImportancePareto, cb_CompletenessPareto);
    setTabOrder(cb_CompletenessPareto, dd_Completeness);
    setTabOrder(dd_Completeness, cb_TargetTrend);
    setTabOrder(cb_TargetTrend, but_Problem);
    setTabOrder(but_Problem, cb_ImportanceTrend);
    setTabOrder(cb_ImportanceTrend, but_Apply);
    setTabOrder(but_Apply, but_OK);
    setTabOrder(but_OK, but_Cancel);
    m_QFD::gui::UseTahoma(*this);

    connect(but_OK, &QPushButton::clicked, this, &frm_QFDGraphs::but_OK_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_QFDGraphs::but_Cancel_Click);
    connect(but_Apply, &QPushButton::clicked, this, &frm_QFDGraphs::but_Apply_Click);
    connect(but_Problem, &QToolButton::clicked, this, &frm_QFDGraphs::but_Problem_Click);
    // toggled and currentIndexChanged also fire when code changes the control, so loading the
    // dialog enables Apply as well. That is why Form_Load disables it at its very end.
    connect(cb_CompletenessPareto, &QCheckBox::toggled, this, &frm_QFDGraphs::cb_CompletenessPareto_Click);
    connect(cb_ImportancePareto, &QCheckBox::toggled, this, &frm_QFDGraphs::cb_ImportancePareto_Click);
    connect(cb_ImportanceTrend, &QCheckBox::toggled, this, &frm_QFDGraphs::cb_ImportanceTrend_Click);
    connect(cb_TargetTrend, &QCheckBox::toggled, this, &frm_QFDGraphs::cb_TargetTrend_Click);
    connect(dd_Completeness, &QComboBox::currentIndexChanged, this, &frm_QFDGraphs::dd_Completeness_Click);
    // Inside the frame marks it active, the buttons outside mark it inactive.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        qelFrameControl1->Focus(w != but_OK && w != but_Cancel && w != but_Apply);
    });
    for (QWidget* w : std::initializer_list<QWidget*>{cb_ImportancePareto, cb_CompletenessPareto,
                                                      dd_Completeness, cb_TargetTrend, but_Problem,
                                                      cb_ImportanceTrend, but_Apply, but_OK, but_Cancel})
        focus->Watch(w);
}

void frm_QFDGraphs::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_QFDGraphs.Form_Load", [&] {
        const Model m = m_QFD::ReadGraphs(Sheet());
        but_Problem->setVisible(m.problemVisible);
        // Must come before setModel, which leaves the check mark of a disabled target trend box
        // untouched.
        cb_TargetTrend->setEnabled(m.targetTrendEnabled);
        std::vector<std::string> labels;
        m_QFDTemplate::GetWhatColumnLabels(labels);
        dd_Completeness->clear();
        // The labels are used from index 1, so the vector must hold at least seven entries. Label
        // 1 becomes entry 0 of the list, and completenessColumn is this index counted from 0.
        for (size_t i = 1; i <= 6; ++i)
            dd_Completeness->addItem(QString::fromStdString(qel::At(labels, i)));
        setModel(m);
        // The list starts enabled even if its check box is clear, overriding what the toggle
        // handler may have set during setModel. From the first click on, it follows the box.
        dd_Completeness->setEnabled(true);
        but_Apply->setVisible(false);
        but_Apply->setEnabled(false);
    });
}

// Has its own try block instead of Trapped because a failure must also put the zoom back. The
// bracket is declared outside the try, so it stays open until the catch block is done; app is null
// until the application has been reached, which tells the catch whether there is a zoom to
// restore.
void frm_QFDGraphs::but_Apply_Click() {
    std::optional<m_Interface::EditBracket> bracket;
    qelxl::Application* app = nullptr;
    double zoom = 100;
    try {
        qelxl::Worksheet& ws = Sheet();
        const Layout l = m_QFD::ReadLayout(ws);
        bracket.emplace();
        app = &App();
        zoom = app->ActiveWindow().Zoom();
        // A window at 75 percent, for example, is drawn at 100 and set back to 75 afterwards, on
        // success and on failure alike.
        if (zoom != 100) app->ActiveWindow().SetZoom(100);
        // The dialog steps aside while the target trend strip is drawn.
        bool shown = false;
        // The callback gets true when drawing starts and false when it ends. shown remembers
        // whether the dialog was visible, so one that was hidden from the start is not brought up
        // by the second call.
        m_QFD::ApplyGraphs(ws, l, model(), [&](bool drawing) {
            if (drawing) {
                shown = isVisible();
                hide();
            } else if (shown) {
                show();
            }
        });
        app->ActiveWindow().SetZoom(zoom);
        // The charts are drawn: the bracket must not draw them a second time.
        State().ParetoChartShown = false;
        // The bracket is finished before Apply is disabled. If anything up to here throws, Apply
        // stays enabled and the user can try again.
        bracket->finish();
        but_Apply->setEnabled(false);
    } catch (...) {
        HandOver("frm_QFDGraphs.but_Apply_Click");
        if (app) qel::ResumeNext([&] { app->ActiveWindow().SetZoom(zoom); });
    }
}

// Calls the handler rather than the button, so the choices are applied even when Apply is disabled
// or hidden.
void frm_QFDGraphs::but_OK_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDGraphs.but_OK_Click", [&] {
        but_Apply_Click();
        accept();
    });
}

void frm_QFDGraphs::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDGraphs.but_Cancel_Click", [&] { reject(); });
}

// Only gives information and changes no setting. The user can reach it only if the model read in
// Form_Load had problemVisible set, since the button is hidden otherwise.
void frm_QFDGraphs::but_Problem_Click() {
    qelcommon::Trapped(HandOver, "frm_QFDGraphs.but_Problem_Click", [&] {
        qel::MsgBox(
            "This feature is not available in Excel 97 due to memory limitations and a catastrophic charting "
            "bug.\nTo use this feature, you must be running Excel 2000 or higher.",
            qel::vbInformation | qel::vbOKOnly, "Tavrin Warning");
    });
}

void frm_QFDGraphs::cb_CompletenessPareto_Click() {
    but_Apply->setEnabled(true);
    dd_Completeness->setEnabled(cb_CompletenessPareto->isChecked());
}

void frm_QFDGraphs::cb_ImportancePareto_Click() {
    but_Apply->setEnabled(true);
}

void frm_QFDGraphs::cb_ImportanceTrend_Click() {
    but_Apply->setEnabled(true);
}

void frm_QFDGraphs::cb_TargetTrend_Click() {
    but_Apply->setEnabled(true);
}

void frm_QFDGraphs::dd_Completeness_Click() {
    but_Apply->setEnabled(true);
}

frm_QFDGraphs::Model frm_QFDGraphs::model() const {
    Model m;
    m.importancePareto = cb_ImportancePareto->isChecked();
    m.completenessPareto = cb_CompletenessPareto->isChecked();
    m.completenessColumn = dd_Completeness->currentIndex();
    m.targetTrend = cb_TargetTrend->isChecked();
    m.targetTrendEnabled = cb_TargetTrend->isEnabled();
    m.importanceTrend = cb_ImportanceTrend->isChecked();
    // isVisible() would be false for any control while the dialog itself is not on screen.
    // isHidden() tells only whether this button was hidden explicitly.
    m.problemVisible = !but_Problem->isHidden();
    return m;
}

// Sets the choices only: targetTrendEnabled and problemVisible are not applied here but in
// Form_Load. The drop-down list must already be filled, or the index has no entry to select.
void frm_QFDGraphs::setModel(const Model& m) {
    cb_ImportancePareto->setChecked(m.importancePareto);
    cb_CompletenessPareto->setChecked(m.completenessPareto);
    dd_Completeness->setCurrentIndex(m.completenessColumn);
    if (cb_TargetTrend->isEnabled()) cb_TargetTrend->setChecked(m.targetTrend);
    cb_ImportanceTrend->setChecked(m.importanceTrend);
}

} // namespace qelTavrin3
