#include "qelTavrin3/frm_QFDTemplate.h"

#include "qelTavrin3/Forms.h"
#include "qelTavrin3/State.h"
#include "qelTavrin3/TemplateEditing.h"
#include "qelTavrin3/frm_TemplateManager.h"
#include "qelTavrin3/m_QFDTemplate.h"

#include "qfd_gui.h"
#include "templates_gui.h"

#include "common/gui/CFileOpenSaveDialog.h"

#include "qel/gui/frame_control.h"
#include "qel/gui/image_combo.h"
#include "qel/gui/image_list.h"
#include "qel/gui/status_bar.h"
#include "qel/gui/tab_control.h"
#include "qel/msgbox.h"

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

#include <QSignalBlocker>

#include <algorithm>
#include <map>

namespace qelTavrin3 {

using m_QFD::gui::Named;
using namespace qelTavrinObjects3;
namespace editing = template_editing;
using templates_gui::kTemplateDialogFlags;
using templates_gui::Q;

namespace {

constexpr const char* kDefaultKey = "Default";

std::string Text(const QString& s) {
    return s.toStdString();
}

void Fill(QComboBox* list, std::initializer_list<const char*> entries) {
    for (const char* e : entries)
        list->addItem(e);
}

// Sets `index` when the control has it; a stored number out of its range
// leaves the control as it was.
void ShowIndex(QComboBox* list, long index) {
    if (index >= 0 && index < list->count()) list->setCurrentIndex(static_cast<int>(index));
}

int DecimalIndex(const std::string& places) {
    try {
        return std::stoi(places);
    } catch (...) {
        return -1;
    }
}

} // namespace

frm_QFDTemplate::frm_QFDTemplate(QWidget* parent) : QWidget(parent) {
    // Opened without an opener's template: a new default one.
    if (!m_QFDTemplate::CurrentQFDTemplate()) m_QFDTemplate::InitializeQFDTemplate();
    tmpl_ = m_QFDTemplate::CurrentQFDTemplate();
    Build();
    Form_Load();
}

frm_QFDTemplate::~frm_QFDTemplate() = default;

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
    auto* info = new QGridLayout(qelFrame_Template);
    info->addWidget(new QLabel("Name:"), 0, 0);
    info->addWidget(tb_TemplateName, 0, 1);
    info->addWidget(new QLabel("Type:"), 0, 2);
    info->addWidget(dd_TemplateType, 0, 3);
    info->addWidget(new QLabel("Description:"), 1, 0);
    info->addWidget(tb_Description, 1, 1, 1, 3);
    info->setColumnStretch(1, 1);

    qelTabControl1 = Named(new qel::gui::qelTabControl(this), "qelTabControl1");
    qelTabControl1->setToolTip("Double-Click tab to edit column label.  Drag tab to change column order.");
    BuildDefaultPanel();
    BuildColumnPanels();

