// The Pugh matrix's options dialog "Options": automatic numbering, the
// Importance column and the Better, Same and Worse rows shown or hidden, and
// the number format of the sums.
#pragma once

#include "qelTavrin3/SelectionOptionsForm.h"

namespace qelTavrin3 {

class frm_PughOptions : public SelectionOptionsForm {
    Q_OBJECT
public:
    using Model = m_Selection::PughOptions;

    // Creates and loads the dialog on the current worksheet.
    explicit frm_PughOptions(QWidget* parent = nullptr);
    ~frm_PughOptions() override;

    Model model() const;
    // Sets the controls as a user's clicks would (Apply becomes enabled).
    void setModel(const Model& m);

protected:
    void Read() override;
    void Write() override;
    std::vector<qel::gui::qelFrameControl*> TabFrames(const QString& tab) const override;
    void MarkFrames(QWidget* focused) override;

private:
    qel::gui::qelFrameControl *qelFrame_CriteriaVisbility, *qelFrame_ScoreVisibility;
    QCheckBox *cb_Importance, *cb_Better, *cb_Same, *cb_Worse;
};

} // namespace qelTavrin3
