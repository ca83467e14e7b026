// The engine's windows and desktop on Qt. While a QtWindows lives, the engine
// shows its real windows, yields to Qt's event loop, reads the time of day,
// beeps, uses the clipboard and opens links through the desktop; it must be
// made after the QApplication and go before it. With an owner (the host's
// main window) the windows are tool windows above it.
#pragma once

#include "qelopt3/desktop.h"
#include "qelopt3/forms.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace qelopt3::forms {

class alg_f_Status;
class alg_f_MonteCarloStatus;
class alg_f_About;
class alg_f_Error;

class QtDesktop : public Desktop {
public:
    void DoEvents() override;
    double Timer() override;
    void Beep() override;
    void SetClipboardText(const std::string& text) override;
    std::string ClipboardText() override;
    void OpenLink(const std::string& url) override;
};

class QtWindows : public Windows {
public:
    explicit QtWindows(QWidget* owner = nullptr);
    ~QtWindows() override;
    QtWindows(const QtWindows&) = delete;
    QtWindows& operator=(const QtWindows&) = delete;

    StatusWindow& alg_f_Status() override;
    MonteCarloStatusWindow& alg_f_MonteCarloStatus() override;
    bool MonteCarloStatusLoaded() const override { return !monteCarlo_.isNull(); }
    void UnloadMonteCarloStatus() override;
    AboutWindow& alg_f_About() override;
    ErrorWindow& alg_f_Error() override;

    // The forms as they are (nullptr when not loaded), for tests and pictures.
    forms::alg_f_Status* Status() const;
    forms::alg_f_MonteCarloStatus* MonteCarloStatus() const;
    forms::alg_f_About* About() const;
    forms::alg_f_Error* Error() const;

private:
    template <class F> F* Owned(F* form) const;

    QPointer<QWidget> owner_;
    QPointer<forms::alg_f_Status> status_;
    QPointer<forms::alg_f_MonteCarloStatus> monteCarlo_;
    QPointer<forms::alg_f_About> about_;
    QPointer<forms::alg_f_Error> error_;
    QtDesktop desktop_;
    Windows* windowsBefore_;
    Desktop* desktopBefore_;
};

} // namespace qelopt3::forms
