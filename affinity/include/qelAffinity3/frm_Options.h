// The layout options dialog "frm_Options": sizes and gaps of the ideas
// (solutions), groups (segments) and problem statement of the current
// worksheet, and the number of ungrouped ideas per row. Apply stores them and
// re-lays the diagram at once; the dialog stays open until Close.
#pragma once

#include "qelAffinity3/Dialogs.h"
#include "qelAffinity3/OptionsModel.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

class QLineEdit;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
class qelTab;
class qelTabControl;
class PictureBox;
} // namespace qel::gui

namespace qelAffinity3 {

class frm_Options : public SharedForm<frm_Options> {
    Q_OBJECT
    Q_PROPERTY(long HelpContextID READ HelpContextID)
public:
    // Load(), Loaded() and Unload() as every shared dialog.

    OptionsModel model() const;
    // Sets the fields as typing would (their change handlers run).
    void setFields(const OptionsModel& m);
    long HelpContextID() const { return helpContextID_; }

    // Event procedures.
    void Form_Load();
    void Form_Initialize(); // the tabs of the worksheet's kind, the first selected
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void but_Apply_Click();
    void but_Cancel_Click();
    void but_IdeaSizeReset_Click();
    void but_IdeaOffsetReset_Click();
    void but_IdeasColumnsReset_Click();
    void but_GroupSizeReset_Click();
    void but_GroupOffsetReset_Click();
    void but_HeadingReset_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class SharedForm<frm_Options>;
    frm_Options();
    void Build();
    void Fill(const OptionsModel& m);
    QLineEdit* Field(const std::string& name) const;
    // The frame holding `control` on, the page's other frames off; nullptr: all off.
    void Highlight(QWidget* control);
    void Changed(QLineEdit* field);
    // A Reset button: its store (none for the two that store nothing), then
    // its fields refilled from the options in memory, Apply enabled.
    void Reset(const char* procedure, QWidget* clicked, const std::function<void(qelxl::Worksheet&)>& store,
               std::initializer_list<std::pair<QLineEdit*, std::function<std::string()>>> refill);

    long helpContextID_ = 0;

    qel::gui::qelTabControl* qelTabControl1 = nullptr;
    qel::gui::PictureBox *pb_Ideas = nullptr, *pb_Groups = nullptr, *pb_ProblemStatement = nullptr;
    qel::gui::qelFrameControl *qelFrame_IdeasSize = nullptr, *qelFrame_IdeasOffset = nullptr,
                              *qelFrame_IdeasColumns = nullptr, *qelFrame_GroupsSize = nullptr,
                              *qelFrame_GroupsOffset = nullptr, *qelFrame_ProblemStatement = nullptr;
    QLineEdit *tb_IdeaHeight = nullptr, *tb_IdeaWidth = nullptr, *tb_IdeaXOffset = nullptr,
              *tb_IdeaYOffset = nullptr, *tb_IdeaColumns = nullptr, *tb_GroupHeight = nullptr,
              *tb_GroupWidth = nullptr, *tb_GroupXOffset = nullptr, *tb_GroupYOffset = nullptr,
              *tb_HeadingHeight = nullptr, *tb_HeadingWidth = nullptr;
    QPushButton *but_IdeaSizeReset = nullptr, *but_IdeaOffsetReset = nullptr,
                *but_IdeasColumnsReset = nullptr, *but_GroupSizeReset = nullptr,
                *but_GroupOffsetReset = nullptr, *but_HeadingReset = nullptr, *but_Apply = nullptr,
                *but_Cancel = nullptr;
    std::array<qel::gui::qelFrameControl*, 6> frames_{};
};

} // namespace qelAffinity3
