/*
 * Runs the "QFD Flow Down" dialog, where the user picks which Hows of the current worksheet go
 * into a new QFD, Pugh, TOPSIS or QEL sheet and what that sheet is called. The constructor builds
 * the controls and then fills them, with loading_ holding off the score handlers until both are
 * done. One radio button takes the Hows marked for flow, the other a range of technical
 * importance; a request without a score window means the marked ones. OK gathers the controls into
 * a request for m_NextQFD::Build, whose outcome decides whether the dialog closes or stays for
 * another try.
 */
#include "qelTavrin3/frm_NextQFD.h"

#include "qelTavrin3/Creation.h"
#include "qelTavrin3/NextQFD.h"
#include "qelTavrin3/Services.h"
#include "qelTavrin3/State.h"

#include "importance_gui.h"
#include "qfd_gui.h"

#include "common/EntryTrap.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/up_down.h"
#include "qel/msgbox.h"
#include "qel/variant.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace qelTavrin3 {

using m_QFD::gui::Named;

namespace {

// Suggested names are cut to this many characters, and the name frame is built with the same
// limit.
constexpr int kMaxName = 30;
// Picture numbers in ImageList1, counted from 1 in the order Build() adds the icons: QFD first,
// matrix second. Reordering one without the other swaps the pictures in the destination list.
constexpr int kQFDPicture = 1, kMatrixPicture = 2;

// The worksheet is looked up in State() on each call, so the dialog holds no pointer to it. With
// none set this raises the object-not-set error instead of dereferencing null, so callers must
// expect an exception.
qelxl::Worksheet& Current() {
    if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet);
    return *State().ExcelWorksheet;
}

// An empty result means the text is no number. Each caller decides what follows: a 0 in its place,
// a warning, or no request at all.
std::optional<double> Number(const QLineEdit* box) {
    return qel::ParseNumber(box->text().toStdString());
}

// The up-downs take whole numbers, halves going to the even one.
int Whole(double v) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    // The limits come before the cast because converting a double outside the range of int is
    // undefined; 3e9 comes out as 1000000.
    return r > 1e6 ? 1000000 : r < -1e6 ? -1000000 : static_cast<int>(r);
}

} // namespace

// The order matters: Form_Load() needs the controls Build() made, and the texts it sets fire
// handlers that are already connected. loading_ is therefore cleared last; earlier, the score
// handlers would act on half-filled boxes.
frm_NextQFD::frm_NextQFD(QWidget* parent) : QDialog(parent) {
    Build();
    m_QFD::gui::UseTahoma(*this);
    Form_Load();
    loading_ = false;
}

frm_NextQFD::~frm_NextQFD() = default;

