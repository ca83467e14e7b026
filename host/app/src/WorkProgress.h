// The progress window of a long command of the window's own (Replace All).
// A command that ends within the delay (about a second) shows nothing; past
// it, a bar of the steps done and Cancel, modal to the whole program so that
// nothing else starts meanwhile. The command calls Step after each step; the
// window is moved and its clicks are taken at most every 50 ms, so that a
// command of 100,000 steps spends almost nothing on it.
#pragma once

#include <QDialog>

#include <chrono>

class QLabel;
class QProgressBar;

namespace qelWorkbench::app {

class WorkProgress : public QDialog {
    Q_OBJECT
public:
    // `title` names the command, `message` stands above the bar.
    WorkProgress(QWidget* owner, const QString& title, const QString& message, long steps,
                 std::chrono::milliseconds delay);

    // `done` of the steps are done. False once the person cancelled (Cancel,
    // Esc, or the window closed): the command stops there.
    bool Step(long done);
    bool Cancelled() const { return cancelled_; }

    void but_Cancel_Click();

protected:
    void reject() override;

private:
    using Clock = std::chrono::steady_clock;
    void Show(long done);

    QLabel* message_ = nullptr;
    QProgressBar* bar_ = nullptr;
    long steps_;
    std::chrono::milliseconds delay_;
    Clock::time_point start_, shown_;
    bool cancelled_ = false;
};

} // namespace qelWorkbench::app
