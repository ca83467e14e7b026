// The importance options dialog "Options": the comparison scale, forced
// logical consistency, which result columns and whether the matrix columns
// show, and the decimal places of the results. The worksheet is the only
// store: the dialog reads it when it loads and, on Apply and OK, asks what
// the options need asked and has ImportanceOptions.h write them.
#pragma once

#include "qelTavrin3/ImportanceOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
class qelTab;
class qelTabControl;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_CriterionImportanceOptions : public QDialog {
    Q_OBJECT
public:
    using Model = ImportanceOptions;

    // Creates and loads the dialog on the current worksheet.
    explicit frm_CriterionImportanceOptions(QWidget* parent = nullptr);
    ~frm_CriterionImportanceOptions() override;

    Model model() const;
    // Sets the controls as a user's clicks would (Apply becomes enabled).
    void setModel(const Model& m);
    bool ApplyEnabled() const;
    bool Remembered() const { return remembered_; }

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void but_Apply_Click();
    void but_OK_Click();
    void but_Cancel_Click();

private:
    void Build();
    void MarkFrame(QWidget* focused);

    bool remembered_ = false;
    qel::gui::qelTabControl* qelTabControl1;
    QWidget *pb_General, *pb_Scoring;
    qel::gui::qelFrameControl *qelFrame_Logic, *qelFrame_General, *qelFrame_Score, *qelFrame_Scale;
    QCheckBox *cb_ForcedConsistency, *cb_HorizontalWhats, *cb_RowTotal, *cb_RelativeImportance,
        *cb_ScaledImportance;
    QLabel* lblDecimalPlaces;
    QComboBox* dd_DecPlaces;
    QRadioButton *ob_QELScale, *ob_Saaty, *ob_Custom;
    QLineEdit* tb_CustomScale;
    QPushButton *but_CustomEditor, *but_OK, *but_Apply, *but_Cancel;
};

} // namespace qelTavrin3
