// What the three options dialogs of the selection matrices share: the caption
// "Options", the tabs "General", "Criteria" and "Scoring" with a page each,
// the number format frame of the results, and the buttons OK, Close and Apply.
// Apply is disabled after loading and after each Apply, enabled by any change;
// OK applies in any case and closes; Close only closes. Each dialog adds its
// own controls, its model of their values and what Apply writes.
#pragma once

#include "qelTavrin3/SelectionOptions.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
class qelTab;
class qelTabControl;
} // namespace qel::gui

namespace qelTavrin3 {

class SelectionOptionsForm : public QDialog {
    Q_OBJECT
public:
    ~SelectionOptionsForm() override;

    // Event procedures.
    void Form_Initialize();
    void Form_Load();
    void qelTabControl1_TabSelected(qel::gui::qelTab* tab);
    void qelTabControl1_Ready();
    void but_Apply_Click();
    void but_OK_Click();
    void but_Cancel_Click();

protected:
    struct Names {
        const char* form;        // "frm_PughOptions"
        const char* scoringPage; // "pb_Scoring" or "pb_Score"
        const char* places;      // the decimal places drop-down
        bool buttonsStacked;     // Apply, OK, Close one above the other
        const char* yes;         // the captions of the numbering buttons
        const char* no;
    };
    SelectionOptionsForm(QWidget* parent, const Names& names);

    // The worksheet into the controls, the controls onto the worksheet.
    virtual void Read() = 0;
    virtual void Write() = 0;
    // The frames whose focus mark a tab's selection clears, and the frame a
    // focused control marks (nullptr: all cleared).
    virtual std::vector<qel::gui::qelFrameControl*> TabFrames(const QString& tab) const = 0;
    virtual void MarkFrames(QWidget* focused) = 0;

    // Builds the common controls; each dialog fills its pages after it.
    void Build();
    // Connects a control's changes to Apply's state and its focus to the marks.
    void Watch(QCheckBox* box);
    void Watch(QRadioButton* button);
    void WatchFocus(QWidget* control);

    m_Selection::NumberFormatChoice Choice() const;
    void Choose(m_Selection::NumberFormatChoice choice);
    // 0 to 6; another count cannot be selected (error 9).
    long Places() const;
    void SetPlaces(long places);
    void SetAutoNumber(bool on);
    bool AutoNumber() const;

    qel::gui::qelTabControl* qelTabControl1 = nullptr;
    QWidget *pb_General = nullptr, *pb_Criteria = nullptr, *pb_Scoring = nullptr;
    qel::gui::qelFrameControl* qelFrame_AutoNumbering = nullptr;
    QRadioButton *ob_AutoNumberYes = nullptr, *ob_AutoNumberNo = nullptr;
    qel::gui::qelFrameControl* qelFrame_NumberFormat = nullptr;
    QRadioButton *ob_General = nullptr, *ob_Decimal = nullptr, *ob_Scientific = nullptr;
    QLabel* lb_DecimalPlaces = nullptr;
    QComboBox* dd_Places = nullptr;
    QPushButton *but_OK = nullptr, *but_Cancel = nullptr, *but_Apply = nullptr;
    // The frames of the dialog, in the order their focus marks are cleared.
    std::vector<qel::gui::qelFrameControl*> frames_;

private:
    void FormatClicked(QRadioButton* button);
    std::string Procedure(const char* handler) const;
    Names names_;
};

} // namespace qelTavrin3
