/*
 * Shows how far a long command has come and takes its cancel, on the command's own thread. Reports
 * of progress meet in Tick, which decides whether the window appears, moves the bar and lets
 * events in; a cancel only sets a flag, and the command must stop itself when it is answered
 * false. Windows link back through before_, so they must be destroyed in the reverse order of
 * their making. EditProgress lends the window to the open workbooks for the length of an edit.
 */
#include "WorkProgress.h"
#include "qelWorkbench/app/CommandRun.h"


#include "qel/sheet/sheet.h"

#include "qel/gui/keyboard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

namespace qelWorkbench::app {

namespace {
// How often a shown window is moved and asked for clicks: often enough to
// answer Cancel at once, seldom enough to cost nothing beside the command.
constexpr std::chrono::milliseconds kRefresh{50};
} // namespace

// steps_ is at least 1, so that Show never divides by zero; the bar's range still tells 0 steps
// apart.
WorkProgress::WorkProgress(QWidget* owner, const QString& title, const QString& message, long steps,
                           std::chrono::milliseconds delay, const Building&)
    : QDialog(owner), steps_(std::max(1L, steps)), delay_(delay), start_(Clock::now()), before_(standing_) {
    standing_ = this;
    setObjectName("frm_WorkProgress");
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(message, this);
    message_->setObjectName("lbl_Message");
    layout->addWidget(message_);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("bar_Progress");
    // The bar counts in ints; a step count beyond them is shown scaled. No
    // range: a bar that only moves.
    bar_->setRange(0, steps > 0 ? static_cast<int>(std::min<long>(steps_, INT_MAX)) : 0);
    bar_->setMinimumWidth(320);
    layout->addWidget(bar_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("but_Cancel");
    cancel_ = cancel;
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this,
            [this] { Trapped(Entry::Command, [this] { but_Cancel_Click(); }); });
    qel::gui::DialogKeys(*this);
}

WorkProgress::~WorkProgress() {
    standing_ = before_;
}

void WorkProgress::Count(long steps, const QString& message) {
    steps_ = std::max(1L, steps);
    message_->setText(message);
    bar_->setRange(0, static_cast<int>(std::min<long>(steps_, INT_MAX)));
    bar_->setValue(0);
    firstStep_ = true;
}

bool WorkProgress::Step(long done) {
    return Tick(done);
}

bool WorkProgress::Wait() {
    return Tick(-1);
}

// A negative `done` means progress of unknown extent. With a delay of 1000 ms, a call at 400 ms
// returns true with nothing shown and one at 1100 ms shows the window; then a call at 1130 ms
// returns early and one at 1160 ms moves the bar.
bool WorkProgress::Tick(long done) {
    if (cancelled_) return false;
    const Clock::time_point now = Clock::now();
    if (!isVisible()) {
        // wasShown_ skips the delay for a window that a cancel has hidden, once PuttingBack lets
        // the work go on.
        if (now - start_ < delay_ && !wasShown_) return true;
        show();
    } else if (now - shown_ < kRefresh && !(firstStep_ && done >= 0)) {
        return true;
    }
    if (done >= 0) {
        // Cleared only by a counted step: a Wait in between does not use it up.
        firstStep_ = false;
        Show(done);
    }
    shown_ = now;
    // Asked before the events run, or a click already queued could cancel after the answer had
    // turned false.
    if (still_ && cancellable_ && !still_()) SetCancellable(false);
    // The window paints, and a click on Cancel arrives, here.
    QApplication::processEvents();
    return !cancelled_;
}

void WorkProgress::Show(long done) {
    // With 200 steps and 50 done the part is 0.25, so the bar stands at 50. After a stage without
    // a count the maximum is 0, the value stays 0 and the bar goes on merely moving.
    const double part = static_cast<double>(std::clamp(done, 0L, steps_)) / static_cast<double>(steps_);
    bar_->setValue(static_cast<int>(part * bar_->maximum()));
}

void WorkProgress::but_Cancel_Click() {
    cancelled_ = true;
    // Read before hide(), after which it would be false.
    wasShown_ = isVisible();
    hide();
}

// The flag is cleared because Tick returns at once while it is set. Cancelled() answers false from
// here on, so the caller must have noted the cancel before.
void WorkProgress::PuttingBack(const QString& message) {
    cancelled_ = false;
    SetCancellable(false);
    Stage(message.toStdString(), 0);
}

// QDialog sends Esc and the closing of the window here. The base is not called: the window hides
// only through the cancel, or stays.
void WorkProgress::reject() {
    if (cancellable_) but_Cancel_Click();
}

namespace {
void HearCalculations(qelxl::Application& app, qel::Progress* progress) {
    for (long i = 1; i <= app.Workbooks().Count(); ++i)
        app.Workbooks().Item(i).SetCalculationProgress(progress);
}
} // namespace

// The workbooks are given a pointer to the window, so it must outlive this object, whose
// destructor takes the pointer back.
EditProgress::EditProgress(WorkProgress& progress, qelxl::Application& app) : progress_(progress), app_(app) {
    HearCalculations(app_, &progress_);
}

EditProgress::~EditProgress() {
    // A workbook the edit opened hears nothing; one it closed is gone.
    HearCalculations(app_, nullptr);
    progress_.hide();
}

bool EditProgress::Writes(std::function<bool()> takenBack) {
    if (progress_.Cancelled()) return false;
    if (takenBack)
        progress_.CancellableWhile(std::move(takenBack));
    else
        progress_.SetCancellable(false);
    return true;
}

void WorkProgress::SetCancellable(bool cancellable) {
    cancellable_ = cancellable;
    cancel_->setVisible(cancellable);
    // Drops the condition too, so that Tick asks it no more.
    if (!cancellable) still_ = nullptr;
}

void WorkProgress::CancellableWhile(std::function<bool()> still) {
    SetCancellable(true);
    still_ = std::move(still);
}

void WorkProgress::Stage(const std::string& what, long steps) {
    if (steps > 0) {
        Count(steps, QString::fromStdString(what));
        return;
    }
    message_->setText(QString::fromStdString(what));
    bar_->setRange(0, 0);
}

} // namespace qelWorkbench::app
