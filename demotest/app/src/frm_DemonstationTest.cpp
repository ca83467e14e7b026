/*
 * Builds the planner's main window and ties its controls to the calculation and the stored
 * settings. The constructor creates and connects the controls, then restores the stored choices by
 * setting them, which runs the same handlers as a user's click. Those handlers relabel and hide
 * fields, store the choice, empty outdated results and enable Calculate. Calculate copies the
 * controls into a PlannerForm, runs the maths on it, saves the values it read and writes texts and
 * colours back. The click handlers run inside Trapped, which hands a failure to the error
 * reporting under the handler's name.
 */
#include "qelProofwell/app/frm_DemonstationTest.h"

#include "qelProofwell/app/frm_Options.h"
#include "qelProofwell/app/m_Interface.h"

#include "common/EntryTrap.h"
#include "common/ErrorReporting.h"
#include "common/MExceptionHandler.h"
#include "common/gui/frm_About2.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/keyboard.h"
#include "qel/msgbox.h"
#include "qel/scope_exit.h"
#include "qel/trail.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <map>
#include <vector>

namespace qelProofwell {

using qel::gui::ImageCombo;
using qel::gui::qelFrameControl;
namespace app = m_Interface;

namespace {

// Joined with the name of the calculation in but_Calculate_Click to name the procedure when saving
// its values fails.
constexpr const char* kFormName = "qelProofwell.frm_DemonstationTest.";

const QColor kWhite(255, 255, 255);
// More than a decoration: ToForm compares a box's background with this exact colour to tell which
// boxes were refused.
const QColor kRed(255, 0, 0);
const QColor kLocked(224, 224, 224);

// Positions are kept in twips, as the window was drawn; a pixel is 15 twips on
// a 96-dpi screen, stretched a little because the fonts here run wider.
constexpr double kPixelsPerTwip = 1.2 / 15.0;
// Adding a half before the cut rounds to the nearest pixel: 285 twips times 0.08 is 22.8 and gives
// 23. This holds for zero and positive positions.
int px(int twips) {
    return static_cast<int>(twips * kPixelsPerTwip + 0.5);
}
// Hands the widget back with its own type, so that it can be created, placed and stored in one
// expression.
template <class W> W* place(W* w, int left, int top, int width, int height) {
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}

void setBack(QLineEdit* box, const QColor& colour) {
    QPalette p = box->palette();
    // Base is the role that BackColor reads back, so both must use the same one.
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

QLabel* label(QWidget* parent, const char* caption, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(align);
    return l;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}
// A caption as the messages name it, without its access key's mark.
std::string Caption(const QLabel* label) {
    // Works on a copy of the text, so the label on the window keeps its mark: "&Beta:" gives
    // "Beta:".
    return S(QString(label->text()).remove('&'));
}

// These texts are what Form_Load compares the stored value with, so a change here needs the same
// change there. Test Time also stands for no choice, which matches the fallback used when loading.
const char* FindSetting(Find find) {
    switch (find) {
    case Find::TestUnits:
        return "Test Units";
    case Find::Failures:
        return "Failures";
    case Find::Confidence:
        return "Confidence";
    default:
        return "Test Time";
    }
}

} // namespace

frm_DemonstationTest::frm_DemonstationTest(QWidget* parent) : QMainWindow(parent) {
    // The controls must exist first, since the two steps after it use them. Initialising comes
    // before loading because it disables Calculate, and the handlers that loading runs enable it
    // again.
    build();
    Form_Initialize();
    Form_Load();
}

frm_DemonstationTest::~frm_DemonstationTest() {
    // A window that was closed has been unloaded already; one destroyed without a close is
    // unloaded here.
    if (!unloaded_) Form_Unload();
}

// Each widget gets a parent, so Qt deletes it with the window and the members are plain pointers
// that own nothing. The connections and the event filter come after the controls, as they need all
// of them.
void frm_DemonstationTest::build() {
    setObjectName("frm_DemonstationTest");
    setWindowTitle("Proofwell");
    QFont font("Tahoma");
    font.setPointSizeF(8.25);
    setFont(font);

    // Access keys (Alt+F, O, A) open the menus rather than typing into the box
    // that has the focus; F10 opens File, Ctrl+Q exits.
    auto* menu = menuBar();
    QMenu* file = menu->addMenu("&File");
    file->setObjectName("mnuFile");
    mnuFile = file->menuAction();
    mnuExit = file->addAction("E&xit");
    mnuOptions = menu->addAction("&Options");
    mnuAbout = menu->addAction("&About");
    qel::gui::MenuKeys(*this, *mnuExit);
    connect(mnuExit, &QAction::triggered, this, &frm_DemonstationTest::mnuExit_Click);
    connect(mnuOptions, &QAction::triggered, this, &frm_DemonstationTest::mnuOptions_Click);
    connect(mnuAbout, &QAction::triggered, this, &frm_DemonstationTest::mnuAbout_Click);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    // The controls stand at fixed positions without a layout, so the client area has a fixed size
    // too.
    client->setFixedSize(px(5175), px(5295));

    // Goal.
    qelFrame_ProofwellGoal =
        place(new qelFrameControl(" Reliability Test Goal ", client), 120, 120, 4935, 1455);
    // Positions inside a frame count from the frame's own corner. Option buttons with the same
    // parent exclude each other, so the goal and the quantity to find, each in a frame of its own,
    // are chosen independently.
    auto* goal = qelFrame_ProofwellGoal;
    ob_Reliability = place(new QRadioButton("Reliability", goal), 240, 300, 1215, 285);
    ob_BX = place(new QRadioButton("BX", goal), 240, 660, 1215, 285);
    ob_MTBF = place(new QRadioButton("MTBF", goal), 240, 1020, 1215, 285);
    lb_Reliability = place(label(goal, "Required Reliability (%):"), 1440, 300, 2055, 285);
    tb_Reliability = place(new QLineEdit(goal), 3600, 300, 1215, 285);
    lb_Time = place(label(goal, "at Time:"), 1440, 660, 2055, 285);
    tb_DemoTimeMTBF = place(new QLineEdit(goal), 3600, 660, 1215, 285);
    lb_Confidence = place(label(goal, "with Confidence (%):"), 1440, 1020, 2055, 285);
    tb_Confidence = place(new QLineEdit(goal), 3600, 1020, 1215, 285);

    // Distribution assumption.
    qelFrame_DistributionAssumption =
        place(new qelFrameControl(" Distribution Assumption ", client), 120, 1680, 4935, 1095);
    auto* dist = qelFrame_DistributionAssumption;
    lb_Distribution =
        place(label(dist, "Distribution:", Qt::AlignLeft | Qt::AlignVCenter), 240, 300, 1035, 315);
    dd_Distribution = place(new ImageCombo(dist), 1260, 300, 1335, 315);
    cb_DontKnow = place(new QCheckBox("Don't Know", dist), 240, 690, 1695, 285);
    lb_DistAssumpt = place(label(dist, "Beta:"), 2640, 300, 855, 285);
    tb_DistAssump = place(new QLineEdit(dist), 3600, 300, 1215, 285);
    lb_CalcDistAssumption = place(label(dist, "Eta:"), 2640, 690, 855, 285);
    tb_CalcDistAssump = place(new QLineEdit(dist), 3600, 690, 1215, 285);

    // Find.
    qelFrame_Find = place(new qelFrameControl(" Find ", client), 120, 2880, 1695, 1455);
    ob_TestTime = place(new QRadioButton("Test Time", qelFrame_Find), 180, 300, 1455, 255);
    ob_TestUnits = place(new QRadioButton("Test Units", qelFrame_Find), 180, 570, 1455, 255);
    ob_Failures = place(new QRadioButton("Failures", qelFrame_Find), 180, 840, 1455, 255);
    ob_Confidence = place(new QRadioButton("Confidence", qelFrame_Find), 180, 1110, 1455, 255);

    // Given values.
    qelFrame_Given = place(new qelFrameControl(" Given ", client), 1920, 2880, 3135, 1455);
    // The captions of the given values and of the result stay empty here; setFind fills them for
    // the chosen quantity.
    lb_Calculate1 = place(label(qelFrame_Given, ""), 120, 300, 1695, 285);
    lb_Calculate2 = place(label(qelFrame_Given, ""), 120, 660, 1695, 285);
    lb_Calculate3 = place(label(qelFrame_Given, ""), 120, 1020, 1695, 285);
    tb_Calculate1 = place(new QLineEdit(qelFrame_Given), 1860, 300, 1155, 285);
    tb_Calculate2 = place(new QLineEdit(qelFrame_Given), 1860, 660, 1155, 285);
    tb_Calculate3 = place(new QLineEdit(qelFrame_Given), 1860, 1020, 1155, 285);

    // Result.
    qelFrame_Result = place(new qelFrameControl(" Result ", client), 1920, 4440, 3135, 735);
    lb_Result = place(label(qelFrame_Result, ""), 120, 300, 1695, 285);
    tb_Result = place(new QLineEdit(qelFrame_Result), 1860, 300, 1155, 285);

    but_Calculate = place(new QPushButton("Calculate", client), 240, 4680, 1455, 375);

    // The boxes that only show results are passed over by Tab and clicks.
    for (QLineEdit* locked : {tb_CalcDistAssump, tb_Result}) {
        // Read-only stops typing only: the program can still fill and clear these boxes.
        locked->setReadOnly(true);
        locked->setFocusPolicy(Qt::NoFocus);
        setBack(locked, kLocked);
    }
    // Tab in reading order: the goal, its three values, the distribution and
    // its shape, what to find, the given values, Calculate. The arrows move
    // between the option buttons of a frame.
    const std::vector<QWidget*> order = {ob_Reliability, ob_BX,         ob_MTBF,         tb_Reliability,
                                         tb_DemoTimeMTBF, tb_Confidence, dd_Distribution, tb_DistAssump,
                                         cb_DontKnow,     ob_TestTime,   ob_TestUnits,    ob_Failures,
                                         ob_Confidence,   tb_Calculate1, tb_Calculate2,   tb_Calculate3,
                                         but_Calculate};
    // A call places one widget directly after another, so linking each neighbouring pair in turn
    // makes up the whole chain.
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QLineEdit* box : {tb_Reliability, tb_DemoTimeMTBF, tb_Confidence, tb_DistAssump, tb_Calculate1,
                           tb_Calculate2, tb_Calculate3}) {
        setBack(box, kWhite);
        // The signal also comes when code sets a different text, so restoring stored values and
        // writing back after a calculation enable the button as well.
        connect(box, &QLineEdit::textChanged, this, &frm_DemonstationTest::InputBox_Change);
    }
    // What a typed value makes out of date: the goal's boxes and the shape feed
    // the scale and the result, the others the result only.
    for (QLineEdit* box : {tb_Reliability, tb_DemoTimeMTBF, tb_DistAssump})
        connect(box, &QLineEdit::textChanged, this, [this] { clearResults(true); });
    // clearResults ignores these signals while the calculation writes its own boxes; otherwise a
    // value written back would empty the result just found.
    for (QLineEdit* box : {tb_Confidence, tb_Calculate1, tb_Calculate2, tb_Calculate3})
        connect(box, &QLineEdit::textChanged, this, [this] { clearResults(false); });

