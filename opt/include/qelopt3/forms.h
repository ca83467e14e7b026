// The engine's four windows as the engine sees them: the optimisation status
// form, the Monte Carlo progress window, the About box and the error form.
// Each exists once per library and is made on first use; none blocks. The Qt
// library of the windows (qelopt3_forms) installs the real ones; without it the
// engine keeps their state headless, so the numerical core runs and is tested
// without a display.
#pragma once

#include "qelopt3/arrays.h"

#include <memory>
#include <string>

namespace qelopt3 {

// alg_f_Status.
class StatusWindow {
public:
    virtual ~StatusWindow() = default;
    virtual bool userCancel() const = 0;
    virtual void userCancel(bool value) = 0;
    // Resets the form for a new run and shows it.
    virtual void Initialize() = 0;
    virtual std::string statusLabel() const = 0;
    virtual void statusLabel(const std::string& text) = 0;
    // pLevels 1..4; adds a generation to the chart and updates the labels.
    virtual void UpdateStatusGraph(const Array1<double>& pLevels, long genNum, long BestCount) = 0;
    virtual void Hide() = 0;
    virtual void CancelButton_Click() = 0;
};

// alg_f_MonteCarloStatus.
class MonteCarloStatusWindow {
public:
    virtual ~MonteCarloStatusWindow() = default;
    virtual bool userCancel() const = 0;
    virtual void userCancel(bool value) = 0;
    virtual void Initialize() = 0;
    virtual void UpdateMe(const std::string& text, long position, long total) = 0;
    virtual std::string statusLabel() const = 0;
    virtual bool Visible() const = 0;
    virtual void CancelButton_Click() = 0;
};

// alg_f_About.
class AboutWindow {
public:
    virtual ~AboutWindow() = default;
    // Splash (asAbout False): shown for two seconds, then gone; About: stays
    // until OK. Returns at once in the About mode.
    virtual void Initialize(const std::string& release, bool asAbout, std::string& patch) = 0;
};

// alg_f_Error.
class ErrorWindow {
public:
    virtual ~ErrorWindow() = default;
    // Shows the caption with the two version lines; never raises.
    virtual void Initialize(const std::string& caption) noexcept = 0;
    // The text shown (Label1).
    virtual std::string Text() const = 0;
};

class Windows {
public:
    virtual ~Windows() = default;
    virtual StatusWindow& alg_f_Status() = 0;
    // Made on first use and again after an unload.
    virtual MonteCarloStatusWindow& alg_f_MonteCarloStatus() = 0;
    // True while the progress window is loaded.
    virtual bool MonteCarloStatusLoaded() const = 0;
    virtual void UnloadMonteCarloStatus() = 0;
    virtual AboutWindow& alg_f_About() = 0;
    virtual ErrorWindow& alg_f_Error() = 0;
};

// The windows in use; SetWindows(nullptr) goes back to the headless ones.
// Returns the ones installed before; they must outlive their installation.
Windows& CurrentWindows();
Windows* SetWindows(Windows* windows);

// Where the engine runs, as the error form names it. The Qt windows know the
// program and the operating system; without them the system stays "Unknown".
struct RunningOn {
    std::string program = "Qel Tools";
    std::string version = SuiteVersion();
    std::string system = "Unknown";

    // The version of the whole suite, as built ("3.0.0").
    static std::string SuiteVersion();
};

// The error form's text: the caption, then "<program> version: <version>" and
// "Operating system: <system>" (CR LF between lines).
std::string ErrorWindowText(const std::string& caption, const RunningOn& where) noexcept;

// "Version 3." & release & "." & the library's revision & patch.
std::string AboutVersionText(const std::string& release, const std::string& patch);
// The library's revision: the third part of its version.
long LibraryRevision();

// The headless windows keep what the real ones would show.
class HeadlessStatusWindow : public StatusWindow {
public:
    bool userCancel() const override { return cancel_; }
    void userCancel(bool value) override { cancel_ = value; }
    void Initialize() override;
    std::string statusLabel() const override { return label_; }
    void statusLabel(const std::string& text) override { label_ = text; }
    void UpdateStatusGraph(const Array1<double>& pLevels, long genNum, long BestCount) override;
    void Hide() override { visible_ = false; }
    void CancelButton_Click() override;
    bool Visible() const { return visible_; }

private:
    bool cancel_ = false;
    bool visible_ = false;
    std::string label_;
};

class HeadlessMonteCarloStatusWindow : public MonteCarloStatusWindow {
public:
    bool userCancel() const override { return cancel_; }
    void userCancel(bool value) override { cancel_ = value; }
    void Initialize() override;
    void UpdateMe(const std::string& text, long position, long total) override;
    std::string statusLabel() const override { return label_; }
    bool Visible() const override { return visible_; }
    void CancelButton_Click() override;
    // How many updates arrived since Initialize.
    long updates = 0;

private:
    bool cancel_ = false;
    bool visible_ = false;
    std::string label_;
};

class HeadlessAboutWindow : public AboutWindow {
public:
    void Initialize(const std::string& release, bool asAbout, std::string& patch) override;
    std::string versionText;
    bool visible = false;
};

class HeadlessErrorWindow : public ErrorWindow {
public:
    void Initialize(const std::string& caption) noexcept override;
    std::string Text() const override { return text_; }
    // How many errors were shown.
    long shown = 0;

private:
    std::string text_;
};

class HeadlessWindows : public Windows {
public:
    StatusWindow& alg_f_Status() override { return status; }
    MonteCarloStatusWindow& alg_f_MonteCarloStatus() override;
    bool MonteCarloStatusLoaded() const override { return monteCarlo != nullptr; }
    void UnloadMonteCarloStatus() override { monteCarlo.reset(); }
    AboutWindow& alg_f_About() override { return about; }
    ErrorWindow& alg_f_Error() override { return error; }

    HeadlessStatusWindow status;
    std::unique_ptr<HeadlessMonteCarloStatusWindow> monteCarlo;
    HeadlessAboutWindow about;
    HeadlessErrorWindow error;
};

// The library's headless windows (in use unless others are installed).
HeadlessWindows& Headless();

} // namespace qelopt3
