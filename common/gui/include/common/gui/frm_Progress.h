// The progress window of long worksheet operations: a message above an
// owner-drawn bar with a centred percent text. The operation that opens it owns
// it: it creates it on demand, advances the bar after each step (repainting at
// once, as it does not yield to the event loop) and unloads it at the end.
#pragma once

#include "common/gui/cProgressBar.h"

#include <QDialog>
#include <memory>

class QLabel;

namespace qel::gui {
class PictureBox;
}

namespace qelcommon {

class frm_Progress : public QDialog {
    Q_OBJECT
public:
    // Initialisation and load: every control in Tahoma, a new bar in `ProgressBar`
    // drawing into `p_Progress` with its text shown in the button-face and
    // highlight colours.
    explicit frm_Progress(QWidget* parent = nullptr);
    // Unload: `ProgressBar` is cleared and the bar released.
    ~frm_Progress() override;

    QLabel* lb_Message;
    qel::gui::PictureBox* p_Progress;

private:
    std::unique_ptr<cProgressBar> bar_;
};

// The progress window of the operation under way and its bar, or nullptr.
extern frm_Progress* ProgressForm;
extern cProgressBar* ProgressBar;

// The protocol every long operation follows.
// Opens the window (or reuses the open one) with `message`, parented to `owner`.
void ProgressOpen(const QString& message, QWidget* owner = nullptr);
// Sets the range to 0 .. steps.
void ProgressSteps(long steps);
// After each step: the value, the text "<n>%" (n the nearest whole number to
// done / steps * 100, halves to even), a draw and a repaint.
void ProgressStep(long done);
// Unloads the window.
void ProgressClose();

} // namespace qelcommon
