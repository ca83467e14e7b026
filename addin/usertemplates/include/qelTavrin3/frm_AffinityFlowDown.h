// The dialog "Affinity Flow Down": the current affinity diagram as a tree
// with check boxes; the ticked groups and ideas of groups become the items
// of a new method worksheet or are appended to an existing one of any open
// workbook. The work is m_Affinity.h's; browsing writes nothing anywhere.
#pragma once

#include "qelTavrinObjects3/Affinity.h"

#include "qel/xml.h"

#include "common/gui/cFormResizer.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qelxl {
class Worksheet;
}

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
class qelImgList;
class qelNode;
class qelTreeView;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_AffinityFlowDown : public QDialog {
    Q_OBJECT
public:
    struct Node {
        int kind = 0; // the tree's picture: 0 group, 1 idea of a group, 2 ungrouped, 3 statement
        std::string key, text;
        bool checked = false;
        int depth = 0; // 0 for the root
        friend bool operator==(const Node&, const Node&) = default;
    };
    struct Model {
        std::vector<Node> tree;
        bool newWorksheet = true;
        std::vector<std::string> types, existing, addAs, appendAs;
        std::string type, name, addAsChoice, existingChoice, appendAsChoice;
        bool overwrite = false, overwriteEnabled = false, exportEnabled = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current (affinity) worksheet.
    explicit frm_AffinityFlowDown(QWidget* parent = nullptr);
    ~frm_AffinityFlowDown() override;

    Model model() const;
    // The document the dialog read, as it came back from the XML.
    const qelTavrinObjects3::cAF& Document() const { return *af_; }

    void AddtoTree(const qelTavrinObjects3::cAF& af);

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void Form_Resize();
    void but_Close_Click();
    void but_Export_Click();
    void dd_NewWorksheetType_Change();
    void dd_ExistingWorksheet_Change();
    void ob_NewWorksheet_Click();
    void ob_ExistingWorksheet_Click();
    void tb_WorksheetName_Change();
    void TreeView1_nodeCheck(qel::gui::qelNode* node);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Build();
    void EnableChoices();

    qel::gui::qelFrameControl *qelFrame_ItemstoExport, *QelSelectDestination;
    qel::gui::qelTreeView* TreeView1;
    QRadioButton *ob_NewWorksheet, *ob_ExistingWorksheet;
    QLabel *lblType, *lblWorksheetName, *lbimportas1, *lblWorksheetName1, *lblImportAs, *lblO;
    qel::gui::ImageCombo *dd_NewWorksheetType, *dd_AddAs, *dd_ExistingWorksheet, *dd_AppendAs;
    QLineEdit* tb_WorksheetName;
    QCheckBox* cb_Overwrite;
    QPushButton *but_Export, *but_Close;
    qel::gui::qelImgList *qelImgList1, *ImageList1;
    QWidget *Line1, *Line2;

    std::shared_ptr<qelTavrinObjects3::cAF> af_ = std::make_shared<qelTavrinObjects3::cAF>();
    std::unique_ptr<qelXML3::XMLDocument> doc_;
    std::unique_ptr<qelcommon::cFormResizer> resizer_;
    qelxl::Worksheet* affinity_ = nullptr; // the diagram the dialog was opened on
};

} // namespace qelTavrin3