    // Calculate is the window's default button: Enter presses it wherever the
    // focus is, and a press leaves the focus where it was.
    but_Calculate->setDefault(true);
    but_Calculate->setFocusPolicy(Qt::TabFocus);
    // Qt gives the main Return key and the keypad's Enter separate codes, so each needs its own
    // shortcut.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, [this] {
            if (but_Calculate->isEnabled()) but_Calculate->click();
        });

    // A selection made in code runs the same handler as the user's.
    const auto onSelect = [this](QRadioButton* option, void (frm_DemonstationTest::*handler)()) {
        // A change of choice emits toggled from the button that goes off as well as from the one
        // that goes on, and only the latter may run its handler. Checking a button that is already
        // checked emits nothing, so code that needs the handler in that case has to call it
        // directly.
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    onSelect(ob_Reliability, &frm_DemonstationTest::ob_Reliability_Click);
    onSelect(ob_BX, &frm_DemonstationTest::ob_BX_Click);
    onSelect(ob_MTBF, &frm_DemonstationTest::ob_MTBF_Click);
    onSelect(ob_TestTime, &frm_DemonstationTest::ob_TestTime_Click);
    onSelect(ob_TestUnits, &frm_DemonstationTest::ob_TestUnits_Click);
    onSelect(ob_Failures, &frm_DemonstationTest::ob_Failures_Click);
    onSelect(ob_Confidence, &frm_DemonstationTest::ob_Confidence_Click);
    connect(cb_DontKnow, &QCheckBox::toggled, this, &frm_DemonstationTest::cb_DontKnow_Click);
    connect(dd_Distribution, &ImageCombo::Click, this, &frm_DemonstationTest::dd_Distribution_Click);
    connect(but_Calculate, &QPushButton::clicked, this, &frm_DemonstationTest::but_Calculate_Click);
    // The captions of the boxes take access keys as the window shows.
    qel::gui::DialogKeys(*this);

    // Focus events go to the control and not to its window, so the window watches the controls
    // through eventFilter to mark the frame in use.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ob_Reliability, ob_BX, ob_MTBF, tb_Reliability, tb_DemoTimeMTBF, tb_Confidence, cb_DontKnow,
             dd_Distribution, tb_DistAssump, tb_CalcDistAssump, ob_TestTime, ob_TestUnits, ob_Failures,
             ob_Confidence, tb_Calculate1, tb_Calculate2, tb_Calculate3, tb_Result, but_Calculate})
        w->installEventFilter(this);
}