void frm_NextQFD::Build() {
    setObjectName("frm_NextQFD");
    setWindowTitle("QFD Flow Down");
    qelFrame_FlowDown =
        Named(new qel::gui::qelFrameControl(" Select Hows to Flow Down ", this), "qelFrame_FlowDown");
    ob_Keep = Named(new QRadioButton("Hows marked \"Flow\""), "ob_Keep");
    ob_TechImportance = Named(new QRadioButton("Hows in Technical Importance range:"), "ob_TechImportance");
    Label3 = Named(new QLabel("Minimum"), "Label3");
    Label5 = Named(new QLabel("to"), "Label5");
    Label2 = Named(new QLabel("Maximum"), "Label2");
    tb_MinScore = Named(new QLineEdit, "tb_MinScore");
    tb_MaxScore = Named(new QLineEdit, "tb_MaxScore");
    sb_Min = Named(new qel::gui::UpDown, "sb_Min");
    sb_Max = Named(new qel::gui::UpDown, "sb_Max");
    // The up-downs step through whole numbers from 0 to 5, but it is the text of the box that the
    // score window is read from.
    for (auto [box, updown] : {std::pair{tb_MinScore, sb_Min}, std::pair{tb_MaxScore, sb_Max}}) {
        box->setFixedWidth(40);
        updown->Min(0);
        updown->Max(5);
        updown->Increment(1);
        updown->Value(1);
        updown->BuddyControl(box);
    }
    auto* window = new QHBoxLayout;
    window->addSpacing(20);
    window->addWidget(Label3);
    window->addWidget(tb_MinScore);
    window->addWidget(sb_Min);
    window->addWidget(Label5);
    window->addWidget(Label2);
    window->addWidget(tb_MaxScore);
    window->addWidget(sb_Max);
    window->addStretch(1);
    auto* flow = new QVBoxLayout(qelFrame_FlowDown);
    flow->addWidget(ob_Keep);
    flow->addWidget(ob_TechImportance);
    flow->addLayout(window);

    // The helper creates the frame's widgets and hands back pointers, which are copied into
    // members so that the handlers and model() can reach them.
    const auto properties = m_Importance::gui::MakeDestinationFrame(this, kMaxName, "cb_CopyComments");
    qelFrame_Properties = properties.frame;
    Label4 = properties.typeLabel;
    dd_Destination = properties.destination;
    Label1 = properties.nameLabel;
    tb_Name = properties.name;
    cb_Overwrite = properties.overwrite;
    cb_CopyComments = properties.copyComments;

    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    ImageList1->Add(m_Importance::gui::QFDIcon());
    ImageList1->Add(m_Importance::gui::MatrixIcon());
    StatusBar1 = Named(new qel::gui::StatusBar, "StatusBar1");
    StatusBar1->AddPanel();
    but_Create = Named(new QPushButton("OK"), "but_Create");
    but_Create->setDefault(true); // Enter presses it
    but_Check = Named(new QPushButton("Check"), "but_Check");
    but_Export = Named(new QPushButton("Export"), "but_Export");
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(but_Check);
    buttons->addWidget(but_Export);
    buttons->addStretch(1);
    // A button in a dialog is auto-default unless told otherwise, and would take Enter for itself
    // while it has the focus. Turning that off leaves Enter with OK.
    for (QPushButton* b : {but_Create, but_Cancel, but_Check, but_Export}) {
        b->setAutoDefault(false);
        b->setFixedWidth(80);
    }
    buttons->addWidget(but_Create);
    buttons->addWidget(but_Cancel);
    auto* all = new QVBoxLayout(this);
    all->addWidget(qelFrame_FlowDown);
    all->addWidget(qelFrame_Properties);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    // With no bottom margin the status bar sits on the lower edge of the dialog.
    all->setContentsMargins(8, 8, 8, 0);
    setFixedWidth(400);

    // Connected last, so the starting values given above reach no handler. A radio button's
    // clicked signal follows the user and not setChecked(), whereas textChanged also fires when
    // code sets the text.
    connect(ob_Keep, &QRadioButton::clicked, this, &frm_NextQFD::ob_Keep_Click);
    connect(ob_TechImportance, &QRadioButton::clicked, this, &frm_NextQFD::ob_TechImportance_Click);
    connect(sb_Min, &qel::gui::UpDown::Change, this, &frm_NextQFD::sb_Min_Change);
    connect(sb_Max, &qel::gui::UpDown::Change, this, &frm_NextQFD::sb_Max_Change);
    connect(tb_MinScore, &QLineEdit::textChanged, this, &frm_NextQFD::tb_MinScore_Change);
    connect(tb_MaxScore, &QLineEdit::textChanged, this, &frm_NextQFD::tb_MaxScore_Change);
    connect(dd_Destination, &qel::gui::ImageCombo::Click, this, &frm_NextQFD::dd_Destination_Change);
    connect(tb_Name, &QLineEdit::textChanged, this, &frm_NextQFD::tb_Name_Change);
    connect(but_Create, &QPushButton::clicked, this, &frm_NextQFD::but_Create_Click);
    connect(but_Check, &QPushButton::clicked, this, &frm_NextQFD::but_Check_Click);
    connect(but_Export, &QPushButton::clicked, this, &frm_NextQFD::but_Export_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_NextQFD::but_Cancel_Click);
    // Highlights the frame that holds the focused control, and neither frame for OK, Check or
    // Cancel. A widget named in none of these tests leaves the highlight as it was, so a new
    // control has to be added to the right group.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this](QWidget* w) {
        if (w == ob_Keep || w == tb_MinScore || w == tb_MaxScore || w == sb_Min || w == sb_Max)
            MarkFrames(true, false);
        else if (w == dd_Destination || w == tb_Name || w == cb_Overwrite || w == cb_CopyComments)
            MarkFrames(false, true);
        else if (w == but_Create || w == but_Check || w == but_Cancel)
            MarkFrames(false, false);
    });
    // This has to follow the layout work: widgets created without a parent become children of the
    // dialog only once their layout is installed, and findChildren() would miss them before that.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus) focus->Watch(w);
}

