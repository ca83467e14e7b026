// The Expand dialog: grows the current method worksheet by a number of rows
// and columns in one step, showing the size the matrix will have and the
// judgements it will ask for. OK appends and hides the dialog; Cancel closes it.
#pragma once

#include "qelTavrin3/Expand.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class UpDown;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_Expand : public QDialog {
    Q_OBJECT
public:
    // The numbers to add as the text boxes hold them.
    struct Model {
        long rows = 0, columns = 0;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current worksheet.
    explicit frm_Expand(QWidget* parent = nullptr);
    ~frm_Expand() override;

    Model model() const;
    // Types the numbers as a user would (each checked and brought into range).
    void setModel(const Model& m);
    // The help context the dialog gives itself by the worksheet's kind.
    long HelpContextID() const { return helpContext_; }

    // Event procedures.
    void Form_Load();
    void sp_Rows_Change();
    void sp_Columns_Change();
    void tb_Rows_Change();
    void tb_Columns_Change();
    void tb_Rows_LostFocus();
    void tb_Columns_LostFocus();
    void but_Apply_Click();
    void but_Cancel_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void ShowImpact(bool square);
    void TextChanged(QLineEdit* box, qel::gui::UpDown* spin);
    void LeftBox(QLineEdit* box, qel::gui::UpDown* spin);

    qel::gui::qelFrameControl *qelFrameControl1, *qelFrameControl2;
    QLabel *lb_Rows, *lb_Columns, *Label1, *lb_Old, *Label2, *lb_Evaluations, *Image2;
    QLineEdit *tb_Rows, *tb_Columns;
    qel::gui::UpDown *sp_Rows, *sp_Columns;
    QPushButton *but_Apply, *but_Cancel;
    m_Selection::ExpandModel sheet_;
    long helpContext_ = 0;
};

} // namespace qelTavrin3
