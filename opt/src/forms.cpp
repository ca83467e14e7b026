#include "qelopt3/forms.h"

#include "qelopt3/desktop.h"

#include "qel/trail.h"

namespace qelopt3 {

namespace {
// Not owned: whoever installs windows must keep them alive until they are replaced.
Windows* installedWindows = nullptr;
} // namespace

HeadlessWindows& Headless() {
    static HeadlessWindows windows;
    return windows;
}

Windows& CurrentWindows() {
    return installedWindows ? *installedWindows : Headless();
}

// Returns the previous pointer so that a caller can restore it; null brings the headless windows
// back.
Windows* SetWindows(Windows* windows) {
    Windows* before = installedWindows;
    installedWindows = windows;
    return before;
}

std::string RunningOn::SuiteVersion() {
    return QEL_SUITE_VERSION;
}

// Each part is added under its own ResumeNext, so a failure in one doesn't lose the others.
std::string ErrorWindowText(const std::string& caption, const RunningOn& where) noexcept {
    std::string text;
    qel::ResumeNext([&] { text = caption; });
    qel::ResumeNext([&] { text += "\r\n" + where.program + " version: " + where.version; });
    qel::ResumeNext([&] { text += "\r\nOperating system: " + where.system; });
    return text;
}

long LibraryRevision() {
    return QEL_OPT_REVISION;
}

std::string AboutVersionText(const std::string& release, const std::string& patch) {
    return "Version 3." + release + "." + std::to_string(LibraryRevision()) + patch;
}

// Clears the cancel flag too, or a window used again would start out canceled.
void HeadlessStatusWindow::Initialize() {
    cancel_ = false;
    label_.clear();
    visible_ = true;
}

void HeadlessStatusWindow::UpdateStatusGraph(const Array1<double>& pLevels, long, long) {
    for (long i = 1; i <= 4; ++i)
        (void)pLevels(i); // the levels must be there, as the chart reads them
}

void HeadlessStatusWindow::CancelButton_Click() {
    cancel_ = true;
    label_ = "Canceling...";
}

void HeadlessMonteCarloStatusWindow::Initialize() {
    cancel_ = false;
    label_.clear();
    updates = 0;
    visible_ = true;
}

void HeadlessMonteCarloStatusWindow::UpdateMe(const std::string& text, long, long) {
    label_ = text;
    ++updates;
}

void HeadlessMonteCarloStatusWindow::CancelButton_Click() {
    cancel_ = true;
    label_ = "Canceling...";
}

// Created on first request and kept, so later calls reach the same window and its state.
MonteCarloStatusWindow& HeadlessWindows::alg_f_MonteCarloStatus() {
    if (!monteCarlo) monteCarlo = std::make_unique<HeadlessMonteCarloStatusWindow>();
    return *monteCarlo;
}

// As an about window it stays visible; otherwise it blocks for two seconds and hides itself.
void HeadlessAboutWindow::Initialize(const std::string& release, bool asAbout, std::string& patch) {
    versionText = AboutVersionText(release, patch);
    visible = true;
    if (asAbout) return;
    PauseSeconds(2);
    visible = false;
}

void HeadlessErrorWindow::Initialize(const std::string& caption) noexcept {
    text_ = ErrorWindowText(caption, RunningOn{});
    ++shown;
}

} // namespace qelopt3
