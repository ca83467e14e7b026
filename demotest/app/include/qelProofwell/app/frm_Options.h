// The options dialog: how many decimal places the results are shown with.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace qelProofwell {

class frm_DemonstationTest;

class frm_Options : public QDialog {
    Q_OBJECT
public:
    // `planner`: the window whose Calculate handler Apply runs (may be null).
    explicit frm_Options(frm_DemonstationTest* planner, QWidget* parent = nullptr);

    void dd_Decimal_Click();
    void but_Apply_Click();
    void but_Cancel_Click();

    QLabel* Label10 = nullptr;
    QComboBox* dd_Decimal = nullptr;
    QPushButton* but_Apply = nullptr;
    QPushButton* but_Cancel = nullptr;

private:
    frm_DemonstationTest* planner_;
};

} // namespace qelProofwell
