// The template editor "Template Editor": a modeless tool window in which the
// user shapes a QFD template (name, the fixed What columns, the importance
// format and the user columns' formulas, validation and formats) and saves it
// as a template file listed in the catalogue. Every edit goes into the
// template at once; filling the controls from the template writes nothing.
// The editor keeps its own reference to the template it was opened on.
#pragma once

#include "qelTavrinObjects3/Template.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
class qelImgList;
class qelTab;
class qelTabControl;
class StatusBar;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_QFDTemplate : public QWidget {
    Q_OBJECT
public:
    // What the controls show; hidden fields keep their last values.
    struct Model {
        std::string templateName, description;
        bool leftShown = false;
        std::string leftLabel;
        std::array<bool, 10> rightShown{};       // right columns 1 to 10 (7 unused)
        std::array<std::string, 10> rightLabels; // likewise
        bool importanceDecimal = false;
        int importanceDecPlaces = -1; // index, -1 for none
        bool importanceDecPlacesVisible = false;
        std::string selectedTab; // key
        bool defaultPanel = false;
        std::vector<std::string> tabCaptions; // in the order shown
        std::vector<std::string> columnNames; // the variable list
        // The column panels.
        bool containsFormula = false;
        long numberFormat = 0;
        int decPlaces = -1;
        bool decPlacesVisible = false;
        bool visible = false;
        int allow = -1, condition = -1; // indexes
        bool conditionVisible = false, minimumVisible = false, maximumVisible = false;
        std::string minimumCaption, minimum, maximum;
        bool cellAspect = true, cellEnabled = true, headingAspectEnabled = true;
        std::string formula;
        bool errorMessageOn = false, errorMessageEnabled = false;
        std::string errorMessage;
        bool headingOn = false;
        std::string headingLabel;
        std::string status, position;
    };

    // Creates and loads the window over CurrentQFDTemplate, which the opener
    // has filled.
    explicit frm_QFDTemplate(QWidget* parent = nullptr);
    ~frm_QFDTemplate() override;

    Model model() const;
    // The template under edit.
    std::shared_ptr<qelTavrinObjects3::cQFDTemplate> Template() const { return tmpl_; }

    const std::string& TemplateFile() const { return templateFile_; }
    void TemplateFile(std::string v) { templateFile_ = std::move(v); }
    bool ModifyTemplate() const { return modifyTemplate_; }
    void ModifyTemplate(bool v) { modifyTemplate_ = v; }

    // The template's column labels checked; a refusal is shown ("Name Error").
    bool IsGoodName(const std::string& name);
    void NoFrameFocus();
    void UpdateColumnDropDown();

    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_TabDoubleClick(qel::gui::qelTab* tab);
    // Moves user column tab `key` to the shown position `position` (from 1),
    // as the user's drag does.
    void MoveTab(const std::string& key, int position);
    void tb_TemplateName_Change();
    void tb_Description_Change();
    void cb_LWhat_Click(int index);
    void cb_RWhat_Click(int index);
    void tb_LWhat_Change(int index);
    void tb_RWhat_Change(int index);
    void ob_ImpInteger_Click();
    void ob_ImpDecimal_Click();
    void dd_ImpDecPlaces_Click();
    void but_Save_Click();
    void but_Cancel_Click();

    void ob_Cell_Click();
    void ob_Heading_Click();
    void ob_General_Click();
    void ob_Decimal_Click();
    void ob_Scientific_Click();
    void ob_Percent_Click();
    void ob_Numbers_Click();
    void ob_Formula_Click();
    void cb_Visible_Click();
    void cb_Heading_Click();
    void cb_ErrorMessage_Click();
    void but_InsertVariable_Click();
    void but_InsertFunction_Click();
    void dd_ValidationAllow_Click();
    void dd_ValidationBetween_Click();
    void dd_DecPlaces_Click();
    void tb_Formula_Change();
    void tb_Heading_Change();
    void tb_Minimum_Change();
    void tb_Maximum_Change();
    void tb_ErrorMessage_Change();

private:
    void Build();
    void BuildDefaultPanel();
    void BuildColumnPanels();
    void FillFromColumn(const std::string& key);
    void ShowValidationFields();
    void ShowFormulaStatus();
    void NumberFormatChosen(long format);
    void Edited();
    std::shared_ptr<qelTavrinObjects3::cUserColumn> CurrentColumn() const;
    std::vector<std::string> UserTabKeysInOrder() const;

    std::shared_ptr<qelTavrinObjects3::cQFDTemplate> tmpl_;
    std::string templateFile_;
    bool modifyTemplate_ = false;
    bool filling_ = false; // controls set from the template: handlers write nothing
    bool changed_ = false; // an edit not saved: Cancel asks

    qel::gui::qelFrameControl *qelFrame_Template, *qelFrame_WhatView, *qelFrame_ImportanceNumber;
    qel::gui::qelFrameControl *qelFrame_Formula, *qelFrame_DataValidation, *qelFrame_Misc,
        *qelFrame_NumberFormat, *qelFrame_Contains;
    QLineEdit *tb_TemplateName, *tb_Description;
    qel::gui::ImageCombo* dd_TemplateType;
    qel::gui::qelImgList* ImageList1;
    qel::gui::qelTabControl* qelTabControl1;
    QWidget *pb_Default, *pb_Formula, *pb_DataValidation, *pb_Formatting;
    QCheckBox* cb_LWhat;
    QLineEdit* tb_LWhat;
    std::array<QCheckBox*, 10> cb_RWhat{};
    std::array<QLineEdit*, 10> tb_RWhat{};
    QRadioButton *ob_ImpInteger, *ob_ImpDecimal;
    QComboBox* dd_ImpDecPlaces;
    QRadioButton *ob_Cell, *ob_Heading;
    QLineEdit* tb_Formula;
    QComboBox *dd_Columns, *dd_Functions;
    QPushButton *but_InsertVariable, *but_InsertFunction;
    QComboBox *dd_ValidationAllow, *dd_ValidationBetween;
    QLabel *lb_Minimum, *lb_Maximum, *lb_Heading;
    QLineEdit *tb_Minimum, *tb_Maximum, *tb_ErrorMessage, *tb_Heading;
    QCheckBox *cb_ErrorMessage, *cb_Visible, *cb_Heading;
    QRadioButton *ob_General, *ob_Decimal, *ob_Scientific, *ob_Percent, *ob_Numbers, *ob_Formula;
    QComboBox* dd_DecPlaces;
    qel::gui::StatusBar* StatusBar1;
    QPushButton *but_Save, *but_Cancel;
};

// Opens the editor over CurrentQFDTemplate, modeless beside the host window;
// it deletes itself when it closes.
frm_QFDTemplate* ShowTemplateEditor(bool modify, const std::string& templateFile);

} // namespace qelTavrin3
