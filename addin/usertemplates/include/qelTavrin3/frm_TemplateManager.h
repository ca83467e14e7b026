// The QFD toolbox "QFD Toolbox" and the template manager "Template Manager":
// modeless tool windows beside the spreadsheet. The manager lists the
// catalogue, adds, removes and (de)activates templates and opens the
// template editor for a new or a listed template. The catalogue is written by
// Add (once a file was chosen), Remove and Close, never by Modify, New or the
// window's close box.
#pragma once

#include "qelTavrin3/TemplateList.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class qelImgList;
class vbalGrid;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_TemplateManager : public QWidget {
    Q_OBJECT
public:
    // What the window shows.
    struct Model {
        std::vector<TemplateRow> rows;
        int selectedRow = 0; // from 1; 0 for none
        std::string description;
        bool modifyEnabled = false;
        bool removeEnabled = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the window (the catalogue read into the list).
    explicit frm_TemplateManager(QWidget* parent = nullptr);
    ~frm_TemplateManager() override;

    Model model() const;
    // The pictures column 1 and 2 of row `row` (from 1) show.
    int RowImage(int row, int column) const;

    void Form_Load();
    void sgrid_TemplateList_SelectionChange(int row, int col);
    void sgrid_TemplateList_DblClick(int row, int col);
    void but_Add_Click();
    void but_Modify_Click();
    void but_New_Click();
    void but_Remove_Click();
    void but_Cancel_Click();
    // Writes the list into the catalogue file.
    void SaveUserTemplate();

private:
    void Build();
    void ShowRows();
    void Unload();

    std::vector<TemplateRow> rows_;
    bool catalogueReadable_ = true;
    bool changed_ = false;
    std::string description_;

    qel::gui::qelFrameControl* QelInstalledUser;
    qel::gui::vbalGrid* sgrid_TemplateList;
    qel::gui::qelImgList* ImageList1;
    QPushButton *but_Add, *but_New, *but_Modify, *but_Remove, *but_Cancel;
    QLabel *lb_DoubleClick, *lb_TemplateDescription;
    QPlainTextEdit* tb_Description;
};

class frm_QFDToolbox : public QWidget {
    Q_OBJECT
public:
    explicit frm_QFDToolbox(QWidget* parent = nullptr);

    void but_TemplateManager_Click();
    void but_Close_Click();
    void but_TemplateManager_GotFocus();
    void but_Close_GotFocus();

private:
    qel::gui::qelFrameControl* qelFrameControl1;
    QPushButton *but_TemplateManager, *but_Close;
    QLabel* Label1;
};

// Creates the manager, shows it modeless beside the host window and returns
// it; it deletes itself when it closes.
frm_TemplateManager* ShowTemplateManager();
// The toolbox command's window: the open toolbox raised, or a new one.
frm_QFDToolbox* ShowQFDToolbox();

} // namespace qelTavrin3
