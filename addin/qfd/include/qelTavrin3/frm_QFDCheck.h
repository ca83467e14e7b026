// The check dialog "Check QFD Worksheet": the six house-of-quality checks with
// a verdict each, and for the selected check its advice and the offending
// Whats, Hows or How pairs; an entry selects its cell, a double-click selects
// it and closes, and the advice can be kept in the entry cell's note.
#pragma once

#include "qelTavrin3/QFDCheck.h"
#include "qelTavrin3/Services.h"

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

class frm_QFDCheck : public QDialog, public QFDCheckForm {
    Q_OBJECT
public:
    // What the dialog holds; QFDCheck.h runs the check and writes the note.
    using Model = m_QFD::CheckModel;

    // Loads the dialog: the checks grid built, the check run on the current
    // worksheet, check 1 selected.
    explicit frm_QFDCheck(QWidget* parent = nullptr);
    ~frm_QFDCheck() override;

    // QFDCheckForm: the Status cell of check row `row`; showing it modally.
    std::string Status(long row) const override;
    void Show() override;

    const Model& model() const { return model_; }

    void Form_Load();
    void Check();
    void vbalGrid1_SelectionChange(int row, int col);
    void vbalGrid2_SelectionChange(int row, int col);
    void vbalGrid2_DblClick(int row, int col);
    void but_SaveasCellNote_Click();
    void but_Cancel_Click();
    void SetWhatHowGridFormat();
    void SetHowHowGridFormat();
    void vbalGrid1_GotFocus();
    void vbalGrid2_GotFocus();
    void but_Cancel_GotFocus();
    void but_SaveasCellNote_GotFocus();

private:
    void Build();
    void Mark(int row, m_QFD::Verdict verdict);

    Model model_;
    qel::gui::qelFrameControl *qelFrame_Checks, *qelFrame_Details;
    qel::gui::vbalGrid *vbalGrid1, *vbalGrid2;
    QLabel *lb_ProbTitle, *lb_Problem, *lb_ActionTitle, *lb_Solution;
    QPushButton *but_SaveasCellNote, *but_Cancel;
    qel::gui::qelImgList* ImageList1;
};

} // namespace qelTavrin3
