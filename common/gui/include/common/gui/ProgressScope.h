// The one way a long worksheet operation shows its progress. There is at most one
// progress window at a time; an operation holds a `ProgressScope` while it works.
//
// What the scope guarantees:
// - Constructed, the window shows `message`. A window that is already open (a
//   caller's) is reused and takes the message; otherwise the scope opens one.
// - `Step(done, steps)` shows done / steps as the bar and the text "<n>%", n the
//   nearest whole number to done / steps * 100 with halves to even, 0 when there
//   are no steps. The window is drawn again only when that text or the message
//   changes: a pass of thousands of cells would otherwise spend seconds redrawing
//   the same picture, since the operation does not yield to the event loop.
// - Destroyed, on every path, an exception's included, the window the scope
//   opened is gone. A window that was open before it stays for its owner.
//
// The window's controls belong to common/gui; everyone else sees the state
// through the read functions below.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace qelcommon {

class frm_Progress;

class ProgressScope {
public:
    // `owner` parents a window the scope opens (the host window, or none).
    explicit ProgressScope(const QString& message, QWidget* owner = nullptr);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // The bar at `done` of `steps`; a non-empty `message` replaces the window's.
    // Nothing when no window is open (it was closed under the operation).
    void Step(long done, long steps, const QString& message = {});

private:
    QPointer<frm_Progress> opened_; // null when the window was a caller's
};

// Whether a progress window is open.
bool ProgressShown();
// The open window's message and bar text; empty when none is open.
QString ProgressMessage();
QString ProgressText();
// Closes the open progress window, whoever opened it: for commands that tidy up
// after a dialog whose long operation may have left one behind.
void ProgressClose();

} // namespace qelcommon