    StatusBar1 = Named(new qel::gui::StatusBar, "StatusBar1");
    StatusBar1->AddPanel("Formula Status:", 300);
    StatusBar1->AddPanel("Postition:");
    StatusBar1->setToolTip("Returns staus of formula editor");
    but_Save = Named(new QPushButton("Save"), "but_Save");
    but_Cancel = Named(new QPushButton("Cancel"), "but_Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {but_Save, but_Cancel}) {
        b->setAutoDefault(false);
        b->setFixedWidth(89);
        buttons->addWidget(b);
    }
    auto* panels = new QHBoxLayout;
    panels->addWidget(pb_Default, 1);
    panels->addWidget(pb_Formula, 1);
    panels->addWidget(pb_DataValidation);
    panels->addWidget(pb_Formatting);
    auto* all = new QVBoxLayout(this);
    all->addWidget(qelFrame_Template);
    all->addWidget(qelTabControl1);
    all->addLayout(panels, 1);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);
    all->setContentsMargins(8, 8, 8, 0);
    setFixedWidth(800);
    m_QFD::gui::UseTahoma(*this);

    connect(qelTabControl1, &qel::gui::qelTabControl::TabSelected, this,
            &frm_QFDTemplate::qelTabControl1_TabSelected);
    connect(qelTabControl1, &qel::gui::qelTabControl::TabDoubleClick, this,
            &frm_QFDTemplate::qelTabControl1_TabDoubleClick);
    connect(qelTabControl1->tabBar(), &QTabBar::tabMoved, this, [this] {
        Edited();
        UpdateColumnDropDown();
    });
    connect(tb_TemplateName, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_TemplateName_Change);
    connect(tb_Description, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Description_Change);
    connect(but_Save, &QPushButton::clicked, this, &frm_QFDTemplate::but_Save_Click);
    connect(but_Cancel, &QPushButton::clicked, this, &frm_QFDTemplate::but_Cancel_Click);

    // Frame highlighting: the frame of the control that gets the focus.
    std::map<QWidget*, qel::gui::qelFrameControl*> frames;
    for (QWidget* w : std::initializer_list<QWidget*>{tb_TemplateName, tb_Description, dd_TemplateType})
        frames[w] = qelFrame_Template;
    frames[cb_LWhat] = frames[tb_LWhat] = qelFrame_WhatView;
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
    frames[but_Save] = frames[but_Cancel] = nullptr;
    auto* focus = new m_QFD::gui::FocusWatch(this, [this, frames](QWidget* w) {
        auto it = frames.find(w);
        if (it == frames.end()) return;
        NoFrameFocus();
        if (it->second) it->second->Focus(true);
    });
    for (const auto& [w, frame] : frames)
        focus->Watch(w);
}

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
    int row = 1;
    for (int i = 1; i <= 10; ++i) {
        if (i == 7) continue;
        const auto at = static_cast<size_t>(i - 1);
        const std::string n = "(" + std::to_string(i) + ")";
        cb_RWhat[at] = Named(new QCheckBox, ("cb_RWhat" + n).c_str());
        tb_RWhat[at] = Named(new QLineEdit(m_QFDTemplate::kDefaultRightLabels[at]), ("tb_RWhat" + n).c_str());
        view->addWidget(cb_RWhat[at], row, 0);
        view->addWidget(tb_RWhat[at], row, 1);
        ++row;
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
    connect(ob_ImpDecimal, &QRadioButton::toggled, lb, &QLabel::setVisible);
    auto* number = new QGridLayout(qelFrame_ImportanceNumber);
    number->addWidget(ob_ImpInteger, 0, 0);
    number->addWidget(ob_ImpDecimal, 1, 0);
    number->addWidget(lb, 2, 0);
    number->addWidget(dd_ImpDecPlaces, 2, 1);
    number->setRowStretch(3, 1);
    connect(ob_ImpInteger, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_ImpInteger_Click();
    });
    connect(ob_ImpDecimal, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ob_ImpDecimal_Click();
    });
    connect(dd_ImpDecPlaces, &QComboBox::currentIndexChanged, this, &frm_QFDTemplate::dd_ImpDecPlaces_Click);
    auto* layout = new QHBoxLayout(pb_Default);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(qelFrame_WhatView, 2);
    layout->addWidget(qelFrame_ImportanceNumber, 1);
}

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
    pb_Formula->layout()->setContentsMargins(0, 0, 0, 0);

    pb_DataValidation = Named(new QWidget(this), "pb_DataValidation");
    qelFrame_DataValidation = Named(new qel::gui::qelFrameControl(" Data Validation ", pb_DataValidation),
                                    "qelFrame_DataValidation");
    dd_ValidationAllow = Named(new QComboBox, "dd_ValidationAllow");
    dd_ValidationBetween = Named(new QComboBox, "dd_ValidationBetween");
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
        if (cb_Heading->isChecked() || ob_Formula->isChecked())
            StatusBar1->PanelText(2, "Position: " + QString::number(at));
    });
    connect(tb_Heading, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Heading_Change);
    connect(tb_Minimum, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Minimum_Change);
    connect(tb_Maximum, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_Maximum_Change);
    connect(tb_ErrorMessage, &QLineEdit::textChanged, this, &frm_QFDTemplate::tb_ErrorMessage_Change);
}

