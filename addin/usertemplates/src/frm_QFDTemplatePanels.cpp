// The template editor's controls: the Default panel, the three column panels
// and the tabs, laid out and wired to their handlers (frm_QFDTemplate.cpp).
#include "qelTavrin3/frm_QFDTemplate.h"

#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "templates_gui.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/tab_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <map>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qelTavrinObjects3;

// Builds the form in a fixed order. The two panel methods run before the panels go into the layout
// and before the focus map is filled, because both steps read the member pointers those methods
// set. The form's own signals are connected last, once the controls exist.
void frm_QFDTemplate::Build() {
    templates_gui::MakeToolWindow(*this, "frm_QFDTemplate", "Template Editor");
    qelFrame_Template =
        Named(new qel::gui::qelFrameControl(" Template Information ", this), "qelFrame_Template");
    tb_TemplateName = Named(new QLineEdit, "tb_TemplateName");
    tb_Description = Named(new QLineEdit, "tb_Description");
    dd_TemplateType = Named(new qel::gui::ImageCombo, "dd_TemplateType");
    ImageList1 = new qel::gui::qelImgList(this);
    ImageList1->setObjectName("ImageList1");
    ImageList1->Add(templates_gui::HouseIcon(), "QFD");
    // Most controls are created without a parent. Adding them to a layout that sits on a frame
    // makes the frame their Qt parent, so the frame owns and deletes them.
    auto* info = new QGridLayout(qelFrame_Template);
    info->addWidget(new QLabel("Name:"), 0, 0);
    info->addWidget(tb_TemplateName, 0, 1);
    info->addWidget(new QLabel("Type:"), 0, 2);
    info->addWidget(dd_TemplateType, 0, 3);
    info->addWidget(new QLabel("Description:"), 1, 0);
    // Spans columns 1 to 3, so the description runs under the name, the type label and the type
    // list.
    info->addWidget(tb_Description, 1, 1, 1, 3);
    info->setColumnStretch(1, 1);

    qelTabControl1 = Named(new qel::gui::qelTabControl(this), "qelTabControl1");
    qelTabControl1->setToolTip("Double-Click tab to edit column label.  Drag tab to change column order.");
    // Must come before the panels row below, which places pb_Default and the three column panels
    // by pointer.
    BuildDefaultPanel();
    BuildColumnPanels();

    StatusBar1 = Named(new qel::gui::StatusBar, "StatusBar1");
    StatusBar1->AddPanel("Formula Status:", 300);
    StatusBar1->AddPanel("Postition:");
    StatusBar1->setToolTip("Returns staus of formula editor");
    but_Save = Named(new QPushButton("Save"), "but_Save");
    but_Save->setDefault(true); // Enter presses it
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {but_Save, but_Cancel}) {
        // In Qt an auto-default button takes over the default role while it has the focus. With
        // that turned off on both buttons, moving the focus to Cancel does not take the role from
        // Save.
        b->setAutoDefault(false);
        b->setFixedWidth(89);
        buttons->addWidget(b);
    }
    auto* panels = new QHBoxLayout;
    // All four panels share one row. A hidden widget takes no room in a Qt layout, so the panels
    // that are shown divide the width. pb_Default and pb_Formula have stretch 1 and take the spare
    // width, while the other two stay near their own preferred size.
    panels->addWidget(pb_Default, 1);
    panels->addWidget(pb_Formula, 1);
    panels->addWidget(pb_DataValidation);
    panels->addWidget(pb_Formatting);
    auto* all = new QVBoxLayout(this);
    all->addWidget(qelFrame_Template);
    all->addWidget(qelTabControl1);
    // The only stretch in the outer column, so extra height goes to the panels and not to the
    // tabs, buttons or status bar.
    all->addLayout(panels, 1);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    // No bottom margin, so the status bar sits right on the lower edge of the form.
    all->setContentsMargins(8, 8, 8, 0);
    setFixedWidth(800);
    m_QFD::gui::UseTahoma(*this);

    connect(qelTabControl1, &qel::gui::qelTabControl::TabSelected, this,
            &frm_QFDTemplate::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qel::gui::qelTabControl::TabDoubleClick, this,
            &frm_QFDTemplate::qelTabControl1_TabDoubleClick);
    // Tab order is column order, so a move counts as an edit and the column list must be refilled
    // to match. Qt emits tabMoved each time a dragged tab passes another, and also when code moves
    // a tab, so this can run several times in one drag.
    connect(qelTabControl1->tabBar(), &QTabBar::tabMoved, this, [this] {
        Edited();
        UpdateColumnDropDown();
    });
    // textChanged fires for setText as well as for typing, so filling these fields from code runs
    // the same handlers.
    connect(tb_TemplateName, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_TemplateName_Change);
    connect(tb_Description, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Description_Change);
    connect(but_Save, &QPushButton::clicked, this, &frm_QFDTemplate::but_Save_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_QFDTemplate::but_Cancel_Click);

    // Frame highlighting: the frame of the control that gets the focus.
    std::map<QWidget*, qel::gui::qelFrameControl*> frames;
    // The map ties each control to the frame that lights up when it gets the focus. A control
    // added to a panel needs an entry here too, or its frame will not react.
    for (QWidget* w : std::initializer_list<QWidget*>{tb_TemplateName, tb_Description, dd_TemplateType})
        frames[w] = qelFrame_Template;
    frames[cb_LWhat] = frames[tb_LWhat] = qelFrame_WhatView;
    // The slot at index 6 gets no controls in BuildDefaultPanel, so the test keeps a null key out
    // of the map and away from Watch. It relies on that slot being null beforehand, since nothing
    // here sets it.
    for (int i = 0; i < 10; ++i)
        if (cb_RWhat[static_cast<size_t>(i)]) {
            frames[cb_RWhat[static_cast<size_t>(i)]] = qelFrame_WhatView;
            frames[tb_RWhat[static_cast<size_t>(i)]] = qelFrame_WhatView;
        }
    for (QWidget* w : std::initializer_list<QWidget*>{ob_ImpInteger, ob_ImpDecimal, dd_ImpDecPlaces})
        frames[w] = qelFrame_ImportanceNumber;
    for (QWidget* w : std::initializer_list<QWidget*>{ob_Cell, ob_Heading, tb_Formula, dd_Columns,
                                                      dd_Functions, but_InsertVariable, but_InsertFunction})
        frames[w] = qelFrame_Formula;
    for (QWidget* w : std::initializer_list<QWidget*>{dd_ValidationAllow, dd_ValidationBetween, tb_Minimum,
                                                      tb_Maximum, cb_ErrorMessage, tb_ErrorMessage})
        frames[w] = qelFrame_DataValidation;
    for (QWidget* w : std::initializer_list<QWidget*>{cb_Visible, cb_Heading, tb_Heading})
        frames[w] = qelFrame_Misc;
    for (QWidget* w :
         std::initializer_list<QWidget*>{ob_General, ob_Decimal, ob_Scientific, ob_Percent, dd_DecPlaces})
        frames[w] = qelFrame_NumberFormat;
    frames[ob_Numbers] = frames[ob_Formula] = qelFrame_Contains;
    // A null frame is a real entry: focus on Save or Cancel clears the highlight and lights
    // nothing. A widget missing from the map instead leaves the highlight as it was.
    frames[but_Save] = frames[but_Cancel] = nullptr;
    // The lambda keeps its own copy of the map, because the local one ends with Build. Entries
    // must therefore all be in place before this line; later ones would be watched but not found.
    auto* focus = new m_QFD::gui::FocusWatch(this, [this, frames](QWidget* w) {
        auto it = frames.find(w);
        if (it == frames.end()) return;
        // Clears the old highlight first, so that moving from tb_Formula to tb_Heading leaves just
        // qelFrame_Misc lit.
        NoFrameFocus();
        if (it->second) it->second->Focus(true);
    });
    for (const auto& [w, frame] : frames)
        focus->Watch(w);
}