void frm_NextQFD::MarkFrames(bool flowDown, bool properties) {
    qelFrame_FlowDown->Focus(flowDown);
    qelFrame_Properties->Focus(properties);
}

void frm_NextQFD::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_NextQFD.Form_Load", [&] {
        // Remembered for two later uses: the base of the name suggested for a QFD, and the test
        // for a name equal to the source sheet's own.
        sheetName_ = Current().GetName();
        tb_MinScore->setText("1");
        tb_MaxScore->setText("5");
        dd_Destination->ImageList(ImageList1);
        dd_Destination->Clear();
        dd_Destination->Add(std::nullopt, {}, "QFD", kQFDPicture);
        for (const char* text : {"Pugh", "TOPSIS", "QEL"})
            dd_Destination->Add(std::nullopt, {}, text, kMatrixPicture);
        // Entries count from 1, so this preselects QFD.
        dd_Destination->SelectedItem(1);
        dd_Destination->Redraw();
        ob_Keep->setChecked(true);
        // setChecked() above emits no clicked signal, so the first count is requested here, after
        // the score boxes have been filled.
        UpdateStatusBar();
        tb_Name->setText(
            QString::fromStdString(m_Interface::GetUniqueWorksheetName(sheetName_)).left(kMaxName));
        cb_Overwrite->setEnabled(false);
    });
}

// Counts the Hows that would flow down, using the same FlowingHows() call that the creating
// methods use. With keep true the window stays empty and both limits are ignored.
long frm_NextQFD::GetNumberFlow(double minimum, double maximum, bool keep) {
    return qelcommon::Trapped(HandOver, "frm_NextQFD.GetNumberFlow", 0, [&] {
        std::optional<m_NextQFD::ScoreWindow> window;
        if (!keep) window = m_NextQFD::ScoreWindow{minimum, maximum};
        return static_cast<long>(m_NextQFD::FlowingHows(Current(), window).size());
    });
}

void frm_NextQFD::UpdateStatusBar() {
    // With neither button chosen there is nothing to count, and the panel keeps its text.
    if (!ob_Keep->isChecked() && !ob_TechImportance->isChecked()) return;
    // Text that is no number counts as 0 here without a warning; warning the user is left to
    // ScoreChanged().
    const double minimum = Number(tb_MinScore).value_or(0);
    const double maximum = Number(tb_MaxScore).value_or(0);
    const long count = GetNumberFlow(minimum, maximum, ob_Keep->isChecked());
    StatusBar1->PanelText(1, "Number of Hows Selected: " + QString::number(count));
}

// Suggests a fresh name for the chosen kind of sheet, replacing what stands in the name box. A QFD
// is named after the source sheet, a matrix after its own kind: choosing "Pugh" asks for a unique
// name based on "Pugh".
void frm_NextQFD::dd_Destination_Change() {
    qelcommon::Trapped(HandOver, "frm_NextQFD.dd_Destination_Change", [&] {
        std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem();
        if (!item) return;
        const std::string text = item->Text.toStdString();
        std::string base;
        if (text == "QFD")
            base = sheetName_;
        else if (text == "Pugh" || text == "TOPSIS" || text == "QEL")
            base = text;
        else
            return;
        tb_Name->setText(QString::fromStdString(m_Interface::GetUniqueWorksheetName(base)).left(kMaxName));
    });
}