void frm_QFDTemplate::Form_Load() {
    try {
        filling_ = true;
        qelTabControl1->Add(kDefaultKey, std::nullopt, kDefaultKey);
        const long columns = tmpl_->UserColumns()->Count();
        for (long i = 1; i <= columns; ++i)
            qelTabControl1->Add(Q("Column " + std::to_string(i)), std::nullopt,
                                Q(tmpl_->UserColumns()->Item(i)->Label()));
        Fill(dd_ValidationAllow, {"Any Value", "Integer", "Decimal", "List"});
        Fill(dd_ValidationBetween, {"between", "not between", "equal to", "not equal to", "greater than",
                                    "less than", "greater than or equal to", "less than or equal to"});
        Fill(dd_DecPlaces, {"0", "1", "2", "3", "4", "5", "6"});
        Fill(dd_Functions,
             {"MIN(,)", "MAX(,)", "ABS()", "COLUMN_SUM()", "COLUMN_MIN()", "COLUMN_MAX()", "COLUMN_AVE()"});
        dd_Functions->setCurrentIndex(3);
        qelTabControl1->setFixedHeight(qelTabControl1->tabBar()->sizeHint().height() + 4);
        Fill(dd_ImpDecPlaces, {"0", "1", "2", "3", "4", "5", "6"});
        dd_TemplateType->ImageList(ImageList1);
        dd_TemplateType->Add(std::nullopt, "QFD", "QFD", 1);
        dd_TemplateType->SelectedItem(1);
        tb_TemplateName->setText(Q(tmpl_->Name()));
        tb_Description->setText(Q(tmpl_->Description()));
        for (long i = 1; i <= tmpl_->LeftDefaultColumns()->Count() && i <= 1; ++i) {
            auto c = tmpl_->LeftDefaultColumns()->Item(i);
            cb_LWhat->setChecked(c->Visible());
            tb_LWhat->setText(Q(c->Label()));
        }
        for (long i = 1; i <= tmpl_->RightDefaultColumns()->Count() && i <= 10; ++i) {
            if (i == 7) continue;
            auto c = tmpl_->RightDefaultColumns()->Item(i);
            cb_RWhat[static_cast<size_t>(i - 1)]->setChecked(c->Visible());
            tb_RWhat[static_cast<size_t>(i - 1)]->setText(Q(c->Label()));
        }
        UpdateColumnDropDown();
        auto importance = tmpl_->LeftDefaultColumns()->Item(1L);
        const bool integer = importance->Validation()->ValidationType() == qelValidationList;
        (integer ? ob_ImpInteger : ob_ImpDecimal)->setChecked(true);
        dd_ImpDecPlaces->setVisible(!integer);
        ShowIndex(dd_ImpDecPlaces, DecimalIndex(importance->Format()->DecimalPlaces()));
        if (qelTabControl1->Exists("Column 1")) qelTabControl1->Item("Column 1").Selected(true);
        filling_ = false;
    } catch (...) {
        filling_ = false;
        HandOver("frm_QFDTemplate.Form_Load");
    }
}

std::shared_ptr<cUserColumn> frm_QFDTemplate::CurrentColumn() const {
    qel::gui::qelTab* tab = qelTabControl1->SelectedTab();
    if (!tab || tab->Key() == kDefaultKey) return nullptr;
    return tmpl_->UserColumns()->Item(Text(tab->Key()));
}

