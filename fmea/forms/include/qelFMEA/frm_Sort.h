// The sort dialog "Sorting": reorders the FMEA rows of the current worksheet
// by up to three key columns, each ascending or descending, moving whole rows
// across the block. It stays open after a sort; a sheet grouped when it
// opened is ungrouped while it is open and grouped again however the dialog
// closes (Close, Esc, the window's close button).
#pragma once

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelFMEA {

class frm_Sort : public QDialog {
    Q_OBJECT
public:
    // What the controls hold: each row's list entry and direction.
    struct Model {
        std::array<int, 3> entry{};
        std::array<bool, 3> descending{};
        friend bool operator==(const Model&, const Model&) = default;
    };

    explicit frm_Sort(QWidget* parent = nullptr);
    ~frm_Sort() override;

    Model model() const;
    // Sets the controls as a user's clicks would.
    void setModel(const Model& m);
    bool WasGrouped() const { return WasGrouped_; }

    // Key rows 0 to 2 (objects "dd_Rows(0)", "ob_Row_Ascending(0)", ...).
    qel::gui::qelFrameControl* fr_Row;
    QLabel* lb_Row[3]{};
    QComboBox* dd_Rows[3]{};
    QWidget* Picture1[3]{};
    QRadioButton *ob_Row_Ascending[3]{}, *ob_Row_Descending[3]{};
    QLabel *im_DownArrow[3]{}, *im_UpArrow[3]{};
    QPushButton *but_Row_Sort, *but_Close;

    void Form_Load();
    void dd_Rows_Click(int Index);
    void dd_Rows_Change(int Index);
    void ob_Row_Ascending_Click(int Index);
    void ob_Row_Descending_Click(int Index);
    void but_Row_Sort_Click();
    void but_Close_Click();
    // Every way of closing the dialog ends here.
    void reject() override;

private:
    void Build();
    bool WasGrouped_ = false;
};

} // namespace qelFMEA
