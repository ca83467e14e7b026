// The progress window of a long command of the window's own (Replace All).
// A command that ends within the delay (about a second) shows nothing; past
// it, a bar of the steps done and Cancel, modal to the whole program so that
// nothing else starts meanwhile. The delay runs from the start of the work:
// before the steps are counted (a search) the bar only shows that the work
// goes on, and the command calls Wait as it goes. The command calls Step
// after each step; the window is moved and its clicks are taken at most
// every 50 ms, so that a command of 100,000 steps spends almost nothing on it.
// Work of the engine and the file library (open, save, a long calculation)
// reports through qel::Progress: each stage its message and its steps.
// Work that cannot stop leaving the workbook as it was (a save, a delete)
// offers no Cancel, and Esc does not stop it. One window stands at a time,
// the command's: an edit made within a command that stands one is heard there.
#pragma once

#include "qel/progress.h"
#include "qel/reserve.h"

#include <QDialog>

#include <chrono>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace qelxl {
class Application;
}

namespace qelWorkbench::app {

class WorkProgress : public QDialog, public qel::Progress {
    Q_OBJECT
public:
    // `title` names the command, `message` stands above the bar; 0 `steps`:
    // not counted yet.
    WorkProgress(QWidget* owner, const QString& title, const QString& message, long steps,
                 std::chrono::milliseconds delay)
        : WorkProgress(owner, title, message, steps, delay, Building{}) {}
    ~WorkProgress() override;
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // The window of the command under way, the last made; nullptr when none stands.
    static WorkProgress* Standing() { return standing_; }

    // The steps are counted now: the bar counts them, under `message`. A
    // window already shown shows the first step done at once.
    void Count(long steps, const QString& message);
    // `done` of the steps are done. False once the person cancelled (Cancel,
    // Esc, or the window closed): the command stops there.
    bool Step(long done) override;
    void StillGoing() override { Tick(-1); }
    // A stage of the work: `what` above the bar, its steps (0: not counted).
    void Stage(const std::string& what, long steps) override;
    // Whether the person may stop the work from here on; without, Cancel is
    // not shown and Esc does nothing.
    void SetCancellable(bool cancellable);
    // Cancel is offered while `still` answers true, asked each time the
    // window takes clicks: a cancel is taken only when it was just asked.
    void CancellableWhile(std::function<bool()> still);
    // The work goes on, how far is not known yet. False once cancelled.
    bool Wait();
    bool Cancelled() const { return cancelled_; }
    // After a cancel the work puts back what it did: the window says so,
    // without Cancel, and shows again at once if it was shown.
    void PuttingBack(const QString& message);

    void but_Cancel_Click();

protected:
    void reject() override;

private:
    // Qt's widgets are built without unwinding: one whose making ran out of
    // memory would stay half made in the window. The window is built on the
    // memory kept back, held while the constructor below runs.
    struct Building {
        qel::Reserve::Use use;
    };
    WorkProgress(QWidget* owner, const QString& title, const QString& message, long steps,
                 std::chrono::milliseconds delay, const Building&);

    using Clock = std::chrono::steady_clock;
    bool Tick(long done);
    void Show(long done);

    QLabel* message_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QWidget* cancel_ = nullptr;
    bool cancellable_ = true;
    std::function<bool()> still_;
    long steps_;
    std::chrono::milliseconds delay_;
    Clock::time_point start_, shown_;
    bool cancelled_ = false;
    bool firstStep_ = false; // the first step after the count shows at once
    bool wasShown_ = false;
    WorkProgress* before_ = nullptr;
    static inline WorkProgress* standing_ = nullptr;
};

// While it stands, a long edit's window hears the calculation of every open
// workbook; the edit itself says when it begins to write (Writes), from where
// a cancel would no longer leave the workbook as it was.
class EditProgress {
public:
    EditProgress(WorkProgress& progress, qelxl::Application& app);
    ~EditProgress();
    EditProgress(const EditProgress&) = delete;
    EditProgress& operator=(const EditProgress&) = delete;
    // False when the person cancelled before the edit wrote anything; else
    // the window offers no Cancel from here on, or, given `takenBack`, for
    // as long as it answers that what the edit wrote goes back when the
    // person cancels (the edit then answers that it changed nothing).
    bool Writes(std::function<bool()> takenBack = {});

private:
    WorkProgress& progress_;
    qelxl::Application& app_;
};

} // namespace qelWorkbench::app