std::vector<std::string> frm_QFDTemplate::UserTabKeysInOrder() const {
    std::vector<std::pair<int, std::string>> shown;
    for (int i = 1; i <= qelTabControl1->Count(); ++i) {
        qel::gui::qelTab& tab = qelTabControl1->Item(i);
        if (tab.Key() != kDefaultKey) shown.emplace_back(tab.DisplayIndex(), Text(tab.Key()));
    }
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> keys;
    for (auto& [at, key] : shown)
        keys.push_back(key);
    return keys;
}

void frm_QFDTemplate::Edited() {
    if (!filling_) changed_ = true;
}

void frm_QFDTemplate::qelTabControl1_TabSelected(qel::gui::qelTab* tab) {
    try {
        if (!tab) return;
        const bool isDefault = tab->Key() == kDefaultKey;
        pb_Default->setVisible(isDefault);
        for (QWidget* w : {pb_Formula, pb_DataValidation, pb_Formatting})
            w->setVisible(!isDefault);
        if (!isDefault) FillFromColumn(Text(tab->Key()));
    } catch (...) {
        HandOver("frm_QFDTemplate.qelTabControl1_TabSelected");
    }
}

void frm_QFDTemplate::FillFromColumn(const std::string& key) {
    auto c = tmpl_->UserColumns()->Item(key);
    const bool wasFilling = filling_;
    filling_ = true;
    if (c->ColumnType() == qelColumnFormula)
        ob_Formula->setChecked(true);
    else if (c->ColumnType() == qelColumnNumber)
        ob_Numbers->setChecked(true);
    QRadioButton* formats[] = {ob_General, ob_Decimal, ob_Scientific, ob_Percent};
    if (c->Format()->NumberFormat() >= 1 && c->Format()->NumberFormat() <= 4)
        formats[c->Format()->NumberFormat() - 1]->setChecked(true);
    ShowIndex(dd_DecPlaces, DecimalIndex(c->Format()->DecimalPlaces()));
    cb_Visible->setChecked(c->Visible());
    const cValidation& v = *c->Validation();
    ShowIndex(dd_ValidationAllow, v.ValidationType() - 1);
    ShowIndex(dd_ValidationBetween, v.Condition() - 1);
    ShowValidationFields();
    tb_Minimum->setText(Q(v.MinimumOrValueorList()));
    tb_Maximum->setText(Q(v.Maximum()));
    tb_Formula->setText(Q(ob_Cell->isChecked() ? c->Formula() : c->Heading()->Formula()));
    cb_ErrorMessage->setChecked(v.DisplayErrorMessage());
    tb_ErrorMessage->setEnabled(v.DisplayErrorMessage());
    tb_ErrorMessage->setText(Q(v.ErrorMessage()));
    cb_Heading->setChecked(c->Heading()->Visible());
    cb_Heading_Click();
    tb_Heading->setText(Q(c->Heading()->Label()));
    ShowFormulaStatus();
    filling_ = wasFilling;
}

void frm_QFDTemplate::qelTabControl1_TabDoubleClick(qel::gui::qelTab* tab) {
    try {
        if (!tab || tab->Key() == kDefaultKey) return;
        const std::string label = qel::InputBox("Enter User-Defined Column label.",
                                                "Tavrin QFD Template Editor", Text(tab->Caption()));
        if (label.empty()) {
            qel::MsgBox("Column label must contain at least one character.", qel::vbInformation,
                        "Tavrin Warning");
            return;
        }
        if (!IsGoodName(label)) return;
        tab->Caption(Q(label));
        editing::RenameUserColumn(*tmpl_, Text(tab->Key()), label);
        changed_ = true;
        UpdateColumnDropDown();
        if (tab->Selected()) FillFromColumn(Text(tab->Key()));
    } catch (...) {
        HandOver("frm_QFDTemplate.qelTabControl1_TabDoubleClick");
    }
}

void frm_QFDTemplate::MoveTab(const std::string& key, int position) {
    const int from = qelTabControl1->Item(Q(key)).DisplayIndex() - 1;
    qelTabControl1->tabBar()->moveTab(from, position - 1);
}

