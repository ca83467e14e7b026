// Find and Replace: one modeless dialog with a Find and a Replace tab. It
// gathers what to look for into SearchOptions and hands each button to the
// window, which searches, selects, replaces and tells the person; the list of
// Find All shows the cells found, a click on one selects it.
#pragma once

#include "qelWorkbench/app/CellSearch.h"
#include "qelWorkbench/app/CommandRun.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;

namespace qelWorkbench::app {

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent);

    // What the window does for each button.
    std::function<void(const SearchOptions&)> onFindNext;
    std::function<std::vector<CellHit>(const SearchOptions&)> onFindAll;
    std::function<void(const CellHit&)> onShowHit;
    std::function<void(const SearchOptions&, const std::string& with)> onReplace;
    std::function<void(const SearchOptions&, const std::string& with)> onReplaceAll;

    SearchOptions Options() const;
    std::string ReplaceWith() const;
    // The Find or the Replace tab, the text to look for chosen and in focus.
    void ShowTab(bool replace);

    void but_FindNext_Click();
    void but_FindAll_Click();
    void but_Replace_Click();
    void but_ReplaceAll_Click();
    void but_Close_Click();

private:
    void ModeChanged();
    void Click(void (FindDialog::*handler)());
    QTabBar* tabs_ = nullptr;
    QLineEdit* what_ = nullptr;
    QLabel* withLabel_ = nullptr;
    QLineEdit* with_ = nullptr;
    QComboBox* within_ = nullptr;
    QComboBox* lookIn_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeCell_ = nullptr;
    QPushButton* replaceAllButton_ = nullptr;
    QPushButton* replaceButton_ = nullptr;
    QPushButton* findNextButton_ = nullptr;
    QTreeWidget* found_ = nullptr;
    QLabel* status_ = nullptr;
    std::vector<CellHit> hits_;
};

} // namespace qelWorkbench::app