void frm_DemonstationTest::Form_Initialize() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.Form_Initialize",
                       [&] {
                           // Asking for the handle makes Qt create the native window, so reports
                           // have an owner before the window is shown.
                           app::MainHwnd = static_cast<std::uintptr_t>(winId());
                           qelcommon::m_Interface::Reporter().OwnerWindow(app::MainHwnd);
                           but_Calculate->setEnabled(false);
                       });
}

void frm_DemonstationTest::Form_Load() {
    // Form_Load reports nothing: a step that fails is left out and the next one runs.
    const auto step = [](auto&& f) { qel::ResumeNext(f); };
    // The list is filled without its handler, which would store "Weibull" over
    // the stored choice before step 5 reads it.
    step([&] {
        // Lasts to the end of this step, covering both the filling and the first selection.
        const QSignalBlocker quiet(dd_Distribution);
        dd_Distribution->Add({}, {}, "Weibull");
        dd_Distribution->Add({}, {}, "Exponential");
        // Entries are counted from 1, so this selects "Weibull".
        dd_Distribution->SelectedItem(1);
    });
    // An empty or non-numeric value leaves the decimal places as they were.
    if (const auto places = app::ReadWholeSetting("AppDecPlaces", -32768, 32767))
        app::AppDecPlaces = static_cast<std::int16_t>(*places);
    // Both choices are read before a button is checked, because the handlers that checking runs
    // store "Mode" and "Find" themselves. A read that fails leaves its text empty, which leads to
    // the defaults below.
    std::string mode, find;
    step([&] { mode = app::ReadSetting("Mode"); });
    step([&] { find = app::ReadSetting("Find"); });
    step([&] {
        // An empty or unknown text falls back to the reliability goal. Checking the button runs
        // its handler, which sets the captions and stores the mode again.
        QRadioButton* goal = mode == "BX" ? ob_BX : mode == "MTBF" ? ob_MTBF : ob_Reliability;
        goal->setChecked(true);
    });
    step([&] {
        // Here the fallback is Test Time. Checking an option runs setFind, which fills the
        // captions of the given values.
        QRadioButton* option = find == "Test Units"   ? ob_TestUnits
                               : find == "Confidence" ? ob_Confidence
                               : find == "Failures"   ? ob_Failures
                                                      : ob_TestTime;
        option->setChecked(true);
    });
    // Each box is a step of its own, so a value that cannot be read does not keep the others from
    // being restored.
    step([&] { tb_Reliability->setText(Q(app::ReadSetting("Reliability"))); });
    step([&] { tb_DemoTimeMTBF->setText(Q(app::ReadSetting("DemoTime"))); });
    step([&] { tb_DistAssump->setText(Q(app::ReadSetting("DistAssump"))); });
    step([&] {
        // A missing, empty or out-of-range position leaves "Weibull".
        const auto stored = app::ReadWholeSetting("Distribution", 1, dd_Distribution->Count());
        {
            const QSignalBlocker quiet(dd_Distribution);
            // The stored position was limited to 1 up to the number of entries, so the index
            // exists in the list.
            dd_Distribution->SelectedItem(static_cast<int>(stored.value_or(1)));
        }
        // The combo raises nothing for an entry that was selected already.
        dd_Distribution_Click();
    });
    step([&] { tb_Calculate1->setText(Q(app::ReadSetting("Calculate1"))); });
    step([&] { tb_Calculate2->setText(Q(app::ReadSetting("Calculate2"))); });
    step([&] { tb_Calculate3->setText(Q(app::ReadSetting("Calculate3"))); });
    step([&] { tb_Confidence->setText(Q(app::ReadSetting("Confidence"))); });
    step([&] { dd_Distribution->Redraw(); });
}

