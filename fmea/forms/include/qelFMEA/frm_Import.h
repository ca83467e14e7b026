// The import "Import from Tavrin Worksheet": lists the items of a method
// worksheet of any open workbook (flat, or grouped under the column items of
// QFD and Pugh worksheets), and writes the ticked ones into new rows of the
// FMEA worksheet. The grid rows are the dialog's whole selection state.
#pragma once

#include "qelFMEA/ImportSheet.h"

#include "common/gui/cFormResizer.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
class qelImgList;
class qelToolbar;
class vbalGrid;
} // namespace qel::gui

namespace qelFMEA {

class frm_Import : public QDialog {
    Q_OBJECT
public:
    explicit frm_Import(QWidget* parent = nullptr);
    ~frm_Import() override;

    // The grid rows as the import reads them.
    std::vector<forms::ImportRow> Rows() const;

    qel::gui::qelFrameControl *QelSelectTavrin, *QelImportTo;
    QLabel *lblWorkbook, *lblWorksheet, *lblItemFilters;
    QComboBox* dd_Workbook;
    qel::gui::ImageCombo* dd_WorksheetNames;
    QFrame* Line1;
    qel::gui::qelToolbar *tb_ItemsIndent, *tb_Relationship, *tb_RowColFilter;
    qel::gui::vbalGrid* sGrid1;
    QPushButton *but_All, *but_None, *but_Import, *but_Close;
    QCheckBox* cb_Append;
    QLabel *pb_Row, *pb_Col, *lb_RowImportTo, *lb_ColImportTo;
    QComboBox *dd_RowImportTo, *dd_ColImportTo;
    QWidget* lblO;
    qel::gui::qelImgList* ImageList1;

    void Form_Initialize();
    void Form_Load();
    void dd_Workbook_Click();
    void dd_Workbook_Change();
    void dd_WorksheetNames_Click();
    void AddItems();
    void AddItemsIndentReverse();
    void tb_ItemsIndent_ButtonClick(int index);
    void tb_RowColFilter_ButtonClick(int index);
    void tb_Relationship_ButtonClick(int index);
    void sGrid1_MouseUp();
    // Space ticks or clears the selected item, as a click on its box does.
    void sGrid1_KeyDown(int key, int shift);
    void sGrid1_SelectionChange(int row, int col);
    void but_All_Click();
    void but_None_Click();
    void but_Import_Click();
    void but_Close_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void toggleSelectedCheck();
    // Resolves the source worksheet from the two lists; nullptr when none.
    qelxl::Worksheet* Source();
    // False for a source whose counted blocks disagree with their counts: its
    // list would leave items out. The user is told once per such source.
    bool Listable(qelxl::Worksheet& source);
    void Fill(const std::vector<forms::ImportRow>& rows);
    void ShowByIcon(const char* column, std::initializer_list<int> icons, bool shown);
    qelcommon::cFormResizer Resizer;
    qelxl::Workbook* sourceBook_ = nullptr;
    qelxl::Worksheet* sourceSheet_ = nullptr;
    const qelxl::Worksheet* told_ = nullptr;
};

} // namespace qelFMEA
