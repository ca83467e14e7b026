// The QFD chart chooser "QFD Graphs": which of the four QFD charts the current
// worksheet shows. It reads the worksheet's chart settings when it loads; OK
// writes them, draws the chosen charts and hides the lanes and shapes of the
// others.
#pragma once

#include "qelTavrin3/QFDGraphs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelTavrin3 {

class frm_QFDGraphs : public QDialog {
    Q_OBJECT
public:
    // What the controls hold; QFDGraphs.h reads and writes it.
    using Model = m_QFD::Graphs;

    // Creates and loads the dialog on the current worksheet.
    explicit frm_QFDGraphs(QWidget* parent = nullptr);
    ~frm_QFDGraphs() override;

    Model model() const;
    // Sets the choices as a user's clicks would.
    void setModel(const Model& m);

    void Form_Load();
    void but_OK_Click();
    void but_Cancel_Click();
    void but_Apply_Click();
    void but_Problem_Click();
    void cb_CompletenessPareto_Click();
    void cb_ImportancePareto_Click();
    void cb_ImportanceTrend_Click();
    void cb_TargetTrend_Click();
    void dd_Completeness_Click();

private:
    void Build();

    qel::gui::qelFrameControl* qelFrameControl1;
    QCheckBox *cb_ImportancePareto, *cb_CompletenessPareto, *cb_TargetTrend, *cb_ImportanceTrend;
    QComboBox* dd_Completeness;
    QToolButton* but_Problem;
    QLabel *Image1, *Image2, *Image3, *Image4;
    QPushButton *but_Apply, *but_OK, *but_Cancel;
};

} // namespace qelTavrin3