void frm_DemonstationTest::Form_Unload() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.Form_Unload",
                       [&] {
                           // Set before the filter is removed, so that the destructor does not
                           // repeat the unload even if the removal fails.
                           unloaded_ = true;
                           qelcommon::MExceptionHandler::RemoveExceptionFilter();
                       });
}

void frm_DemonstationTest::closeEvent(QCloseEvent* event) {
    // Runs before the base class handles the event; the destructor, which comes later, finds
    // unloaded_ set.
    Form_Unload();
    QMainWindow::closeEvent(event);
}

// ---- goal ---------------------------------------------------------------

void frm_DemonstationTest::ob_Reliability_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.ob_Reliability_Click",
                       [&] { showLifeGoal("Required Reliability (%):", "Reliability"); });
}

void frm_DemonstationTest::ob_BX_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.ob_BX_Click",
                       [&] { showLifeGoal("Required BX Life (X):", "BX"); });
}

// A reliability or BX goal: the required value at a time, unless the time is
// what is to be found.
void frm_DemonstationTest::showLifeGoal(const char* caption, const char* mode) {
    // Reliability and BX share one box, so only the caption changes and a value typed for one goal
    // stays in place for the other.
    lb_Reliability->setText(caption);
    lb_Reliability->setVisible(true);
    tb_Reliability->setVisible(true);
    lb_Time->setText("at Time:");
    // Whether the time is shown depends on the Don't Know box alone: the distribution-free design
    // uses no goal time.
    lb_Time->setVisible(!cb_DontKnow->isChecked());
    tb_DemoTimeMTBF->setVisible(!cb_DontKnow->isChecked());
    app::WriteSetting("Mode", std::string(mode));
    // The goal feeds both the scale and the result, so both are out of date.
    clearResults(true);
    but_Calculate->setEnabled(true);
    // The rewritten captions take access keys again.
    if (isVisible()) qel::gui::DialogKeys(*this);
}

