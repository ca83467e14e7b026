// The progress window of long worksheet operations: a message above an
// owner-drawn bar with a centred percent text. Operations do not use it
// directly: they hold a `ProgressScope` (common/gui/ProgressScope.h), which opens,
// steps and closes the one window. Its controls are its own; the class shows
// state handed to it and reads it back, nothing more.
#pragma once

#include "common/gui/cProgressBar.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;

namespace qel::gui {
class PictureBox;
}

namespace qelcommon {

class frm_Progress : public QDialog {
    Q_OBJECT
public:
    // Initialisation and load: every control in Tahoma, a new bar drawing into
    // `p_Progress` with its text shown in the button-face and highlight colours.
    explicit frm_Progress(QWidget* parent = nullptr);
    // Unload: the bar is released.
    ~frm_Progress() override;

    QString Message() const;
    // A new message repaints the window at once (the operation does not yield
    // to the event loop); the same message again does nothing.
    void SetMessage(const QString& message);
    // The bar at `done` of 0 .. `steps` with `text`, and a new non-empty
    // `message`; drawn and repainted only when the text or the message changes.
    void ShowStep(long done, long steps, const QString& text, const QString& message);
    const cProgressBar& Bar() const { return *bar_; }

private:
    QLabel* lb_Message;
    qel::gui::PictureBox* p_Progress;
    std::unique_ptr<cProgressBar> bar_;
};

} // namespace qelcommon
