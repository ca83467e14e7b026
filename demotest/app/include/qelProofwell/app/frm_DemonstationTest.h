// The planner's main window: goal, distribution assumption, what to find, the
// given values and the result. Its controls are the planner's whole working
// state; Calculate copies them into the maths' PlannerForm and back.
#pragma once

#include "qelProofwell/planner.h"

#include <QColor>
#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
} // namespace qel::gui

namespace qelcommon {
class frm_About2;
}

namespace qelProofwell {

class frm_Options;

class frm_DemonstationTest : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_DemonstationTest(QWidget* parent = nullptr);
    ~frm_DemonstationTest() override;

    void Form_Initialize();
    void Form_Load();
    void Form_Unload();

    void but_Calculate_Click();
    void SetFrameInactive();

    void mnuExit_Click();
    void mnuOptions_Click();
    void mnuAbout_Click();
    // The two modal dialogs as the menus prepare them, before they are shown.
    std::unique_ptr<frm_Options> PrepareOptions();
    std::unique_ptr<qelcommon::frm_About2> PrepareAbout();

    void ob_Reliability_Click();
    void ob_BX_Click();
    void ob_MTBF_Click();
    void ob_TestTime_Click();
    void ob_TestUnits_Click();
    void ob_Failures_Click();
    void ob_Confidence_Click();
    void dd_Distribution_Change();
    void dd_Distribution_Click();
    void cb_DontKnow_Click();
    void InputBox_Change(); // the _Change handler of all seven input boxes

    // The maths' view of the controls, and the controls set from it after a calculation.
    PlannerForm ToForm() const;
    void FromForm(const PlannerForm& form);

    // Background of a text box (white, red 255/0/0, or the read-only grey).
    static QColor BackColor(const QLineEdit* box);

    // Frames and their controls, by the names the calculations use.
    qel::gui::qelFrameControl* qelFrame_ProofwellGoal = nullptr;
    QRadioButton* ob_Reliability = nullptr;
    QRadioButton* ob_BX = nullptr;
    QRadioButton* ob_MTBF = nullptr;
    QLabel* lb_Reliability = nullptr;
    QLineEdit* tb_Reliability = nullptr;
    QLabel* lb_Time = nullptr;
    QLineEdit* tb_DemoTimeMTBF = nullptr;
    QLabel* lb_Confidence = nullptr;
    QLineEdit* tb_Confidence = nullptr;

    qel::gui::qelFrameControl* qelFrame_DistributionAssumption = nullptr;
    QLabel* lb_Distribution = nullptr;
    qel::gui::ImageCombo* dd_Distribution = nullptr;
    QCheckBox* cb_DontKnow = nullptr;
    QLabel* lb_DistAssumpt = nullptr;
    QLineEdit* tb_DistAssump = nullptr;
    QLabel* lb_CalcDistAssumption = nullptr;
    QLineEdit* tb_CalcDistAssump = nullptr;

    qel::gui::qelFrameControl* qelFrame_Find = nullptr;
    QRadioButton* ob_TestTime = nullptr;
    QRadioButton* ob_TestUnits = nullptr;
    QRadioButton* ob_Failures = nullptr;
    QRadioButton* ob_Confidence = nullptr;

    qel::gui::qelFrameControl* qelFrame_Given = nullptr;
    QLabel* lb_Calculate1 = nullptr;
    QLabel* lb_Calculate2 = nullptr;
    QLabel* lb_Calculate3 = nullptr;
    QLineEdit* tb_Calculate1 = nullptr;
    QLineEdit* tb_Calculate2 = nullptr;
    QLineEdit* tb_Calculate3 = nullptr;

    qel::gui::qelFrameControl* qelFrame_Result = nullptr;
    QLabel* lb_Result = nullptr;
    QLineEdit* tb_Result = nullptr;

    QPushButton* but_Calculate = nullptr;

    QAction* mnuFile = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuOptions = nullptr;
    QAction* mnuAbout = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setFind(Find find);
    void markFrame(qel::gui::qelFrameControl* frame);
    QLineEdit* boxOf(Box box) const;
    // Empties the result, and the scale too when the changed input feeds it.
    void clearResults(bool scaleToo);
    void keepFocusOnChoice();
    void showLifeGoal(const char* caption, const char* mode);
    bool unloaded_ = false;
    bool showingResults_ = false;
};

} // namespace qelProofwell
