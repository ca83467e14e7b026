/*
 * Builds an options window with one checkbox per session column and carries the choices to and
 * from the Excel worksheet held in State(). Construction creates the widgets and connects their
 * signals, then selects the Session tab, then loads the boxes from the sheet. A change to a box
 * enables Apply, and Apply or OK writes the boxes back through ApplySessionColumns. Nearly all
 * handlers run inside Handle, which gives the error trap the name of the running procedure.
 */
#include "qelTRIZ3/frm_TRIZOptions.h"

#include "qelTRIZ3/State.h"
#include "qelTRIZ3/m_Interface.h"

#include "common/EntryTrap.h"

#include "qel/error.h"
#include "qel/gui/frame_control.h"
#include "qel/gui/picture_box.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"
#include "qel/trail.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qelTRIZ3 {

namespace {

// The boxes of columns D to I.
struct Box {
    const char* name;
    const char* caption;
};
// The order is a contract: entry i labels boxes_[i] and stands for Shown[i] in SessionColumns.
// Build indexes this table up to boxes_.size(), so the two must keep the same length.
constexpr Box kBoxes[] = {
    {"cb_ImprovingFeature", "Improving Feature"}, {"cb_DegradedFreature", "Degraded Feature"},
    {"cb_Principle", "TRIZ Principle"},           {"cb_Explanation", "TRIZ Principle Explanation"},
    {"cb_Example", "TRIZ Principle Example"},     {"cb_Ideas", "Ideas"},
};

} // namespace

// The name passed on is the class name plus the procedure, for example
// "frm_TRIZOptions.Form_Load". Calls may nest, as when OK runs Apply.
template <class F> void frm_TRIZOptions::Handle(const char* procedure, F&& body) {
    qelcommon::Trapped(HandOver, std::string("frm_TRIZOptions.") + procedure, [&] { body(); });
}

// Closing also deletes the window, so it must be created with new and not be used after close().
// Build comes first because the two Form_ steps use its widgets.
frm_TRIZOptions::frm_TRIZOptions(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    Build();
    Form_Initialize();
    Form_Load();
}

