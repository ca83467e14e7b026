// The move dialog "frm_MoveIdeasToGroup": the groups of an affinity diagram
// in a list; choosing a row marks that group on the sheet, Move carries the
// active ideas into it.
#pragma once

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/MoveModel.h"

class QPushButton;

namespace qel::gui {
class qelFrameControl;
class vbalGrid;
} // namespace qel::gui

namespace qelAffinity3 {

class frm_MoveIdeasToGroup : public SharedForm<frm_MoveIdeasToGroup> {
    Q_OBJECT
public:
    // Load(), Loaded() and Unload() as every shared dialog.

    MoveModel model() const;

    // Event procedures.
    void Form_Load();
    void sgrid_Groups_SelectionChange(int row, int col);
    void sgrid_Groups_ColumnClick(int col);
    void sgrid_Groups_ColumnWidthStartChange(int col, int newWidth, bool& cancel);
    void but_Move_Click();
    void but_Cancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SharedForm<frm_MoveIdeasToGroup>;
    frm_MoveIdeasToGroup();
    void Build();

    qel::gui::qelFrameControl* qelFrameControl1 = nullptr;
    qel::gui::vbalGrid* sgrid_Groups = nullptr;
    QPushButton *but_Move = nullptr, *but_Cancel = nullptr;
};

} // namespace qelAffinity3