void frm_NextQFD::tb_Name_Change() {
    qelcommon::Trapped(HandOver, "frm_NextQFD.tb_Name_Change", [&] {
        const std::string name = tb_Name->text().toStdString();
        // Overwriting is offered only where there is something to overwrite: the source sheet
        // itself or another sheet that already has the name.
        cb_Overwrite->setEnabled(name == sheetName_ || !m_Interface::IsUniqueWorksheetName(name));
    });
}

void frm_NextQFD::ob_Keep_Click() {
    ob_Keep->setChecked(true);
    UpdateStatusBar();
}

// Also called from the up-down and text handlers, where the user has not touched the radio button;
// hence setChecked() here. It emits no clicked signal, so the call does not repeat itself.
void frm_NextQFD::ob_TechImportance_Click() {
    ob_TechImportance->setChecked(true);
    MarkFrames(true, false);
    UpdateStatusBar();
}

void frm_NextQFD::sb_Min_Change() {
    if (loading_) return;
    // Setting the text runs ScoreChanged(), which may put the other limit in its place if the two
    // would meet or cross.
    tb_MinScore->setText(QString::number(sb_Min->Value()));
    ob_TechImportance_Click();
}

void frm_NextQFD::sb_Max_Change() {
    if (loading_) return;
    tb_MaxScore->setText(QString::number(sb_Max->Value()));
    ob_TechImportance_Click();
}

// Shared by both score boxes. It keeps the minimum below the maximum while the user types, passes
// the number on to the up-down, and switches the dialog to the importance range.
void frm_NextQFD::ScoreChanged(QLineEdit* box, qel::gui::UpDown* updown, bool minimum) {
    if (loading_) return;
    QLineEdit* other = minimum ? tb_MaxScore : tb_MinScore;
    const std::optional<double> value = Number(box);
    if (!value) {
        qel::MsgBox("Please enter a number.", qel::vbOKOnly | qel::vbExclamation, "Tavrin Warning");
        // This fires the text handler again, now with a valid number, before the text is selected
        // for retyping.
        box->setText(minimum ? "1" : "5");
        box->selectAll();
        return;
    }
    const std::optional<double> bound = Number(other);
    // Equal limits count as crossed too. With a maximum of 3, typing 4 as the minimum turns the
    // box into "3" and sets its up-down to 3. The nested text handler then finds 3 against 3 and
    // sets the same text again, which emits no further signal, so this ends. Another box without a
    // number sets no bound.
    const bool crossed = bound && (minimum ? !(*value < *bound) : !(*value > *bound));
    if (crossed) {
        box->setText(other->text());
        updown->Value(Whole(*bound));
        return;
    }
    updown->Value(Whole(*value));
    if (!ob_TechImportance->isChecked()) ob_TechImportance_Click();
}

void frm_NextQFD::tb_MinScore_Change() {
    ScoreChanged(tb_MinScore, sb_Min, true);
}

void frm_NextQFD::tb_MaxScore_Change() {
    ScoreChanged(tb_MaxScore, sb_Max, false);
}

void frm_NextQFD::SelectName() {
    tb_Name->setFocus();
    tb_Name->selectAll();
}

// Returns true when the name was refused, not when the sheet was created. The two unnamed
// parameters are ignored: the choice of Hows and the comment setting come from the controls.
// Errors are not trapped here and reach the caller.
bool frm_NextQFD::CreateNextQFD(const std::string& name, long, const std::string&, bool overwrite) {
    m_NextQFD::Request r;
    r.destination = "QFD";
    r.name = name;
    r.overwrite = overwrite;
    r.copyComments = cb_CopyComments->isChecked();
    if (ob_TechImportance->isChecked())
        r.window = m_NextQFD::ScoreWindow{Number(tb_MinScore).value_or(0), Number(tb_MaxScore).value_or(0)};
    const m_NextQFD::Outcome outcome =
        m_NextQFD::CreateNextQFD(r, m_NextQFD::FlowingHows(Current(), r.window));
    return outcome == m_NextQFD::Outcome::RefusedName;
}

