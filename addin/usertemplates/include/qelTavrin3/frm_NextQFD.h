// The dialog "QFD Flow Down": the Hows of the current QFD worksheet that
// flow (by their flags or by a window of Technical Importance scores) become
// the Whats of a next-level QFD worksheet or the Criteria of a Pugh, TOPSIS
// or Qel matrix; Export makes a plain copy. The work is NextQFD.h's; browsing
// the dialog writes nothing into the worksheet.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class ImageCombo;
class StatusBar;
class UpDown;
class qelFrameControl;
class qelImgList;
} // namespace qel::gui

namespace qelTavrin3 {

class frm_NextQFD : public QDialog {
    Q_OBJECT
public:
    struct Model {
        bool keep = true; // ob_Keep selected, else ob_TechImportance
        std::string minScore, maxScore;
        int minValue = 0, maxValue = 0; // the up-downs
        std::string destination;
        std::string name;
        bool overwrite = false, overwriteEnabled = false, copyComments = false;
        std::string status;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current (QFD) worksheet.
    explicit frm_NextQFD(QWidget* parent = nullptr);
    ~frm_NextQFD() override;

    Model model() const;

    // Procedures.
    long GetNumberFlow(double minimum, double maximum, bool keep);
    void UpdateStatusBar();
    // True when the worksheet-name rule refused the name.
    bool CreateNextQFD(const std::string& name, long count, const std::string& sourceName, bool overwrite);
    bool CreateNextSelection(const std::string& name, long count, const std::string& sourceName,
                             bool overwrite, const std::string& destination);

    // Event procedures.
    void Form_Load();
    void dd_Destination_Change();
    void tb_Name_Change();
    void ob_Keep_Click();
    void ob_TechImportance_Click();
    void sb_Min_Change();
    void sb_Max_Change();
    void tb_MinScore_Change();
    void tb_MaxScore_Change();
    void but_Create_Click();
    void but_Check_Click();
    void but_Export_Click();
    void but_Cancel_Click();

private:
    void Build();
    void MarkFrames(bool flowDown, bool properties);
    void SelectName();
    void ScoreChanged(QLineEdit* box, qel::gui::UpDown* updown, bool minimum);

    qel::gui::qelFrameControl *qelFrame_FlowDown, *qelFrame_Properties;
    QRadioButton *ob_Keep, *ob_TechImportance;
    QLineEdit *tb_MinScore, *tb_MaxScore, *tb_Name;
    qel::gui::UpDown *sb_Min, *sb_Max;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    qel::gui::ImageCombo* dd_Destination;
    QCheckBox *cb_Overwrite, *cb_CopyComments;
    QPushButton *but_Create, *but_Check, *but_Export, *but_Cancel;
    qel::gui::StatusBar* StatusBar1;
    qel::gui::qelImgList* ImageList1;
    std::string sheetName_;
    bool loading_ = true;
};

} // namespace qelTavrin3
