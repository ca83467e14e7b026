// The due-date calendar "Calendar": a date picker and a month calendar kept
// in step; Apply or OK writes the date into the spreadsheet's active cell.
#pragma once

#include <QDialog>

#include <optional>

class QCalendarWidget;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelFMEA {

class frm_Calendar : public QDialog {
    Q_OBJECT
public:
    // What the controls hold: the date shown as a serial.
    struct Model {
        double date = 0;
        bool showWeek = true;
        bool applyEnabled = false;
        friend bool operator==(const Model&, const Model&) = default;
    };

    explicit frm_Calendar(QWidget* parent = nullptr);
    ~frm_Calendar() override;

    Model model() const;
    // Shows a date as a user's pick does (Apply becomes enabled).
    void SetDate(double serial);

    qel::gui::qelFrameControl* QelCaption;
    QLabel* lblDueDate;
    QDateEdit* DTPicker1;
    QCalendarWidget* MonthView1;
    QCheckBox* cb_ShowWeek;
    QPushButton *but_Apply, *but_OK, *but_Cancel;

    void Form_Load();
    void cb_ShowWeek_Click();
    void MonthView1_DateClick();
    void MonthView1_SelChange();
    void DTPicker1_Change();
    // False when the cell refused the date (reported; the dialog stays open).
    bool but_Apply_Click();
    void but_OK_Click();
    void but_Cancel_Click();

private:
    void Build();
    // The serial of the date shown.
    double Shown() const;
    bool syncing_ = false;
    // The cell held this date when the dialog loaded; OK leaves it alone
    // while the user has not changed the date.
    std::optional<double> loaded_;
};

} // namespace qelFMEA