bool frm_QFDTemplate::IsGoodName(const std::string& name) {
    const std::string refusal = editing::LabelRefusal(name);
    if (refusal.empty()) return true;
    qel::MsgBox(refusal, qel::vbInformation, "Name Error");
    return false;
}

void frm_QFDTemplate::NoFrameFocus() {
    for (auto* frame : findChildren<qel::gui::qelFrameControl*>())
        frame->Focus(false);
}

void frm_QFDTemplate::UpdateColumnDropDown() {
    const QSignalBlocker quiet(dd_Columns);
    dd_Columns->clear();
    dd_Columns->addItem(tb_LWhat->text());
    for (size_t i = 0; i < 6; ++i)
        dd_Columns->addItem(tb_RWhat[i]->text());
    for (const std::string& key : UserTabKeysInOrder())
        dd_Columns->addItem(qelTabControl1->Item(Q(key)).Caption());
}

void frm_QFDTemplate::tb_TemplateName_Change() {
    if (filling_) return;
    tmpl_->Name(Text(tb_TemplateName->text()));
    Edited();
}

void frm_QFDTemplate::tb_Description_Change() {
    if (filling_) return;
    tmpl_->Description(Text(tb_Description->text()));
    Edited();
}

void frm_QFDTemplate::cb_LWhat_Click(int index) {
    if (filling_) return;
    tmpl_->LeftDefaultColumns()->Item(static_cast<long>(index))->Visible(cb_LWhat->isChecked());
    Edited();
}

void frm_QFDTemplate::cb_RWhat_Click(int index) {
    if (filling_) return;
    tmpl_->RightDefaultColumns()
        ->Item(static_cast<long>(index))
        ->Visible(cb_RWhat[static_cast<size_t>(index - 1)]->isChecked());
    Edited();
}

void frm_QFDTemplate::tb_LWhat_Change(int index) {
    if (!filling_) {
        tmpl_->LeftDefaultColumns()->Item(static_cast<long>(index))->Label(Text(tb_LWhat->text()));
        Edited();
    }
    UpdateColumnDropDown();
}

void frm_QFDTemplate::tb_RWhat_Change(int index) {
    if (!filling_) {
        tmpl_->RightDefaultColumns()
            ->Item(static_cast<long>(index))
            ->Label(Text(tb_RWhat[static_cast<size_t>(index - 1)]->text()));
        Edited();
    }
    UpdateColumnDropDown();
}

void frm_QFDTemplate::ob_ImpInteger_Click() {
    dd_ImpDecPlaces->setVisible(false);
    if (filling_) return;
    editing::SetImportanceFormat(*tmpl_, false, 0);
    Edited();
}

void frm_QFDTemplate::ob_ImpDecimal_Click() {
    dd_ImpDecPlaces->setVisible(true);
    if (filling_) return;
    editing::SetImportanceFormat(*tmpl_, true, std::max(0, dd_ImpDecPlaces->currentIndex()));
    Edited();
}

void frm_QFDTemplate::dd_ImpDecPlaces_Click() {
    if (filling_ || dd_ImpDecPlaces->currentIndex() < 0) return;
    editing::SetImportanceDecimalPlaces(*tmpl_, dd_ImpDecPlaces->currentIndex());
    Edited();
}