void frm_DemonstationTest::ob_MTBF_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.ob_MTBF_Click",
                       [&] {
                           // The distribution-free design has no MTBF goal.
                           if (cb_DontKnow->isChecked()) {
                               // Checking this button unchecks MTBF and runs ob_Reliability_Click,
                               // which sets the captions and stores "Reliability". Hence the
                               // return: going on would store "MTBF" over it.
                               ob_Reliability->setChecked(true);
                               return;
                           }
                           lb_Reliability->setVisible(false);
                           tb_Reliability->setVisible(false);
                           // The box that holds the time of the other goals takes the required
                           // MTBF here, so the caption has to say which one is meant.
                           lb_Time->setText("Required MTBF:");
                           lb_Time->setVisible(true);
                           tb_DemoTimeMTBF->setVisible(true);
                           app::WriteSetting("Mode", std::string("MTBF"));
                           clearResults(true);
                           but_Calculate->setEnabled(true);
                           if (isVisible()) qel::gui::DialogKeys(*this);
                       });
}

// ---- find ---------------------------------------------------------------

void frm_DemonstationTest::setFind(Find find) {
    // The captions depend on the Don't Know box as well as on the quantity, so this has to run
    // again whenever that box changes.
    const FindCaptions captions = CaptionsFor(cb_DontKnow->isChecked(), find);
    lb_Calculate1->setText(Q(captions.calculate1));
    lb_Calculate2->setText(Q(captions.calculate2));
    lb_Result->setText(Q(captions.result));
    // Two given values are enough for a known distribution, except when the confidence is sought.
    // The distribution-free design takes a third one in each case.
    const bool third = cb_DontKnow->isChecked() || find == Find::Confidence;
    // Left alone when the field is hidden, so the label may still carry the text of an earlier
    // choice.
    if (third) lb_Calculate3->setText(Q(captions.calculate3));
    lb_Calculate3->setVisible(third);
    tb_Calculate3->setVisible(third);
    // The confidence is an input of the goal unless it is the quantity to be found.
    lb_Confidence->setVisible(find != Find::Confidence);
    tb_Confidence->setVisible(find != Find::Confidence);
    app::WriteSetting("Find", std::string(FindSetting(find)));
    // Only the result is emptied: the scale follows from the goal and the shape, which this choice
    // does not touch.
    tb_Result->clear();
    but_Calculate->setEnabled(true);
    // The rewritten captions take access keys again.
    if (isVisible()) qel::gui::DialogKeys(*this);
}

void frm_DemonstationTest::ob_TestTime_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.ob_TestTime_Click",
                       [&] { setFind(Find::TestTime); });
}

void frm_DemonstationTest::ob_TestUnits_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.ob_TestUnits_Click",
                       [&] { setFind(Find::TestUnits); });
}

void frm_DemonstationTest::ob_Failures_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.ob_Failures_Click",
                       [&] { setFind(Find::Failures); });
}

void frm_DemonstationTest::ob_Confidence_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.ob_Confidence_Click",
                       [&] { setFind(Find::Confidence); });
}

// ---- distribution -------------------------------------------------------

void frm_DemonstationTest::dd_Distribution_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.dd_Distribution_Click",
                       [&] { dd_Distribution_Change(); });
}

