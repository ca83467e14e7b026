// The TOPSIS matrix's options dialog "Options": automatic numbering, the
// Units, Importance, Goal and ideal columns and the Score row shown or hidden,
// automatic calculation and the number format of the scores.
#pragma once

#include "qelTavrin3/SelectionOptionsForm.h"

namespace qelTavrin3 {

class frm_TOPSISOptions : public SelectionOptionsForm {
    Q_OBJECT
public:
    using Model = m_Selection::TOPSISOptions;

    explicit frm_TOPSISOptions(QWidget* parent = nullptr);
    ~frm_TOPSISOptions() override;

    Model model() const;
    void setModel(const Model& m);

protected:
    void Read() override;
    void Write() override;
    std::vector<qel::gui::qelFrameControl*> TabFrames(const QString& tab) const override;
    void MarkFrames(QWidget* focused) override;

private:
    qel::gui::qelFrameControl *qelFrame_Criteria, *qelFrame_AutoCalculate, *qelFrame_ScoreView;
    QCheckBox *cb_Units, *cb_Importance, *cb_Goal, *cb_NegIdeal, *cb_PosIdeal, *cb_TotalScore;
    QRadioButton *ob_AutoCalculateYes, *ob_AutoCalculateNo;
};

} // namespace qelTavrin3
