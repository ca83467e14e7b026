// The FMEA options "Options": on the "View" tab which block columns show and
// how the active window is split and frozen at the FMEA header; on the
// "RPN Color Mode" tab how the RPN cells are coloured by risk. Nothing takes
// effect before Apply or OK; a refused threshold writes nothing at all.
#pragma once

#include "qelFMEA/OptionsSheet.h"

#include "common/gui/cFormResizer.h"

#include <QDialog>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class PictureBox;
class qelFrameControl;
class qelImgList;
class qelTab;
class qelTabControl;
class qelToolbar;
class vbalGrid;
} // namespace qel::gui

namespace qelSwatchbox3 {
class ColorPalette;
class ColorPicker;
} // namespace qelSwatchbox3

namespace qelFMEA {

class frm_Options2 : public QDialog {
    Q_OBJECT
public:
    // What the controls hold.
    struct Model {
        std::vector<forms::ViewColumn> columns; // from the column grid's marks
        forms::WindowSplit split;
        forms::ColourSettings colours;
        friend bool operator==(const Model&, const Model&) = default;
    };

    explicit frm_Options2(QWidget* parent = nullptr);
    ~frm_Options2() override;

    Model model() const;
    // The row of sGrid_View that lists worksheet column `column`; 0 for none.
    int ViewRow(long column) const;

    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox *pb_View, *pb_RPNColorMode;
    // View.
    qel::gui::qelFrameControl *qelFrame_Visibility, *QelWindowSplit;
    qel::gui::vbalGrid* sGrid_View;
    QCheckBox *cb_SplitTop, *cb_SpitColumn, *cb_FreezePane;
    QComboBox* dd_SplitColumn;
    // RPN Color Mode.
    qel::gui::qelFrameControl *QelSelectRPN, *QelAutoColor;
    QRadioButton *ob_Absolute, *ob_Action, *ob_SxO, *ob_AutoColorOn, *ob_AutoColorOff;
    qelSwatchbox3::ColorPicker *cp_RPN_Low, *cp_RPN_Medium, *cp_RPN_High, *cp_Action_Low, *cp_Action_Medium,
        *cp_Action_High;
    QLineEdit *tb_RPNAbsolute_Low, *tb_RPNAbsolute_High;
    QLabel *lb_Absolute_Low, *lb_Absolute_Medium, *lb_Absolute_High;
    QLabel *lb_Action_1, *lb_Action_2, *lb_Action_3, *lb_Action_S, *lb_Action_O, *lb_Action_And_S,
        *lb_Action_D;
    QComboBox *dd_Action_S_High, *dd_Action_O_Medium, *dd_Action_S_Medium, *dd_Action_D_Low;
    QPushButton *but_Default_Action, *but_Default_SXO;
    qel::gui::qelToolbar* Toolbar1;
    qel::gui::vbalGrid* sGrid_Class;
    QLabel* lblOCCURRENCE;
    qelSwatchbox3::ColorPalette* ColorPalette1;
    qel::gui::qelImgList* ImageList1;
    QPushButton *but_Apply, *but_OK, *but_Close;

    void Form_Initialize();
    void Form_Load();
    // False when a threshold was refused or Apply failed.
    bool but_Apply_Click();
    void but_OK_Click();
    void but_Close_Click();
    void qelTabControl1_TabClick(qel::gui::qelTab* tab);
    void sGrid_View_MouseDown(int button, int shift, float x, float y);
    void expandAllGroups();
    void ob_Absolute_Click();
    void ob_Action_Click();
    void ob_SxO_Click();
    void but_Default_Action_Click();
    void but_Default_SXO_Click();
    void Toolbar1_ButtonClick(int index);
    void sGrid_Class_MouseDown(int button, int shift, float x, float y);
    void sGrid_Class_MouseMove(int button, int shift, float x, float y);
    void StoreSeverityOccurrenceMatrix(forms::ColourSettings& s) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void BuildView();
    void BuildColourMode();
    void LoadColourTab();
    void ApplyMode(long mode);
    void Paint(int button, float x, float y);
    void EnableApply() const;
    std::array<QComboBox*, 4> ActionLists() const;
    qelcommon::cFormResizer Resizer;
    bool loading_ = false;
};

} // namespace qelFMEA