void frm_DemonstationTest::dd_Distribution_Change() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver,
                       "qelProofwell.frm_DemonstationTest.dd_Distribution_Change", [&] {
                           const auto selected = dd_Distribution->SelectedItem();
                           // Without a selected entry nothing is relabelled or stored.
                           if (!selected) return;
                           const bool weibull = selected->Text == "Weibull";
                           const bool free = cb_DontKnow->isChecked();
                           // Only the Weibull distribution takes a shape value, so for the
                           // exponential one its caption is emptied and its box is disabled and
                           // hidden.
                           lb_DistAssumpt->setText(weibull ? "Beta:" : "");
                           tb_DistAssump->setEnabled(weibull);
                           lb_DistAssumpt->setVisible(weibull && !free);
                           tb_DistAssump->setVisible(weibull && !free);
                           lb_CalcDistAssumption->setText(weibull ? "Eta:" : "Lamda:");
                           // The position counts from 1, as Form_Load expects, and is stored as a
                           // number because it is read back with ReadWholeSetting.
                           app::WriteSetting("Distribution", static_cast<double>(selected->Index));
                           clearResults(true);
                           but_Calculate->setEnabled(true);
                           if (isVisible()) qel::gui::DialogKeys(*this);
                       });
}

void frm_DemonstationTest::cb_DontKnow_Click() {
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.cb_DontKnow_Click", [&] {
            const bool free = cb_DontKnow->isChecked();
            const bool weibull = dd_Distribution->Text() == "Weibull";
            // Hiding the goal frame hides the controls inside it too. The time and MTBF controls
            // also get a flag of their own, which decides whether they appear when the frame comes
            // back.
            for (QWidget* w : std::initializer_list<QWidget*>{
                     dd_Distribution, lb_Distribution, lb_CalcDistAssumption, tb_CalcDistAssump, lb_Time,
                     tb_DemoTimeMTBF, ob_MTBF, qelFrame_ProofwellGoal})
                w->setVisible(!free);
            // The shape returns only for Weibull; turning Don't Know off must not show it for the
            // exponential distribution.
            lb_DistAssumpt->setVisible(!free && weibull);
            tb_DistAssump->setVisible(!free && weibull);
            // The first option changes its meaning with the mode but remains Find::TestTime for
            // the calculation and "Test Time" in the settings.
            ob_TestTime->setText(free ? "Reliability" : "Test Time");
            // The given and result frames take the labels of the new mode.
            if (ob_TestTime->isChecked())
                ob_TestTime_Click();
            else
                ob_TestTime->setChecked(true);
            // Matters when Don't Know is turned on: the MTBF goal does not exist there, so the
            // choice moves to Reliability and its handler updates the rest.
            if (ob_MTBF->isChecked()) ob_Reliability->setChecked(true);
        });
}

void frm_DemonstationTest::InputBox_Change() {
    // Emptying the outdated results is left to the other connections of the same signal, since not
    // every box affects the scale.
    but_Calculate->setEnabled(true);
}

void frm_DemonstationTest::clearResults(bool scaleToo) {
    if (showingResults_) return; // the calculation writing its own boxes
    // Neither box is connected to the handlers of the input boxes, so clearing them starts no
    // further change.
    tb_Result->clear();
    if (scaleToo) tb_CalcDistAssump->clear();
}

// ---- calculation --------------------------------------------------------

QLineEdit* frm_DemonstationTest::boxOf(Box box) const {
    switch (box) {
    case Box::Reliability:
        return tb_Reliability;
    case Box::DemoTimeMTBF:
        return tb_DemoTimeMTBF;
    case Box::Confidence:
        return tb_Confidence;
    case Box::DistAssump:
        return tb_DistAssump;
    case Box::Calculate1:
        return tb_Calculate1;
    case Box::Calculate2:
        return tb_Calculate2;
    // Leaves the switch, so the function ends in a return whatever value it was given.
    case Box::Calculate3:
        break;
    }
    return tb_Calculate3;
}