void frm_QFDTemplate::but_Save_Click() {
    try {
        std::string target = templateFile_;
        const bool chosen = templateFile_.empty() || !modifyTemplate_;
        if (chosen) {
            for (;;) {
                qelcommon::CFileOpenSaveDialog dialog;
                dialog.flags(kTemplateDialogFlags);
                dialog.Filter(m_QFDTemplate::kTemplateFilter);
                dialog.DefaultFilter(1);
                dialog.InitialDir(Q(m_QFDTemplate::CatalogueFolder()));
                dialog.CenterDialog(true);
                dialog.HWndOwner(static_cast<std::int64_t>(State().ExcelHwnd));
                dialog.DialogTitle("Add QFD Template");
                if (!dialog.Show(1) || dialog.FileName().isEmpty()) return;
                target = Text(dialog.SelectedPath()) + Text(dialog.FileTitle());
                if (!editing::IsReservedTemplatePath(target)) break;
                qel::MsgBox(
                    "Template file name cannot be a reserved Tavrin file name (userTemplates.xml).\n\n"
                    "Please enter a different file name.",
                    qel::vbExclamation, "Tavrin Warning");
            }
            templateFile_ = target;
        }
        editing::ReKeyUserColumns(*tmpl_, UserTabKeysInOrder());
        if (editing::WriteTemplateFile(*tmpl_, templateFile_))
            editing::RecordInCatalogue(*tmpl_, templateFile_, !chosen);
        else
            qel::MsgBox("Error saving template " + tmpl_->Name(), qel::vbExclamation, "Template Editor");
        changed_ = false;
        close();
    } catch (...) {
        HandOver("frm_QFDTemplate.but_Save_Click");
    }
}

void frm_QFDTemplate::but_Cancel_Click() {
    try {
        if (changed_ && qel::MsgBox("Do you want to exit without saving the template?",
                                    qel::vbYesNo | qel::vbQuestion, "Tavrin Warning") != qel::vbYes)
            return;
        ShowTemplateManager();
        close();
    } catch (...) {
        HandOver("frm_QFDTemplate.but_Cancel_Click");
    }
}

// ---- the column panels

void frm_QFDTemplate::ob_Cell_Click() {
    if (auto c = CurrentColumn()) {
        const bool was = filling_;
        filling_ = true; // showing the aspect's formula writes nothing
        tb_Formula->setText(Q(c->Formula()));
        filling_ = was;
        ShowFormulaStatus();
    }
}

void frm_QFDTemplate::ob_Heading_Click() {
    if (auto c = CurrentColumn()) {
        const bool was = filling_;
        filling_ = true;
        tb_Formula->setText(Q(c->Heading()->Formula()));
        filling_ = was;
        ShowFormulaStatus();
    }
}

void frm_QFDTemplate::NumberFormatChosen(long format) {
    dd_DecPlaces->setVisible(format != qelNumberGeneral);
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Format()->NumberFormat(format);
        Edited();
    }
}

void frm_QFDTemplate::ob_General_Click() {
    NumberFormatChosen(qelNumberGeneral);
}
void frm_QFDTemplate::ob_Decimal_Click() {
    NumberFormatChosen(qelNumberDecimal);
}
void frm_QFDTemplate::ob_Scientific_Click() {
    NumberFormatChosen(qelNumberScientific);
}
void frm_QFDTemplate::ob_Percent_Click() {
    NumberFormatChosen(qelNumberPercent);
}

void frm_QFDTemplate::ob_Numbers_Click() {
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->ColumnType(qelColumnNumber);
            c->Locked(false);
            Edited();
        }
    ob_Heading->setChecked(true);
    ob_Heading_Click();
    ob_Cell->setEnabled(false);
}

void frm_QFDTemplate::ob_Formula_Click() {
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->ColumnType(qelColumnFormula);
            c->Locked(true);
            Edited();
        }
    StatusBar1->PanelVisible(1, true);
    StatusBar1->PanelVisible(2, true);
    ob_Cell->setEnabled(true);
    ob_Cell->setChecked(true);
    ob_Cell_Click();
}

void frm_QFDTemplate::cb_Visible_Click() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Visible(cb_Visible->isChecked());
        Edited();
    }
}

