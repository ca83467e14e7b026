// The dialog "Formatting": on the tab "Cells" the font, style, size, effects
// and colours of the selected cells, read from the selection's first cell; on
// the tab "Rows and Columns" (not on FMEA and TRIZ session worksheets) the row
// heights and column widths of the matrix and description areas, at once when
// "Dynamic Update" is ticked. Apply writes the selected tab
// (CellFormatting.h), on "Cells" only the parts the user set, to every
// selected cell; Close ends the dialog.
#pragma once

#include "qelTavrin3/CellFormatting.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qel::gui {
class PictureBox;
class UpDown;
class qelFrameControl;
class qelTab;
class qelTabControl;
} // namespace qel::gui

namespace qelSwatchbox3 {
class ColorPalette;
class ColorPicker;
} // namespace qelSwatchbox3

namespace qelTavrin3 {

class frm_Formatting : public QDialog {
    Q_OBJECT
public:
    struct Model {
        std::string tab = "Cells";
        m_CellFormatting::CellLook look{};
        m_CellFormatting::AreaSizes sizes{};
        bool matrixUpdate = false, descUpdate = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the application's selection and the
    // current worksheet.
    explicit frm_Formatting(QWidget* parent = nullptr);
    ~frm_Formatting() override;

    Model model() const;
    // As the user would: tab, list entries, boxes, pickers, then the up-downs.
    void setModel(const Model& m);

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void GetInstalledFonts();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void lb_Font2_Click();
    void lb_Size_Click();
    void lb_Style_Click();
    void cb_Underline_Click();
    void cb_Strike_Click();
    void cb_AutoShrink_Click();
    void cb_WordWrap_Click();
    void cb_MatrixUpdate_Click();
    void cb_DescUpdate_Click();
    void cp_Cell_ColorChanged();
    void cp_Font_ColorChanged();
    void ud_MatrixRows_Change();
    void ud_MatrixColumns_Change();
    void ud_DescRows_Change();
    void ud_DescColumns_Change();
    void but_Apply_Click();
    void but_Default_Click();
    void but_CancelFont_Click();

private:
    void Build();
    void BuildCellsPage();
    void BuildSizesPage();
    void Marks(std::optional<bool> font, std::optional<bool> effects, std::optional<bool> color,
               std::optional<bool> desc, std::optional<bool> matrix);
    void SizeChange(qel::gui::UpDown* upDown, QLineEdit* box, QCheckBox* update,
                    m_CellFormatting::Dimension which, bool descFrame);
    void SampleFont();
    void SampleColors();
    std::string SelectedTabCaption() const;

    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox *pb_Fonts, *pb_RowColumn;
    qel::gui::qelFrameControl *qelFrame_Font, *qelFrame_Effects, *qelFrame_Color, *qelFrame_Preview;
    qel::gui::qelFrameControl *qelFrameMatrix, *qelFrame_Desc;
    QListWidget *lb_Font2, *lb_Style, *lb_Size;
    QCheckBox *cb_Underline, *cb_Strike, *cb_AutoShrink, *cb_WordWrap;
    qelSwatchbox3::ColorPicker *cp_Cell, *cp_Font;
    qelSwatchbox3::ColorPalette* ColorPalette1;
    QLineEdit* tb_Sample;
    QLineEdit *tb_MatrixRow, *tb_MatrixColumn, *tb_DescRow, *tb_DescColumn;
    qel::gui::UpDown *ud_MatrixRows, *ud_MatrixColumns, *ud_DescRows, *ud_DescColumns;
    QCheckBox *cb_MatrixUpdate, *cb_DescUpdate;
    QPushButton *but_Default, *but_Apply, *but_CancelFont;

    // The parts of the look the user or Default set since the "Cells" page
    // was loaded or last applied, also those set to the value shown (the
    // first cell's, which other selected cells may lack): Apply writes only
    // those parts, to every selected cell.
    m_CellFormatting::LookParts set_ = m_CellFormatting::kNoParts;
    long sampleFore_ = 0, sampleBack_ = m_CellFormatting::kWhite;
    bool sampleColored_ = false; // the sample keeps the window's colours until a cell is read
};

} // namespace qelTavrin3