void frm_TRIZOptions::Build() {
    setObjectName("frm_TRIZOptions");
    setWindowTitle("Options");
    setFont(QFont("Tahoma", 8));
    qelTabControl1 = new qel::gui::qelTabControl(this);
    qelTabControl1->setObjectName("qelTabControl1");
    pb_Session = new qel::gui::PictureBox(qelTabControl1);
    pb_Session->setObjectName("pb_Session");
    qelFrame_Session = new qel::gui::qelFrameControl(" View ", pb_Session);
    qelFrame_Session->setObjectName("qelFrame_Session");
    auto* view = new QVBoxLayout(qelFrame_Session);
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        QCheckBox* b = new QCheckBox(kBoxes[i].caption, qelFrame_Session);
        b->setObjectName(kBoxes[i].name);
        // With three states, clicks cycle from unchecked to grey to checked and back to unchecked.
        b->setTristate(true);
        view->addWidget(b);
        boxes_[i] = b;
        // The handler uses but_Apply, which is created further down, so no box may change state
        // before Build has finished.
        connect(b, &QCheckBox::stateChanged, this,
                [this] { Handle("cb_Click", [&] { but_Apply->setEnabled(true); }); });
        b->installEventFilter(this);
    }
    auto* page = new QVBoxLayout(pb_Session);
    page->addWidget(qelFrame_Session);
    page->addStretch(1);

    but_OK = new QPushButton("OK", this);
    but_OK->setDefault(true); // Enter presses it
    but_OK->setObjectName("but_OK");
    but_Cancel = new QPushButton("Cancel", this);
    but_Cancel->setObjectName("but_Cancel");
    but_Apply = new QPushButton("Apply", this);
    but_Apply->setObjectName("but_Apply");
    for (QPushButton* b : {but_OK, but_Cancel, but_Apply})
        b->installEventFilter(this);
    connect(but_OK, &QPushButton::clicked, this, [this] { but_OK_Click(); });
    connect(but_Cancel, &QPushButton::clicked, this, [this] { but_Cancel_Click(); });
    connect(but_Apply, &QPushButton::clicked, this, [this] { but_Apply_Click(); });
    connect(qelTabControl1, &qel::gui::qelTabControl::TabSelected, this,
            [this](qel::gui::qelTab* tab) { qelTabControl1_TabSelected(tab); });
    connect(qelTabControl1, &qel::gui::qelTabControl::Ready, this, [this] { qelTabControl1_Ready(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(but_OK);
    buttons->addWidget(but_Cancel);
    buttons->addWidget(but_Apply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(qelTabControl1, 1);
    layout->addLayout(buttons);
    qelTabControl1->setMinimumSize(250, 210);
}

// Runs after the signals are connected, so selecting the tab can already reach
// qelTabControl1_TabSelected, which compares the caption set here.
void frm_TRIZOptions::Form_Initialize() {
    Handle("Form_Initialize", [&] {
        qelTabControl1->Add("Session", {}, "Session");
        qelTabControl1->Item("Session").Selected(true);
    });
}

void frm_TRIZOptions::Form_Load() {
    Handle("Form_Load", [&] {
        // Raised before the dereference below, so a missing worksheet becomes an error for the
        // trap.
        if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
        const SessionColumns columns = ReadSessionColumns(*State().ExcelWorksheet);
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            boxes_[i]->setCheckState(columns.Shown[i] ? Qt::Checked : Qt::Unchecked);
        // Setting the boxes enabled Apply; nothing has changed yet.
        but_Apply->setEnabled(false);
    });
}

// A grey box is therefore stored as shown and comes back fully checked at the next load.
SessionColumns frm_TRIZOptions::Model() const {
    SessionColumns model;
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        model.Shown[i] = boxes_[i]->checkState() != Qt::Unchecked; // grey counts as checked
    return model;
}

// Unlike Form_Load, this leaves Apply enabled if any box changes state.
void frm_TRIZOptions::SetModel(const SessionColumns& model) {
    for (std::size_t i = 0; i < boxes_.size(); ++i)
        boxes_[i]->setCheckState(model.Shown[i] ? Qt::Checked : Qt::Unchecked);
}

void frm_TRIZOptions::but_Apply_Click() {
    Handle("but_Apply_Click", [&] {
        if (!State().ExcelWorksheet) qel::RaiseRuntime(qel::vb::ObjectNotSet, "qelTRIZ3");
        // A non-empty result becomes the start of the warning. Nothing is written then, and Apply
        // keeps its state so the user can try again.
        if (const std::string gone = m_Interface::KeptSheetGone(); !gone.empty()) {
            qel::MsgBox(gone + ": the options were not applied.", qel::vbOKOnly | qel::vbExclamation,
                        "Tavrin Warning");
            return;
        }
        ApplySessionColumns(*State().ExcelWorksheet, Model(), m_Interface::WorksheetPassword());
        // Reached only once the write has returned without throwing; after a failure the button is
        // left as it was.
        but_Apply->setEnabled(false);
    });
}

void frm_TRIZOptions::but_OK_Click() {
    Handle("but_OK_Click", [&] {
        // Runs before close() because it reads the boxes. Its early return leaves only its own
        // body, so the window closes after the warning too.
        but_Apply_Click();
        close();
    });
}

void frm_TRIZOptions::but_Cancel_Click() {
    Handle("but_Cancel_Click", [&] { close(); });
}

void frm_TRIZOptions::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    Handle("qelTabControl1_TabSelected", [&] {
        if (!tab || tab->Caption() != "Session") return;
        pb_Session->setVisible(true);
        qelFrame_Session->Focus(false);
    });
}

void frm_TRIZOptions::qelTabControl1_Ready() {
    qel::ResumeNext([&] {
        // Leaves a margin of 4 on each side: a client area of 250 by 210 gives a page of 242 by
        // 202.
        pb_Session->setGeometry(qelTabControl1->ClientRect().adjusted(4, 4, -4, -4));
        pb_Session->setVisible(true);
    });
}

// Sees events of the boxes and the three buttons, where Build installed it. The event is only
// observed and still goes on to its widget.
bool frm_TRIZOptions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
        Handle((watched->objectName() + "_GotFocus").toStdString().c_str(),
               [&] { qelFrame_Session->Focus(false); });
    return QWidget::eventFilter(watched, event);
}

} // namespace qelTRIZ3
