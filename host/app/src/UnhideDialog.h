// The dialog of Format > Sheet > Unhide…: which of the workbook's hidden
// sheets is shown again.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QListWidget;

namespace qelWorkbench::app {

class UnhideDialog : public QDialog {
    Q_OBJECT
public:
    // `sheets`: the hidden sheets' names in tab order; the first is chosen.
    UnhideDialog(const std::vector<std::string>& sheets, QWidget* parent = nullptr);
    std::optional<std::string> Choice() const { return choice_; }

private:
    void but_OK_Click();
    void but_Cancel_Click();

    QListWidget* list_ = nullptr;
    std::optional<std::string> choice_;
};

// Runs the dialog; nothing on Cancel.
std::optional<std::string> AskSheetToUnhide(QWidget* parent, const std::vector<std::string>& sheets);

} // namespace qelWorkbench::app