// Builds the panel with a check box and label field for each row, plus the number format of the
// importance. Starting texts are passed to the constructors before the signals are connected, so
// creating the fields does not run the change handlers.
void frm_QFDTemplate::BuildDefaultPanel() {
    pb_Default = Named(new QWidget(this), "pb_Default");
    qelFrame_WhatView =
        Named(new qel::gui::qelFrameControl(" View and Description ", pb_Default), "qelFrame_WhatView");
    auto* view = new QGridLayout(qelFrame_WhatView);
    cb_LWhat = Named(new QCheckBox, "cb_LWhat(1)");
    tb_LWhat = Named(new QLineEdit("Importance"), "tb_LWhat(1)");
    view->addWidget(cb_LWhat, 0, 0);
    view->addWidget(tb_LWhat, 0, 1);
    connect(cb_LWhat, &QCheckBox::toggled, this, [this] { cb_LWhat_Click(1); });
    connect(tb_LWhat, &QLineEdit::textChanged, this, [this] { tb_LWhat_Change(1); });
    // Row 0 holds the left pair. The row has its own counter because one number is skipped: 6
    // lands in row 6, 8 in row 7 and 10 in row 9, with no gap in the grid.
    int row = 1;
    for (int i = 1; i <= 10; ++i) {
        if (i == 7) continue;
        // Handlers and object names count from 1, the arrays from 0. For i = 8 the name ends in
        // "(8)", the pointers go to index 7 and the label comes from kDefaultRightLabels[7].
        const auto at = static_cast<size_t>(i - 1);
        const std::string n = "(" + std::to_string(i) + ")";
        cb_RWhat[at] = Named(new QCheckBox, ("cb_RWhat" + n).c_str());
        tb_RWhat[at] = Named(new QLineEdit(m_QFDTemplate::kDefaultRightLabels[at]), ("tb_RWhat" + n).c_str());
        view->addWidget(cb_RWhat[at], row, 0);
        view->addWidget(tb_RWhat[at], row, 1);
        ++row;
        // i is captured by value, so each row's handler keeps its own number after the loop has
        // moved on.
        connect(cb_RWhat[at], &QCheckBox::toggled, this, [this, i] { cb_RWhat_Click(i); });
        connect(tb_RWhat[at], &QLineEdit::textChanged, this, [this, i] { tb_RWhat_Change(i); });
    }
    qelFrame_ImportanceNumber = Named(new qel::gui::qelFrameControl(" Importance Number Format ", pb_Default),
                                      "qelFrame_ImportanceNumber");
    ob_ImpInteger = Named(new QRadioButton("Integer"), "ob_ImpInteger");
    ob_ImpDecimal = Named(new QRadioButton("Decimal"), "ob_ImpDecimal");
    dd_ImpDecPlaces = Named(new QComboBox, "dd_ImpDecPlaces");
    auto* lb = Named(new QLabel("Decimal Places:"), "lb_ImpDecPlaces");
    // The label goes and comes with its list.
    lb->hide();
    // Connected without a filter, so switching to Integer hides the label again. The hide above
    // covers the start, when the button is off and has not yet sent a signal.
    connect(ob_ImpDecimal, &QRadioButton::toggled, lb, &QLabel::setVisible);
    auto* number = new QGridLayout(qelFrame_ImportanceNumber);
    // Qt makes radio buttons exclusive among those with the same parent. The layout gives both
    // buttons this frame as parent, which keeps them apart from the groups in other frames.
    number->addWidget(ob_ImpInteger, 0, 0);
    number->addWidget(ob_ImpDecimal, 1, 0);
    number->addWidget(lb, 2, 0);
    number->addWidget(dd_ImpDecPlaces, 2, 1);
    // The empty row 3 takes the spare height and keeps the controls at the top.
    number->setRowStretch(3, 1);
    // One choice toggles two buttons, the old one off and the new one on. The test lets only the
    // new one act. Setting the button from code also gets here; clicking one that is already on
    // does not.
    connect(ob_ImpInteger, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_ImpInteger_Click();
    });
    connect(ob_ImpDecimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_ImpDecimal_Click();
    });
    // currentIndexChanged also fires when code fills an empty list, as the first item becomes
    // current, and when a list is cleared, with index -1. The handler can therefore run without a
    // user's choice.
    connect(dd_ImpDecPlaces, &QComboBox::currentIndexChanged, this, &frm_QFDTemplate::dd_ImpDecPlaces_Click);
    auto* layout = new QHBoxLayout(pb_Default);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(qelFrame_WhatView, 2);
    layout->addWidget(qelFrame_ImportanceNumber, 1);
}

