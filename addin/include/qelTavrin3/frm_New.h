// The dialog "New Tavrin Worksheet": the method kinds on three tabs as a list
// of icons (the user's QFD templates behind the built-in kinds of the first),
// the chosen kind's description, the worksheet name proposed free, the counts
// and New Workbook and Overwrite. OK creates the worksheet (NewWorksheet.h)
// and closes; a refused name keeps the dialog open with the name selected.
#pragma once

#include "qelTavrin3/NewWorksheet.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qel::gui {
class PictureBox;
class UpDown;
class qelFrameControl;
class qelImgList;
class qelListView;
class qelTab;
class qelTabControl;
class qelToolbar;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_New : public QDialog {
    Q_OBJECT
public:
    struct Model {
        std::string tab = "QFD";  // key of the selected tab
        std::string kind = "QFD"; // text of the chosen item
        std::string worksheetName;
        std::string rows = "1", columns = "1";
        bool newWorkbook = false, overwrite = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog.
    explicit frm_New(QWidget* parent = nullptr);
    ~frm_New() override;

    Model model() const;
    // As the user would: selects the tab, clicks the kind, types the name
    // (when it differs from the proposal) and the counts, ticks the boxes.
    void setModel(const Model& m);

    // What the dialog shows, for the scenarios and tests.
    std::vector<m_NewWorksheet::KindItem> Items() const;
    long HelpContextID() const { return helpContext_; }
    bool NameTyped() const { return nameTyped_; }

    // Event procedures.
    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void lv_WSTypes_Click();
    void lv_WSTypes_DblClick();
    void but_OK_Click();
    void but_Cancel_Click();
    void tb_Rows_Change();
    void tb_Columns_Change();
    void tb_Rows_LostFocus();
    void tb_Columns_LostFocus();
    void sp_Rows_Change();
    void sp_Columns_Change();
    void tb_WorksheetName_KeyPress();
    void tb_WorksheetName_Change();
    void cb_NewWorkbook_Click();
    void Toolbar1_ButtonClick(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Form_QueryUnload();
    void CountChange(QLineEdit* box, qel::gui::UpDown* upDown);
    void CountLostFocus(QLineEdit* box, qel::gui::UpDown* upDown);
    void Highlight(bool description, bool optional);
    m_NewWorksheet::KindItem Chosen() const;

    qel::gui::qelTabControl* qelTabControl1;
    qel::gui::PictureBox *pb_Templates, *pb_Description, *pb_Optional;
    qel::gui::qelListView* lv_WSTypes;
    qel::gui::qelToolbar* Toolbar1;
    qel::gui::qelFrameControl *qelFrame_Description, *qelFrame_Optional;
    QLabel *lb_Description, *lb_WorksheetName, *lb_Rows, *lb_Columns;
    QLineEdit *tb_WorksheetName, *tb_Rows, *tb_Columns;
    qel::gui::UpDown *sp_Rows, *sp_Columns;
    QCheckBox *cb_NewWorkbook, *cb_Overwrite;
    QPushButton *but_OK, *but_Cancel;
    qel::gui::qelImgList *ImageList1, *ImageList2;

    std::vector<m_NewWorksheet::TemplateEntry> catalogue_;
    std::vector<m_NewWorksheet::KindItem> items_;
    bool nameTyped_ = false;
    bool countFromText_ = false; // the up-down follows a typed count: its text stays
    long helpContext_ = 0;
};

} // namespace qelTavrin3
