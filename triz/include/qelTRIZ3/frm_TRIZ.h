// The TRIZ window "TRIZ": one pass of the method in four numbered steps, each
// in its frame: (1) the project contradiction in the user's words; (2) the
// generic contradiction, a parameter to improve and one that degrades, each
// picked from a list narrowed by a category; (3) the generic solution, the
// principles the matrix names for the pair with their definitions and
// examples; (4) the project idea. Save appends the choice to the kept TRIZ
// session sheet; over another sheet a button creates a session sheet first.
// A session sheet deleted or closed with its workbook since takes no save:
// the window says so and offers a new session sheet.
//
// A selection the window makes itself runs no handler; only the user's choice
// does (and the grid's selection handling, which the window runs after each
// refill). Save is enabled on a session sheet only while the grid holds the
// principles of the improving and degraded features now selected.
#pragma once

#include "qelTRIZ3/Queries.h"
#include "qelTRIZ3/Session.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qel::gui {
class ImageCombo;
class qelFrameControl;
class qelImgList;
class qelTabControl;
class qelTab;
class vbalGrid;
} // namespace qel::gui

namespace qelTRIZ3 {

class frm_ParameterDefinition;
class LineControl;

class frm_TRIZ : public QWidget {
    Q_OBJECT
public:
    // Loads the window (Form_Initialize, Form_Load); it deletes itself when it closes.
    explicit frm_TRIZ(QWidget* parent = nullptr);
    ~frm_TRIZ() override;

    // The row Save writes now.
    TRIZSessionRow SnapShot() const;
    // The step whose box is shown, 1 to 4.
    int ActiveStep() const { return activeStep_; }
    // On closing the window or quitting: a pass that Save would write now,
    // or a contradiction or idea typed and not on the session sheet, is asked
    // about (Yes saves; where Save cannot yet, whether to discard the text);
    // false when the person keeps the window open.
    Q_INVOKABLE bool AskToSaveEntries();

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void Form_Unload();
    void but_Cancel_Click();
    void but_Save_Click();
    void but_CreateTRIZSession_Click();
    void dd_ImproveCategory_Click();
    void dd_ImprovingFeature_Click();
    void dd_DegradeCategory_Click();
    void dd_DegradedFeature_Click();
    void im_Improve_Click();
    void im_Degrade_Click();
    void tb_Contradiction_Change();
    void tb_Contradiction_Click();
    void tb_Idea_Change();
    void lv_Principles_SelectionChange(int row, int column);
    void lv_Principles_GotFocus();
    void lv_Principles_ColumnClick(int column);
    void lv_Principles_ColumnWidthChanging(int column, int newWidth, bool& cancel);
    void ts_Definitions_Click();
    void ts_Examples_Click();

    // Procedures.
    void CreateCategories();
    // target 0: the improving list, 1: the degraded list.
    void AddDesignParameters(const ItemTable& list, int target);
    void AddInventivePrinciples(const ItemTable& list);
    void SetActiveBox(int step);
    void UpdateIDefinition();
    void UpdateDDefinition();
    void TRIZSnapShot();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void Connect();
    // Runs a handler inside its error tail ("qelTRIZ3.frm_TRIZ.<procedure>").
    template <class F> void Handle(const char* procedure, F&& body);
    // The got-focus handling of a step: its box and the marked frame.
    void ActivateStep(int step);
    void ApplySaveRule();
    // Save over a session sheet that is gone (`gone` says how): nothing is
    // written; the user may have a new session sheet made to take the pass.
    void OfferNewSession(const std::string& gone);
    bool GridShowsSelection() const;
    // A contradiction or idea typed that the session sheet does not hold.
    bool TextUnsaved() const;
    void ShowPrinciple(int row);
    void MoveRowConnector();
    void MoveTabConnector();
    std::int16_t SelectedNumber(const qel::gui::ImageCombo& list) const;
    void ShowDefinition(bool improving, bool open);

    qel::gui::qelImgList* ImageList1 = nullptr;
    std::array<qel::gui::qelFrameControl*, 4> frames_{};
    std::array<QLabel*, 4> stepLabels_{};
    std::array<QLabel*, 4> Step{};
    std::array<QWidget*, 4> box{};
    QLabel* lb_TRIZProcess = nullptr;
    QLineEdit* tb_Contradiction = nullptr;
    qel::gui::ImageCombo *dd_ImproveCategory = nullptr, *dd_ImprovingFeature = nullptr,
                         *dd_DegradeCategory = nullptr, *dd_DegradedFeature = nullptr;
    QToolButton *im_Improve = nullptr, *im_Degrade = nullptr;
    qel::gui::vbalGrid* lv_Principles = nullptr;
    QLabel *lb_Definitions = nullptr, *lb_Examples = nullptr;
    qel::gui::qelTabControl *ts_Definitions = nullptr, *ts_Examples = nullptr;
    QPlainTextEdit *tb_Definition = nullptr, *tb_Examples = nullptr, *tb_Idea = nullptr;
    LineControl *ln_H1 = nullptr, *ln_H2 = nullptr, *ln_V2 = nullptr, *ln_VUpper = nullptr;
    QPushButton *but_CreateTRIZSession = nullptr, *but_Save = nullptr, *but_Cancel = nullptr;
    QPointer<frm_ParameterDefinition> frm_IDefinition, frm_DDefinition;

    std::vector<std::string> PrincipleDefinitions;
    std::vector<std::string> PrincipleExamples;
    // The improving and degraded parameters whose principles the grid shows.
    std::optional<std::pair<std::int16_t, std::int16_t>> gridPair_;
    int activeStep_ = 1;
    bool unloaded_ = false;
};

} // namespace qelTRIZ3