QColor frm_DemonstationTest::BackColor(const QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

// Takes a complete copy, so the calculation works on plain texts and flags and does not touch the
// controls.
PlannerForm frm_DemonstationTest::ToForm() const {
    PlannerForm form;
    form.cb_DontKnow = cb_DontKnow->isChecked();
    form.dd_Distribution = S(dd_Distribution->Text());
    // The buttons exclude each other, so the order of the questions does not matter; None is the
    // answer when no button is checked.
    form.goal = ob_MTBF->isChecked()          ? Goal::MTBF
                : ob_Reliability->isChecked() ? Goal::Reliability
                : ob_BX->isChecked()          ? Goal::BX
                                              : Goal::None;
    form.find = ob_TestTime->isChecked()     ? Find::TestTime
                : ob_TestUnits->isChecked()  ? Find::TestUnits
                : ob_Failures->isChecked()   ? Find::Failures
                : ob_Confidence->isChecked() ? Find::Confidence
                                             : Find::None;
    form.tb_Reliability = S(tb_Reliability->text());
    form.tb_DemoTimeMTBF = S(tb_DemoTimeMTBF->text());
    form.tb_Confidence = S(tb_Confidence->text());
    form.tb_DistAssump = S(tb_DistAssump->text());
    form.tb_Calculate1 = S(tb_Calculate1->text());
    form.tb_Calculate2 = S(tb_Calculate2->text());
    form.tb_Calculate3 = S(tb_Calculate3->text());
    // The captions go along because they change with the choice, and the messages name a box by
    // its caption.
    form.lb_Calculate1 = Caption(lb_Calculate1);
    form.lb_Calculate2 = Caption(lb_Calculate2);
    form.lb_Calculate3 = Caption(lb_Calculate3);
    form.tb_Result = S(tb_Result->text());
    form.tb_CalcDistAssump = S(tb_CalcDistAssump->text());
    // The window keeps no separate flag for a refused box: the background is the record. It stays
    // red while the user types and is settled again by the next calculation.
    for (std::size_t i = 0; i < kBoxCount; ++i)
        form.red[i] = BackColor(boxOf(static_cast<Box>(i))) == kRed;
    form.AppDecPlaces = app::AppDecPlaces;
    return form;
}

void frm_DemonstationTest::FromForm(const PlannerForm& form) {
    // Setting a text moves the cursor to the end and drops the undo history, so a box whose text
    // has not changed is left alone.
    const auto set = [](QLineEdit* box, const std::string& text) {
        if (box->text() != Q(text)) box->setText(Q(text));
    };
    set(tb_Reliability, form.tb_Reliability);
    set(tb_DemoTimeMTBF, form.tb_DemoTimeMTBF);
    set(tb_Confidence, form.tb_Confidence);
    set(tb_DistAssump, form.tb_DistAssump);
    set(tb_Calculate1, form.tb_Calculate1);
    set(tb_Calculate2, form.tb_Calculate2);
    set(tb_Calculate3, form.tb_Calculate3);
    set(tb_Result, form.tb_Result);
    set(tb_CalcDistAssump, form.tb_CalcDistAssump);
}

void frm_DemonstationTest::but_Calculate_Click() {
    // Chosen before the calculation, so a failed save is reported under the calculation that was
    // run.
    const char* procedure = cb_DontKnow->isChecked() ? "CalculateNonParametric" : "CalculateParametric";
    qelcommon::Trapped(
        qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.but_Calculate_Click", [&] {
            // Emptied before the form is filled, so an old result neither enters the calculation
            // nor remains on view when the input is refused.
            tb_Result->clear();
            PlannerForm form = ToForm();
            PlannerEffects fx;
            // Changes the form in place and collects warning, values to save and errors in fx; the
            // window itself is updated in the steps that follow.
            Calculate(form, fx);

            // What the calculation read it saved at once, even when a later box was
            // refused; a store that fails is reported once and the rest is not tried.
            qelcommon::Trapped(qelcommon::m_Interface::HandOver, std::string(kFormName) + procedure, [&] {
                for (const auto& [name, text] : fx.saved)
                    app::WriteSetting(name, text);
            });
            {
                // While this is set, the text changes caused by FromForm do not empty the results
                // being written. The guard resets it even if FromForm throws; left set, later
                // typing would no longer clear an outdated result.
                showingResults_ = true;
                const qel::ScopeExit shown([this] { showingResults_ = false; });
                FromForm(form);
            }
            // Shown after the texts are in place and before the boxes are coloured, so the red
            // marks appear once the message is closed.
            if (fx.warning) qel::MsgBox(*fx.warning, qel::vbOKOnly | qel::vbExclamation, kWarningTitle);
            // Each input box is set either way, so a box refused last time turns white again when
            // it passes.
            for (std::size_t i = 0; i < kBoxCount; ++i)
                setBack(boxOf(static_cast<Box>(i)), form.red[i] ? kRed : kWhite);
            // Handed over last, when the window already shows the outcome, each under the
            // procedure that raised it.
            for (const PlannerError& e : fx.errors)
                qelcommon::m_Interface::Reporter().HandOver(e.procedure, e.error);
        });
    // Disabled whatever the calculation did, until an input or a choice changes.
    but_Calculate->setEnabled(false);
    // Comes after the button is disabled, since that is what moves the focus on.
    keepFocusOnChoice();
}