void frm_QFDTemplate::cb_Heading_Click() {
    const bool on = cb_Heading->isChecked();
    if (!filling_)
        if (auto c = CurrentColumn()) {
            c->Heading()->Visible(on);
            Edited();
        }
    for (QWidget* w : std::initializer_list<QWidget*>{lb_Heading, tb_Heading, ob_Heading})
        w->setEnabled(on);
    if (!on && !ob_Cell->isChecked()) ob_Cell->setChecked(true);
    ShowFormulaStatus();
}

void frm_QFDTemplate::cb_ErrorMessage_Click() {
    tb_ErrorMessage->setEnabled(cb_ErrorMessage->isChecked());
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->DisplayErrorMessage(cb_ErrorMessage->isChecked());
        Edited();
    }
}

void frm_QFDTemplate::but_InsertFunction_Click() {
    tb_Formula->setText(Q(editing::InsertText(Text(dd_Functions->currentText()), tb_Formula->cursorPosition(),
                                              Text(tb_Formula->text()))));
}

void frm_QFDTemplate::but_InsertVariable_Click() {
    tb_Formula->setText(Q(editing::InsertText("[" + Text(dd_Columns->currentText()) + "]",
                                              tb_Formula->cursorPosition(), Text(tb_Formula->text()))));
}

void frm_QFDTemplate::ShowValidationFields() {
    cValidation shown;
    shown.ValidationType(dd_ValidationAllow->currentIndex() + 1);
    shown.Condition(dd_ValidationBetween->currentIndex() + 1);
    const editing::ValidationFields f = editing::FieldsFor(shown);
    dd_ValidationBetween->setVisible(f.condition);
    lb_Minimum->setText(Q(f.minimumCaption));
    lb_Minimum->setVisible(f.minimum);
    tb_Minimum->setVisible(f.minimum);
    lb_Maximum->setVisible(f.maximum);
    tb_Maximum->setVisible(f.maximum);
}

void frm_QFDTemplate::dd_ValidationAllow_Click() {
    const long type = dd_ValidationAllow->currentIndex() + 1;
    if (type < 1) return;
    if (!filling_)
        if (auto c = CurrentColumn()) {
            editing::ChooseAllow(*c->Validation(), type);
            Edited();
        }
    if (type != qelValidationList) {
        const QSignalBlocker quiet(dd_ValidationBetween);
        dd_ValidationBetween->setCurrentIndex(0);
    }
    ShowValidationFields();
}

void frm_QFDTemplate::dd_ValidationBetween_Click() {
    const long condition = dd_ValidationBetween->currentIndex() + 1;
    if (condition < 1) return;
    if (!filling_)
        if (auto c = CurrentColumn()) {
            editing::ChooseCondition(*c->Validation(), condition);
            Edited();
        }
    ShowValidationFields();
}

void frm_QFDTemplate::dd_DecPlaces_Click() {
    if (filling_ || dd_DecPlaces->currentIndex() < 0) return;
    if (auto c = CurrentColumn()) {
        c->Format()->DecimalPlaces(std::to_string(dd_DecPlaces->currentIndex()));
        Edited();
    }
}

void frm_QFDTemplate::ShowFormulaStatus() {
    if (cb_Heading->isChecked() || ob_Formula->isChecked()) {
        StatusBar1->PanelText(1,
                              "Formula Status: " + Q(m_QFDTemplate::ParseFormula(Text(tb_Formula->text()))));
        StatusBar1->PanelText(2, "Position: " + QString::number(tb_Formula->cursorPosition()));
    } else {
        StatusBar1->PanelText(1, {});
        StatusBar1->PanelText(2, {});
    }
}

void frm_QFDTemplate::tb_Formula_Change() {
    ShowFormulaStatus();
    if (filling_) return;
    auto c = CurrentColumn();
    if (!c) return;
    const std::string text = Text(tb_Formula->text());
    if (ob_Cell->isChecked())
        c->Formula(text);
    else if (ob_Heading->isChecked() && ob_Heading->isEnabled())
        c->Heading()->Formula(text);
    Edited();
}

