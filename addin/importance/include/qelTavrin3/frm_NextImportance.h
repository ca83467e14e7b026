// The flow-down dialog "Importance Flow Down": all items of the current
// importance worksheet, or those whose rows are selected, become the Whats of
// a new QFD worksheet (plain or shaped by a user template) or the Criteria of
// a new Pugh, TOPSIS or QEL matrix, each with one of its importance values.
// The new worksheet stands right after the source, which ends as it was.
#pragma once

#include "qelTavrin3/WorksheetType.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class ImageCombo;
class StatusBar;
class qelFrameControl;
class qelImgList;
} // namespace qel::gui

namespace qelTavrin3 {

// What a flow-down is asked to do.
struct FlowDownRequest {
    bool selectedRows = false; // else all items
    std::string destination;   // "QFD", "Pugh", "TOPSIS", "QEL" or a user template's name
    std::string templateKey;   // "Template_" n for a user template, else empty
    std::string name;          // of the new worksheet
    bool overwrite = false;    // the Overwrite box is checked
    bool overwriteEnabled = false;
    bool copyComments = false;
    int scoreSource = 2; // selection matrices: 0 Row Total, 1 Relative, 2 Scaled Importance
    long decPlaces = 2;  // QFD importance
};

// The items that pass the filter on the current worksheet: 0 all, 1 those
// whose rows meet the application's selection.
long GetNumberFlow(long flow);

// Refuses a name before anything is created: one the spreadsheet would not
// take, one a sheet bears while Overwrite is not checked, the source's own
// name with Overwrite, and Overwrite left checked when no sheet bears the
// name. Shows why and gives false.
bool AcceptFlowDownName(const FlowDownRequest& request, const std::string& sourceName);

// Builds the destination; false when nothing was built (declined, refused or
// failed: every worksheet as before). With `remap` (QFD destinations) the
// source's scaled range becomes 1 to 5 for the build and is put back after
// it on every path.
bool CreateNextQFD(const FlowDownRequest& request, long count);
bool CreateNextSelection(const FlowDownRequest& request, long count, WorksheetType kind);

// The Create button: counts, checks the name, asks to remap a QFD
// destination, builds. True when the dialog is to close.
bool RunFlowDown(const FlowDownRequest& request);

class frm_NextImportance : public QDialog {
    Q_OBJECT
public:
    struct Model {
        bool selectedRows = false;
        std::vector<std::string> destinations; // texts, in the list's order
        std::string destination;               // the selected one's text
        std::string name;
        bool overwrite = false, overwriteEnabled = false, copyComments = false;
        int scoreSource = 0;
        bool scoreSourceEnabled = true;
        int decPlaces = 2;
        bool decPlacesShown = true;
        std::string status;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current worksheet.
    explicit frm_NextImportance(QWidget* parent = nullptr);
    ~frm_NextImportance() override;

    Model model() const;
    // Sets the controls as a user's clicks and typing would, in the order
    // filter, destination, name, boxes, score source, places. The name is
    // typed only when it differs from what the box showed before.
    void setModel(const Model& m);
    // The request the controls make.
    FlowDownRequest Request() const;
    // The key and picture number of a listed destination ("" and 1 for QFD).
    std::string DestinationKey(const std::string& text) const;
    int DestinationImage(const std::string& text) const;

    // Procedures and event procedures.
    QVariant GetNumberFlow(long flow);
    void UpdateStatusBar();
    void CreateNextQFD(const std::string& name, long count, const std::string& sourceName, bool overwrite);
    void CreateNextSelection(const std::string& name, long count, const std::string& sourceName,
                             bool overwrite, const std::string& kind, int scoreIndex);
    void Form_Load();
    void dd_Destination_Click();
    void tb_Name_Change();
    void ob_Click();
    void but_Create_Click();
    void but_Cancel_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void MarkFrame(QWidget* focused);

    qel::gui::qelFrameControl *qelFrame_FlowDown, *qelFrame_Properties, *qelFrame_Source;
    QRadioButton *ob_All, *ob_Selected;
    QLabel *Label4, *Label1, *lb_QFDImportance;
    qel::gui::ImageCombo* dd_Destination;
    QLineEdit* tb_Name;
    QCheckBox *cb_Overwrite, *cb_CopyCellComments;
    QComboBox *dd_ScoreSource, *dd_DecPlaces;
    qel::gui::StatusBar* StatusBar1;
    qel::gui::qelImgList* ImageList1;
    QPushButton *but_Create, *but_Cancel;
};

} // namespace qelTavrin3
