// The dialog "Sorting": up to three keys with their directions for the matrix
// rows and for the Options or Hows of the current method worksheet, each frame
// with its Sort button (Sorting.h does the sorting). The lists come from the
// worksheet (SortKeys.h); the dialog stays open across sorts, and the How and
// item sorts hide it and show it again, modally, from inside the click.
#pragma once

#include "qelTavrin3/SortKeys.h"
#include "qelTavrin3/Sorting.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qel::gui {
class qelFrameControl;
}

namespace qelTavrin3 {

class frm_MultiSort : public QDialog {
    Q_OBJECT
public:
    // What the controls hold: each key's text (an entry or a typed text) and direction.
    struct Model {
        m_Sort::KeyChoices rows, columns;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // Creates and loads the dialog on the current worksheet.
    explicit frm_MultiSort(QWidget* parent = nullptr);
    ~frm_MultiSort() override;

    Model model() const;
    // As the user would: clicks each direction, then chooses each key's entry
    // (or types its text when it names none), key 1 first.
    void setModel(const Model& m);

    std::vector<std::string> RowEntries() const;
    std::vector<std::string> ColumnEntries() const;
    long HelpContextID() const { return helpContext_; }
    // How many times the dialog has been shown again after a How or item sort.
    int ShownAgain() const { return shownAgain_; }

    // Event procedures.
    void Form_Load();
    void dd_Rows_Change(int Index);
    void dd_Rows_Click(int Index);
    void dd_Columns_Change(int Index);
    void dd_Columns_Click(int Index);
    void ob_Row_Ascending_Click(int Index);
    void ob_Row_Descending_Click(int Index);
    void ob_Col_Ascending_Click(int Index);
    void ob_Col_Descending_Click(int Index);
    void but_Row_Sort_Click();
    void but_Col_Sort_Click();
    void but_Close_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls of one frame.
    struct Frame {
        qel::gui::qelFrameControl* frame = nullptr;
        QComboBox* keys[3]{};
        QWidget* pictures[3]{};
        QRadioButton *ascending[3]{}, *descending[3]{};
        QLabel *ascendingArrow[3]{}, *descendingArrow[3]{};
        QPushButton* sort = nullptr;
    };
    void Build();
    void BuildFrame(Frame& f, bool rows);
    void FillFrame(Frame& f, const std::vector<std::string>& entries, bool onlyWhenFilled);
    void ApplyKeyRule(Frame& f, int index);
    m_Sort::KeyChoices Choices(const Frame& f) const;
    void SetChoices(Frame& f, const m_Sort::KeyChoices& keys);
    void HelpContext();
    m_Sort::Reshow ShowingAgain();

    Frame rows_, columns_;
    QPushButton* but_Close = nullptr;
    long kind_ = 0;
    long helpContext_ = 0;
    int shownAgain_ = 0;
};

} // namespace qelTavrin3
