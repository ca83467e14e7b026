// The QFD options dialog "Options": which optional What columns and How rows
// of the current QFD worksheet show, the How-versus-How block, the How texts'
// orientation, whole-number or decimal ratings, automatic numbering. The
// worksheet is the only store: the dialog reads it when it is created and
// loaded, and writes it on Apply and OK.
#pragma once

#include "qelTavrin3/QFDOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
class qelTabControl;
class qelTab;
class PictureBox;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_QFDOptions : public QDialog {
    Q_OBJECT
public:
    // What the controls hold; QFDOptions.h reads and writes it.
    using Model = m_QFD::Options;
    using UserColumn = m_QFD::UserColumn;

    // Creates and loads the dialog on the current worksheet.
    explicit frm_QFDOptions(QWidget* parent = nullptr);
    ~frm_QFDOptions() override;

    Model model() const;
    // Sets the controls as a user's clicks would (Apply becomes enabled).
    void setModel(const Model& m);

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

    qel::gui::qelTabControl* qelTabControl1;
    QWidget *pb_General, *pb_Whats, *pb_Hows;
    qel::gui::qelFrameControl *qelFrame_AutoNumbering, *qelFrame_GeneralView, *qelFrame_WhatView,
        *qelFrame_ImportanceNumber, *qelFrame_HowFormatting, *qelFrame_HowView;
    QRadioButton *ob_AutoNumberYes, *ob_AutoNumberNo, *ob_Integer, *ob_Decimal;
    QCheckBox* cb_HowvsHowMatrix;
    QCheckBox *cb_Importance, *cb_Completeness, *cb_CurrentImportance, *cb_PlannedImportance, *cb_ImprovementRatio,
        *cb_AbsoluteAdjustedCompleteness, *cb_RelativeAdjustedCompletenesss, *cb_Competitor1Importance,
        *cb_Competitor2Importance, *cb_Competitor3Importance;
    QCheckBox *cb_AbsoluteTechnicalWeight, *cb_RelativeTechnicalWeight, *cb_TechnicalImportance, *cb_USL,
        *cb_Target, *cb_LSL, *cb_Units, *cb_Direction, *cb_Competitor1Benchmark, *cb_Competitor2Benchmark,
        *cb_Competitor3Benchmark;
    QListWidget* lb_Columns3;
    QLabel* lb_DecimalPlaces;
    QComboBox* dd_DecPlaces;
    QCheckBox* cb_HowTextHorizontal;
    QPushButton *but_Apply, *but_OK, *but_Cancel;
    std::array<QCheckBox*, 10> whatBoxes_{};
    std::array<QCheckBox*, 11> howBoxes_{};
};

} // namespace qelTavrin3