// The button pressed from the keyboard gives the focus up as it is disabled.
// Where the focus lands on an option that is not chosen, the arrows would move
// it without choosing; it goes to the chosen option of that frame instead.
void frm_DemonstationTest::keepFocusOnChoice() {
    // Null when nothing has the focus or when the focused widget is no option button; there is
    // nothing to correct then.
    auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    if (!option || option->isChecked() || option->window() != this) return;
    // Only direct children are searched, which are the options that exclude each other. If the
    // focus landed on Test Time while Failures is chosen, it goes to Failures.
    for (QRadioButton* other :
         option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isChecked() && other->isVisible()) {
            // Raises a focus event, so eventFilter marks the frame as it does for the Tab key.
            other->setFocus(Qt::TabFocusReason);
            return;
        }
}

// ---- focus marking ------------------------------------------------------

void frm_DemonstationTest::SetFrameInactive() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.SetFrameInactive",
                       [&] {
                           // The search goes through the whole tree, as the frames are children of
                           // the central widget and not of the window itself.
                           for (qelFrameControl* frame : findChildren<qelFrameControl*>())
                               frame->Focus(false);
                       });
}

void frm_DemonstationTest::markFrame(qelFrameControl* frame) {
    // Clearing all marks first leaves at most one frame marked; a null frame leaves none.
    SetFrameInactive();
    if (frame) frame->Focus(true);
}

bool frm_DemonstationTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.GotFocus",
                           [&] {
                               auto* w = qobject_cast<QWidget*>(watched);
                               // Calculate stands outside the frames, so reaching it only takes
                               // the mark away.
                               if (w == but_Calculate) {
                                   SetFrameInactive();
                               } else if (w) {
                                   qelFrameControl* frame = nullptr;
                                   // Climbs from the control to the nearest enclosing frame and
                                   // stops there, or at the top with none found.
                                   for (QWidget* p = w->parentWidget(); p && !frame; p = p->parentWidget())
                                       frame = qobject_cast<qelFrameControl*>(p);
                                   markFrame(frame);
                               }
                               // A text box selects its whole text on focus: after the click that placed the
                               // caret, or at once, so that what is typed next is kept.
                               if (auto* box = qobject_cast<QLineEdit*>(watched)) {
                                   // A click delivers the focus before the mouse press places the
                                   // caret, so selecting at once would be undone. The zero timer
                                   // waits until the press is handled, and naming the box as its
                                   // context drops the call if the box is deleted first.
                                   if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                                       QTimer::singleShot(0, box, [box] { box->selectAll(); });
                                   else
                                       box->selectAll();
                               }
                           });
    }
    // The focus event is only observed: it goes on to the control as usual.
    return QMainWindow::eventFilter(watched, event);
}

// ---- menus --------------------------------------------------------------

void frm_DemonstationTest::mnuExit_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.mnuExit_Click",
                       [&] {
                           // Closing runs Form_Unload through closeEvent, which removes the filter
                           // once more, so the removal has to bear being repeated.
                           qelcommon::MExceptionHandler::RemoveExceptionFilter();
                           close();
                       });
}

std::unique_ptr<frm_Options> frm_DemonstationTest::PrepareOptions() {
    // The window is passed twice: as the planner whose Calculate handler Apply runs, and as the
    // dialog's parent. The returned pointer owns the dialog and deletes it before the parent
    // could.
    auto options = std::make_unique<frm_Options>(this, this);
    qel::gui::DialogKeys(*options);
    // Form_Load takes any 16-bit number from the settings, so the value may lie outside the list;
    // an index of -1, for one, would leave the combo box without a selection. Such a value leaves
    // the dialog's own initial choice.
    if (app::AppDecPlaces >= 0 && app::AppDecPlaces < options->dd_Decimal->count())
        options->dd_Decimal->setCurrentIndex(app::AppDecPlaces);
    return options;
}

std::unique_ptr<qelcommon::frm_About2> frm_DemonstationTest::PrepareAbout() {
    auto about = std::make_unique<qelcommon::frm_About2>(
        qelcommon::AboutProgram{"Proofwell", app::VersionMajor(), app::VersionMinor(), app::VersionRevision()},
        this);
    // Applied here and not in the menu handler, so a dialog taken straight from this method has
    // its access keys too.
    qel::gui::DialogKeys(*about);
    return about;
}

// The temporary pointer lives until exec returns, so the dialog is deleted as soon as it is
// closed, and the next opening starts from the current decimal places.
void frm_DemonstationTest::mnuOptions_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.mnuOptions_Click",
                       [&] { PrepareOptions()->exec(); });
}

void frm_DemonstationTest::mnuAbout_Click() {
    qelcommon::Trapped(qelcommon::m_Interface::HandOver, "qelProofwell.frm_DemonstationTest.mnuAbout_Click",
                       [&] { PrepareAbout()->exec(); });
}

} // namespace qelProofwell
