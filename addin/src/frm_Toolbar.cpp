/*
 * Lets the user show or hide three command bars of the spreadsheet through one check box each.
 * Opening the dialog reads the bars into the boxes, Apply writes the boxes back to the bars and
 * leaves the dialog open, and Close only rejects it, so what was applied stays. Errors, such as a
 * missing application object, go through Trapped to HandOver.
 */
#include "qelTavrin3/frm_Toolbar.h"

#include "qelTavrin3/State.h"

#include "internal.h"
#include "qfd_gui.h"
#include "windows_gui.h"

#include "common/EntryTrap.h"
#include "qel/gui/frame_control.h"
#include "qel/sheet/window.h"

#include <QCheckBox>
#include <QPushButton>

namespace qelTavrin3 {

namespace gui = m_QFD::gui;
using detail::App;

frm_Toolbar::frm_Toolbar(QWidget* parent) : QDialog(parent) {
    Build();
    Form_Load();
}

void frm_Toolbar::Build() {
    setObjectName("frm_Toolbar");
    setWindowTitle("Toolbars");
    setFixedSize(windows::Twips(0, 0, 3000, 2160).size());
    qelFrameControl1 =
        gui::Named(new qel::gui::qelFrameControl(" Select Toolbars to Display ", this), "qelFrameControl1");
    qelFrameControl1->setGeometry(windows::Twips(120, 120, 2775, 1455));
    cb_Tavrin = gui::Named(new QCheckBox("Tavrin", qelFrameControl1), "cb_Tavrin");
    // The boxes are children of the frame, so their places count from its corner: 600 twips is 40
    // pixels inside the frame, 48 from the dialog's edge.
    cb_Tavrin->setGeometry(windows::Twips(600, 360, 1935, 255));
    cb_Affinity = gui::Named(new QCheckBox("Affinity", qelFrameControl1), "cb_Affinity");
    cb_Affinity->setGeometry(windows::Twips(600, 720, 1935, 255));
    cb_FMEA = gui::Named(new QCheckBox("FMEA", qelFrameControl1), "cb_FMEA");
    cb_FMEA->setGeometry(windows::Twips(600, 1080, 1935, 255));
    but_OK = gui::Named(new QPushButton("Apply", this), "but_OK");
    but_OK->setDefault(true); // Enter presses it
    but_OK->setGeometry(windows::Twips(120, 1680, 1335, 375));
    but_Cancel = gui::Named(new QPushButton("Close", this), "but_Cancel");
    but_Cancel->setGeometry(windows::Twips(1560, 1680, 1335, 375));
    // Without auto-default the default does not move to the button that has the focus; it stays
    // with Apply.
    for (QPushButton* b : {but_OK, but_Cancel})
        b->setAutoDefault(false);
    setTabOrder(cb_Tavrin, cb_Affinity);
    setTabOrder(cb_Affinity, cb_FMEA);
    setTabOrder(cb_FMEA, but_OK);
    setTabOrder(but_OK, but_Cancel);
    gui::UseTahoma(*this);

    connect(but_OK, &QPushButton::clicked, this, &frm_Toolbar::but_OK_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_Toolbar::but_Cancel_Click);
    // One callback serves the five controls and tells them apart by pointer; a new control needs a
    // line here and a place in the Watch list below.
    auto* focus = new gui::FocusWatch(this, [this](QWidget* w) {
        if (w == cb_Tavrin) cb_Tavrin_GotFocus();
        if (w == cb_Affinity) cb_Affinity_GotFocus();
        if (w == cb_FMEA) cb_FMEA_GotFocus();
        if (w == but_OK) but_OK_GotFocus();
        if (w == but_Cancel) but_Cancel_GotFocus();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{cb_Tavrin, cb_Affinity, cb_FMEA, but_OK, but_Cancel})
        focus->Watch(w);
}

namespace {

int BoxValue(const QCheckBox& box) {
    switch (box.checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// Takes the numbers BoxValue gives; any other, say 7, clears the box. Setting 2 also makes Qt turn
// the box tri-state, so later clicks can reach that state again.
void SetBoxValue(QCheckBox& box, int value) {
    box.setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

} // namespace

frm_Toolbar::Model frm_Toolbar::model() const {
    return {BoxValue(*cb_Tavrin), BoxValue(*cb_Affinity), BoxValue(*cb_FMEA)};
}

void frm_Toolbar::setModel(const Model& m) {
    SetBoxValue(*cb_Tavrin, m.tavrin);
    SetBoxValue(*cb_Affinity, m.affinity);
    SetBoxValue(*cb_FMEA, m.fmea);
}

void frm_Toolbar::Form_Load() {
    qelcommon::Trapped(HandOver, "frm_Toolbar.Form_Load", [&] {
        // A missing bar stops the load there: the boxes after it stay cleared.
        for (auto [name, box] :
             {std::pair{"Affinity", cb_Affinity}, {"Tavrin", cb_Tavrin}, {"FMEA", cb_FMEA}})
            if (App().CommandBars().Item(name).Visible) SetBoxValue(*box, 1);
    });
}

void frm_Toolbar::but_OK_Click() {
    qelcommon::Trapped(HandOver, "frm_Toolbar.but_OK_Click", [&] {
        for (auto [name, box] :
             {std::pair{"Affinity", cb_Affinity}, {"Tavrin", cb_Tavrin}, {"FMEA", cb_FMEA}}) {
            // A partly checked box (2) matches neither test and leaves its bar as it is. The bars
            // go in Form_Load's order, so a missing one stops both at the same place: boxes the
            // load did not reach do not hide their bars.
            const int value = BoxValue(*box);
            if (value == 1) App().CommandBars().Item(name).Visible = true;
            if (value == 0) App().CommandBars().Item(name).Visible = false;
        }
    });
}

void frm_Toolbar::but_Cancel_Click() {
    qelcommon::Trapped(HandOver, "frm_Toolbar.but_Cancel_Click", [&] { reject(); });
}

void frm_Toolbar::cb_Tavrin_GotFocus() {
    // The frame is told that the focus is inside it; the buttons' handlers pass false when the
    // focus moves out to them.
    qelFrameControl1->Focus(true);
}

void frm_Toolbar::cb_Affinity_GotFocus() {
    qelFrameControl1->Focus(true);
}

void frm_Toolbar::cb_FMEA_GotFocus() {
    qelFrameControl1->Focus(true);
}

void frm_Toolbar::but_OK_GotFocus() {
    qelFrameControl1->Focus(false);
}

void frm_Toolbar::but_Cancel_GotFocus() {
    qelFrameControl1->Focus(false);
}

} // namespace qelTavrin3