// Builds the formula, validation and formatting panels, then connects their controls. Nothing is
// filled in or checked here; the lists start empty and the radio buttons off.
void frm_QFDTemplate::BuildColumnPanels() {
    pb_Formula = Named(new QWidget(this), "pb_Formula");
    qelFrame_Formula =
        Named(new qel::gui::qelFrameControl(" Formula Editor ", pb_Formula), "qelFrame_Formula");
    ob_Cell = Named(new QRadioButton("Cell"), "ob_Cell");
    ob_Heading = Named(new QRadioButton("Heading"), "ob_Heading");
    tb_Formula = Named(new QLineEdit, "tb_Formula");
    dd_Columns = Named(new QComboBox, "dd_Columns");
    dd_Functions = Named(new QComboBox, "dd_Functions");
    but_InsertVariable = Named(new QPushButton("Insert"), "but_InsertVariable");
    but_InsertFunction = Named(new QPushButton("Insert"), "but_InsertFunction");
    auto* formula = new QGridLayout(qelFrame_Formula);
    auto* aspects = new QHBoxLayout;
    aspects->addWidget(ob_Cell);
    aspects->addWidget(ob_Heading);
    aspects->addStretch(1);
    // The nested layout only arranges the two buttons. Their parent is still qelFrame_Formula, so
    // they form one exclusive group.
    formula->addLayout(aspects, 0, 0, 1, 3);
    formula->addWidget(tb_Formula, 1, 0, 1, 3);
    formula->addWidget(new QLabel("Columns:"), 2, 0);
    formula->addWidget(dd_Columns, 2, 1);
    formula->addWidget(but_InsertVariable, 2, 2);
    formula->addWidget(new QLabel("Functions:"), 3, 0);
    formula->addWidget(dd_Functions, 3, 1);
    formula->addWidget(but_InsertFunction, 3, 2);
    formula->setColumnStretch(1, 1);
    formula->setRowStretch(4, 1);
    (new QVBoxLayout(pb_Formula))->addWidget(qelFrame_Formula);
    // Drops the layout's default margins so that the frame fills the panel and lines up with its
    // neighbours. The other panels do the same.
    pb_Formula->layout()->setContentsMargins(0, 0, 0, 0);

    pb_DataValidation = Named(new QWidget(this), "pb_DataValidation");
    qelFrame_DataValidation = Named(new qel::gui::qelFrameControl(" Data Validation ", pb_DataValidation),
                                    "qelFrame_DataValidation");
    dd_ValidationAllow = Named(new QComboBox, "dd_ValidationAllow");
    dd_ValidationBetween = Named(new QComboBox, "dd_ValidationBetween");
    // These two labels and lb_Heading are members, unlike the fixed captions, so code outside this
    // method can reach them.
    lb_Minimum = Named(new QLabel("Minimum:"), "lb_Minimum");
    lb_Maximum = Named(new QLabel("Maximum:"), "lb_Maximum");
    tb_Minimum = Named(new QLineEdit, "tb_Minimum");
    tb_Maximum = Named(new QLineEdit, "tb_Maximum");
    cb_ErrorMessage = Named(new QCheckBox("Error Message:"), "cb_ErrorMessage");
    tb_ErrorMessage = Named(new QLineEdit, "tb_ErrorMessage");
    auto* validation = new QGridLayout(qelFrame_DataValidation);
    validation->addWidget(new QLabel("Allow:"), 0, 0);
    validation->addWidget(dd_ValidationAllow, 0, 1);
    validation->addWidget(dd_ValidationBetween, 1, 1);
    validation->addWidget(lb_Minimum, 2, 0);
    validation->addWidget(tb_Minimum, 2, 1);
    validation->addWidget(lb_Maximum, 3, 0);
    validation->addWidget(tb_Maximum, 3, 1);
    validation->addWidget(cb_ErrorMessage, 4, 0, 1, 2);
    validation->addWidget(tb_ErrorMessage, 5, 0, 1, 2);
    validation->setRowStretch(6, 1);
    (new QVBoxLayout(pb_DataValidation))->addWidget(qelFrame_DataValidation);
    pb_DataValidation->layout()->setContentsMargins(0, 0, 0, 0);

    pb_Formatting = Named(new QWidget(this), "pb_Formatting");
    qelFrame_Misc = Named(new qel::gui::qelFrameControl(" Miscellaneous ", pb_Formatting), "qelFrame_Misc");
    cb_Visible = Named(new QCheckBox("Visible"), "cb_Visible");
    cb_Heading = Named(new QCheckBox("Heading"), "cb_Heading");
    lb_Heading = Named(new QLabel("Label:"), "lb_Heading");
    tb_Heading = Named(new QLineEdit, "tb_Heading");
    auto* misc = new QGridLayout(qelFrame_Misc);
    misc->addWidget(cb_Visible, 0, 0, 1, 2);
    misc->addWidget(cb_Heading, 1, 0, 1, 2);
    misc->addWidget(lb_Heading, 2, 0);
    misc->addWidget(tb_Heading, 2, 1);
    qelFrame_NumberFormat =
        Named(new qel::gui::qelFrameControl(" Number Format ", pb_Formatting), "qelFrame_NumberFormat");
    ob_General = Named(new QRadioButton("General"), "ob_General");
    ob_Decimal = Named(new QRadioButton("Decimal"), "ob_Decimal");
    ob_Scientific = Named(new QRadioButton("Scientific"), "ob_Scientific");
    ob_Percent = Named(new QRadioButton("Percent"), "ob_Percent");
    dd_DecPlaces = Named(new QComboBox, "dd_DecPlaces");
    // Number format and contents sit in separate frames, hence in separate exclusive groups. In a
    // single frame, choosing Formula would switch off the chosen number format.
    auto* numbers = new QGridLayout(qelFrame_NumberFormat);
    numbers->addWidget(ob_General, 0, 0);
    numbers->addWidget(ob_Decimal, 1, 0);
    numbers->addWidget(ob_Scientific, 0, 1);
    numbers->addWidget(ob_Percent, 1, 1);
    numbers->addWidget(new QLabel("Decimal Places:"), 2, 0);
    numbers->addWidget(dd_DecPlaces, 2, 1);
    qelFrame_Contains =
        Named(new qel::gui::qelFrameControl(" Contains ", pb_Formatting), "qelFrame_Contains");
    ob_Numbers = Named(new QRadioButton("Numbers"), "ob_Numbers");
    ob_Formula = Named(new QRadioButton("Formula"), "ob_Formula");
    auto* contains = new QHBoxLayout(qelFrame_Contains);
    contains->addWidget(ob_Numbers);
    contains->addWidget(ob_Formula);
    auto* formatting = new QVBoxLayout(pb_Formatting);
    formatting->setContentsMargins(0, 0, 0, 0);
    formatting->addWidget(qelFrame_Misc);
    formatting->addWidget(qelFrame_NumberFormat);
    formatting->addWidget(qelFrame_Contains);
    formatting->addStretch(1);

    // Connects a radio button to a handler that runs only when the button goes on. Going from
    // General to Percent sends off for ob_General, which is dropped, then ob_Percent_Click runs
    // once. The inner lambda copies the handler pointer because it outlives this helper.
    auto option = [this](QRadioButton* b, void (frm_QFDTemplate::*handler)()) {
        connect(b, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    option(ob_Cell, &frm_QFDTemplate::ob_Cell_Click);
    option(ob_Heading, &frm_QFDTemplate::ob_Heading_Click);
    option(ob_General, &frm_QFDTemplate::ob_General_Click);
    option(ob_Decimal, &frm_QFDTemplate::ob_Decimal_Click);
    option(ob_Scientific, &frm_QFDTemplate::ob_Scientific_Click);
    option(ob_Percent, &frm_QFDTemplate::ob_Percent_Click);
    option(ob_Numbers, &frm_QFDTemplate::ob_Numbers_Click);
    option(ob_Formula, &frm_QFDTemplate::ob_Formula_Click);
    // Check boxes are connected without the filter used for radio buttons, as clearing one matters
    // as much as ticking it.
    connect(cb_Visible, &QCheckBox::toggled, this, &frm_QFDTemplate::cb_Visible_Click);
    connect(cb_Heading, &QCheckBox::toggled, this, &frm_QFDTemplate::cb_Heading_Click);
    connect(cb_ErrorMessage, &QCheckBox::toggled, this, &frm_QFDTemplate::cb_ErrorMessage_Click);
    connect(but_InsertVariable, &QPushButton::clicked, this, &frm_QFDTemplate::but_InsertVariable_Click);
    connect(but_InsertFunction, &QPushButton::clicked, this, &frm_QFDTemplate::but_InsertFunction_Click);
    connect(dd_ValidationAllow, &QComboBox::currentIndexChanged, this,
            &frm_QFDTemplate::dd_ValidationAllow_Click);
    connect(dd_ValidationBetween, &QComboBox::currentIndexChanged, this,
            &frm_QFDTemplate::dd_ValidationBetween_Click);
    connect(dd_DecPlaces, &QComboBox::currentIndexChanged, this, &frm_QFDTemplate::dd_DecPlaces_Click);
    connect(tb_Formula, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Formula_Change);
    // The caret's place while the status speaks; after a change that empties
    // the status it stays empty.
    connect(tb_Formula, &QLineEdit::cursorPositionChanged, this, [this](int, int at) {
        // The second signal argument is the new caret place, counted from 0 before the first
        // character, so after three characters the panel reads "Position: 3". StatusBar1 is read
        // when the signal arrives, because Build creates it only after this method has returned.
        if (cb_Heading->isChecked() || ob_Formula->isChecked())
            StatusBar1->PanelText(2, "Position: " + QString::number(at));
    });
    connect(tb_Heading, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Heading_Change);
    connect(tb_Minimum, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Minimum_Change);
    connect(tb_Maximum, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Maximum_Change);
    connect(tb_ErrorMessage, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_ErrorMessage_Change);
}

} // namespace qelTavrin3
