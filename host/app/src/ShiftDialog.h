// The small dialog of Insert > Cells… and Edit > Delete…: which way the
// cells beside the selection move, or whole rows or columns instead.
#pragma once

#include <QDialog>

#include <optional>

class QRadioButton;

namespace qelWorkbench::app {

enum class Shift { Sideways, Vertically, EntireRow, EntireColumn };

class ShiftDialog : public QDialog {
    Q_OBJECT
public:
    // `inserting` names the dialog and its choices ("Shift cells right" or
    // "Shift cells left"); `preset` is the choice it opens with.
    ShiftDialog(bool inserting, Shift preset, QWidget* parent = nullptr);
    std::optional<Shift> Choice() const { return choice_; }

private:
    void but_OK_Click();
    void but_Cancel_Click();

    QRadioButton* opt_[4] = {};
    std::optional<Shift> choice_;
};

// Runs the dialog; nothing on Cancel.
std::optional<Shift> AskShift(QWidget* parent, bool inserting, Shift preset);

} // namespace qelWorkbench::app
