// The Qel matrix's options dialog "Options": automatic numbering, the
// Criterion columns, the total row and the detail block shown or hidden,
// automatic calculation (Apply then recalculates) and the number format of
// the scores.
#pragma once

#include "qelTavrin3/SelectionOptionsForm.h"

#include <array>

namespace qelTavrin3 {

class frm_QELOptions : public SelectionOptionsForm {
    Q_OBJECT
public:
    using Model = m_Selection::QELOptions;

    explicit frm_QELOptions(QWidget* parent = nullptr);
    ~frm_QELOptions() override;

    Model model() const;
    void setModel(const Model& m);

protected:
    void Read() override;
    void Write() override;
    std::vector<qel::gui::qelFrameControl*> TabFrames(const QString& tab) const override;
    void MarkFrames(QWidget* focused) override;

private:
    qel::gui::qelFrameControl *qelFrame_Criteria, *qelFrame_ScoreVisibility, *qelFrame_AutoCalculation;
    // cb_LSL, cb_Target, cb_USL, cb_Units, cb_Importance, cb_ScoreMethod, cb_Minimum, cb_Maximum.
    std::array<QCheckBox*, 8> columns_{};
    QCheckBox *cb_TotalScore, *cb_ScoreDetails;
    QRadioButton *ob_AutoCalculateYes, *ob_AutoCalculateNo;
};

} // namespace qelTavrin3
