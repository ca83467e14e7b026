// The check dialog "Check QEL Matrix for Errors": the two checks of a Qel
// matrix with a verdict each, and for the selected check the offending
// Criteria or cells; a problem selects its cell, a double-click selects it and
// closes, and a problem can be kept in its cell's note. Loading the dialog runs
// the checks (QELCheck.h) on the current worksheet.
#pragma once

#include "qelTavrin3/QELCheck.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class qelImgList;
class vbalGrid;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_QELCheck : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog: the checks run on the current worksheet, check 1 selected.
    explicit frm_QELCheck(QWidget* parent = nullptr);
    // Loads the dialog with the findings of a check already run.
    frm_QELCheck(m_Selection::QELCheckResult findings, QWidget* parent);
    ~frm_QELCheck() override;

    // The status cell of summary row 1 (limits) or 2 (data): "OK" or "Problem".
    std::string Status(long row) const;
    const m_Selection::QELCheckResult& Findings() const { return findings_; }

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void Check();
    void SetCriteriaGridFormat();
    void SetDataGridFormat();
    void vbalGrid1_SelectionChange(int row, int col);
    void vbalGrid2_SelectionChange(int row, int col);
    void vbalGrid2_DblClick(int row, int col);
    void but_SaveasCellNote_Click();
    void but_Cancel_Click();

private:
    void Build();
    void Load(bool run);
    void Mark(int row, bool problem);
    void Marks(); // both summary rows from the findings
    void SelectOnSheet(const QString& address);

    qel::gui::qelFrameControl *qelFrame_Checks, *qelFrame_Details;
    qel::gui::vbalGrid *vbalGrid1, *vbalGrid2;
    QLabel *lb_ProbTitle, *lb_Problem, *lb_ActionTitle, *lb_Action;
    QPushButton *but_SaveasCellNote, *but_Cancel;
    qel::gui::qelImgList* ImageList1;
    m_Selection::QELCheckResult findings_;
    int selectedProblemRow_ = 0;
};

} // namespace qelTavrin3