void frm_QFDTemplate::tb_Heading_Change() {
    if (filling_ || !cb_Heading->isChecked()) return;
    if (auto c = CurrentColumn()) {
        c->Heading()->Label(Text(tb_Heading->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_Minimum_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->MinimumOrValueorList(Text(tb_Minimum->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_Maximum_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->Maximum(Text(tb_Maximum->text()));
        Edited();
    }
}

void frm_QFDTemplate::tb_ErrorMessage_Change() {
    if (filling_) return;
    if (auto c = CurrentColumn()) {
        c->Validation()->ErrorMessage(Text(tb_ErrorMessage->text()));
        Edited();
    }
}

frm_QFDTemplate::Model frm_QFDTemplate::model() const {
    Model m;
    m.templateName = Text(tb_TemplateName->text());
    m.description = Text(tb_Description->text());
    m.leftShown = cb_LWhat->isChecked();
    m.leftLabel = Text(tb_LWhat->text());
    for (size_t i = 0; i < 10; ++i)
        if (cb_RWhat[i]) {
            m.rightShown[i] = cb_RWhat[i]->isChecked();
            m.rightLabels[i] = Text(tb_RWhat[i]->text());
        }
    m.importanceDecimal = ob_ImpDecimal->isChecked();
    m.importanceDecPlaces = dd_ImpDecPlaces->currentIndex();
    m.importanceDecPlacesVisible = !dd_ImpDecPlaces->isHidden();
    if (auto* tab = qelTabControl1->SelectedTab()) m.selectedTab = Text(tab->Key());
    m.defaultPanel = !pb_Default->isHidden();
    for (int i = 0; i < qelTabControl1->tabBar()->count(); ++i)
        m.tabCaptions.push_back(Text(qelTabControl1->tabBar()->tabText(i)));
    for (int i = 0; i < dd_Columns->count(); ++i)
        m.columnNames.push_back(Text(dd_Columns->itemText(i)));
    m.containsFormula = ob_Formula->isChecked();
    QRadioButton* formats[] = {ob_General, ob_Decimal, ob_Scientific, ob_Percent};
    for (long f = 0; f < 4; ++f)
        if (formats[f]->isChecked()) m.numberFormat = f + 1;
    m.decPlaces = dd_DecPlaces->currentIndex();
    m.decPlacesVisible = !dd_DecPlaces->isHidden();
    m.visible = cb_Visible->isChecked();
    m.allow = dd_ValidationAllow->currentIndex();
    m.condition = dd_ValidationBetween->currentIndex();
    m.conditionVisible = !dd_ValidationBetween->isHidden();
    m.minimumVisible = !tb_Minimum->isHidden();
    m.maximumVisible = !tb_Maximum->isHidden();
    m.minimumCaption = Text(lb_Minimum->text());
    m.minimum = Text(tb_Minimum->text());
    m.maximum = Text(tb_Maximum->text());
    m.cellAspect = ob_Cell->isChecked();
    m.cellEnabled = ob_Cell->isEnabled();
    m.headingAspectEnabled = ob_Heading->isEnabled();
    m.formula = Text(tb_Formula->text());
    m.errorMessageOn = cb_ErrorMessage->isChecked();
    m.errorMessageEnabled = tb_ErrorMessage->isEnabled();
    m.errorMessage = Text(tb_ErrorMessage->text());
    m.headingOn = cb_Heading->isChecked();
    m.headingLabel = Text(tb_Heading->text());
    m.status = Text(StatusBar1->PanelText(1));
    m.position = Text(StatusBar1->PanelText(2));
    return m;
}

frm_QFDTemplate* ShowTemplateEditor(bool modify, const std::string& templateFile) {
    auto* editor = new frm_QFDTemplate();
    editor->ModifyTemplate(modify);
    editor->TemplateFile(templateFile);
    ShowModeless(*editor);
    return editor;
}

} // namespace qelTavrin3