// Same contract as CreateNextQFD(), true meaning a refused name, but for the matrix kinds.
bool frm_NextQFD::CreateNextSelection(const std::string& name, long, const std::string&, bool overwrite,
                                      const std::string& destination) {
    m_NextQFD::Request r;
    r.destination = destination;
    r.name = name;
    r.overwrite = overwrite;
    r.copyComments = cb_CopyComments->isChecked();
    if (ob_TechImportance->isChecked())
        r.window = m_NextQFD::ScoreWindow{Number(tb_MinScore).value_or(0), Number(tb_MaxScore).value_or(0)};
    // Any destination other than "Pugh" or "TOPSIS" ends up as a QEL matrix, so callers must pass
    // one of the matrix names.
    const WorksheetType kind = destination == "Pugh"     ? qelPugh
                               : destination == "TOPSIS" ? qelTOPSIS
                                                         : qelQELMatrix;
    const m_NextQFD::Outcome outcome =
        m_NextQFD::CreateNextSelection(r, m_NextQFD::FlowingHows(Current(), r.window), kind);
    return outcome == m_NextQFD::Outcome::RefusedName;
}

void frm_NextQFD::but_Create_Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool close = true;
    qelcommon::Trapped(HandOver, "frm_NextQFD.but_Create_Click", [&] {
        const std::optional<double> minimum = Number(tb_MinScore), maximum = Number(tb_MaxScore);
        const bool mode = ob_Keep->isChecked() || ob_TechImportance->isChecked();
        if (minimum && maximum && mode) {
            m_NextQFD::Request r;
            if (std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem())
                r.destination = item->Text.toStdString();
            r.name = tb_Name->text().toStdString();
            r.overwrite = cb_Overwrite->isChecked();
            r.copyComments = cb_CopyComments->isChecked();
            // Without this the request has no window, which selects the Hows marked for flow.
            if (ob_TechImportance->isChecked()) r.window = m_NextQFD::ScoreWindow{*minimum, *maximum};
            // A refused name puts the cursor back into the name box and keeps the dialog open,
            // KeepOpen only does the latter, and other outcomes let it close.
            switch (m_NextQFD::Build(r)) {
            case m_NextQFD::Outcome::RefusedName:
                SelectName();
                close = false;
                break;
            case m_NextQFD::Outcome::KeepOpen:
                close = false;
                break;
            default:
                break;
            }
        }
    });
    // Qt stacks override cursors, so the one set above needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (close) accept();
}

void frm_NextQFD::but_Check_Click() {
    qelcommon::Trapped(HandOver, "frm_NextQFD.but_Check_Click", [&] {
        if (!Services().frm_QFDCheck) return;
        // The service may be unset or may return no form; both mean nothing happens. The form is
        // owned by this statement and destroyed as soon as Show() returns.
        if (std::unique_ptr<QFDCheckForm> check = Services().frm_QFDCheck()) check->Show();
    });
}

void frm_NextQFD::but_Export_Click() {
    // Stays false unless Export() reports success, so the dialog closes only after a finished
    // export.
    bool done = false;
    qelcommon::Trapped(HandOver, "frm_NextQFD.but_Export_Click", [&] { done = m_NextQFD::Export(); });
    if (done) accept();
}

void frm_NextQFD::but_Cancel_Click() {
    reject();
}

// Copies the state of the controls into plain values, with scores as the text typed and the
// up-down values beside them. It changes nothing.
frm_NextQFD::Model frm_NextQFD::model() const {
    Model m;
    m.keep = ob_Keep->isChecked();
    m.minScore = tb_MinScore->text().toStdString();
    m.maxScore = tb_MaxScore->text().toStdString();
    m.minValue = sb_Min->Value();
    m.maxValue = sb_Max->Value();
    if (std::optional<qel::gui::ImageCombo::ComboItem> item = dd_Destination->SelectedItem())
        m.destination = item->Text.toStdString();
    m.name = tb_Name->text().toStdString();
    m.overwrite = cb_Overwrite->isChecked();
    m.overwriteEnabled = cb_Overwrite->isEnabled();
    m.copyComments = cb_CopyComments->isChecked();
    m.status = StatusBar1->PanelText(1).toStdString();
    return m;
}

} // namespace qelTavrin3
